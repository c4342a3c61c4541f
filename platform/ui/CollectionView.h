// A scroll view showing items in sections where its layout places them. Only the elements
// whose frames intersect the visible bounds have views; an element that leaves the bounds
// gives its view back to a reuse pool, and the data source's dequeue hands it out again
// (after prepareForReuse). Element views are created and placed during the layout pass
// (layoutSubviews), so a test or the host runs layoutIfNeeded after scrolling.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class CollectionView;

// Scroll positions: one vertical and one horizontal position may be combined with |.
enum class CollectionViewScrollPosition : unsigned {
    none = 0,
    top = 1u << 0,
    centeredVertically = 1u << 1,
    bottom = 1u << 2,
    left = 1u << 3,
    centeredHorizontally = 1u << 4,
    right = 1u << 5,
};
constexpr CollectionViewScrollPosition operator|(CollectionViewScrollPosition a, CollectionViewScrollPosition b) {
    return static_cast<CollectionViewScrollPosition>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasPosition(CollectionViewScrollPosition set, CollectionViewScrollPosition p) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(p)) != 0;
}

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView&) { return 1; }
    virtual int numberOfItems(CollectionView&, int section) = 0;
    // Must return a cell from the collection view's dequeueReusableCell.
    virtual std::shared_ptr<CollectionViewCell> cellForItem(CollectionView&, const IndexPath&) = 0;
    // Null when the data source has no view of that kind (the element is then left out).
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElement(CollectionView&, const std::string& kind,
                                                                               const IndexPath&) {
        (void)kind;
        return nullptr;
    }
};

// Every call is optional; the defaults allow selection and highlighting.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual void willDisplay(CollectionView&, CollectionViewCell&, const IndexPath&) {}
    virtual void didEndDisplaying(CollectionView&, CollectionViewCell&, const IndexPath&) {}
    virtual void willDisplaySupplementaryView(CollectionView&, CollectionReusableView&, const std::string& kind,
                                              const IndexPath&) {
        (void)kind;
    }
    virtual void didEndDisplayingSupplementaryView(CollectionView&, CollectionReusableView&,
                                                   const std::string& kind, const IndexPath&) {
        (void)kind;
    }
    virtual bool shouldSelectItem(CollectionView&, const IndexPath&) { return true; }
    virtual void didSelectItem(CollectionView&, const IndexPath&) {}
    virtual bool shouldDeselectItem(CollectionView&, const IndexPath&) { return true; }
    virtual void didDeselectItem(CollectionView&, const IndexPath&) {}
    virtual bool shouldHighlightItem(CollectionView&, const IndexPath&) { return true; }
    virtual void didHighlightItem(CollectionView&, const IndexPath&) {}
    virtual void didUnhighlightItem(CollectionView&, const IndexPath&) {}
    // Prefetching hints (nothing is fetched ahead here).
    virtual void prefetchItems(CollectionView&, const std::vector<IndexPath>&) {}
};

class CollectionView : public ScrollView {
public:
    explicit CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;

