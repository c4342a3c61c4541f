// Private to the collection and table views' .cpp files: what both do the same way.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ui/CellViews.h"
#include "platform/ui/View.h"

namespace ui::detail {

// A misuse by the caller (an unregistered identifier, a factory that made nothing).
[[noreturn]] inline void inconsistency(const std::string& reason) {
    throw fnd::Exception("NSInternalInconsistencyException", reason);
}

// Sets a flag for a scope and clears it when the scope ends, also by an exception.
struct FlagScope {
    bool& flag;
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
};

// The view put back into a reuse pool last, prepared for reuse; null when the pool is empty.
template <typename V>
std::shared_ptr<V> takeFromPool(std::vector<std::shared_ptr<V>>& pool) {
    if (pool.empty()) return nullptr;
    auto view = std::move(pool.back());
    pool.pop_back();
    view->prepareForReuse();
    return view;
}

// A list's background view: behind everything, filling the list's bounds.
inline void setListBackground(View& list, std::shared_ptr<View>& slot, const std::shared_ptr<View>& view) {
    if (!replaceView(slot, view)) return;
    if (view) {
        view->setFrame(list.bounds());
        list.insertSubview(view, 0);
    }
}

}  // namespace ui::detail
