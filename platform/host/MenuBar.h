// The menu bar as the host shows it, built from the application's main menu model: top-level
// menus with their items, inline groups flattened between separators, hidden elements left
// out, empty submenus dropped. Choosing an item performs its command (block or named action
// from the key responder) or its action handler. The Qt menu bar is made from these items.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Menu;
class MenuElement;
class KeyCommand;
class Responder;
class Window;
}  // namespace ui

namespace host {

struct MenuBarItem {
    enum class Kind { submenu, command, action, separator };
    Kind kind = Kind::separator;
    std::u16string title;
    // The key shortcut in the desktop's text form ("Ctrl+Shift+N"); empty when none.
    std::string shortcut;
    bool enabled = true;
    bool checked = false;
    bool destructive = false;
    std::shared_ptr<ui::MenuElement> element;
    std::vector<MenuBarItem> children;  // submenus
};

// The top-level menus of `root` (each a submenu item). `start` is the responder named
// actions are validated from (a command whose action nobody can perform is disabled); null
// validates nothing.
std::vector<MenuBarItem> menuBarItems(const ui::Menu& root, const std::shared_ptr<ui::Responder>& start = nullptr);

// A key input and modifier flags as shortcut text: the Command flag shows as Ctrl (the
// desktop's command key), Control as Meta; letters upper case; named keys by their names
// ("Left", "Backspace", "Esc", "Tab", "Return"). Empty for an empty input.
std::string shortcutText(const std::string& input, unsigned modifierFlags);

// Where key input starts in the window: its first responder, else the window.
std::shared_ptr<ui::Responder> keyResponder(ui::Window& window);

// Whether a named action can be performed from `start` up the responder chain.
bool canPerformNamedAction(const std::shared_ptr<ui::Responder>& start, const std::string& actionName);

// Performs the item as a menu choice: a command from `start`, an action through its handler.
// False for a disabled item, a separator or a submenu.
bool performMenuItem(const MenuBarItem& item, const std::shared_ptr<ui::Responder>& start);

}  // namespace host
