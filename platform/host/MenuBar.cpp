/*
 * Turns a ui::Menu tree into MenuBarItem values for the host's menu bar and performs chosen items.
 * menuBarItems keeps only submenus at the top level. collect walks each submenu's children
 * recursively: it flattens inline menus between separators, skips hidden elements and checks
 * commands against the responder chain from start. submenuItem drops menus that end up empty.
 * shortcutText formats key equivalents for the items, and performMenuItem sends a chosen command
 * or action back to its element.
 */
#include "platform/host/MenuBar.h"

#include <cctype>
#include <optional>

#include "platform/ui/KeyCommand.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"

namespace host {

namespace {

// Never starts a list with a separator or adds two in a row; a default MenuBarItem is a separator
// because that is its default kind.
void appendSeparator(std::vector<MenuBarItem>& items) {
    if (items.empty() || items.back().kind == MenuBarItem::Kind::separator) return;
    items.push_back(MenuBarItem{});
}

// Strips separators at either end, such as the one left after an inline group that closes a menu.
// For example, [sep, A, sep] becomes [A].
void trimSeparators(std::vector<MenuBarItem>& items) {
    while (!items.empty() && items.back().kind == MenuBarItem::Kind::separator) items.pop_back();
    while (!items.empty() && items.front().kind == MenuBarItem::Kind::separator) items.erase(items.begin());
}

// Declared ahead because collect and submenuItem call each other.
void collect(const ui::Menu& menu, const std::shared_ptr<ui::Responder>& start, std::vector<MenuBarItem>& out);

// A submenu as an item holding what it shows; none when it shows nothing.
std::optional<MenuBarItem> submenuItem(const std::shared_ptr<ui::Menu>& sub, const std::shared_ptr<ui::Responder>& start) {
    MenuBarItem item;
    item.kind = MenuBarItem::Kind::submenu;
    item.title = sub->title;
    item.element = sub;
    collect(*sub, start, item.children);
    trimSeparators(item.children);
    // Children are trimmed before this check, so a submenu holding only separators is dropped as
    // well.
    if (item.children.empty()) return std::nullopt;
    return item;
}

void collect(const ui::Menu& menu, const std::shared_ptr<ui::Responder>& start, std::vector<MenuBarItem>& out) {
    // Null children and children that are not a Menu, KeyCommand or MenuAction are skipped.
    for (const auto& child : menu.children()) {
        if (!child) continue;
        if (auto sub = std::dynamic_pointer_cast<ui::Menu>(child)) {
            // An inline menu adds its items to this level, fenced by separators, and adds nothing
            // if it shows nothing. For example, A, inline{B, C}, D gives A, sep, B, C, sep, D.
            if (sub->isInline()) {
                std::vector<MenuBarItem> group;
                collect(*sub, start, group);
                trimSeparators(group);
                if (group.empty()) continue;
                appendSeparator(out);
                for (auto& g : group) out.push_back(std::move(g));
                appendSeparator(out);
                continue;
            }
            if (auto item = submenuItem(sub, start)) out.push_back(std::move(*item));
        } else if (auto cmd = std::dynamic_pointer_cast<ui::KeyCommand>(child)) {
            if (cmd->attributes & ui::MenuAttributeHidden) continue;
            MenuBarItem item;
            item.kind = MenuBarItem::Kind::command;
            item.title = cmd->title;
            // Command items carry shortcut text; action items get none.
            item.shortcut = shortcutText(cmd->input, cmd->modifierFlags);
            item.checked = cmd->state == ui::MenuElementState::on;
            item.destructive = cmd->attributes & ui::MenuAttributeDestructive;
            item.enabled = !(cmd->attributes & ui::MenuAttributeDisabled);
            // Only an enabled command with no block action is checked against the chain, and only
            // when a start responder was given. With a null start, enabled keeps its attribute
            // value.
            if (item.enabled && !cmd->action && start) item.enabled = canPerformNamedAction(start, cmd->actionName);
            item.element = cmd;
            out.push_back(std::move(item));
        } else if (auto act = std::dynamic_pointer_cast<ui::MenuAction>(child)) {
            if (act->attributes & ui::MenuAttributeHidden) continue;
            MenuBarItem item;
            item.kind = MenuBarItem::Kind::action;
            item.title = act->title;
            item.checked = act->state == ui::MenuElementState::on;
            item.destructive = act->attributes & ui::MenuAttributeDestructive;
            item.enabled = !(act->attributes & ui::MenuAttributeDisabled);
            item.element = act;
            out.push_back(std::move(item));
        }
    }
}

}  // namespace

// Non-menu children of the root are ignored, so the top level holds only submenu items.
std::vector<MenuBarItem> menuBarItems(const ui::Menu& root, const std::shared_ptr<ui::Responder>& start) {
    std::vector<MenuBarItem> top;
    for (const auto& child : root.children()) {
        auto sub = std::dynamic_pointer_cast<ui::Menu>(child);
        if (!sub) continue;
        if (auto item = submenuItem(sub, start)) top.push_back(std::move(*item));
    }
    return top;
}

std::string shortcutText(const std::string& input, unsigned modifierFlags) {
    if (input.empty()) return {};
    std::string key;
    // Named keys map to fixed words. Any other single character is upper-cased, so "n" with
    // Command and Shift gives "Ctrl+Shift+N". Longer inputs are used as given.
    if (input == ui::KeyInput::upArrow) key = "Up";
    else if (input == ui::KeyInput::downArrow) key = "Down";
    else if (input == ui::KeyInput::leftArrow) key = "Left";
    else if (input == ui::KeyInput::rightArrow) key = "Right";
    else if (input == ui::KeyInput::escape) key = "Esc";
    else if (input == ui::KeyInput::deleteBackward) key = "Backspace";
    else if (input == ui::KeyInput::tab) key = "Tab";
    else if (input == ui::KeyInput::enter) key = "Return";
    else if (input == "+") key = "+";
    else if (input == ",") key = ",";
    else if (input.size() == 1) key = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(input[0]))));
    else key = input;
    std::string text;
    // Modifiers are always written in the order Ctrl, Meta, Alt, Shift.
    if (modifierFlags & ui::KeyModifierCommand) text += "Ctrl+";
    if (modifierFlags & ui::KeyModifierControl) text += "Meta+";
    if (modifierFlags & ui::KeyModifierAlternate) text += "Alt+";
    if (modifierFlags & ui::KeyModifierShift) text += "Shift+";
    return text + key;
}

