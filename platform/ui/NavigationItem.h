// What a controller shows in a navigation bar while it is on top: title or title view, the
// bar button items on each side, the back button and the search controller slot.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;
class ViewController;
class BarButtonItem;

enum class LargeTitleDisplayMode { automatic, always, never };

class NavigationItem {
public:
    NavigationItem() = default;

    std::u16string title;
    std::u16string prompt;
    std::shared_ptr<View> titleView;
    std::vector<std::shared_ptr<BarButtonItem>> leftBarButtonItems;
    std::vector<std::shared_ptr<BarButtonItem>> rightBarButtonItems;
    std::shared_ptr<BarButtonItem> backBarButtonItem;
    bool hidesBackButton = false;
    bool leftItemsSupplementBackButton = false;
    LargeTitleDisplayMode largeTitleDisplayMode = LargeTitleDisplayMode::automatic;
    // A search controller shown in the bar, kept while the content scrolls when
    // hidesSearchBarWhenScrolling is false.
    std::shared_ptr<ViewController> searchController;
    bool hidesSearchBarWhenScrolling = true;

    // The first item of each side (null when none); setting replaces the side's items.
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const;
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const;
    void setLeftBarButtonItem(const std::shared_ptr<BarButtonItem>& item);
    void setRightBarButtonItem(const std::shared_ptr<BarButtonItem>& item);
};

}  // namespace ui
