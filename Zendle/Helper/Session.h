// The session coordinator's share that the helpers read: the application's main window and
// the day refresh that moves todayStart on. The application installs its own coordinator
// (a subclass) with setShared when it starts; until then a plain one serves.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace ui {
class Window;
}

namespace zendle {

class Sessioner : public std::enable_shared_from_this<Sessioner> {
public:
    Sessioner() = default;
    virtual ~Sessioner() = default;
    Sessioner(const Sessioner&) = delete;
    Sessioner& operator=(const Sessioner&) = delete;

    // The process's coordinator (a plain one, made on first use, until setShared).
    static std::shared_ptr<Sessioner> shared();
    // Installs the coordinator (null: back to a fresh plain one).
    static void setShared(std::shared_ptr<Sessioner> session);

    // The application's main window: none until the scene has connected and set it.
    std::shared_ptr<ui::Window> window() const;
    void setWindow(std::shared_ptr<ui::Window> window);

    // The day refresh: sets todayStart to the start of the current day and
    // todayStartTimestamp to its whole seconds. When the timestamp differs from the one
    // before, dayDidChange() runs 0.02 s later on the main queue (while the coordinator,
    // kept in a shared_ptr, still lives). Answers whether it changed.
    bool refreshDay();

protected:
    // Empties the caches that belong to a day and refreshes what shows it. Nothing here.
    virtual void dayDidChange() {}

private:
    mutable std::mutex mutex_;
    std::shared_ptr<ui::Window> window_;
};

// The key window of the first foreground-active scene, or null. Main thread.
std::shared_ptr<ui::Window> curKeyWindow();

}  // namespace zendle
