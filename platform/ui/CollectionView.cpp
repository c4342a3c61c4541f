/*
 * Implements a scrolling collection view that asks a weakly held data source for counts and cells,
 * asks its layout for attributes, and keeps as subviews only the elements whose frames meet the
 * bounds. Views come from registered factories and go to pools keyed by identifier when they
 * leave; updateVisibleElements, run from layoutSubviews, reconciles the visible maps with the
 * layout. Counts are cached until reloadData or a batch update. A batch checks its recorded
 * changes against the old and new counts, moves visible views and the selection to their new
 * paths, and animates inserted cells in.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Error.h"
#include "platform/ui/ListInternal.h"

namespace ui {

namespace {

using OtherKey = std::tuple<ElementCategory, std::string, IndexPath>;

// Pool key for non-cell views; the prefix keeps a supplementary view and a decoration with the
// same kind and identifier apart, for example header/h becomes S|header|h.
std::string otherPoolKey(ElementCategory category, const std::string& kind, const std::string& reuseIdentifier) {
    return (category == ElementCategory::decorationView ? "D|" : "S|") + kind + "|" + reuseIdentifier;
}

using detail::FlagScope;
using detail::inconsistency;

}  // namespace

struct CollectionView::CollectionImpl {
    std::shared_ptr<CollectionViewLayout> layout;
    // Whether layout->attach has run for this view; reset whenever the layout is replaced.
    bool attached = false;
    std::weak_ptr<CollectionViewDataSource> dataSource;
    std::weak_ptr<CollectionViewDelegate> delegate;

    std::map<std::string, CellFactory> cellFactories;
    std::map<std::pair<std::string, std::string>, ViewFactory> supplementaryFactories;  // (kind, id)
    // Cells that left the screen, by reuse identifier, waiting for the next dequeue.
    std::unordered_map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> cellPool;
    std::unordered_map<std::string, std::vector<std::shared_ptr<CollectionReusableView>>> otherPool;
    // Counts only cells made by a factory; reused cells are not counted.
    std::size_t createdCells = 0;

    std::unordered_map<IndexPath, std::shared_ptr<CollectionViewCell>> visibleCells;
    std::map<OtherKey, std::shared_ptr<CollectionReusableView>> visibleOthers;

    // Item count per section; meaningful only while countsValid is true.
    std::vector<int> counts;
    bool countsValid = false;
    // Starts true, so the first layout pass performs a full load.
    bool reloadPending = true;
    // Run after the next layoutSubviews; queued by reloadData.
    std::vector<std::function<void()>> layoutCompletions;

    std::set<IndexPath> selected;
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    bool prefetching = true;
    std::shared_ptr<View> backgroundView;

    // Guards updateVisibleElements against being entered again by layout work it triggers itself.
    bool inLayoutPass = false;
    // Nesting depth of performBatchUpdates; recorded changes apply only when it returns to 0.
    int batchDepth = 0;
    // Whether counts were loaded before the outermost batch began; if not, the batch becomes a
    // full reload.
    bool batchHadCounts = false;
    std::vector<CollectionViewUpdateItem> pendingUpdates;
    std::vector<std::function<void(bool)>> batchCompletions;
    std::set<IndexPath> appearing;  // inserted items of the update being laid out
};

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame), c_(std::make_unique<CollectionImpl>()) {
    // The layout is not attached here: attaching needs a shared_ptr to this view, which cannot
    // exist during construction.
    c_->layout = std::move(layout);
}

CollectionView::~CollectionView() = default;

std::shared_ptr<CollectionView> CollectionView::selfCollectionPtr() const {
    // weak_from_this yields the const Responder base, which is cast back to a collection view; the
    // result is empty until the view is owned by a shared_ptr.
    return std::static_pointer_cast<CollectionView>(std::const_pointer_cast<Responder>(weak_from_this().lock()));
}

void CollectionView::ensureAttached() {
    // Does nothing without a layout or once attached; if the view is not yet shared-owned, later
    // calls retry.
    if (c_->attached || !c_->layout) return;
    auto self = selfCollectionPtr();
    if (!self) return;
    c_->layout->attach(self);
    c_->attached = true;
}

std::shared_ptr<CollectionViewLayout> CollectionView::collectionViewLayout() const { return c_->layout; }

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout) {
    if (c_->layout == layout) return;
    // The old layout is detached by attaching it to an empty pointer.
    if (c_->layout) c_->layout->attach({});
    c_->layout = std::move(layout);
    c_->attached = false;
    ensureAttached();
    setNeedsLayout();
}

std::shared_ptr<CollectionViewDataSource> CollectionView::dataSource() const { return c_->dataSource.lock(); }

void CollectionView::setDataSource(const std::weak_ptr<CollectionViewDataSource>& dataSource) {
    c_->dataSource = dataSource;
    // A new data source also drops the selection and reloads on the next layout pass.
    reloadData();
}

std::shared_ptr<CollectionViewDelegate> CollectionView::delegate() const { return c_->delegate.lock(); }

void CollectionView::setDelegate(const std::weak_ptr<CollectionViewDelegate>& delegate) {
    c_->delegate = delegate;
    // The same object also serves as the scroll view delegate; an expired delegate locks to null
    // and clears it.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    // A new delegate may size items differently.
    if (c_->layout) c_->layout->invalidateLayout();
}

// ---- Registration and reuse ----

void CollectionView::registerCell(CellFactory factory, const std::string& reuseIdentifier) {
    // Registering again under the same identifier replaces the factory; cells already pooled under
    // it can still be dequeued.
    c_->cellFactories[reuseIdentifier] = std::move(factory);
}

void CollectionView::registerSupplementaryView(ViewFactory factory, const std::string& kind,
                                               const std::string& reuseIdentifier) {
    c_->supplementaryFactories[{kind, reuseIdentifier}] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& reuseIdentifier,
                                                                        const IndexPath& indexPath) {
    auto f = c_->cellFactories.find(reuseIdentifier);
    // An unregistered identifier is reported even when pooled cells exist for it.
    if (f == c_->cellFactories.end() || !f->second)
        inconsistency("could not dequeue a cell with identifier " + reuseIdentifier + " for " + toString(indexPath) +
                      " - a class must be registered for the identifier");
    // A pooled cell is handed out before the factory runs; it keeps its identifier and is not
    // counted as created.
    if (auto reused = detail::takeFromPool(c_->cellPool[reuseIdentifier])) return reused;
    auto cell = f->second();
    if (!cell) inconsistency("the cell factory for " + reuseIdentifier + " made no cell");
    cell->setReuseIdentifier(reuseIdentifier);
    ++c_->createdCells;
    return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(
    const std::string& kind, const std::string& reuseIdentifier, const IndexPath& indexPath) {
    auto f = c_->supplementaryFactories.find({kind, reuseIdentifier});
    if (f == c_->supplementaryFactories.end() || !f->second)
        inconsistency("could not dequeue a view of kind " + kind + " with identifier " + reuseIdentifier + " for " +
                      toString(indexPath) + " - a class must be registered for the kind and identifier");
    if (auto reused =
            detail::takeFromPool(c_->otherPool[otherPoolKey(ElementCategory::supplementaryView, kind, reuseIdentifier)]))
        return reused;
    auto view = f->second();
    // A factory that returns null is reported; pooled views were already tried above.
    if (!view) inconsistency("the view factory for " + kind + "/" + reuseIdentifier + " made no view");
    view->setReuseIdentifier(reuseIdentifier);
    return view;
}

std::size_t CollectionView::createdCellCount() const { return c_->createdCells; }

// ---- Counts and layout ----

std::vector<int> CollectionView::fetchCounts() {
    std::vector<int> counts;
    auto ds = dataSource();
    // No data source means no sections.
    if (!ds) return counts;
    const int sections = std::max(0, ds->numberOfSections(*this));
    counts.reserve(static_cast<std::size_t>(sections));
    // Negative counts from the data source are clamped to 0.
    for (int s = 0; s < sections; ++s) counts.push_back(std::max(0, ds->numberOfItems(*this, s)));
    return counts;
}

void CollectionView::ensureCounts() {
    if (c_->countsValid) return;
    c_->counts = fetchCounts();
    c_->countsValid = true;
}

void CollectionView::ensureLayout() {
    ensureAttached();
    ensureCounts();
    if (!c_->layout) return;
    // The bounds are checked only while the layout is valid; an invalid layout is prepared below
    // anyway.
    if (!c_->layout->isInvalidated() && c_->layout->shouldInvalidateLayout(bounds())) c_->layout->invalidateLayout();
    // The content size is refreshed only after a prepare, so it tracks the layout's latest pass.
    if (c_->layout->isInvalidated()) {
        c_->layout->prepareIfNeeded();
        setContentSize(c_->layout->collectionViewContentSize());
    }
}

int CollectionView::numberOfSections() {
    ensureCounts();
    return static_cast<int>(c_->counts.size());
}

int CollectionView::numberOfItems(int section) {
    ensureCounts();
    // Out-of-range sections are reported; for example section 2 when there are 2 sections.
    if (section < 0 || section >= static_cast<int>(c_->counts.size()))
        inconsistency("request for number of items in section " + std::to_string(section) + " when there are only " +
                      std::to_string(c_->counts.size()) + " sections in the collection view");
    return c_->counts[static_cast<std::size_t>(section)];
}

// ---- Queries ----

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(const IndexPath& indexPath) const {
    // Only visible cells are found; an off-screen item returns null.
    auto it = c_->visibleCells.find(indexPath);
    return it == c_->visibleCells.end() ? nullptr : it->second;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> paths;
    paths.reserve(c_->visibleCells.size());
    for (const auto& [ip, cell] : c_->visibleCells) paths.push_back(ip);
    // Sorted because the visible map is unordered.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    for (const auto& ip : indexPathsForVisibleItems()) cells.push_back(c_->visibleCells.at(ip));
    return cells;
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryView(const std::string& kind,
                                                                          const IndexPath& indexPath) const {
    auto it = c_->visibleOthers.find({ElementCategory::supplementaryView, kind, indexPath});
    return it == c_->visibleOthers.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionReusableView>> CollectionView::visibleSupplementaryViews(
    const std::string& kind) const {
    std::vector<std::shared_ptr<CollectionReusableView>> views;
    for (const auto& [key, view] : c_->visibleOthers)
        if (std::get<0>(key) == ElementCategory::supplementaryView && std::get<1>(key) == kind) views.push_back(view);
    return views;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
    for (const auto& [ip, c] : c_->visibleCells)
        if (c.get() == &cell) return ip;
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItem(const Point& point) {
    ensureLayout();
    if (!c_->layout) return std::nullopt;
    // Asks for a 1×1 rect around the point, then keeps only visible cells whose frame contains the
    // point.
    const auto attrs = c_->layout->layoutAttributesForElements(Rect{point.x - 0.5, point.y - 0.5, 1, 1});
    std::optional<IndexPath> best;
    int bestZ = 0;
    for (const auto& a : attrs) {
        if (a->representedElementCategory != ElementCategory::cell || a->isHidden) continue;
        if (!a->frame().contains(point)) continue;
        // The first hit is always taken; a later hit replaces it only with a strictly higher z
        // index, so among equal z the first returned wins.
        if (!best || a->zIndex > bestZ) {
            best = a->indexPath;
            bestZ = a->zIndex;
        }
    }
    return best;
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
    return {c_->selected.begin(), c_->selected.end()};
}

LayoutAttributesPtr CollectionView::layoutAttributesForItem(const IndexPath& indexPath) {
    ensureLayout();
    return c_->layout ? c_->layout->layoutAttributesForItem(indexPath) : nullptr;
}

LayoutAttributesPtr CollectionView::layoutAttributesForSupplementaryElement(const std::string& kind,
                                                                            const IndexPath& indexPath) {
    ensureLayout();
    return c_->layout ? c_->layout->layoutAttributesForSupplementaryView(kind, indexPath) : nullptr;
}

// ---- Display ----

void CollectionView::enqueueCell(const IndexPath& indexPath, const std::shared_ptr<CollectionViewCell>& cell) {
    // The delegate hears of the end before the cell is unhighlighted and removed; the cell is then
    // pooled under its own reuse identifier.
    if (auto d = delegate()) d->didEndDisplaying(*this, *cell, indexPath);
    cell->setHighlighted(false);
    cell->removeFromSuperview();
    c_->cellPool[cell->reuseIdentifier()].push_back(cell);
}

void CollectionView::enqueueOther(const OtherKey& key, const std::shared_ptr<CollectionReusableView>& view) {
    const auto& [category, kind, ip] = key;
    if (category == ElementCategory::supplementaryView) {
        if (auto d = delegate()) d->didEndDisplayingSupplementaryView(*this, *view, kind, ip);
    }
    view->removeFromSuperview();
    // Pooled under the view's own identifier; for decorations that is their kind, set when the
    // view was made.
    c_->otherPool[otherPoolKey(category, kind, view->reuseIdentifier())].push_back(view);
}

void CollectionView::endAllDisplaying() {
    // The maps are moved out and emptied before any enqueue, so the walk runs over local copies
    // and delegate callbacks see no visible views.
    auto cells = std::move(c_->visibleCells);
    c_->visibleCells.clear();
    std::vector<std::pair<IndexPath, std::shared_ptr<CollectionViewCell>>> ordered(cells.begin(), cells.end());
    // Cells end in index-path order, which fixes the order of the delegate calls.
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [ip, cell] : ordered) enqueueCell(ip, cell);
    auto others = std::move(c_->visibleOthers);
    c_->visibleOthers.clear();
    for (const auto& [key, view] : others) enqueueOther(key, view);
}

void CollectionView::updateVisibleElements() {
    // A nested call returns at once; the outer pass finishes the work.
    if (c_->inLayoutPass) return;
    FlagScope pass(c_->inLayoutPass);
    ensureAttached();
    // A pending reload pools every visible view and refetches counts before the layout is rebuilt.
    if (c_->reloadPending) {
        c_->reloadPending = false;
        endAllDisplaying();
        c_->countsValid = false;
        if (c_->layout) c_->layout->invalidateLayout();
    }
    ensureLayout();
    if (!c_->layout) return;

    const Rect visible = bounds();
    const auto attrs = c_->layout->layoutAttributesForElements(visible);
    const auto& counts = c_->counts;
    // Attributes for items outside the cached counts are dropped; with counts {3, 4}, item 5 of
    // section 1 is skipped.
    auto validItem = [&](const IndexPath& ip) {
        return ip.section >= 0 && ip.section < static_cast<int>(counts.size()) && ip.item >= 0 &&
               ip.item < counts[static_cast<std::size_t>(ip.section)];
    };

    // What should be on screen.
    std::vector<LayoutAttributesPtr> cellAttrs;
    std::vector<LayoutAttributesPtr> otherAttrs;
    std::unordered_map<IndexPath, bool> wantedCells;
    std::set<OtherKey> wantedOthers;
    for (const auto& a : attrs) {
        // Only attributes that meet the bounds count; a repeated path or key keeps its first
        // attributes.
        if (!a || !a->frame().intersects(visible)) continue;
        if (a->representedElementCategory == ElementCategory::cell) {
            if (!validItem(a->indexPath) || wantedCells.count(a->indexPath)) continue;
            wantedCells[a->indexPath] = true;
            cellAttrs.push_back(a);
        } else {
            OtherKey key{a->representedElementCategory, a->representedElementKind, a->indexPath};
            if (!wantedOthers.insert(key).second) continue;
            otherAttrs.push_back(a);
        }
    }

    // What leaves.
    std::vector<IndexPath> leaving;
    for (const auto& [ip, cell] : c_->visibleCells)
        if (!wantedCells.count(ip)) leaving.push_back(ip);
    // Leaving cells are pooled in index-path order.
    std::sort(leaving.begin(), leaving.end());
    for (const auto& ip : leaving) {
        auto cell = c_->visibleCells.at(ip);
        c_->visibleCells.erase(ip);
        enqueueCell(ip, cell);
    }
    std::vector<OtherKey> leavingOthers;
    for (const auto& [key, view] : c_->visibleOthers)
        if (!wantedOthers.count(key)) leavingOthers.push_back(key);
    for (const auto& key : leavingOthers) {
        auto view = c_->visibleOthers.at(key);
        c_->visibleOthers.erase(key);
        enqueueOther(key, view);
    }

    auto self = selfCollectionPtr();
    auto ds = dataSource();
    auto d = delegate();

    // What stays moves to its attributes; what arrives is made.
    for (const auto& a : cellAttrs) {
        const IndexPath ip = a->indexPath;
        auto it = c_->visibleCells.find(ip);
        if (it != c_->visibleCells.end()) {
            it->second->apply(*a);
            continue;
        }
        // Without a data source no new cells are made, though cells already visible still move.
        if (!ds) break;
        auto cell = ds->cellForItem(*this, ip);
        if (!cell) inconsistency("the data source returned no cell for " + toString(ip));
        cell->apply(*a);
        // The selection set is the source of truth; each arriving cell is synced to it, so a
        // reused cell does not keep an old selection.
        const bool selected = c_->selected.count(ip) > 0;
        if (cell->isSelected() != selected) cell->setSelected(selected);
        // New cells go just above the background view, which stays at the back.
        if (cell->superview().get() != this) {
            if (c_->backgroundView && c_->backgroundView->superview().get() == this)
                insertSubviewAbove(cell, c_->backgroundView);
            else
                addSubview(cell);
        }
        c_->visibleCells[ip] = cell;
        if (d) d->willDisplay(*this, *cell, ip);
        // An item inserted by the current batch starts at the layout's initial attributes and
        // moves to its final ones over 0.3 seconds; the animation holds the cell weakly.
        if (c_->appearing.count(ip)) {
            if (auto initial = c_->layout->initialLayoutAttributesForAppearingItem(ip)) {
                cell->apply(*initial);
                LayoutAttributesPtr finalAttrs = a;
                std::weak_ptr<CollectionViewCell> weakCell = cell;
                animate(0.3, [weakCell, finalAttrs] {
                    if (auto c = weakCell.lock()) c->apply(*finalAttrs);
                });
            }
        }
    }
    for (const auto& a : otherAttrs) {
        OtherKey key{a->representedElementCategory, a->representedElementKind, a->indexPath};
        auto it = c_->visibleOthers.find(key);
        if (it != c_->visibleOthers.end()) {
            it->second->apply(*a);
            continue;
        }
        std::shared_ptr<CollectionReusableView> view;
        // Supplementary views come from the data source; decorations come from the pool or from
        // the layout's factory.
        if (a->representedElementCategory == ElementCategory::supplementaryView) {
            if (ds) view = ds->viewForSupplementaryElement(*this, a->representedElementKind, a->indexPath);
        } else {
            auto& pool = c_->otherPool[otherPoolKey(ElementCategory::decorationView, a->representedElementKind,
                                                    a->representedElementKind)];
            if (!pool.empty()) {
                view = std::move(pool.back());
                pool.pop_back();
                view->prepareForReuse();
            } else if (auto factory = c_->layout->decorationViewFactory(a->representedElementKind)) {
                view = factory();
                if (view) view->setReuseIdentifier(a->representedElementKind);
            }
        }
        // An element nobody provides is skipped for this pass.
        if (!view) continue;
        view->apply(*a);
        if (view->superview().get() != this) addSubview(view);
        c_->visibleOthers[key] = view;
        if (d && a->representedElementCategory == ElementCategory::supplementaryView)
            d->willDisplaySupplementaryView(*this, *view, a->representedElementKind, a->indexPath);
    }
    (void)self;
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    if (c_->backgroundView) {
        c_->backgroundView->setFrame(bounds());
        // The background view is kept at index 0, behind every cell and supplementary view.
        if (c_->backgroundView->superview().get() != this) insertSubview(c_->backgroundView, 0);
    }
    updateVisibleElements();
    // Completions are moved out first, so one that calls reloadData again is queued for the next
    // pass, not this one.
    auto completions = std::move(c_->layoutCompletions);
    c_->layoutCompletions.clear();
    for (auto& c : completions)
        if (c) c();
}

void CollectionView::setBounds(const Rect& b) {
    // Only a size change asks the layout; scrolling moves only the origin and leaves the layout
    // valid.
    if (c_->attached && c_->layout && b.size != bounds().size && c_->layout->shouldInvalidateLayout(b))
        c_->layout->invalidateLayout();
    ScrollView::setBounds(b);
}

void CollectionView::setFrame(const Rect& frame) {
    ScrollView::setFrame(frame);
    // Asked after the frame is set, so the layout sees the new bounds.
    if (c_->attached && c_->layout && c_->layout->shouldInvalidateLayout(bounds())) c_->layout->invalidateLayout();
}

// ---- Data changes ----

void CollectionView::reloadData(std::function<void()> completion) {
    c_->countsValid = false;
    c_->reloadPending = true;
    // A reload drops the whole selection.
    c_->selected.clear();
    // An unattached layout is invalidated by the pending reload during the next pass instead.
    if (c_->layout && c_->attached) c_->layout->invalidateLayout();
    setNeedsLayout();
    if (completion) c_->layoutCompletions.push_back(std::move(completion));
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates,
                                         std::function<void(bool finished)> completion) {
    if (c_->batchDepth == 0) {
        // Captured only by the outermost call; nested calls see the same value.
        c_->batchHadCounts = c_->countsValid && !c_->reloadPending;
        c_->pendingUpdates.clear();
    }
    // Completions from nested calls are collected, and all of them run when the outermost batch
    // applies.
    if (completion) c_->batchCompletions.push_back(std::move(completion));
    ++c_->batchDepth;
    try {
        if (updates) updates();
    } catch (...) {
        // The depth is restored before rethrowing, and no changes are applied.
        --c_->batchDepth;
        throw;
    }
    // Nested calls only record changes; the outermost one applies them.
    if (--c_->batchDepth > 0) return;
    auto completions = std::move(c_->batchCompletions);
    c_->batchCompletions.clear();
    applyBatch([completions](bool finished) {
        for (const auto& c : completions) c(finished);
    });
}

void CollectionView::recordUpdate(CollectionViewUpdateItem::Action action, const std::vector<IndexPath>& paths,
                                  bool sections) {
    if (c_->batchDepth == 0) {
        // A change outside a batch becomes a batch of one and applies at once.
        performBatchUpdates([&] { recordUpdate(action, paths, sections); });
        return;
    }
    for (const auto& p : paths) {
        CollectionViewUpdateItem u;
        u.updateAction = action;
        // Section changes carry NotFoundItem as their item.
        const IndexPath path = sections ? IndexPath{p.section, CollectionViewUpdateItem::NotFoundItem} : p;
        // Inserts get only an after path, deletes only a before path, and reloads get both.
        if (action != CollectionViewUpdateItem::Action::insert) u.indexPathBeforeUpdate = path;
        if (action != CollectionViewUpdateItem::Action::remove) u.indexPathAfterUpdate = path;
        c_->pendingUpdates.push_back(u);
    }
}

namespace {
std::vector<IndexPath> sectionPaths(const std::set<int>& sections) {
    std::vector<IndexPath> paths;
    for (int s : sections) paths.push_back({s, CollectionViewUpdateItem::NotFoundItem});
    return paths;
}
}  // namespace

void CollectionView::insertItems(const std::vector<IndexPath>& p) {
    recordUpdate(CollectionViewUpdateItem::Action::insert, p, false);
}
void CollectionView::deleteItems(const std::vector<IndexPath>& p) {
    recordUpdate(CollectionViewUpdateItem::Action::remove, p, false);
}
void CollectionView::reloadItems(const std::vector<IndexPath>& p) {
    recordUpdate(CollectionViewUpdateItem::Action::reload, p, false);
}
void CollectionView::insertSections(const std::set<int>& s) {
    recordUpdate(CollectionViewUpdateItem::Action::insert, sectionPaths(s), true);
}
void CollectionView::deleteSections(const std::set<int>& s) {
    recordUpdate(CollectionViewUpdateItem::Action::remove, sectionPaths(s), true);
}
void CollectionView::reloadSections(const std::set<int>& s) {
    recordUpdate(CollectionViewUpdateItem::Action::reload, sectionPaths(s), true);
}

void CollectionView::applyBatch(std::function<void(bool)> completion) {
    using Action = CollectionViewUpdateItem::Action;
    const auto updates = std::move(c_->pendingUpdates);
    c_->pendingUpdates.clear();
    auto finish = [completion] {
        // The completion runs later on the main queue, always with true.
        if (completion) dispatch::Queue::main()->async([completion] { completion(true); });
    };
    ensureAttached();
    // Without counts loaded before the batch, old and new cannot be compared, so the batch becomes
    // a full reload.
    if (!c_->batchHadCounts) {
        // Nothing was loaded before the changes: load the new data as a whole.
        reloadData();
        updateVisibleElements();
        finish();
        return;
    }

    const std::vector<int> oldCounts = c_->counts;
    const std::vector<int> newCounts = fetchCounts();
    std::set<int> deletedSections, insertedSections;
    // Deleted items are keyed by their old section and inserted items by their new section,
    // matching how mapPath reads them.
    std::map<int, std::set<int>> deletedItems, insertedItems;  // old / new section -> items
    std::set<IndexPath> reloadedItems;                         // old paths
    for (const auto& u : updates) {
        const bool section = u.isSection();
        switch (u.updateAction) {
        case Action::remove:
            if (section)
                deletedSections.insert(u.indexPathBeforeUpdate->section);
            else
                deletedItems[u.indexPathBeforeUpdate->section].insert(u.indexPathBeforeUpdate->item);
            break;
        case Action::insert:
            if (section)
                insertedSections.insert(u.indexPathAfterUpdate->section);
            else
                insertedItems[u.indexPathAfterUpdate->section].insert(u.indexPathAfterUpdate->item);
            break;
        case Action::reload:
            // A section reload counts as a delete and an insert at the same index; an item reload
            // keeps its path and only gets a fresh cell.
            if (section) {
                deletedSections.insert(u.indexPathBeforeUpdate->section);
                insertedSections.insert(u.indexPathBeforeUpdate->section);
            } else {
                reloadedItems.insert(*u.indexPathBeforeUpdate);
            }
            break;
        default:
            break;
        }
    }

    // Check the changes against the counts before and after.
    const int oldSectionCount = static_cast<int>(oldCounts.size());
    const int newSectionCount = static_cast<int>(newCounts.size());
    for (int s : deletedSections)
        if (s < 0 || s >= oldSectionCount)
            inconsistency("attempt to delete section " + std::to_string(s) + ", but there are only " +
                          std::to_string(oldSectionCount) + " sections before the update");
    for (int s : insertedSections)
        if (s < 0 || s >= newSectionCount)
            inconsistency("attempt to insert section " + std::to_string(s) + ", but there are only " +
                          std::to_string(newSectionCount) + " sections after the update");
    // Example: 3 sections before, with 1 deleted and 2 inserted, must give 4 after.
    if (oldSectionCount - static_cast<int>(deletedSections.size()) + static_cast<int>(insertedSections.size()) !=
        newSectionCount)
        inconsistency("Invalid update: invalid number of sections. The number of sections after the update (" +
                      std::to_string(newSectionCount) + ") must equal the number before the update (" +
                      std::to_string(oldSectionCount) + "), plus or minus the number of sections inserted or "
                      "deleted (" + std::to_string(insertedSections.size()) + " inserted, " +
                      std::to_string(deletedSections.size()) + " deleted).");

    // Old section to new index: subtract the deleted sections below it, then add one for each
    // inserted section at or below the running index. With deleted {0} and inserted {1}, old 2
    // becomes 1, then 2.
    auto mapSection = [&](int s) -> std::optional<int> {
        if (deletedSections.count(s)) return std::nullopt;
        int ns = s - static_cast<int>(std::distance(deletedSections.begin(), deletedSections.lower_bound(s)));
        for (int ins : insertedSections)
            if (ins <= ns) ++ns;
        return ns;
    };
    // Same rule for items, using the old section's deletes and the new section's inserts; a
    // deleted item, or any item of a deleted section, maps to nothing.
    auto mapPath = [&](const IndexPath& ip) -> std::optional<IndexPath> {
        const auto ns = mapSection(ip.section);
        if (!ns) return std::nullopt;
        const auto& del = deletedItems[ip.section];
        if (del.count(ip.item)) return std::nullopt;
        int ni = ip.item - static_cast<int>(std::distance(del.begin(), del.lower_bound(ip.item)));
        for (int j : insertedItems[*ns])
            if (j <= ni) ++ni;
        return IndexPath{*ns, ni};
    };

    // Each surviving section checks deletes against the old count, inserts against the new one,
    // and old minus deleted plus inserted equals new; newly inserted sections are not walked here.
    for (int s = 0; s < oldSectionCount; ++s) {
        const auto ns = mapSection(s);
        if (!ns) continue;
        const auto& del = deletedItems[s];
        const auto& ins = insertedItems[*ns];
        const int before = oldCounts[static_cast<std::size_t>(s)];
        const int after = newCounts[static_cast<std::size_t>(*ns)];
        for (int i : del)
            if (i < 0 || i >= before)
                inconsistency("attempt to delete item " + std::to_string(i) + " from section " + std::to_string(s) +
                              " which only contains " + std::to_string(before) + " items before the update");
        for (int i : ins)
            if (i < 0 || i >= after)
                inconsistency("attempt to insert item " + std::to_string(i) + " into section " +
                              std::to_string(*ns) + ", but there are only " + std::to_string(after) +
                              " items in section " + std::to_string(*ns) + " after the update");
        if (before - static_cast<int>(del.size()) + static_cast<int>(ins.size()) != after)
            inconsistency("Invalid update: invalid number of items in section " + std::to_string(*ns) +
                          ". The number of items after the update (" + std::to_string(after) +
                          ") must equal the number before the update (" + std::to_string(before) +
                          "), plus or minus the number inserted or deleted (" + std::to_string(ins.size()) +
                          " inserted, " + std::to_string(del.size()) + " deleted).");
    }
    // Reloaded paths must exist before the update.
    for (const auto& ip : reloadedItems)
        if (ip.section < 0 || ip.section >= oldSectionCount || ip.item < 0 ||
            ip.item >= oldCounts[static_cast<std::size_t>(ip.section)])
            inconsistency("attempt to reload item " + toString(ip) + " that does not exist before the update");

    // The layout sees the changes while the old counts are still cached.
    if (c_->layout) c_->layout->prepareForCollectionViewUpdates(updates);
    c_->counts = newCounts;
    c_->countsValid = true;

    // Visible views and the selection follow their items to the new paths.
    std::vector<std::pair<IndexPath, std::shared_ptr<CollectionViewCell>>> oldCells(c_->visibleCells.begin(),
                                                                                    c_->visibleCells.end());
    std::sort(oldCells.begin(), oldCells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    c_->visibleCells.clear();
    for (const auto& [ip, cell] : oldCells) {
        const auto m = mapPath(ip);
        // A reloaded item's cell is pooled, so the pass below asks the data source for a fresh
        // cell at the same path.
        if (!m || reloadedItems.count(ip))
            enqueueCell(ip, cell);
        else
            c_->visibleCells[*m] = cell;
    }
    auto oldOthers = std::move(c_->visibleOthers);
    c_->visibleOthers.clear();
    // Supplementary and decoration views follow only their section; the item part of the path is
    // kept as it was.
    for (const auto& [key, view] : oldOthers) {
        const auto& [category, kind, ip] = key;
        const auto ns = mapSection(ip.section);
        if (!ns)
            enqueueOther(key, view);
        else
            c_->visibleOthers[{category, kind, IndexPath{*ns, ip.item}}] = view;
    }
    std::set<IndexPath> selected;
    for (const auto& ip : c_->selected)
        if (auto m = mapPath(ip)) selected.insert(*m);
    c_->selected = std::move(selected);

    // Appearing items are every inserted item plus every item of each inserted section.
    c_->appearing.clear();
    for (const auto& [ns, items] : insertedItems)
        for (int i : items) c_->appearing.insert({ns, i});
    for (int ns : insertedSections)
        for (int i = 0; i < newCounts[static_cast<std::size_t>(ns)]; ++i) c_->appearing.insert({ns, i});

    if (c_->layout) c_->layout->invalidateLayout();
    try {
        updateVisibleElements();
    } catch (...) {
        // Appearing items are cleared on failure too, so a later pass does not animate them.
        c_->appearing.clear();
        throw;
    }
    c_->appearing.clear();
    // The layout is finalized only after the new visible elements are in place.
    if (c_->layout) c_->layout->finalizeCollectionViewUpdates();
    finish();
}

// ---- Selection ----

bool CollectionView::allowsSelection() const { return c_->allowsSelection; }
void CollectionView::setAllowsSelection(bool on) { c_->allowsSelection = on; }
bool CollectionView::allowsMultipleSelection() const { return c_->allowsMultipleSelection; }

void CollectionView::setAllowsMultipleSelection(bool on) {
    c_->allowsMultipleSelection = on;
    if (on || c_->selected.size() <= 1) return;
    // Back to single selection: only the first selected item stays.
    const IndexPath keep = *c_->selected.begin();
    for (const auto& ip : indexPathsForSelectedItems())
        if (ip != keep) deselectItem(ip, false);
}

void CollectionView::selectItem(const std::optional<IndexPath>& indexPath, bool animated,
                                CollectionViewScrollPosition scrollPosition) {
    if (!indexPath) {
        // nullopt deselects everything, even while selection is not allowed.
        for (const auto& ip : indexPathsForSelectedItems()) deselectItem(ip, animated);
        return;
    }
    if (!c_->allowsSelection) return;
    // In single selection the other items are deselected first, without delegate calls.
    if (!c_->allowsMultipleSelection)
        for (const auto& ip : indexPathsForSelectedItems())
            if (ip != *indexPath) deselectItem(ip, animated);
    c_->selected.insert(*indexPath);
    if (auto cell = cellForItem(*indexPath)) cell->setSelected(true);
    if (scrollPosition != CollectionViewScrollPosition::none) scrollToItem(*indexPath, scrollPosition, animated);
}

// The animated flag has no effect here.
void CollectionView::deselectItem(const IndexPath& indexPath, bool) {
    c_->selected.erase(indexPath);
    if (auto cell = cellForItem(indexPath)) cell->setSelected(false);
}

// Handles a tap at a point; returns true whenever the point hits an item, whatever the selection
// outcome.
bool CollectionView::handleTap(const Point& point) {
    const auto ip = indexPathForItem(point);
    if (!ip) return false;
    if (!c_->allowsSelection) return true;
    auto d = delegate();
    // Touch down highlights; an item that may not highlight is not selected either.
    if (d && !d->shouldHighlightItem(*this, *ip)) return true;
    // Highlight goes on and off at once, treating the tap as a complete touch.
    if (auto cell = cellForItem(*ip)) cell->setHighlighted(true);
    if (d) d->didHighlightItem(*this, *ip);
    if (auto cell = cellForItem(*ip)) cell->setHighlighted(false);
    if (d) d->didUnhighlightItem(*this, *ip);

    // In multiple selection a tap on a selected item deselects it; in single selection the same
    // tap selects it again.
    if (c_->allowsMultipleSelection && c_->selected.count(*ip)) {
        if (d && !d->shouldDeselectItem(*this, *ip)) return true;
        deselectItem(*ip, true);
        if (d) d->didDeselectItem(*this, *ip);
        return true;
    }
    if (d && !d->shouldSelectItem(*this, *ip)) return true;
    // Unlike selectItem, the delegate hears of each item deselected here.
    if (!c_->allowsMultipleSelection) {
        for (const auto& other : indexPathsForSelectedItems()) {
            if (other == *ip) continue;
            deselectItem(other, true);
            if (d) d->didDeselectItem(*this, other);
        }
    }
    c_->selected.insert(*ip);
    if (auto cell = cellForItem(*ip)) cell->setSelected(true);
    if (d) d->didSelectItem(*this, *ip);
    return true;
}

// ---- Scrolling ----

void CollectionView::scrollToItem(const IndexPath& indexPath, CollectionViewScrollPosition position, bool animated) {
    ensureLayout();
    const int sections = static_cast<int>(c_->counts.size());
    if (indexPath.section < 0 || indexPath.section >= sections || indexPath.item < 0 ||
        indexPath.item >= c_->counts[static_cast<std::size_t>(indexPath.section)])
        throw fnd::Exception("NSInvalidArgumentException",
                             "attempt to scroll to invalid index path: " + toString(indexPath));
    auto a = c_->layout ? c_->layout->layoutAttributesForItem(indexPath) : nullptr;
    if (!a) return;
    const Rect f = a->frame();
    const EdgeInsets in = adjustedContentInset();
    const Rect b = bounds();
    Point target = contentOffset();
    using P = CollectionViewScrollPosition;
    // The visible height and width exclude the adjusted insets and are used for centring.
    const double visibleH = b.size.height - in.top - in.bottom;
    const double visibleW = b.size.width - in.left - in.right;
    // Example for top: item at y 520 with a top inset of 20 gives a target y of 500.
    if (hasPosition(position, P::top))
        target.y = f.minY() - in.top;
    else if (hasPosition(position, P::centeredVertically))
        target.y = f.midY() - visibleH / 2 - in.top;
    else if (hasPosition(position, P::bottom))
        target.y = f.maxY() - b.size.height + in.bottom;
    else if (!hasPosition(position, P::left) && !hasPosition(position, P::centeredHorizontally) &&
             !hasPosition(position, P::right)) {
        // No position: the least movement that shows the item.
        if (f.minY() < target.y + in.top)
            target.y = f.minY() - in.top;
        else if (f.maxY() > target.y + b.size.height - in.bottom)
            target.y = f.maxY() - b.size.height + in.bottom;
    }
    if (hasPosition(position, P::left))
        target.x = f.minX() - in.left;
    else if (hasPosition(position, P::centeredHorizontally))
        target.x = f.midX() - visibleW / 2 - in.left;
    else if (hasPosition(position, P::right))
        target.x = f.maxX() - b.size.width + in.right;
    else if (position == P::none) {
        if (f.minX() < target.x + in.left)
            target.x = f.minX() - in.left;
        else if (f.maxX() > target.x + b.size.width - in.right)
            target.x = f.maxX() - b.size.width + in.right;
    }
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // The target is clamped to the scrollable range, so items near the edges may not reach the
    // requested position.
    target = {std::clamp(target.x, lo.x, hi.x), std::clamp(target.y, lo.y, hi.y)};
    setContentOffset(target, animated);
}

// ---- Flags ----

bool CollectionView::isPrefetchingEnabled() const { return c_->prefetching; }
void CollectionView::setPrefetchingEnabled(bool on) { c_->prefetching = on; }
std::shared_ptr<View> CollectionView::backgroundView() const { return c_->backgroundView; }

void CollectionView::setBackgroundView(const std::shared_ptr<View>& view) {
    detail::setListBackground(*this, c_->backgroundView, view);
}

}  // namespace ui