    std::shared_ptr<CollectionViewLayout> collectionViewLayout() const;
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);

    std::shared_ptr<CollectionViewDataSource> dataSource() const;
    void setDataSource(const std::weak_ptr<CollectionViewDataSource>& dataSource);
    // The delegate is also the scroll view's delegate.
    std::shared_ptr<CollectionViewDelegate> delegate() const;
    void setDelegate(const std::weak_ptr<CollectionViewDelegate>& delegate);

    // ---- Registration and reuse ----
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;
    using ViewFactory = std::function<std::shared_ptr<CollectionReusableView>()>;
    void registerCell(CellFactory factory, const std::string& reuseIdentifier);
    template <typename T>
    void registerCellClass(const std::string& reuseIdentifier) {
        registerCell([] { return std::make_shared<T>(); }, reuseIdentifier);
    }
    void registerSupplementaryView(ViewFactory factory, const std::string& kind, const std::string& reuseIdentifier);
    template <typename T>
    void registerSupplementaryViewClass(const std::string& kind, const std::string& reuseIdentifier) {
        registerSupplementaryView([] { return std::make_shared<T>(); }, kind, reuseIdentifier);
    }
    // A cell that left the screen (prepareForReuse called) or a new one. An identifier that
    // was never registered throws fnd::Exception "NSInternalInconsistencyException".
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier,
                                                            const IndexPath& indexPath);
    template <typename T>
    std::shared_ptr<T> dequeueReusableCellOf(const std::string& reuseIdentifier, const IndexPath& indexPath) {
        return std::dynamic_pointer_cast<T>(dequeueReusableCell(reuseIdentifier, indexPath));
    }
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(const std::string& kind,
                                                                             const std::string& reuseIdentifier,
                                                                             const IndexPath& indexPath);
    // Views made so far for each cell identifier (for tests and benchmarks of reuse).
    std::size_t createdCellCount() const;

    // ---- Queries ----
    int numberOfSections();
    // A section out of range throws fnd::Exception "NSInternalInconsistencyException".
    int numberOfItems(int section);
    std::shared_ptr<CollectionViewCell> cellForItem(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;      // by index path
    std::vector<IndexPath> indexPathsForVisibleItems() const;                  // ascending
    std::shared_ptr<CollectionReusableView> supplementaryView(const std::string& kind, const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<CollectionReusableView>> visibleSupplementaryViews(const std::string& kind) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
    // The item whose frame holds the point (in this view's coordinates: content space).
    std::optional<IndexPath> indexPathForItem(const Point& point);
    std::vector<IndexPath> indexPathsForSelectedItems() const;  // ascending
    LayoutAttributesPtr layoutAttributesForItem(const IndexPath& indexPath);
    LayoutAttributesPtr layoutAttributesForSupplementaryElement(const std::string& kind, const IndexPath& indexPath);

    // ---- Data changes ----
    // Reloads everything on the next layout pass; `completion` runs at the end of that pass.
    void reloadData(std::function<void()> completion = nullptr);
    // Runs `updates` (calls to the insert/delete/reload members below), then asks the data
    // source for the new counts, checks them against the changes (a mismatch throws
    // fnd::Exception "NSInternalInconsistencyException"), moves visible cells and the
    // selection to their new paths and lays out at once. `completion(true)` runs on the next
    // main-loop turn. Outside a batch, each change member is a batch of its own.
    void performBatchUpdates(const std::function<void()>& updates,
                             std::function<void(bool finished)> completion = nullptr);
    void insertItems(const std::vector<IndexPath>& indexPaths);
    void deleteItems(const std::vector<IndexPath>& indexPaths);
    void reloadItems(const std::vector<IndexPath>& indexPaths);
    void insertSections(const std::set<int>& sections);
    void deleteSections(const std::set<int>& sections);
    void reloadSections(const std::set<int>& sections);

    // ---- Selection ----
    bool allowsSelection() const;
    void setAllowsSelection(bool on);
    bool allowsMultipleSelection() const;
    void setAllowsMultipleSelection(bool on);
    // Programmatic selection (no delegate calls). A null path deselects everything. A scroll
    // position other than none scrolls the item there.
    void selectItem(const std::optional<IndexPath>& indexPath, bool animated,
                    CollectionViewScrollPosition scrollPosition);
    void deselectItem(const IndexPath& indexPath, bool animated);
    // A tap from the host at a point in content space: highlight and selection with the
    // delegate's calls, as a user's tap. Returns whether an item was under the point.
    bool handleTap(const Point& point);

    // ---- Scrolling ----
    // Throws fnd::Exception "NSInvalidArgumentException" for a path not in the data.
    void scrollToItem(const IndexPath& indexPath, CollectionViewScrollPosition position, bool animated);

    // ---- Flags and decoration ----
    bool isPrefetchingEnabled() const;
    void setPrefetchingEnabled(bool on);
    std::shared_ptr<View> backgroundView() const;
    void setBackgroundView(const std::shared_ptr<View>& view);

    // ---- View ----
    void layoutSubviews() override;
    void setBounds(const Rect& bounds) override;
    void setFrame(const Rect& frame) override;

private:
    struct CollectionImpl;
    std::unique_ptr<CollectionImpl> c_;

    std::shared_ptr<CollectionView> selfCollectionPtr() const;
    void ensureAttached();
    void ensureCounts();
    std::vector<int> fetchCounts();
    void ensureLayout();
    void updateVisibleElements();
    void enqueueCell(const IndexPath& indexPath, const std::shared_ptr<CollectionViewCell>& cell);
    void enqueueOther(const std::tuple<ElementCategory, std::string, IndexPath>& key,
                      const std::shared_ptr<CollectionReusableView>& view);
    void endAllDisplaying();
    void recordUpdate(CollectionViewUpdateItem::Action action, const std::vector<IndexPath>& paths, bool sections);
    void applyBatch(std::function<void(bool)> completion);
};

}  // namespace ui
