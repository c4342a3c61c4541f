/*
 * Builds and edits a tree of menu elements, where each menu holds an ordered child list of
 * submenus, actions and commands. Lookups walk the tree depth first from the root, and the first
 * menu whose identifier matches wins, so a duplicate identifier hides later ones. Each builder
 * edit copies the found menu's child list, changes the copy and hands it back through setChildren.
 * Edits on a menu's place among its siblings first find its parent with findParent, which never
 * matches the root itself.
 */
#include "platform/ui/Menu.h"

#include <algorithm>

#include "platform/ui/KeyCommand.h"

namespace ui {

namespace {

// The parent of the menu `id` below `menu` and the child's position, searched depth first.
bool findParent(const std::shared_ptr<Menu>& menu, const std::string& id, std::shared_ptr<Menu>& parent,
                std::size_t& index) {
    // A submenu is tested before its subtree, and its subtree before later siblings: with children
    // [X, Y], a match nested in X wins over Y matching by its own identifier.
    const auto& kids = menu->children();
    for (std::size_t i = 0; i < kids.size(); ++i) {
        auto sub = std::dynamic_pointer_cast<Menu>(kids[i]);
        if (!sub) continue;
        if (sub->identifier == id) {
            parent = menu;
            index = i;
            return true;
        }
        if (findParent(sub, id, parent, index)) return true;
    }
    return false;
}

void collectCommands(const Menu& menu, std::vector<std::shared_ptr<KeyCommand>>& out) {
    for (const auto& child : menu.children()) {
        // Commands are collected in child order with submenus expanded in place, and other
        // elements such as actions are skipped.
        if (auto cmd = std::dynamic_pointer_cast<KeyCommand>(child))
            out.push_back(cmd);
        else if (auto sub = std::dynamic_pointer_cast<Menu>(child))
            collectCommands(*sub, out);
    }
}

}  // namespace

std::shared_ptr<MenuAction> MenuAction::make(std::u16string title, std::string imageName, Handler handler,
                                             std::string identifier) {
    auto a = std::make_shared<MenuAction>();
    a->title = std::move(title);
    a->imageName = std::move(imageName);
    a->handler = std::move(handler);
    a->identifier = std::move(identifier);
    return a;
}

bool MenuAction::perform() {
    // A set disabled bit or an empty handler makes this return false without calling anything; the
    // other attribute bits are ignored here.
    if ((attributes & MenuAttributeDisabled) || !handler) return false;
    handler(*this);
    return true;
}

std::shared_ptr<Menu> Menu::make(std::u16string title, std::string identifier, unsigned options, Children children,
                                 std::string imageName) {
    auto m = std::make_shared<Menu>();
    m->title = std::move(title);
    m->identifier = std::move(identifier);
    m->options = options;
    m->children_ = std::move(children);
    m->imageName = std::move(imageName);
    return m;
}

std::shared_ptr<Menu> Menu::makeInline(std::string identifier, Children children) {
    return make(u"", std::move(identifier), MenuOptionDisplayInline, std::move(children));
}

std::shared_ptr<Menu> Menu::findMenu(const std::string& id) {
    // This menu is checked first, so asking for its own identifier returns it; shared_from_this
    // needs the menu to be owned by a shared_ptr, as make() does.
    if (identifier == id) return std::static_pointer_cast<Menu>(shared_from_this());
    for (const auto& child : children_)
        if (auto sub = std::dynamic_pointer_cast<Menu>(child))
            if (auto found = sub->findMenu(id)) return found;
    return nullptr;
}

std::vector<std::shared_ptr<KeyCommand>> Menu::allCommands() const {
    std::vector<std::shared_ptr<KeyCommand>> out;
    collectCommands(*this, out);
    return out;
}

// ---- MenuBuilder ----

MenuBuilder::MenuBuilder(std::shared_ptr<Menu> root) : root_(root ? std::move(root) : standardMainMenu()) {}

// Each top-level menu gets a fixed identifier from MenuId, and the inline groups start empty so
// callers can fill them by identifier.
std::shared_ptr<Menu> MenuBuilder::standardMainMenu() {
    auto group = [](const char* id) { return Menu::makeInline(id, {}); };
    auto sub = [](const char16_t* title, const char* id) { return Menu::make(title, id); };
    return Menu::make(u"", MenuId::root, 0,
                      {
                          Menu::make(u"", MenuId::application, 0,
                                     {group(MenuId::about), group(MenuId::preferences), sub(u"Services", MenuId::services),
                                      group(MenuId::hide), group(MenuId::quit)}),
                          Menu::make(u"File", MenuId::file, 0,
                                     {group(MenuId::newScene), group(MenuId::close), group(MenuId::print)}),
                          Menu::make(u"Edit", MenuId::edit, 0,
                                     {group(MenuId::undoRedo), group(MenuId::standardEdit), sub(u"Find", MenuId::find),
                                      sub(u"Spelling and Grammar", MenuId::spelling),
                                      sub(u"Substitutions", MenuId::substitutions)}),
                          Menu::make(u"Format", MenuId::format, 0, {sub(u"Font", MenuId::font), sub(u"Text", MenuId::text)}),
                          Menu::make(u"View", MenuId::view, 0,
                                     {group(MenuId::toolbar), group(MenuId::sidebar), group(MenuId::fullscreen)}),
                          Menu::make(u"Window", MenuId::window, 0,
                                     {group(MenuId::minimizeAndZoom), group(MenuId::bringAllToFront)}),
                          Menu::make(u"Help", MenuId::help),
                      });
}

std::shared_ptr<Menu> MenuBuilder::menuForIdentifier(const std::string& id) const { return root_->findMenu(id); }

// Flattens the whole tree on each call and returns the first command in depth-first order with
// this action name, or null.
std::shared_ptr<KeyCommand> MenuBuilder::commandForAction(const std::string& actionName) const {
    for (const auto& cmd : root_->allCommands())
        if (cmd->actionName == actionName) return cmd;
    return nullptr;
}

bool MenuBuilder::removeMenu(const std::string& id) {
    std::shared_ptr<Menu> parent;
    std::size_t index = 0;
    // Fails for an unknown identifier and for the root's own identifier, which has no parent.
    if (!findParent(root_, id, parent, index)) return false;
    auto kids = parent->children();
    kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(index));
    parent->setChildren(std::move(kids));
    return true;
}

