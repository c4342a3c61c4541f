/*
 * Lays out a vertical list of sections taken from a data source and a delegate, keeps only the
 * cells and section views that intersect the bounds as subviews, and handles row selection and
 * scrolling to a row. ensureGeometry caches each section's header, row and footer offsets in
 * TableImpl. Setters and reloadData clear geometryValid, and the next query or layout rebuilds the
 * cache. layoutSubviews calls updateVisible, which uses the cache to find what is on screen,
 * recycles views that left into pools keyed by reuse identifier, and asks the data source for
 * cells it lacks. Selection is a set of index paths, applied to each cell as it appears.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/foundation/Error.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListInternal.h"

namespace ui {

namespace {

// Used when rowHeight is negative and the delegate gives no height for the row.
constexpr CGFloat kDefaultRowHeight = 44;
constexpr CGFloat kPlainTitleHeight = 28;
constexpr CGFloat kGroupedTitleHeight = 38;
constexpr CGFloat kGroupedSpacing = 18;

// A section header's or footer's height when neither the delegate nor the table sets one.
CGFloat defaultTitleHeight(TableViewStyle style, bool titled) {
    // For example, an untitled section gets 0 in plain style but 18 in grouped style, so grouped
    // sections stay apart.
    if (style == TableViewStyle::plain) return titled ? kPlainTitleHeight : 0;
    return titled ? kGroupedTitleHeight : kGroupedSpacing;
}

using detail::FlagScope;
using detail::inconsistency;

// Puts a table header or footer view in place of the old one, at the front.
void replaceTableView(View& table, std::shared_ptr<View>& slot, const std::shared_ptr<View>& view) {
    // Detaches the previous view before the new one is stored. Passing null just clears the slot.
    if (slot) slot->removeFromSuperview();
    slot = view;
    if (view) table.addSubview(view);
}

}  // namespace

// Holds all of the table's state behind t_. Row, header and footer sizes set here apply only when
// they are non-negative; otherwise the delegate's value or a default is used.
struct TableView::TableImpl {
    TableViewStyle style = TableViewStyle::plain;
    std::weak_ptr<TableViewDataSource> dataSource;
    std::weak_ptr<TableViewDelegate> delegate;

    std::map<std::string, CellFactory> cellFactories;
    std::map<std::string, HeaderFooterFactory> headerFooterFactories;
    // Detached views waiting for reuse, filled by enqueueCell and removeHeaderFooter and drained
    // by the dequeue methods.
    std::unordered_map<std::string, std::vector<std::shared_ptr<TableViewCell>>> cellPool;
    std::unordered_map<std::string, std::vector<std::shared_ptr<TableViewHeaderFooterView>>> headerFooterPool;
    // Section views with no reuse identifier, including the title views the table builds itself,
    // are recycled through this pool.
    std::vector<std::shared_ptr<TableViewHeaderFooterView>> titleViewPool;
    // Counts only cells made by a factory; cells taken from the pool are not counted.
    std::size_t createdCells = 0;

    CGFloat rowHeight = TableViewAutomaticDimension;
    CGFloat estimatedRowHeight = TableViewAutomaticDimension;
    CGFloat sectionHeaderHeight = TableViewAutomaticDimension;
    CGFloat sectionFooterHeight = TableViewAutomaticDimension;
    std::shared_ptr<View> tableHeaderView, tableFooterView, backgroundView;

    struct Section {
        // start is the top of the header and end is the bottom of the footer. Sections follow each
        // other with no gaps, so one section's end is the next section's start.
        CGFloat start = 0, headerHeight = 0, footerHeight = 0, end = 0;
        std::vector<CGFloat> rowTops;  // rows + 1 entries: each row's top, then the rows' end
    };
    std::vector<Section> sections;
    bool geometryValid = false;
    bool reloadPending = true;
    CGFloat lastWidth = -1;

    std::unordered_map<IndexPath, std::shared_ptr<TableViewCell>> visibleCells;
    // For example, section 3 has key 6 for its header and key 7 for its footer.
    std::map<int, std::shared_ptr<View>> visibleHeaderFooters;  // section * 2 (+1 for a footer)
    std::set<IndexPath> selected;
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    bool editing = false;
    std::optional<gfx::Color> separatorColor;
    TableViewCellSeparatorStyle separatorStyle = TableViewCellSeparatorStyle::singleLine;
    EdgeInsets separatorInset{0, 16, 0, 0};
    // Guards updateVisible against running again inside itself when a delegate or data source
    // callback triggers layout.
    bool inPass = false;
};

TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame), t_(std::make_unique<TableImpl>()) {
    t_->style = style;
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

TableViewStyle TableView::style() const { return t_->style; }

std::shared_ptr<TableViewDataSource> TableView::dataSource() const { return t_->dataSource.lock(); }

void TableView::setDataSource(const std::weak_ptr<TableViewDataSource>& dataSource) {
    t_->dataSource = dataSource;
    reloadData();
}

std::shared_ptr<TableViewDelegate> TableView::delegate() const { return t_->delegate.lock(); }

void TableView::setDelegate(const std::weak_ptr<TableViewDelegate>& delegate) {
    t_->delegate = delegate;
    // The same object also becomes the scroll view delegate. An expired delegate passes an empty
    // pointer. Section and row heights come from the delegate, so the geometry is rebuilt.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    t_->geometryValid = false;
    setNeedsLayout();
}

// ---- Registration and reuse ----

void TableView::registerCell(CellFactory factory, const std::string& reuseIdentifier) {
    t_->cellFactories[reuseIdentifier] = std::move(factory);
}

void TableView::registerHeaderFooterView(HeaderFooterFactory factory, const std::string& reuseIdentifier) {
    t_->headerFooterFactories[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier) {
    // A pooled cell is used before any new one is made, and it keeps the identifier it already
    // has.
    if (auto reused = detail::takeFromPool(t_->cellPool[reuseIdentifier])) return reused;
    auto f = t_->cellFactories.find(reuseIdentifier);
    // An unregistered identifier or an empty factory gives null here; the overload that takes an
    // IndexPath reports it through inconsistency instead.
    if (f == t_->cellFactories.end() || !f->second) return nullptr;
    auto cell = f->second();
    if (!cell) return nullptr;
    cell->setReuseIdentifier(reuseIdentifier);
    ++t_->createdCells;
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier,
                                                              const IndexPath& indexPath) {
    // Registration is checked before dequeuing, so a missing registration is reported with the
    // index path.
    if (!t_->cellFactories.count(reuseIdentifier))
        inconsistency("unable to dequeue a cell with identifier " + reuseIdentifier + " for " + toString(indexPath) +
                      " - a class must be registered for the identifier");
    auto cell = dequeueReusableCell(reuseIdentifier);
    if (!cell) inconsistency("the cell factory for " + reuseIdentifier + " made no cell");
    return cell;
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterView(
    const std::string& reuseIdentifier) {
    if (auto reused = detail::takeFromPool(t_->headerFooterPool[reuseIdentifier])) return reused;
    auto f = t_->headerFooterFactories.find(reuseIdentifier);
    if (f == t_->headerFooterFactories.end() || !f->second) return nullptr;
    auto view = f->second();
    // Views made here are not counted in createdCells.
    if (view) view->setReuseIdentifier(reuseIdentifier);
    return view;
}

std::size_t TableView::createdCellCount() const { return t_->createdCells; }

// ---- Sizes ----

CGFloat TableView::rowHeight() const { return t_->rowHeight; }
void TableView::setRowHeight(CGFloat h) {
    t_->rowHeight = h;
    t_->geometryValid = false;
    setNeedsLayout();
}
CGFloat TableView::estimatedRowHeight() const { return t_->estimatedRowHeight; }
// Does not invalidate the geometry, because ensureGeometry never reads this value.
void TableView::setEstimatedRowHeight(CGFloat h) { t_->estimatedRowHeight = h; }
CGFloat TableView::sectionHeaderHeight() const { return t_->sectionHeaderHeight; }
void TableView::setSectionHeaderHeight(CGFloat h) {
    t_->sectionHeaderHeight = h;
    t_->geometryValid = false;
    setNeedsLayout();
}
CGFloat TableView::sectionFooterHeight() const { return t_->sectionFooterHeight; }
void TableView::setSectionFooterHeight(CGFloat h) {
    t_->sectionFooterHeight = h;
    t_->geometryValid = false;
    setNeedsLayout();
}

std::shared_ptr<View> TableView::tableHeaderView() const { return t_->tableHeaderView; }
void TableView::setTableHeaderView(const std::shared_ptr<View>& view) {
    replaceTableView(*this, t_->tableHeaderView, view);
    t_->geometryValid = false;
    setNeedsLayout();
}
std::shared_ptr<View> TableView::tableFooterView() const { return t_->tableFooterView; }
void TableView::setTableFooterView(const std::shared_ptr<View>& view) {
    replaceTableView(*this, t_->tableFooterView, view);
    t_->geometryValid = false;
    setNeedsLayout();
}

// The delegate's non-negative height comes first, then the table's own sectionHeaderHeight, then
// the style default, which depends on whether the data source gives a title.
CGFloat TableView::headerHeightFor(int section) {
    if (auto d = delegate())
        if (auto h = d->heightForHeader(*this, section); h && *h >= 0) return *h;
    if (t_->sectionHeaderHeight >= 0) return t_->sectionHeaderHeight;
    auto ds = dataSource();
    return defaultTitleHeight(t_->style, ds && ds->titleForHeader(*this, section).has_value());
}

CGFloat TableView::footerHeightFor(int section) {
    if (auto d = delegate())
        if (auto h = d->heightForFooter(*this, section); h && *h >= 0) return *h;
    if (t_->sectionFooterHeight >= 0) return t_->sectionFooterHeight;
    auto ds = dataSource();
    return defaultTitleHeight(t_->style, ds && ds->titleForFooter(*this, section).has_value());
}

void TableView::ensureGeometry() {
    if (t_->geometryValid) return;
    // The flag is set before the rebuild, so a query made from inside a callback returns at once
    // instead of recursing.
    t_->geometryValid = true;
    t_->sections.clear();
    auto ds = dataSource();
    auto d = delegate();
    // Content starts below the table header view, at its current height.
    CGFloat y = t_->tableHeaderView ? t_->tableHeaderView->frame().size.height : 0;
    // A negative section count is treated as 0, and with no data source the table has no sections.
    const int sections = ds ? std::max(0, ds->numberOfSections(*this)) : 0;
    const CGFloat defaultRow = t_->rowHeight >= 0 ? t_->rowHeight : kDefaultRowHeight;
    for (int s = 0; s < sections; ++s) {
        TableImpl::Section sec;
        sec.start = y;
        sec.headerHeight = headerHeightFor(s);
        y += sec.headerHeight;
        // For example, in plain style a titled header starts at y 0, so its height is 28. Three
        // 44-point rows then give rowTops {28, 72, 116, 160}, and an untitled footer adds 0, so
        // end is 160.
        const int rows = std::max(0, ds->numberOfRows(*this, s));
        sec.rowTops.reserve(static_cast<std::size_t>(rows) + 1);
        for (int r = 0; r < rows; ++r) {
            sec.rowTops.push_back(y);
            CGFloat h = defaultRow;
            if (d)
                if (auto dh = d->heightForRow(*this, {s, r}); dh && *dh >= 0) h = *dh;
            y += h;
        }
        // The final entry marks where the rows end. The row count is therefore size − 1, and each
        // row's height is tops[r+1] − tops[r].
        sec.rowTops.push_back(y);
        sec.footerHeight = footerHeightFor(s);
        y += sec.footerHeight;
        sec.end = y;
        t_->sections.push_back(std::move(sec));
    }
    if (t_->tableFooterView) y += t_->tableFooterView->frame().size.height;
    // The content width always follows the bounds width; only the height comes from the layout.
    setContentSize({bounds().size.width, y});
}

// ---- Queries ----

int TableView::numberOfSections() {
    ensureGeometry();
    return static_cast<int>(t_->sections.size());
}

int TableView::numberOfRows(int section) {
    ensureGeometry();
    if (section < 0 || section >= static_cast<int>(t_->sections.size())) return 0;
    // Subtracts one for the end entry in rowTops.
    return static_cast<int>(t_->sections[static_cast<std::size_t>(section)].rowTops.size()) - 1;
}

// Only rows that are currently shown have a cell; any other row returns null.
std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& indexPath) const {
    auto it = t_->visibleCells.find(indexPath);
    return it == t_->visibleCells.end() ? nullptr : it->second;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> paths;
    for (const auto& [ip, cell] : t_->visibleCells) paths.push_back(ip);
    // visibleCells is unordered, so the paths are sorted to give a stable top-to-bottom order.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& ip : indexPathsForVisibleRows()) cells.push_back(t_->visibleCells.at(ip));
    return cells;
}

Rect TableView::rectForRow(const IndexPath& ip) {
    ensureGeometry();
    if (ip.section < 0 || ip.section >= static_cast<int>(t_->sections.size())) return Rect::zero();
    const auto& tops = t_->sections[static_cast<std::size_t>(ip.section)].rowTops;
    // The check `ip.item + 1 >= size` excludes the end entry, which has no row below it.
    if (ip.item < 0 || ip.item + 1 >= static_cast<int>(tops.size())) return Rect::zero();
    const CGFloat top = tops[static_cast<std::size_t>(ip.item)];
    return {0, top, bounds().size.width, tops[static_cast<std::size_t>(ip.item) + 1] - top};
}

Rect TableView::rectForHeader(int section) {
    ensureGeometry();
    if (section < 0 || section >= static_cast<int>(t_->sections.size())) return Rect::zero();
    const auto& sec = t_->sections[static_cast<std::size_t>(section)];
    return {0, sec.start, bounds().size.width, sec.headerHeight};
}

Rect TableView::rectForFooter(int section) {
    ensureGeometry();
    if (section < 0 || section >= static_cast<int>(t_->sections.size())) return Rect::zero();
    const auto& sec = t_->sections[static_cast<std::size_t>(section)];
    // The footer occupies the bottom of the section, ending at sec.end.
    return {0, sec.end - sec.footerHeight, bounds().size.width, sec.footerHeight};
}

std::optional<IndexPath> TableView::indexPathForRow(const Point& point) {
    ensureGeometry();
    // A point left or right of the bounds matches no row.
    if (point.x < 0 || point.x >= bounds().size.width) return std::nullopt;
    const auto& secs = t_->sections;
    // Finds the first section whose end is below the point. A point inside the table header view,
    // above the first section's start, gives no path.
    auto sit = std::partition_point(secs.begin(), secs.end(), [&](const auto& s) { return s.end <= point.y; });
    if (sit == secs.end() || sit->start > point.y) return std::nullopt;
    const auto& tops = sit->rowTops;
    // The last row whose top is at or above the point.
    auto rit = std::upper_bound(tops.begin(), tops.end(), point.y);
    // A result at begin means the point lies in the section header. A result at end means it lies
    // at or past the end of the rows, in the footer. For example, with tops {28, 72, 116, 160}, y
    // 80 lands on index 2, which is row 1.
    if (rit == tops.begin() || rit == tops.end()) return std::nullopt;
    const int row = static_cast<int>(rit - tops.begin()) - 1;
    return IndexPath{static_cast<int>(sit - secs.begin()), row};
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (const auto& [ip, c] : t_->visibleCells)
        if (c.get() == &cell) return ip;
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    if (t_->selected.empty()) return std::nullopt;
    // `selected` is an ordered set, so this returns the lowest selected path.
    return *t_->selected.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const {
    return {t_->selected.begin(), t_->selected.end()};
}

std::shared_ptr<View> TableView::headerView(int section) const {
    auto it = t_->visibleHeaderFooters.find(section * 2);
    return it == t_->visibleHeaderFooters.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerView(int section) const {
    auto it = t_->visibleHeaderFooters.find(section * 2 + 1);
    return it == t_->visibleHeaderFooters.end() ? nullptr : it->second;
}

// ---- Display ----

void TableView::enqueueCell(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell) {
    // The delegate is told before the cell is detached. The highlight is cleared so a reused cell
    // does not come back highlighted.
    if (auto d = delegate()) d->didEndDisplaying(*this, *cell, ip);
    cell->setHighlighted(false, false);
    cell->removeFromSuperview();
    t_->cellPool[cell->reuseIdentifier()].push_back(cell);
}

void TableView::removeHeaderFooter(int key) {
    auto it = t_->visibleHeaderFooters.find(key);
    if (it == t_->visibleHeaderFooters.end()) return;
    auto view = it->second;
    t_->visibleHeaderFooters.erase(it);
    view->removeFromSuperview();
    if (auto hf = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view)) {
        // Views with no reuse identifier go to titleViewPool, including the title views built in
        // updateVisible. Views that are not TableViewHeaderFooterView are only detached, not
        // pooled.
        if (hf->reuseIdentifier().empty())
            t_->titleViewPool.push_back(hf);
        else
            t_->headerFooterPool[hf->reuseIdentifier()].push_back(hf);
    }
}

void TableView::updateVisible() {
    // Returns early on re-entry; the FlagScope clears the flag again when the pass leaves.
    if (t_->inPass) return;
    FlagScope pass(t_->inPass);
    // After a reload, every shown cell and section view is recycled first, so the data source is
    // asked for all of them afresh.
    if (t_->reloadPending) {
        t_->reloadPending = false;
        // The map is emptied before any callback runs, and the explicit clear leaves the
        // moved-from map in a known empty state.
        auto cells = std::move(t_->visibleCells);
        t_->visibleCells.clear();
        std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> ordered(cells.begin(), cells.end());
        std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [ip, cell] : ordered) enqueueCell(ip, cell);
        std::vector<int> keys;
        // The keys are copied first, because removeHeaderFooter erases entries from the map.
        for (const auto& [k, v] : t_->visibleHeaderFooters) keys.push_back(k);
        for (int k : keys) removeHeaderFooter(k);
    }
    ensureGeometry();
    const Rect visible = bounds();
    const CGFloat width = visible.size.width;
    const CGFloat lo = visible.minY(), hi = visible.maxY();
    if (t_->tableHeaderView)
        t_->tableHeaderView->setFrame({0, 0, width, t_->tableHeaderView->frame().size.height});
    if (t_->tableFooterView) {
        const CGFloat h = t_->tableFooterView->frame().size.height;
        // The table footer view is pinned to the bottom of the content.
        t_->tableFooterView->setFrame({0, contentSize().height - h, width, h});
    }

    // What should be on screen.
    std::vector<std::pair<IndexPath, Rect>> rows;
    std::vector<std::pair<int, Rect>> headerFooters;
    const auto& secs = t_->sections;
    // Starts at the first section that ends below the top of the bounds and stops at the first
    // section that starts at or below the bottom.
    auto sit = std::partition_point(secs.begin(), secs.end(), [lo](const auto& s) { return s.end <= lo; });
    for (; sit != secs.end() && sit->start < hi; ++sit) {
        const int s = static_cast<int>(sit - secs.begin());
        const Rect header{0, sit->start, width, sit->headerHeight};
        // A header with zero height never gets a view.
        if (sit->headerHeight > 0 && header.intersects(visible)) headerFooters.push_back({s * 2, header});
        const auto& tops = sit->rowTops;
        auto rit = std::upper_bound(tops.begin(), tops.end(), lo);
        // Starts from the row that contains lo. For example, with tops {28, 72, 116, 160} and lo
        // 80, r is 1.
        std::size_t r = rit == tops.begin() ? 0 : static_cast<std::size_t>(rit - tops.begin()) - 1;
        // Stops at the end entry or at the first row that starts at or below hi.
        for (; r + 1 < tops.size() && tops[r] < hi; ++r) {
            const Rect f{0, tops[r], width, tops[r + 1] - tops[r]};
            if (f.intersects(visible)) rows.push_back({{s, static_cast<int>(r)}, f});
        }
        const Rect footer{0, sit->end - sit->footerHeight, width, sit->footerHeight};
        if (sit->footerHeight > 0 && footer.intersects(visible)) headerFooters.push_back({s * 2 + 1, footer});
    }

    // What leaves.
    std::set<IndexPath> wanted;
    for (const auto& [ip, f] : rows) wanted.insert(ip);
    std::vector<IndexPath> leaving;
    for (const auto& [ip, cell] : t_->visibleCells)
        if (!wanted.count(ip)) leaving.push_back(ip);
    // Sorted so didEndDisplaying arrives in index order.
    std::sort(leaving.begin(), leaving.end());
    for (const auto& ip : leaving) {
        // The pointer is copied before the erase so the cell stays alive for enqueueCell.
        auto cell = t_->visibleCells.at(ip);
        t_->visibleCells.erase(ip);
        enqueueCell(ip, cell);
    }
    std::set<int> wantedHF;
    for (const auto& [k, f] : headerFooters) wantedHF.insert(k);
    std::vector<int> leavingHF;
    for (const auto& [k, v] : t_->visibleHeaderFooters)
        if (!wantedHF.count(k)) leavingHF.push_back(k);
    for (int k : leavingHF) removeHeaderFooter(k);

    auto ds = dataSource();
    auto d = delegate();
    for (const auto& [ip, f] : rows) {
        auto it = t_->visibleCells.find(ip);
        if (it != t_->visibleCells.end()) {
            it->second->setFrame(f);
            continue;
        }
        // With no data source, no new cells are made.
        if (!ds) break;
        auto cell = ds->cellForRow(*this, ip);
        // A null cell from the data source is reported through inconsistency.
        if (!cell) inconsistency("the data source returned no cell for " + toString(ip));
        cell->setFrame(f);
        // Every cell being shown takes the table's selection and editing state, whether it is new
        // or reused.
        const bool selected = t_->selected.count(ip) > 0;
        if (cell->isSelected() != selected) cell->setSelected(selected, false);
        if (cell->isEditing() != t_->editing) cell->setEditing(t_->editing, false);
        // Cells go just above the background view when it is a subview, so they are never hidden
        // behind it.
        if (cell->superview().get() != this) {
            if (t_->backgroundView && t_->backgroundView->superview().get() == this)
                insertSubviewAbove(cell, t_->backgroundView);
            else
                addSubview(cell);
        }
        t_->visibleCells[ip] = cell;
        // willDisplay is called only after the cell is framed, added and recorded in visibleCells.
        if (d) d->willDisplay(*this, *cell, ip);
    }
    for (const auto& [key, f] : headerFooters) {
        auto it = t_->visibleHeaderFooters.find(key);
        if (it != t_->visibleHeaderFooters.end()) {
            it->second->setFrame(f);
            continue;
        }
        const int section = key / 2;
        const bool footer = key % 2 == 1;
        std::shared_ptr<View> view;
        // A view from the delegate wins. Otherwise, if the data source gives a title, the table
        // builds or reuses a plain title view.
        if (d) view = footer ? d->viewForFooter(*this, section) : d->viewForHeader(*this, section);
        if (!view && ds) {
            auto title = footer ? ds->titleForFooter(*this, section) : ds->titleForHeader(*this, section);
            if (title) {
                std::shared_ptr<TableViewHeaderFooterView> hf;
                if (!t_->titleViewPool.empty()) {
                    hf = std::move(t_->titleViewPool.back());
                    t_->titleViewPool.pop_back();
                    // A pooled title view is prepared for reuse before its text is replaced.
                    hf->prepareForReuse();
                } else {
                    hf = std::make_shared<TableViewHeaderFooterView>();
                }
                hf->textLabel()->setText(*title);
                view = hf;
            }
        }
        // With neither a view nor a title, the section keeps its space but shows nothing.
        if (!view) continue;
        view->setFrame(f);
        if (view->superview().get() != this) addSubview(view);
        t_->visibleHeaderFooters[key] = view;
        if (d) {
            if (footer)
                d->willDisplayFooterView(*this, *view, section);
            else
                d->willDisplayHeaderView(*this, *view, section);
        }
    }
}

void TableView::layoutSubviews() {
    // The background view is sized to the bounds and inserted at index 0, behind all cells and
    // section views.
    ScrollView::layoutSubviews();
    if (t_->backgroundView) {
        t_->backgroundView->setFrame(bounds());
        if (t_->backgroundView->superview().get() != this) insertSubview(t_->backgroundView, 0);
    }
    updateVisible();
}

void TableView::setBounds(const Rect& b) {
    // The width is compared before the base call changes bounds(). A new width only updates the
    // content width and re-frames the views, because row heights do not depend on width.
    const bool widthChanged = b.size.width != bounds().size.width;
    ScrollView::setBounds(b);
    if (widthChanged) {
        setContentSize({b.size.width, contentSize().height});
        setNeedsLayout();
    }
}

void TableView::setFrame(const Rect& frame) {
    ScrollView::setFrame(frame);
    // Read after the base call, so the comparison uses the new bounds width.
    if (bounds().size.width != contentSize().width) {
        setContentSize({bounds().size.width, contentSize().height});
        setNeedsLayout();
    }
}

// ---- Data ----

void TableView::reloadData() {
    t_->geometryValid = false;
    t_->reloadPending = true;
    // The old selection is dropped, since its index paths may not match the reloaded rows. Cells
    // are recycled on the next layout pass.
    t_->selected.clear();
    setNeedsLayout();
}

// ---- Selection and scrolling ----

bool TableView::allowsSelection() const { return t_->allowsSelection; }
void TableView::setAllowsSelection(bool on) { t_->allowsSelection = on; }
bool TableView::allowsMultipleSelection() const { return t_->allowsMultipleSelection; }
void TableView::setAllowsMultipleSelection(bool on) { t_->allowsMultipleSelection = on; }

void TableView::selectRow(const std::optional<IndexPath>& indexPath, bool animated,
                          TableViewScrollPosition scrollPosition) {
    if (!indexPath) {
        // A null path deselects every row. The list is copied first, because deselectRow erases
        // from the set.
        for (const auto& ip : indexPathsForSelectedRows()) deselectRow(ip, animated);
        return;
    }
    // When selection is off, code cannot select a row either, though deselecting still works.
    if (!t_->allowsSelection) return;
    // In single selection the other rows are dropped here without any delegate calls, unlike
    // handleTap.
    if (!t_->allowsMultipleSelection)
        for (const auto& ip : indexPathsForSelectedRows())
            if (ip != *indexPath) deselectRow(ip, animated);
    t_->selected.insert(*indexPath);
    if (auto cell = cellForRow(*indexPath)) cell->setSelected(true, animated);
    if (scrollPosition != TableViewScrollPosition::none) scrollToRow(*indexPath, scrollPosition, animated);
}

void TableView::deselectRow(const IndexPath& indexPath, bool animated) {
    t_->selected.erase(indexPath);
    if (auto cell = cellForRow(indexPath)) cell->setSelected(false, animated);
}

bool TableView::handleTap(const Point& point) {
    const auto ip = indexPathForRow(point);
    if (!ip) return false;
    // A tap on any row counts as handled, even when selection is off; false means only that the
    // point hit no row.
    if (!t_->allowsSelection) return true;
    auto d = delegate();
    if (d && !d->shouldHighlightRow(*this, *ip)) return true;
    if (auto cell = cellForRow(*ip)) {
        cell->setHighlighted(true, false);
        cell->setHighlighted(false, false);
    }
    // With multiple selection, tapping a selected row deselects it and never calls willSelectRow.
    if (t_->allowsMultipleSelection && t_->selected.count(*ip)) {
        deselectRow(*ip, true);
        if (d) d->didDeselectRow(*this, *ip);
        return true;
    }
    // The delegate may redirect the tap to another row or cancel it by returning no path.
    const std::optional<IndexPath> target = d ? d->willSelectRow(*this, *ip) : ip;
    if (!target) return true;
    if (!t_->allowsMultipleSelection) {
        for (const auto& other : indexPathsForSelectedRows()) {
            if (other == *target) continue;
            deselectRow(other, true);
            if (d) d->didDeselectRow(*this, other);
        }
    }
    t_->selected.insert(*target);
    if (auto cell = cellForRow(*target)) cell->setSelected(true, true);
    if (d) d->didSelectRow(*this, *target);
    return true;
}

void TableView::scrollToRow(const IndexPath& indexPath, TableViewScrollPosition position, bool animated) {
    ensureGeometry();
    // An out-of-range path throws fnd::Exception with NSRangeException.
    if (indexPath.section < 0 || indexPath.section >= numberOfSections() || indexPath.item < 0 ||
        indexPath.item >= numberOfRows(indexPath.section))
        throw fnd::Exception("NSRangeException", "attempt to scroll to invalid index path: " + toString(indexPath));
    const Rect r = rectForRow(indexPath);
    const EdgeInsets in = adjustedContentInset();
    const CGFloat h = bounds().size.height;
    Point target = contentOffset();
    switch (position) {
    case TableViewScrollPosition::top:
        target.y = r.minY() - in.top;
        break;
    case TableViewScrollPosition::middle:
        // Centres the row in the area between the insets. For example, midY 300, h 600 and top
        // inset 50 give 300 − 275 − 50 = −25, which the clamp below then limits.
        target.y = r.midY() - (h - in.top - in.bottom) / 2 - in.top;
        break;
    case TableViewScrollPosition::bottom:
        target.y = r.maxY() - h + in.bottom;
        break;
    case TableViewScrollPosition::none:
        // Scrolls only as far as needed to show the whole row; a row that is already fully visible
        // leaves the offset unchanged.
        if (r.minY() < target.y + in.top)
            target.y = r.minY() - in.top;
        else if (r.maxY() > target.y + h - in.bottom)
            target.y = r.maxY() - h + in.bottom;
        break;
    }
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // Keeps the target inside the scroll view's allowed range, so rows near either end cannot
    // scroll past it.
    target.y = std::clamp(target.y, lo.y, hi.y);
    setContentOffset(target, animated);
}

// ---- Appearance and editing ----

std::optional<gfx::Color> TableView::separatorColor() const { return t_->separatorColor; }
void TableView::setSeparatorColor(std::optional<gfx::Color> c) {
    t_->separatorColor = c;
    setNeedsDisplay();
}
TableViewCellSeparatorStyle TableView::separatorStyle() const { return t_->separatorStyle; }
void TableView::setSeparatorStyle(TableViewCellSeparatorStyle s) {
    t_->separatorStyle = s;
    setNeedsDisplay();
}
EdgeInsets TableView::separatorInset() const { return t_->separatorInset; }
// Changing the inset does not request a redraw.
void TableView::setSeparatorInset(const EdgeInsets& i) { t_->separatorInset = i; }
bool TableView::isEditing() const { return t_->editing; }

void TableView::setEditing(bool editing, bool animated) {
    t_->editing = editing;
    // Only cells on screen change now; cells shown later pick up the editing state in
    // updateVisible.
    for (const auto& [ip, cell] : t_->visibleCells) cell->setEditing(editing, animated);
}

std::shared_ptr<View> TableView::backgroundView() const { return t_->backgroundView; }

void TableView::setBackgroundView(const std::shared_ptr<View>& view) {
    detail::setListBackground(*this, t_->backgroundView, view);
}

}  // namespace ui