std::shared_ptr<ui::Responder> keyResponder(ui::Window& window) {
    // With no first responder, key input starts at the window itself.
    if (auto r = window.firstResponder()) return r;
    return std::static_pointer_cast<ui::Responder>(window.shared_from_this());
}

bool canPerformNamedAction(const std::shared_ptr<ui::Responder>& start, const std::string& actionName) {
    // An empty name is never performable.
    if (actionName.empty()) return false;
    // Walks from start through nextResponder and stops at the first ActionTarget that can perform
    // the action. Responders that are not targets are passed over.
    for (auto r = start; r; r = r->nextResponder())
        if (auto* target = dynamic_cast<ui::ActionTarget*>(r.get()); target && target->canPerformAction(actionName))
            return true;
    return false;
}

bool performMenuItem(const MenuBarItem& item, const std::shared_ptr<ui::Responder>& start) {
    // The enabled check comes first, so a disabled item does nothing. Separators and submenus fall
    // through to false.
    if (!item.enabled || !item.element) return false;
    if (item.kind == MenuBarItem::Kind::command) {
        // The element is cast back to its type; an element that does not match the kind gives
        // false.
        auto cmd = std::dynamic_pointer_cast<ui::KeyCommand>(item.element);
        return cmd && ui::performKeyCommand(*cmd, start);
    }
    if (item.kind == MenuBarItem::Kind::action) {
        auto act = std::dynamic_pointer_cast<ui::MenuAction>(item.element);
        return act && act->perform();
    }
    return false;
}

}  // namespace host
