// Work queues, the main loop and the one clock of the process.
//
// The main thread runs MainLoop: every item queued on Queue::main() runs there, one at a
// time, in the order it was queued (items due at the same moment run in queue order).
// Background queues are real threads. Every deadline, on every queue, reads Clock, so a
// test that installs the manual clock drives all timed work with MainLoop::runFor().
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dispatch {

using Block = std::function<void()>;

// Quality of service. Kept for fidelity with callers; it does not change scheduling.
enum class QoS { background, utility, defaultQoS, userInitiated, userInteractive };

// The clock of "now" and of every deadline. Wall time in seconds since 1970.
class Clock {
public:
    // Seconds since 1 January 1970 UTC: the system clock, or the manual clock when installed.
    static double now();
    // A monotonic reading in seconds for stopwatches (manual clock: follows the manual time).
    static double monotonic();

    // Test control. installManual() freezes time at `secondsSince1970`; from then on time
    // moves only by setDate()/advance() (MainLoop::runFor() advances it step by step).
    static void installManual(double secondsSince1970);
    static void installSystem();
    static bool isManual();
    // Manual clock only: moves time to the given moment / forward by `seconds` and hands
    // every timer that fell due to its queue (timers of background queues are enqueued
    // there before this returns; main-queue timers run on the next main-loop turn).
    // Both throw std::logic_error under the system clock.
    static void setDate(double secondsSince1970);
    static void advance(double seconds);

    // Deadlines scheduled and not yet handed over (asyncAfter items, sleeping tasks).
    // Switching clocks keeps each pending deadline's remaining time.
    static std::size_t pendingTimerCount();
    // Drops every pending deadline without running it (a test's leftovers must not fire in the
    // next test). A task asleep on a dropped deadline is left asleep. Returns how many.
    static std::size_t discardPendingTimersForTesting();
};

class Queue;
using QueuePtr = std::shared_ptr<Queue>;

// A key for per-queue values (the platform's queue-specific data). Each key object is
// distinct; a queue holds at most one text value per key.
class QueueKey {
public:
    QueueKey() = default;
    QueueKey(const QueueKey&) = delete;
    QueueKey& operator=(const QueueKey&) = delete;
};

class Queue : public std::enable_shared_from_this<Queue> {
public:
    enum class Kind { main, serial, concurrent };

    // The main queue, served by MainLoop on the main thread.
    static QueuePtr main();
    // The process-wide concurrent queue at default priority.
    static QueuePtr global();
    static QueuePtr makeSerial(const std::string& label);
    static QueuePtr makeConcurrent(const std::string& label);

    virtual ~Queue() = default;
    const std::string& label() const { return label_; }
    Kind kind() const { return kind_; }

    // Queues the block; it never runs inside this call. On a background queue an exception
    // escaping the block is written to stderr and dropped; on main it leaves MainLoop's turn.
    virtual void async(Block block, QoS qos = QoS::defaultQoS) = 0;
    // Runs the block and waits for it. On a concurrent queue, readers run side by side but
    // wait for every barrier queued before them. sync on the queue the caller is running on
    // (serial or main) deadlocks on the platform; here it throws std::logic_error.
    // The block runs on the calling thread (main: on the main thread) with this queue as the
    // current queue; its exception reaches the caller. Exceptions: main->sync on the main
    // thread runs inline; a reader sync nested in a reader of the same concurrent queue runs
    // at once beside it; a barrier nested in its own queue throws std::logic_error.
    virtual void sync(Block block) = 0;
    // Concurrent queues: the block runs alone, after everything queued before it and before
    // everything queued after it. Serial and main queues: same as async.
    virtual void asyncBarrier(Block block, QoS qos = QoS::defaultQoS) = 0;
    virtual void syncBarrier(Block block) = 0;
    // Runs the block on this queue `seconds` from Clock::now() (at once-but-later for <= 0).
    // The scheduled item always fires.
    void asyncAfter(double seconds, Block block, QoS qos = QoS::defaultQoS);

    // Blocks until everything queued so far (and everything it queued in turn on this
    // queue) has run. Not for the main queue from the main thread: use MainLoop (there it
    // runs MainLoop::drain()). From a block running on this queue: std::logic_error.
    virtual void drain() = 0;

    // Queue-specific values.
    void setSpecific(const QueueKey& key, std::optional<std::string> value);
    std::optional<std::string> getSpecific(const QueueKey& key) const;
    // The value of `key` on the queue whose work item is running on this thread, if any.
    static std::optional<std::string> currentSpecific(const QueueKey& key);
    // The queue whose work item runs on this thread (the main queue on the main thread
    // outside any other queue's sync block), or null.
    static QueuePtr current();

protected:
    Queue(std::string label, Kind kind) : label_(std::move(label)), kind_(kind) {}

private:
    std::string label_;
    Kind kind_;
    mutable std::mutex specificMutex_;
    std::vector<std::pair<const QueueKey*, std::string>> specifics_;
};

// The main loop: binds to the thread that first calls bindToCurrentThread() (the program's
// main thread; the test main calls it first thing).
class MainLoop {
public:
    static void bindToCurrentThread();
    static bool isMainThread();

    // One turn: runs the main items that were ready when the turn began; items they queue
    // run on a later turn. Returns the number of items run. An exception of an item leaves
    // the turn (the items after it stay queued). Pumping from another thread than the bound
    // one throws std::logic_error (an unbound loop binds to its first pumping thread).
    static std::size_t runOnce();
    // Runs turns until no item is ready now (timers in the future stay pending).
    static void drain();
    // Manual clock: runs what is ready, then advances time by `seconds`, stopping at each
    // pending deadline (of any queue) in order to fire its timers and run what is ready on
    // main, so main items run in deadline order; ends at the target time with a drain.
    // Background work runs on its own threads meanwhile: drain those queues to wait for it.
    // System clock: pumps the loop for `seconds` of real time.
    static void runFor(double seconds);
    // Pumps until the predicate holds or `timeoutSeconds` of real time passed (for waiting on
    // background work that posts back to main). Returns whether the predicate held.
    static bool runUntil(const std::function<bool()>& predicate, double timeoutSeconds = 10);
    // The earliest pending main deadline, if any (for a host's timer).
    static std::optional<double> nextDeadline();
    // Called from any thread whenever main work is queued (a host wakes its event loop).
    static void setWaker(std::function<void()> waker);
};

// A dispatch group: enter/leave counting with notify and wait.
class Group {
public:
    Group();
    void enter();
    void leave();
    // Runs the block on the queue once the count is zero (at once-but-async when it is zero now).
    void notify(const QueuePtr& queue, Block block);
    // Blocks until the count is zero or the timeout (real seconds; negative: forever) passes.
    // When it returns true, the notify blocks of that moment are already on their queues.
    bool wait(double timeoutSeconds = -1);
    // async(queue, block): enter, run on the queue, leave.
    void async(const QueuePtr& queue, Block block);

private:
    struct State;
    void finishHandOver();
    std::shared_ptr<State> state_;
};

// Whether the calling thread is the main thread.
inline bool isMainThread() { return MainLoop::isMainThread(); }

}  // namespace dispatch
