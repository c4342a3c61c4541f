// A line-based layout: items fill lines across the scroll direction, lines stack along it,
// each section framed by its insets and an optional header and footer. Sizes and spacings
// come from the delegate where it answers (CollectionViewDelegateFlowLayout), else from the
// layout's own properties. prepare() computes every frame once; the visible elements of a
// rectangle are then found by binary search over sections and lines.
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"

namespace ui {

class CollectionViewFlowLayout;

enum class ScrollDirection { vertical, horizontal };

// Every call is optional: nullopt means "use the layout's property".
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual std::optional<Size> sizeForItem(CollectionView&, CollectionViewFlowLayout&, const IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<EdgeInsets> insetForSection(CollectionView&, CollectionViewFlowLayout&, int section) {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<CGFloat> minimumLineSpacing(CollectionView&, CollectionViewFlowLayout&, int section) {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<CGFloat> minimumInteritemSpacing(CollectionView&, CollectionViewFlowLayout&, int section) {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForHeader(CollectionView&, CollectionViewFlowLayout&, int section) {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForFooter(CollectionView&, CollectionViewFlowLayout&, int section) {
        (void)section;
        return std::nullopt;
    }
};

class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    CollectionViewFlowLayout();
    ~CollectionViewFlowLayout() override;

    // Properties (each change invalidates the layout).
    Size itemSize() const { return itemSize_; }
    void setItemSize(const Size& s);
    // Stored only: items are not self-sizing here.
    Size estimatedItemSize() const { return estimatedItemSize_; }
    void setEstimatedItemSize(const Size& s) { estimatedItemSize_ = s; }
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(const EdgeInsets& i);
    CGFloat minimumLineSpacing() const { return minimumLineSpacing_; }
    void setMinimumLineSpacing(CGFloat v);
    CGFloat minimumInteritemSpacing() const { return minimumInteritemSpacing_; }
    void setMinimumInteritemSpacing(CGFloat v);
    ScrollDirection scrollDirection() const { return scrollDirection_; }
    void setScrollDirection(ScrollDirection d);
    Size headerReferenceSize() const { return headerReferenceSize_; }
    void setHeaderReferenceSize(const Size& s);
    Size footerReferenceSize() const { return footerReferenceSize_; }
    void setFooterReferenceSize(const Size& s);

    void prepare() override;
    Size collectionViewContentSize() const override;
    std::vector<LayoutAttributesPtr> layoutAttributesForElements(const Rect& rect) const override;
    LayoutAttributesPtr layoutAttributesForItem(const IndexPath& indexPath) const override;
    LayoutAttributesPtr layoutAttributesForSupplementaryView(const std::string& kind,
                                                             const IndexPath& indexPath) const override;
    // A new extent across the scroll direction re-flows the lines.
    bool shouldInvalidateLayout(const Rect& newBounds) const override;

private:
    struct Line {
        CGFloat start = 0, end = 0;  // along the scroll direction
        int first = 0, last = 0;     // items [first, last)
    };
    struct Section {
        CGFloat start = 0, end = 0;  // along the scroll direction, header to footer
        Rect header, footer;         // empty: none
        std::vector<Rect> items;
        std::vector<Line> lines;
    };
    Size itemSize_{50, 50};
    Size estimatedItemSize_{};
    EdgeInsets sectionInset_{};
    CGFloat minimumLineSpacing_ = 10;
    CGFloat minimumInteritemSpacing_ = 10;
    ScrollDirection scrollDirection_ = ScrollDirection::vertical;
    Size headerReferenceSize_{};
    Size footerReferenceSize_{};

    std::vector<Section> sections_;
    Size contentSize_{};
    CGFloat preparedCrossExtent_ = -1;

    CGFloat crossExtent(const Rect& bounds) const;
};

// The short name.
using FlowLayout = CollectionViewFlowLayout;

}  // namespace ui
