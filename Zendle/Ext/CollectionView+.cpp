/*
 * Each public entry point takes a shared pointer, returns at once when it is null, and hands its
 * work to toMain, which runs it on the main thread. The underscore functions are those main-thread
 * bodies and take the view by reference. Scrolls and cell look-ups first check section and item
 * against the view's current counts, so a path that no longer exists is skipped or answers null.
 * Table views get only a plain data reload.
 */
#include "Zendle/Ext/CollectionView+.h"

#include "Zendle/Utils/Queues.h"

namespace zendle {

void reload(const std::shared_ptr<ui::CollectionView>& cv, const std::optional<std::vector<ui::IndexPath>>& targetIdxPaths,
            bool justBatchUpdateFirstSection, std::function<void()> completion) {
    if (!cv) return;
    // The block holds its own copy of the shared pointer, so the view stays alive until the queued
    // reload runs.
    toMain([cv, targetIdxPaths, justBatchUpdateFirstSection, completion = std::move(completion)] {
        _reload(*cv, targetIdxPaths, justBatchUpdateFirstSection, completion);
    });
}

void _reload(ui::CollectionView& cv, const std::optional<std::vector<ui::IndexPath>>& targetIdxPaths,
             bool justBatchUpdateFirstSection, const std::function<void()>& completion) {
    (void)targetIdxPaths;
    (void)justBatchUpdateFirstSection;
    // Layout runs right after the reload, so the completion already sees the new cells in place.
    cv.reloadData();
    cv.layoutIfNeeded();
    if (completion) completion();
}

void reloadVisibleCells(const std::shared_ptr<ui::CollectionView>& cv) {
    if (!cv) return;
    toMain([cv] {
        if (cv->numberOfSections() == 0 || cv->numberOfItems(0) == 0) return;
        cv->reloadItems(cv->indexPathsForVisibleItems());
    });
}

void scrollTo(const std::shared_ptr<ui::CollectionView>& cv, const ui::IndexPath& indexPath,
              ui::CollectionViewScrollPosition at, bool animated) {
    if (!cv) return;
    toMain([cv, indexPath, at, animated] { _scrollTo(*cv, indexPath, at, animated); });
}

void _scrollTo(ui::CollectionView& cv, const ui::IndexPath& indexPath, ui::CollectionViewScrollPosition at,
               bool animated) {
    // The data may have changed between the request and this main-thread run: asking for item 5 of
    // a section that now holds 3 items returns without scrolling.
    if (indexPath.section < 0 || indexPath.section >= cv.numberOfSections()) return;
    if (indexPath.item < 0 || indexPath.item >= cv.numberOfItems(indexPath.section)) return;
    if (at == ui::CollectionViewScrollPosition::top && indexPath == ui::IndexPath(0, 0))
        at = ui::CollectionViewScrollPosition::centeredVertically;
    cv.scrollToItem(indexPath, at, animated);
}

void scrollToLast(const std::shared_ptr<ui::CollectionView>& cv, ui::CollectionViewScrollPosition at, bool animated) {
    if (!cv) return;
    toMain([cv, at, animated] {
        const int sections = cv->numberOfSections();
        if (sections == 0) return;
        const int items = cv->numberOfItems(sections - 1);
        if (items == 0) return;
        // This is already on the main thread, so scrollTo's toMain runs the checked scroll within
        // this call.
        scrollTo(cv, ui::IndexPath(sections - 1, items - 1), at, animated);
    });
}

std::shared_ptr<ui::CollectionViewCell> cellAt(ui::CollectionView& cv, const ui::IndexPath& indexPath) {
    if (indexPath.section < 0 || indexPath.section >= cv.numberOfSections()) return nullptr;
    if (indexPath.item < 0 || indexPath.item >= cv.numberOfItems(indexPath.section)) return nullptr;
    return cv.cellForItem(indexPath);
}

std::shared_ptr<ui::CollectionViewCell> cellAt(ui::CollectionView& cv, int item, int section) {
    // IndexPath takes the section first, so the item and section arguments swap places here.
    return cellAt(cv, ui::IndexPath(section, item));
}

void reload(const std::shared_ptr<ui::TableView>& tv) {
    if (!tv) return;
    toMain([tv] { tv->reloadData(); });
}

}  // namespace zendle
