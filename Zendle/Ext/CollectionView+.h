// Collection and table view helpers: reloads and scrolls that may be asked for from any
// thread and run on the main thread (inside the call when already there, else queued on the
// main queue at user-initiated priority, in the order asked), scrolls and cell look-ups
// checked against the current data, and registration and dequeuing by type, with the type's
// defaultReuseID (its unqualified name) as the reuse identifier.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Zendle/Ext/View+.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"

namespace zendle {

// ---- Collection views ----

// Reloads all data, lays the view out at once, then calls the completion. The index paths
// and the first-section flag are accepted and change nothing: the reload is always full.
void reload(const std::shared_ptr<ui::CollectionView>& cv,
            const std::optional<std::vector<ui::IndexPath>>& targetIdxPaths = std::nullopt,
            bool justBatchUpdateFirstSection = false, std::function<void()> completion = nullptr);
// The main-thread body of reload.
void _reload(ui::CollectionView& cv, const std::optional<std::vector<ui::IndexPath>>& targetIdxPaths,
             bool justBatchUpdateFirstSection, const std::function<void()>& completion);

// Reloads the visible items; nothing when section 0 is missing or empty.
void reloadVisibleCells(const std::shared_ptr<ui::CollectionView>& cv);

// Scrolls the item to the position; a path not in the current data is ignored. Item 0 of
// section 0 asked for at the top is centred vertically instead.
void scrollTo(const std::shared_ptr<ui::CollectionView>& cv, const ui::IndexPath& indexPath,
              ui::CollectionViewScrollPosition at, bool animated);
// The main-thread body of scrollTo.
void _scrollTo(ui::CollectionView& cv, const ui::IndexPath& indexPath, ui::CollectionViewScrollPosition at,
               bool animated);
// scrollTo the last item of the last section; nothing when there is no section or the last
// section is empty (earlier sections are not searched).
void scrollToLast(const std::shared_ptr<ui::CollectionView>& cv, ui::CollectionViewScrollPosition at, bool animated);

// The cell at the path when the path is in the current data (and the cell on screen), else
// null. Main thread.
std::shared_ptr<ui::CollectionViewCell> cellAt(ui::CollectionView& cv, const ui::IndexPath& indexPath);
std::shared_ptr<ui::CollectionViewCell> cellAt(ui::CollectionView& cv, int item, int section);

// Registers the cell class under defaultReuseID<T>().
template <class T>
void registerClass(ui::CollectionView& cv) {
    cv.registerCellClass<T>(defaultReuseID<T>());
}
// Registers the view class for supplementary views of `kind` under defaultReuseID<T>().
template <class T>
void registerClass(ui::CollectionView& cv, const std::string& kind) {
    cv.registerSupplementaryViewClass<T>(kind, defaultReuseID<T>());
}
// A dequeued cell of type T (registered with registerClass<T>; an unregistered type is a
// programming error and throws).
template <class T>
std::shared_ptr<T> reuseCell(ui::CollectionView& cv, const ui::IndexPath& indexPath) {
    return std::dynamic_pointer_cast<T>(cv.dequeueReusableCell(defaultReuseID<T>(), indexPath));
}
template <class T>
std::shared_ptr<T> dequeueReusableSupplementaryView(ui::CollectionView& cv, const std::string& kind,
                                                   const ui::IndexPath& indexPath) {
    return std::dynamic_pointer_cast<T>(cv.dequeueReusableSupplementaryView(kind, defaultReuseID<T>(), indexPath));
}

// ---- Table views ----

// Registers a cell class or a header-footer view class under defaultReuseID<T>().
template <class T>
void registerClass(ui::TableView& tv) {
    static_assert(std::is_base_of_v<ui::TableViewCell, T> || std::is_base_of_v<ui::TableViewHeaderFooterView, T>,
                  "a table registers cells and header-footer views");
    if constexpr (std::is_base_of_v<ui::TableViewCell, T>)
        tv.registerCellClass<T>(defaultReuseID<T>());
    else
        tv.registerHeaderFooterViewClass<T>(defaultReuseID<T>());
}
template <class T>
std::shared_ptr<T> reuseCell(ui::TableView& tv, const ui::IndexPath& indexPath) {
    return std::dynamic_pointer_cast<T>(tv.dequeueReusableCell(defaultReuseID<T>(), indexPath));
}
// Null when the table cannot provide one (the type was never registered).
template <class T>
std::shared_ptr<T> dequeueReusableHeaderFooterView(ui::TableView& tv) {
    return std::dynamic_pointer_cast<T>(tv.dequeueReusableHeaderFooterView(defaultReuseID<T>()));
}

// Reloads all data (no layout pass, no completion).
void reload(const std::shared_ptr<ui::TableView>& tv);

}  // namespace zendle
