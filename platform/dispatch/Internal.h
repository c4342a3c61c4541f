// Pieces shared by the files of the dispatch layer: the timer service behind Clock, the
// per-thread record of which queue's work is running, and posting to the main loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/dispatch/Dispatch.h"

namespace dispatch::detail {

// Every deadline of the process. `fire` hands the item over (queues it, wakes a sleeper);
// it runs outside the service's lock, in deadline order, same deadlines in scheduling order.
class Timers {
public:
    using Fire = std::function<void()>;
    using Id = std::uint64_t;

    // Schedules `fire` at Clock::now() + seconds. For seconds <= 0 it runs `fire` at once and
    // returns 0. `mainBound` marks main-queue deadlines (MainLoop::nextDeadline).
    static Id scheduleAfter(double seconds, Fire fire, bool mainBound);
    // Removes a pending deadline; false when it already fired (or never existed).
    static bool cancel(Id id);
    static std::optional<double> nextDeadline(bool mainOnly);
    static std::size_t pendingCount();
};

// The queue whose work runs on this thread, innermost last. `exclusive` is false for a
// reader of a concurrent queue.
struct Frame {
    Queue* queue;
    bool exclusive;
};

class FrameGuard {
public:
    FrameGuard(Queue* queue, bool exclusive);
    ~FrameGuard();
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
};

// The innermost frame of `queue` on this thread, or null.
const Frame* findFrame(const Queue* queue);

// Queues a block for the main loop (from any thread) and wakes it.
void postMain(Block block);

}  // namespace dispatch::detail
