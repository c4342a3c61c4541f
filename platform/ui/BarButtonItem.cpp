/*
 * Builds bar button items from a title, a system item or a custom view, and runs the stored action
 * for enabled items.
 */
#include "platform/ui/BarButtonItem.h"

namespace ui {

BarButtonItem::BarButtonItem(std::u16string t, BarButtonItemStyle s, Action a)
    : title(std::move(t)), style(s), action(std::move(a)) {}

BarButtonItem::BarButtonItem(BarButtonSystemItem system, Action a) : systemItem(system), action(std::move(a)) {
    // Only the done system item gets the done style; every other system item keeps plain.
    if (system == BarButtonSystemItem::done) style = BarButtonItemStyle::done;
}

BarButtonItem::BarButtonItem(std::shared_ptr<View> view) : customView(std::move(view)) {}

std::shared_ptr<BarButtonItem> BarButtonItem::flexibleSpace() {
    return std::make_shared<BarButtonItem>(BarButtonSystemItem::flexibleSpace);
}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(gfx::CGFloat w) {
    auto item = std::make_shared<BarButtonItem>(BarButtonSystemItem::fixedSpace);
    item->width = w;
    return item;
}

void BarButtonItem::performAction() {
    if (!isEnabled || !action) return;
    // Holds the item alive while the action runs, even if the action drops the item's last owner;
    // the item must already be owned by a shared_ptr.
    auto keep = shared_from_this();
    action(*this);
}

}  // namespace ui
