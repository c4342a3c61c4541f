// A desktop window showing one ui::Window: it paints the view tree through the Renderer when
// something changed (the dirty flag: main-loop work ran, an animation runs, the window was
// resized), and turns desktop input into the view layer's:
//   - the left mouse button into pointer events (down, move, up) for ui::EventDispatcher, in
//     window coordinates;
//   - wheel and trackpad scrolling into scrollByWheel on the scroll view under the pointer
//     (the nearest one up from the hit view that can scroll that way);
//   - key presses into key commands (the key window's responder chain, then the main menu),
//     and typing into the first responder when it edits text;
//   - input-method composition into marked text (committed text is typed);
//   - focus into scene activation; closing into the scene's disconnection.
// Its minimum (and maximum) size come from the scene's size restrictions. It shows the
// application's main menu as its menu bar, and alerts and share sheets presented in its
// window as dialogs. Needs the widgets application object (host::ensureApplication).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace ui {
class Window;
}

namespace host {

// A key press as the view layer sees it.
struct KeyPress {
    // The key command input: a character ("=", "-", "n"), "\b", "\t", "\r" or a named key
    // (ui::KeyInput); empty for keys the view layer has no name for.
    std::string input;
    unsigned modifierFlags = 0;  // ui::KeyModifierFlags
    std::u16string text;         // what the key types (empty when it types nothing)
};

class HostWindow {
public:
    explicit HostWindow(std::shared_ptr<ui::Window> window);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    const std::shared_ptr<ui::Window>& window() const;

    void show();
    void close();
    bool isVisible() const;
    // Whether the user (or close()) closed it: its scene is disconnected.
    bool isClosed() const;
    // The drawing area's size in points, as the user would set it (the ui::Window's frame,
    // the scene's geometry and the layout follow).
    void resize(gfx::Size size);
    gfx::Size size() const;
    gfx::Size minimumSize() const;
    // Reads the scene's size restrictions again.
    void applySizeRestrictions();

    // ---- Painting ----
    void markDirty();
    bool isDirty() const;
    // Renders the view tree now when dirty (what a paint event does first); whether it did.
    bool renderIfNeeded();
    std::size_t renderCount() const;
    gfx::ImagePtr lastFrame() const;

    // ---- Input (what the Qt events turn into; callable directly) ----
    // Routes a key press: commands first for keys with Command/Control/Option, named keys and
    // responders that do not edit text; typing otherwise. Whether anything handled it.
    bool handleKeyPress(const KeyPress& key);
    // Scrolls the scroll view under `location` (window coordinates); whether one moved.
    bool scrollAt(gfx::Point location, double dx, double dy);
    // Window focus: the scene (or, without one, the application) becomes active or resigns.
    void setActive(bool active);

    // ---- Menu bar and sheets ----
    // Rebuilds the menu bar when the application's main menu changed; shows a dialog for an
    // alert or share sheet newly presented in the window and closes one whose controller is
    // gone. The host calls it after each main-loop turn.
    void refresh();
    // The titles of the menu bar's top-level menus (empty without widgets).
    std::vector<std::u16string> menuTitles() const;
    // Triggers the menu bar item at the path of titles ("File", "New Note"); whether it ran.
    bool triggerMenuItem(const std::vector<std::u16string>& path);
    // Whether a dialog for a presented alert or share sheet is showing.
    bool isShowingSheet() const;

    // Every live host window.
    static std::vector<HostWindow*> all();
    // The host window of a ui::Window, or null.
    static HostWindow* forWindow(const ui::Window* window);

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
