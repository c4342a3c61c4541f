// A scroll view of rows in sections, stacked top to bottom: each section's header, its rows,
// its footer. Heights come from the delegate where it answers, else from rowHeight and the
// section header/footer heights. As in the collection view, only rows (and headers and
// footers) that intersect the visible bounds have views, made during the layout pass from
// the data source and reused through the dequeue calls.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewHeaderFooterView.h"

namespace ui {

class TableView;

enum class TableViewStyle { plain, grouped, insetGrouped };
enum class TableViewScrollPosition { none, top, middle, bottom };
enum class TableViewCellSeparatorStyle { none, singleLine };

// "Work the height out": the style's default (row 44, headers and footers by style).
inline constexpr CGFloat TableViewAutomaticDimension = -1;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRows(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) = 0;
    virtual std::optional<std::u16string> titleForHeader(TableView&, int section) {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<std::u16string> titleForFooter(TableView&, int section) {
        (void)section;
        return std::nullopt;
    }
    virtual bool canEditRow(TableView&, const IndexPath&) { return true; }
};

// Every call is optional: nullopt / null means "use the table's default".
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<CGFloat> heightForRow(TableView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<CGFloat> heightForHeader(TableView&, int section) {
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<CGFloat> heightForFooter(TableView&, int section) {
        (void)section;
        return std::nullopt;
    }
    virtual std::shared_ptr<View> viewForHeader(TableView&, int section) {
        (void)section;
        return nullptr;
    }
    virtual std::shared_ptr<View> viewForFooter(TableView&, int section) {
        (void)section;
        return nullptr;
    }
    virtual void willDisplay(TableView&, TableViewCell&, const IndexPath&) {}
    virtual void didEndDisplaying(TableView&, TableViewCell&, const IndexPath&) {}
    virtual void willDisplayHeaderView(TableView&, View&, int section) { (void)section; }
    virtual void willDisplayFooterView(TableView&, View&, int section) { (void)section; }
    virtual bool shouldHighlightRow(TableView&, const IndexPath&) { return true; }
    // The row to select instead (nullopt: none).
    virtual std::optional<IndexPath> willSelectRow(TableView&, const IndexPath& indexPath) { return indexPath; }
    virtual void didSelectRow(TableView&, const IndexPath&) {}
    virtual void didDeselectRow(TableView&, const IndexPath&) {}
    virtual TableViewCellEditingStyle editingStyleForRow(TableView&, const IndexPath&) {
        return TableViewCellEditingStyle::remove;
    }
};

class TableView : public ScrollView {
public:
    explicit TableView(const Rect& frame, TableViewStyle style = TableViewStyle::plain);
    ~TableView() override;

    TableViewStyle style() const;

    std::shared_ptr<TableViewDataSource> dataSource() const;
    void setDataSource(const std::weak_ptr<TableViewDataSource>& dataSource);
    std::shared_ptr<TableViewDelegate> delegate() const;
    void setDelegate(const std::weak_ptr<TableViewDelegate>& delegate);

    // ---- Registration and reuse ----
    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;
    using HeaderFooterFactory = std::function<std::shared_ptr<TableViewHeaderFooterView>()>;
    void registerCell(CellFactory factory, const std::string& reuseIdentifier);
    template <typename T>
    void registerCellClass(const std::string& reuseIdentifier) {
        registerCell([] { return std::make_shared<T>(); }, reuseIdentifier);
    }
    void registerHeaderFooterView(HeaderFooterFactory factory, const std::string& reuseIdentifier);
    template <typename T>
    void registerHeaderFooterViewClass(const std::string& reuseIdentifier) {
        registerHeaderFooterView([] { return std::make_shared<T>(); }, reuseIdentifier);
    }
    // A cell that left the screen (prepareForReuse called) or a new one of the registered
    // kind; an unregistered identifier throws fnd::Exception "NSInternalInconsistencyException".
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier,
                                                       const IndexPath& indexPath);
    // The older form: a reused cell, a new registered one, or null when nothing is registered.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier);
    // Null when the identifier is not registered and no view waits for reuse.
    std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterView(const std::string& reuseIdentifier);
    std::size_t createdCellCount() const;

    // ---- Sizes ----
    CGFloat rowHeight() const;
    void setRowHeight(CGFloat h);
    CGFloat estimatedRowHeight() const;
    void setEstimatedRowHeight(CGFloat h);  // stored
    CGFloat sectionHeaderHeight() const;
    void setSectionHeaderHeight(CGFloat h);
    CGFloat sectionFooterHeight() const;
    void setSectionFooterHeight(CGFloat h);
    std::shared_ptr<View> tableHeaderView() const;
    void setTableHeaderView(const std::shared_ptr<View>& view);  // keeps its height, spans the width
    std::shared_ptr<View> tableFooterView() const;
    void setTableFooterView(const std::shared_ptr<View>& view);

    // ---- Queries ----
    int numberOfSections();
    int numberOfRows(int section);  // out of range: 0
    std::shared_ptr<TableViewCell> cellForRow(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;  // by index path
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    std::optional<IndexPath> indexPathForRow(const Point& point);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::optional<IndexPath> indexPathForSelectedRow() const;  // the first
    std::vector<IndexPath> indexPathsForSelectedRows() const;
    Rect rectForRow(const IndexPath& indexPath);
    Rect rectForHeader(int section);
    Rect rectForFooter(int section);
    std::shared_ptr<View> headerView(int section) const;
    std::shared_ptr<View> footerView(int section) const;

    // ---- Data ----
    void reloadData();

    // ---- Selection and scrolling ----
    bool allowsSelection() const;
    void setAllowsSelection(bool on);
    bool allowsMultipleSelection() const;
    void setAllowsMultipleSelection(bool on);
    // Programmatic (no delegate calls); a null path deselects all.
    void selectRow(const std::optional<IndexPath>& indexPath, bool animated, TableViewScrollPosition scrollPosition);
    void deselectRow(const IndexPath& indexPath, bool animated);
    // A tap at a point in content space, as a user's: highlight, will-select, (de)select calls.
    bool handleTap(const Point& point);
    // Throws fnd::Exception "NSRangeException" for a row not in the data.
    void scrollToRow(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    // ---- Appearance and editing ----
    std::optional<gfx::Color> separatorColor() const;
    void setSeparatorColor(std::optional<gfx::Color> c);
    TableViewCellSeparatorStyle separatorStyle() const;
    void setSeparatorStyle(TableViewCellSeparatorStyle s);
    EdgeInsets separatorInset() const;
    void setSeparatorInset(const EdgeInsets& i);
    bool isEditing() const;
    void setEditing(bool editing, bool animated);
    std::shared_ptr<View> backgroundView() const;
    void setBackgroundView(const std::shared_ptr<View>& view);

    void layoutSubviews() override;
    void setBounds(const Rect& bounds) override;
    void setFrame(const Rect& frame) override;

private:
    struct TableImpl;
    std::unique_ptr<TableImpl> t_;

    void ensureGeometry();
    CGFloat headerHeightFor(int section);
    CGFloat footerHeightFor(int section);
    void updateVisible();
    void enqueueCell(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell);
    void removeHeaderFooter(int key);
};

}  // namespace ui
