// The menu model: menus (with identifiers, options and children), actions and commands, and
// the builder that edits the main menu system before the host shows it as the menu bar.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class KeyCommand;

// Identifiers of the standard menus of the main menu system.
namespace MenuId {
inline constexpr const char* root = "menu.main";
inline constexpr const char* application = "menu.application";
inline constexpr const char* about = "menu.about";
inline constexpr const char* preferences = "menu.preferences";
inline constexpr const char* services = "menu.services";
inline constexpr const char* hide = "menu.hide";
inline constexpr const char* quit = "menu.quit";
inline constexpr const char* file = "menu.file";
inline constexpr const char* newScene = "menu.newScene";
inline constexpr const char* close = "menu.close";
inline constexpr const char* print = "menu.print";
inline constexpr const char* edit = "menu.edit";
inline constexpr const char* undoRedo = "menu.undoRedo";
inline constexpr const char* standardEdit = "menu.standardEdit";
inline constexpr const char* find = "menu.find";
inline constexpr const char* spelling = "menu.spelling";
inline constexpr const char* substitutions = "menu.substitutions";
inline constexpr const char* format = "menu.format";
inline constexpr const char* font = "menu.font";
inline constexpr const char* text = "menu.text";
inline constexpr const char* view = "menu.view";
inline constexpr const char* toolbar = "menu.toolbar";
inline constexpr const char* sidebar = "menu.sidebar";
inline constexpr const char* fullscreen = "menu.fullscreen";
inline constexpr const char* window = "menu.window";
inline constexpr const char* minimizeAndZoom = "menu.minimizeAndZoom";
inline constexpr const char* bringAllToFront = "menu.bringAllToFront";
inline constexpr const char* help = "menu.help";
}  // namespace MenuId

// Anything a menu can hold: a submenu, an action or a command.
class MenuElement : public std::enable_shared_from_this<MenuElement> {
public:
    virtual ~MenuElement() = default;
    std::u16string title;
    std::u16string subtitle;
    std::string imageName;
};

enum MenuElementAttributes : unsigned { MenuAttributeDisabled = 1u << 0, MenuAttributeDestructive = 1u << 1, MenuAttributeHidden = 1u << 2 };
enum class MenuElementState { off, on, mixed };

// An item with a handler (menus built in code: context menus, the menu bar).
class MenuAction : public MenuElement {
public:
    using Handler = std::function<void(MenuAction&)>;
    static std::shared_ptr<MenuAction> make(std::u16string title, std::string imageName, Handler handler,
                                            std::string identifier = "");
    std::string identifier;
    unsigned attributes = 0;
    MenuElementState state = MenuElementState::off;
    Handler handler;
    // Calls the handler (nothing when disabled); whether it ran.
    bool perform();
};

enum MenuOptions : unsigned {
    MenuOptionDisplayInline = 1u << 0,  // children shown in the parent, between separators
    MenuOptionDestructive = 1u << 1,
    MenuOptionSingleSelection = 1u << 5,
};

class Menu : public MenuElement {
public:
    using Children = std::vector<std::shared_ptr<MenuElement>>;
    static std::shared_ptr<Menu> make(std::u16string title, std::string identifier, unsigned options = 0,
                                      Children children = {}, std::string imageName = "");
    // An untitled inline group of children.
    static std::shared_ptr<Menu> makeInline(std::string identifier, Children children);

    std::string identifier;
    unsigned options = 0;
    const Children& children() const { return children_; }
    void setChildren(Children children) { children_ = std::move(children); }
    bool isInline() const { return options & MenuOptionDisplayInline; }

    // The menu with this identifier in this menu's tree (this one included), or null.
    std::shared_ptr<Menu> findMenu(const std::string& id);
    // Every command in the tree, depth first.
    std::vector<std::shared_ptr<KeyCommand>> allCommands() const;

private:
    Children children_;
};

// Edits the main menu system. The application makes one over the standard menus and hands
// it to its delegate's buildMenu().
class MenuBuilder {
public:
    explicit MenuBuilder(std::shared_ptr<Menu> root);
    // The standard main menus: application, file, edit, format, view, window, help.
    static std::shared_ptr<Menu> standardMainMenu();

    std::shared_ptr<Menu> root() const { return root_; }
    std::shared_ptr<Menu> menuForIdentifier(const std::string& id) const;
    // The command whose action name is `actionName`, anywhere in the tree.
    std::shared_ptr<KeyCommand> commandForAction(const std::string& actionName) const;

    // Each returns whether the named menu existed (nothing changes when it did not).
    bool removeMenu(const std::string& id);
    bool replaceMenu(const std::string& id, std::shared_ptr<Menu> replacement);
    bool replaceChildrenOfMenu(const std::string& id,
                               const std::function<Menu::Children(const Menu::Children&)>& transform);
    bool insertChildAtStart(std::shared_ptr<MenuElement> child, const std::string& parentId);
    bool insertChildAtEnd(std::shared_ptr<MenuElement> child, const std::string& parentId);
    bool insertSiblingBefore(std::shared_ptr<MenuElement> sibling, const std::string& id);
    bool insertSiblingAfter(std::shared_ptr<MenuElement> sibling, const std::string& id);

private:
    std::shared_ptr<Menu> root_;
};

}  // namespace ui
