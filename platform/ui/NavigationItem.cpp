/*
 * The single-item getters and setters work on the front of each side's vector. Setting one drops
 * every other item on that side, and a null item leaves the side empty.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarButtonItem.h"

namespace ui {

std::shared_ptr<BarButtonItem> NavigationItem::leftBarButtonItem() const {
    return leftBarButtonItems.empty() ? nullptr : leftBarButtonItems.front();
}

std::shared_ptr<BarButtonItem> NavigationItem::rightBarButtonItem() const {
    return rightBarButtonItems.empty() ? nullptr : rightBarButtonItems.front();
}

void NavigationItem::setLeftBarButtonItem(const std::shared_ptr<BarButtonItem>& item) {
    leftBarButtonItems.clear();
    if (item) leftBarButtonItems.push_back(item);
}

void NavigationItem::setRightBarButtonItem(const std::shared_ptr<BarButtonItem>& item) {
    rightBarButtonItems.clear();
    if (item) rightBarButtonItems.push_back(item);
}

}  // namespace ui
