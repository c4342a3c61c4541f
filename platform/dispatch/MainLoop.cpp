// The main loop and the main queue.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Internal.h"

namespace dispatch {
namespace {

// One record for the whole process. `thread` holds the bound thread's id, and a default id means
// unbound. `mutex` guards `ready` and `waker`, and `cv` wakes pumps waiting for items.
struct MainState {
    std::atomic<std::thread::id> thread{};
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Block> ready;
    std::function<void()> waker;
};

MainState& state() {
    // Never destroyed: background threads may post to it during static destruction.
    static MainState* s = new MainState();
    return *s;
}

// Pumping is for the bound thread; an unbound loop binds to its first pumping thread.
void requireMainThread() {
    MainState& s = state();
    std::thread::id none{};
    std::thread::id self = std::this_thread::get_id();
    // An unbound loop binds to the caller here. On failure, `none` receives the bound id, which is
    // then compared with the caller.
    if (s.thread.compare_exchange_strong(none, self)) return;
    if (none != self) throw std::logic_error("dispatch::MainLoop: pumped from a thread other than the main thread");
}

bool readyEmpty() {
    MainState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.ready.empty();
}

class MainQueue final : public Queue {
public:
    MainQueue() : Queue("main", Kind::main) {}

    void async(Block block, QoS) override { detail::postMain(std::move(block)); }

    void sync(Block block) override {
        // On the main thread the block runs inline, even from inside a main item, so there is no
        // wait on the loop.
        if (MainLoop::isMainThread()) {
            detail::FrameGuard frame(this, true);
            block();
            return;
        }
        struct Wait {
            std::mutex mutex;
            std::condition_variable cv;
            bool done = false;
            std::exception_ptr error;
        };
        // Shared so the Wait record stays alive for as long as the posted item holds it. `block`
        // is captured by reference, which holds because this caller blocks until `done`.
        auto wait = std::make_shared<Wait>();
        detail::postMain([wait, &block] {
            std::exception_ptr error;
            try {
                block();
            } catch (...) {
                // The exception is carried back and rethrown on the calling thread instead of
                // leaving the main loop's turn.
                error = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(wait->mutex);
            wait->error = error;
            wait->done = true;
            wait->cv.notify_all();
        });
        std::unique_lock<std::mutex> lock(wait->mutex);
        wait->cv.wait(lock, [&] { return wait->done; });
        if (wait->error) std::rethrow_exception(wait->error);
    }

    void asyncBarrier(Block block, QoS qos) override { async(std::move(block), qos); }
    void syncBarrier(Block block) override { sync(std::move(block)); }

    void drain() override {
        if (MainLoop::isMainThread()) {
            MainLoop::drain();
            return;
        }
        // Each empty sync runs after everything queued before it; repeat while the items
        // that ran queued more.
        do {
            // If a main-thread item calls this queue's drain from a background thread, each sync
            // waits for that item to finish.
            sync([] {});
        } while (!readyEmpty());
    }
};

}  // namespace

namespace detail {

void postMain(Block block) {
    MainState& s = state();
    std::function<void()> waker;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.ready.push_back(std::move(block));
        // The waker is copied under the lock and called outside it, so a waker that posts to main
        // does not relock the non-recursive mutex.
        waker = s.waker;
    }
    s.cv.notify_all();
    if (waker) waker();
}

}  // namespace detail

QueuePtr Queue::main() {
    static QueuePtr* queue = new QueuePtr(std::make_shared<MainQueue>());
    return *queue;
}

// This overwrites any earlier binding, including one made by requireMainThread.
void MainLoop::bindToCurrentThread() { state().thread.store(std::this_thread::get_id()); }

// Before any binding, no running thread has the default id, so this is false on every thread.
bool MainLoop::isMainThread() { return state().thread.load() == std::this_thread::get_id(); }

std::size_t MainLoop::runOnce() {
    requireMainThread();
    MainState& s = state();
    std::size_t count;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // A snapshot of the count. If 3 items are ready and the first posts 2 more, this turn runs
        // 3 and returns 3, and the next turn runs the 2.
        count = s.ready.size();
    }
    std::size_t ran = 0;
    const QueuePtr& mainQueue = Queue::main();
    // One item at a time, so a nested pump inside an item still takes items in order.
    for (; ran < count; ++ran) {
        Block item;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            // A nested pump inside an earlier item may already have taken the rest.
            if (s.ready.empty()) break;
            item = std::move(s.ready.front());
            s.ready.pop_front();
        }
        // The frame makes Queue::current() and currentSpecific() report main while the item runs.
        detail::FrameGuard frame(mainQueue.get(), true);
        item();
    }
    return ran;
}

void MainLoop::drain() {
    while (runOnce() > 0) {
    }
}

void MainLoop::runFor(double seconds) {
    requireMainThread();
    // Negative and NaN durations both become 0.
    if (!(seconds > 0)) seconds = 0;
    if (Clock::isManual()) {
        drain();
        double target = Clock::now() + seconds;
        for (;;) {
            // Deadlines of every queue count here, so timers of background queues also fall due in
            // deadline order.
            std::optional<double> next = detail::Timers::nextDeadline(false);
            // This also stops if an item switched to the system clock.
            if (!next || *next > target || !Clock::isManual()) break;
            // The max keeps time from moving backward when an item has already set the clock past
            // this deadline.
            Clock::setDate(std::max(*next, Clock::now()));
            drain();
        }
        if (Clock::isManual() && Clock::now() < target) Clock::setDate(target);
        drain();
        return;
    }
    MainState& s = state();
    auto end = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(seconds));
    for (;;) {
        runOnce();
        if (std::chrono::steady_clock::now() >= end) break;
        std::unique_lock<std::mutex> lock(s.mutex);
        // The wait ends at `end` or as soon as postMain queues an item.
        s.cv.wait_until(lock, end, [&] { return !s.ready.empty(); });
    }
}

bool MainLoop::runUntil(const std::function<bool()>& predicate, double timeoutSeconds) {
    requireMainThread();
    MainState& s = state();
    using SteadyClock = std::chrono::steady_clock;
    auto end = SteadyClock::now() +
               std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
    // Work that changes the predicate without posting to main is noticed within a slice.
    const auto slice = std::chrono::milliseconds(2);
    for (;;) {
        if (predicate()) return true;
        // Turns keep running while items arrive, with the predicate checked before each one.
        if (runOnce() > 0) continue;
        auto now = SteadyClock::now();
        if (now >= end) return predicate();
        std::unique_lock<std::mutex> lock(s.mutex);
        // The wait is capped at one slice, so the predicate is rechecked at least every 2 ms.
        s.cv.wait_until(lock, std::min(end, now + slice), [&] { return !s.ready.empty(); });
    }
}

std::optional<double> MainLoop::nextDeadline() { return detail::Timers::nextDeadline(true); }

void MainLoop::setWaker(std::function<void()> waker) {
    MainState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.waker = std::move(waker);
}

}  // namespace dispatch
