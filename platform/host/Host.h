// The desktop shell: the widgets application object, the main-loop pump, the clipboard, and
// one host window per window of every connected scene.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/HostWindow.h"
#include "platform/host/MainLoopPump.h"

namespace ui {
class Window;
}

namespace host {

// Posted on the default notification centre when the application as a whole gains or loses
// the desktop's focus (after the view layer's own activation calls).
inline constexpr const char* DesktopDidBecomeActiveNotification = "NSApplicationDidBecomeActiveNotification";
inline constexpr const char* DesktopDidResignActiveNotification = "NSApplicationDidResignActiveNotification";

// Makes sure the process has the widgets application object, created first thing (before any
// gfx::ensureGui call would make a plain GUI one). Without a display and without
// QT_QPA_PLATFORM it runs on Qt's offscreen platform. The arguments are kept for the
// application's life (none: the program name only). False when a plain GUI application
// already exists (widgets, menus and dialogs are then unavailable).
bool ensureApplication(int* argc = nullptr, char** argv = nullptr);

// Runs Qt's event loop until `done` holds or `timeoutSeconds` of real time passed (the loop
// waits for events, checking at least every 50 ms). Whether `done` held. For tests and tools.
bool processEventsUntil(const std::function<bool()>& done, double timeoutSeconds = 5);

class Shell {
public:
    // Needs the application object (ensureApplication) and the bound main loop. Installs the
    // clipboard as the general pasteboard's backend and starts the pump.
    Shell();
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    MainLoopPump& pump();
    // Makes host windows for the windows of connected scenes that have none (shown when
    // `show`), and drops those whose window was closed.
    void syncWindows(bool show = true);
    // A host window for a window outside any scene (tests, tools).
    HostWindow& addWindow(std::shared_ptr<ui::Window> window, bool show = true);
    std::vector<HostWindow*> windows() const;
    // What the pump runs after each turn: windows synced, refreshed (menu bar, sheets) and
    // marked dirty.
    void afterPump();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Runs the desktop program: the application object first, the main loop bound to this
// thread, the shell, then `launch` (which sets up ui::Application, its delegate, scenes and
// windows). Arguments that are URLs ("scheme://...") are delivered as open-URL contexts after
// launch. Host windows are shown for the connected scenes and Qt's loop runs until the last
// window closes; the application then terminates. Returns the exit code.
//
// "--render-png=<file>": instead of running, renders the first window (after launch and
// one drain of the main loop) at scale 1 into a PNG file and exits (0 when written); with no
// display this works on the offscreen platform.
int run(int argc, char** argv, std::function<void()> launch);

}  // namespace host
