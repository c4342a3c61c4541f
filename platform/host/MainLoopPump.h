// Drives dispatch::MainLoop from Qt's event loop. Main work queued from any thread wakes the
// GUI thread through a posted Qt event (thread-safe), which runs one main-loop turn; a
// single-shot timer fires at the loop's next deadline. After each turn the pump runs its
// after-pump hook (the host marks its windows dirty there). One pump at a time: it owns the
// main loop's waker while it lives. Create it on the main thread once the Qt application
// object exists.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace host {

class MainLoopPump {
public:
    MainLoopPump();
    ~MainLoopPump();
    MainLoopPump(const MainLoopPump&) = delete;
    MainLoopPump& operator=(const MainLoopPump&) = delete;

    // Runs after every turn the pump took.
    void setAfterPump(std::function<void()> hook);
    // Takes a turn now (what the posted event and the deadline timer do).
    void pumpNow();
    // Turns taken and main items run so far.
    std::size_t turns() const;
    std::size_t itemsRun() const;
    // Whether the deadline timer is armed, and its interval in milliseconds.
    bool deadlineTimerActive() const;
    int deadlineTimerInterval() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
