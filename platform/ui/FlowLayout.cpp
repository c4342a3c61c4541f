/*
 * Computes a flow layout's frames once per prepare() and answers queries from them. prepare()
 * walks the sections along the scroll direction, placing an optional header, the leading inset,
 * lines of items, the trailing inset and an optional footer. It stores each section's span, each
 * line's span and item range, and each item's frame. The query methods only read that data: the
 * rectangle query binary-searches sections and lines by span, the index-path queries index
 * straight in. shouldInvalidateLayout asks for a new pass only when the extent across the scroll
 * direction changes.
 */
#include "platform/ui/FlowLayout.h"

#include <algorithm>

namespace ui {

CollectionViewFlowLayout::CollectionViewFlowLayout() = default;
CollectionViewFlowLayout::~CollectionViewFlowLayout() = default;

// Each setter below stores its value and invalidates the layout; the frames in sections_ change
// only when prepare() runs again.
void CollectionViewFlowLayout::setItemSize(const Size& s) {
    itemSize_ = s;
    invalidateLayout();
}
void CollectionViewFlowLayout::setSectionInset(const EdgeInsets& i) {
    sectionInset_ = i;
    invalidateLayout();
}
void CollectionViewFlowLayout::setMinimumLineSpacing(CGFloat v) {
    minimumLineSpacing_ = v;
    invalidateLayout();
}
void CollectionViewFlowLayout::setMinimumInteritemSpacing(CGFloat v) {
    minimumInteritemSpacing_ = v;
    invalidateLayout();
}
void CollectionViewFlowLayout::setScrollDirection(ScrollDirection d) {
    scrollDirection_ = d;
    invalidateLayout();
}
void CollectionViewFlowLayout::setHeaderReferenceSize(const Size& s) {
    headerReferenceSize_ = s;
    invalidateLayout();
}
void CollectionViewFlowLayout::setFooterReferenceSize(const Size& s) {
    footerReferenceSize_ = s;
    invalidateLayout();
}

// The room across the scroll direction less the adjusted content insets on those two sides, never
// below 0; width 320 with insets 10 and 10 gives 300 when scrolling vertically.
CGFloat CollectionViewFlowLayout::crossExtent(const Rect& bounds) const {
    auto cv = collectionView();
    const EdgeInsets in = cv ? cv->adjustedContentInset() : EdgeInsets{};
    if (scrollDirection_ == ScrollDirection::vertical) return std::max<CGFloat>(0, bounds.size.width - in.left - in.right);
    return std::max<CGFloat>(0, bounds.size.height - in.top - in.bottom);
}

bool CollectionViewFlowLayout::shouldInvalidateLayout(const Rect& newBounds) const {
    // preparedCrossExtent_ starts at -1, which no extent can equal, so this is true until the
    // first prepare; afterwards a bounds change along the scroll direction alone keeps the lines.
    return crossExtent(newBounds) != preparedCrossExtent_;
}

void CollectionViewFlowLayout::prepare() {
    // Stored state is cleared first so that with no collection view the layout is empty rather
    // than stale.
    sections_.clear();
    contentSize_ = {};
    auto cv = collectionView();
    if (!cv) return;
    const bool vertical = scrollDirection_ == ScrollDirection::vertical;
    const CGFloat cross = crossExtent(cv->bounds());
    preparedCrossExtent_ = cross;
    // A delegate that is not a CollectionViewDelegateFlowLayout leaves every value to the layout's
    // properties.
    auto fd = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(cv->delegate());

    // Lengths along (main) and across (cross) the scroll direction, and back to a rect.
    auto mainOf = [vertical](const Size& s) { return vertical ? s.height : s.width; };
    auto crossOf = [vertical](const Size& s) { return vertical ? s.width : s.height; };
    auto rect = [vertical](CGFloat main, CGFloat crossPos, CGFloat mainLen, CGFloat crossLen) {
        return vertical ? Rect{crossPos, main, crossLen, mainLen} : Rect{main, crossPos, mainLen, crossLen};
    };

    const int sectionCount = cv->numberOfSections();
    sections_.resize(static_cast<std::size_t>(sectionCount));
    // The running offset along the scroll direction, carried across sections so they stack one
    // after another.
    CGFloat pos = 0;
    // Reused for each section's item sizes.
    std::vector<Size> sizes;
    for (int s = 0; s < sectionCount; ++s) {
        Section& sec = sections_[static_cast<std::size_t>(s)];
        sec.start = pos;
        const EdgeInsets inset = (fd ? fd->insetForSection(*cv, *this, s) : std::nullopt).value_or(sectionInset_);
        const CGFloat lineSpacing =
            (fd ? fd->minimumLineSpacing(*cv, *this, s) : std::nullopt).value_or(minimumLineSpacing_);
        const CGFloat interSpacing =
            (fd ? fd->minimumInteritemSpacing(*cv, *this, s) : std::nullopt).value_or(minimumInteritemSpacing_);
        const Size headerSize =
            (fd ? fd->referenceSizeForHeader(*cv, *this, s) : std::nullopt).value_or(headerReferenceSize_);
        const Size footerSize =
            (fd ? fd->referenceSizeForFooter(*cv, *this, s) : std::nullopt).value_or(footerReferenceSize_);
        const CGFloat mainStart = vertical ? inset.top : inset.left;
        const CGFloat mainEnd = vertical ? inset.bottom : inset.right;
        const CGFloat crossStart = vertical ? inset.left : inset.top;
        const CGFloat crossEnd = vertical ? inset.right : inset.bottom;

        // The header spans the full cross extent from 0, outside the section insets, and comes
        // before the leading inset; a zero main length means no header.
        if (mainOf(headerSize) > 0 && cross > 0) {
            sec.header = rect(pos, 0, mainOf(headerSize), cross);
            pos += mainOf(headerSize);
        }
        pos += mainStart;

        const int count = cv->numberOfItems(s);
        sizes.assign(static_cast<std::size_t>(count), itemSize_);
        if (fd)
            for (int i = 0; i < count; ++i)
                if (auto sz = fd->sizeForItem(*cv, *this, IndexPath{s, i})) sizes[static_cast<std::size_t>(i)] = *sz;
        sec.items.resize(static_cast<std::size_t>(count));
        // An item wider than avail still takes a line of its own, since the first item of a line
        // always goes in.
        const CGFloat avail = cross - crossStart - crossEnd;
        int i = 0;
        while (i < count) {
            // Fill a line: the first item always goes in.
            int j = i + 1;
            CGFloat used = crossOf(sizes[static_cast<std::size_t>(i)]);
            CGFloat lineMain = mainOf(sizes[static_cast<std::size_t>(i)]);
            while (j < count) {
                const Size& next = sizes[static_cast<std::size_t>(j)];
                // Example: avail 300, items 50 across, spacing 10: five items use 290, a sixth
                // would need 350, so the line holds five. The 1e-9 lets a line that fills exactly
                // fit despite rounding.
                if (used + interSpacing + crossOf(next) > avail + 1e-9) break;
                used += interSpacing + crossOf(next);
                lineMain = std::max(lineMain, mainOf(next));
                ++j;
            }
            // Line spacing goes only between lines, not before the first.
            if (i > 0) pos += lineSpacing;
            const int n = j - i;
            CGFloat at = crossStart;
            CGFloat gap = 0;
            // A lone 50-wide item in an avail of 300 starts at crossStart + 125.
            if (n == 1) {
                // A lone item sits in the middle of its line.
                at = crossStart + std::max<CGFloat>(0, (avail - used) / 2);
            } else {
                // Longer lines are justified: the spare room widens the gaps.
                const CGFloat itemsCross = used - interSpacing * (n - 1);
                // Continuing the example: the items cover 250, so gap is (300 - 250) / 4 = 12.5
                // and, with crossStart 10, they start at 10, 72.5, 135, 197.5 and 260, the last
                // ending at the far inset.
                gap = (avail - itemsCross) / (n - 1);
            }
            for (int k = i; k < j; ++k) {
                const Size& sz = sizes[static_cast<std::size_t>(k)];
                // Items shorter than the line are centred along it: sizes 40 and 60 give lineMain
                // 60 and shift the 40 by 10.
                sec.items[static_cast<std::size_t>(k)] =
                    rect(pos + (lineMain - mainOf(sz)) / 2, at, mainOf(sz), crossOf(sz));
                at += crossOf(sz) + gap;
            }
            // Each line keeps its span and item range [i, j) for the search in
            // layoutAttributesForElements.
            sec.lines.push_back({pos, pos + lineMain, i, j});
            pos += lineMain;
            i = j;
        }
        pos += mainEnd;
        if (mainOf(footerSize) > 0 && cross > 0) {
            sec.footer = rect(pos, 0, mainOf(footerSize), cross);
            pos += mainOf(footerSize);
        }
        // The section's end includes its footer.
        sec.end = pos;
    }
    // The content is as wide across as the extent and as long as the final offset.
    contentSize_ = vertical ? Size{cross, pos} : Size{pos, cross};
}

Size CollectionViewFlowLayout::collectionViewContentSize() const { return contentSize_; }

std::vector<LayoutAttributesPtr> CollectionViewFlowLayout::layoutAttributesForElements(const Rect& rect) const {
    std::vector<LayoutAttributesPtr> out;
    const bool vertical = scrollDirection_ == ScrollDirection::vertical;
    const CGFloat lo = vertical ? rect.minY() : rect.minX();
    const CGFloat hi = vertical ? rect.maxY() : rect.maxX();
    auto hasArea = [](const Rect& r) { return r.size.width > 0 && r.size.height > 0; };
    // prepare() lays sections out one after another, so partition_point finds the first one ending
    // past lo; the loop stops at the first one starting at or past hi.
    auto sit = std::partition_point(sections_.begin(), sections_.end(),
                                    [lo](const Section& s) { return s.end <= lo; });
    for (; sit != sections_.end() && sit->start < hi; ++sit) {
        const int s = static_cast<int>(sit - sections_.begin());
        if (hasArea(sit->header) && sit->header.intersects(rect)) {
            // Headers and footers use item 0 of their section's index path.
            auto a = LayoutAttributes::forSupplementaryView(ElementKindSectionHeader, {s, 0});
            a->setFrame(sit->header);
            out.push_back(std::move(a));
        }
        // Lines are searched the same way within the section.
        auto lit = std::partition_point(sit->lines.begin(), sit->lines.end(),
                                        [lo](const Line& l) { return l.end <= lo; });
        for (; lit != sit->lines.end() && lit->start < hi; ++lit) {
            for (int k = lit->first; k < lit->last; ++k) {
                const Rect& f = sit->items[static_cast<std::size_t>(k)];
                // A line overlapping the span along the scroll direction can still hold items
                // outside rect across it, so each item is tested.
                if (!f.intersects(rect)) continue;
                auto a = LayoutAttributes::forCell({s, k});
                a->setFrame(f);
                out.push_back(std::move(a));
            }
        }
        if (hasArea(sit->footer) && sit->footer.intersects(rect)) {
            auto a = LayoutAttributes::forSupplementaryView(ElementKindSectionFooter, {s, 0});
            a->setFrame(sit->footer);
            out.push_back(std::move(a));
        }
    }
    return out;
}

LayoutAttributesPtr CollectionViewFlowLayout::layoutAttributesForItem(const IndexPath& ip) const {
    // Out-of-range paths give null; frames are those of the last prepare().
    if (ip.section < 0 || ip.section >= static_cast<int>(sections_.size())) return nullptr;
    const auto& sec = sections_[static_cast<std::size_t>(ip.section)];
    if (ip.item < 0 || ip.item >= static_cast<int>(sec.items.size())) return nullptr;
    auto a = LayoutAttributes::forCell(ip);
    a->setFrame(sec.items[static_cast<std::size_t>(ip.item)]);
    return a;
}

LayoutAttributesPtr CollectionViewFlowLayout::layoutAttributesForSupplementaryView(const std::string& kind,
                                                                                   const IndexPath& ip) const {
    if (ip.section < 0 || ip.section >= static_cast<int>(sections_.size())) return nullptr;
    const auto& sec = sections_[static_cast<std::size_t>(ip.section)];
    // Kinds other than header and footer, and header or footer rects without area, give null.
    const Rect* r = kind == ElementKindSectionHeader ? &sec.header : kind == ElementKindSectionFooter ? &sec.footer : nullptr;
    if (!r || r->size.width <= 0 || r->size.height <= 0) return nullptr;
    auto a = LayoutAttributes::forSupplementaryView(kind, ip);
    a->setFrame(*r);
    return a;
}

}  // namespace ui