bool MenuBuilder::replaceMenu(const std::string& id, std::shared_ptr<Menu> replacement) {
    std::shared_ptr<Menu> parent;
    std::size_t index = 0;
    // A null replacement counts as failure, and the replacement takes the old menu's position in
    // its parent.
    if (!replacement || !findParent(root_, id, parent, index)) return false;
    auto kids = parent->children();
    kids[index] = std::move(replacement);
    parent->setChildren(std::move(kids));
    return true;
}

bool MenuBuilder::replaceChildrenOfMenu(const std::string& id,
                                        const std::function<Menu::Children(const Menu::Children&)>& transform) {
    // Unlike the sibling edits, this goes through findMenu, so it also works on the root; the
    // transform sees the current children and its result replaces them whole.
    auto menu = menuForIdentifier(id);
    if (!menu) return false;
    menu->setChildren(transform(menu->children()));
    return true;
}

bool MenuBuilder::insertChildAtStart(std::shared_ptr<MenuElement> child, const std::string& parentId) {
    auto menu = menuForIdentifier(parentId);
    // A missing parent or a null child returns false; otherwise the child goes before any existing
    // children.
    if (!menu || !child) return false;
    auto kids = menu->children();
    kids.insert(kids.begin(), std::move(child));
    menu->setChildren(std::move(kids));
    return true;
}

bool MenuBuilder::insertChildAtEnd(std::shared_ptr<MenuElement> child, const std::string& parentId) {
    auto menu = menuForIdentifier(parentId);
    if (!menu || !child) return false;
    auto kids = menu->children();
    kids.push_back(std::move(child));
    menu->setChildren(std::move(kids));
    return true;
}

bool MenuBuilder::insertSiblingBefore(std::shared_ptr<MenuElement> sibling, const std::string& id) {
    std::shared_ptr<Menu> parent;
    std::size_t index = 0;
    if (!sibling || !findParent(root_, id, parent, index)) return false;
    auto kids = parent->children();
    kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(index), std::move(sibling));
    parent->setChildren(std::move(kids));
    return true;
}

bool MenuBuilder::insertSiblingAfter(std::shared_ptr<MenuElement> sibling, const std::string& id) {
    std::shared_ptr<Menu> parent;
    std::size_t index = 0;
    if (!sibling || !findParent(root_, id, parent, index)) return false;
    auto kids = parent->children();
    // The new sibling goes right after the named menu: with parent children [a, b, c] and b at
    // index 1, it lands at index 2, giving [a, b, new, c].
    kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(sibling));
    parent->setChildren(std::move(kids));
    return true;
}

}  // namespace ui
