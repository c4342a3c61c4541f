// The clock and the one timer service of the process.
//
// Under the system clock a timer thread sleeps until the earliest deadline and hands the
// due items over. Under the manual clock that thread idles: time moves only through
// setDate()/advance(), which hand over every item that fell due before returning.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Internal.h"

namespace dispatch {
namespace {

// Wall-clock seconds since 1970. Deadlines are kept on this scale while the system clock is in
// use.
double systemSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Steady-clock seconds from an unspecified start, so only differences between them mean anything.
// Only monotonic() uses them, and only under the system clock.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// timers_ is ordered by (deadline, id), so its first entry is always the earliest, and equal
// deadlines keep their scheduling order. index_ maps each id to its deadline so that cancel can
// rebuild the key. Both maps are guarded by mutex_. The manual flag and the manual time are
// atomics, so now() reads them without taking the lock.
class TimerService {
public:
    using Fire = detail::Timers::Fire;

    static TimerService& instance() {
        // Never destroyed: the timer thread and late callers may outlive static destruction.
        static TimerService* service = new TimerService();
        return *service;
    }

    double now() const { return manual_.load() ? manualNow_.load() : systemSeconds(); }
    // Under the manual clock, monotonic() and now() give the same manual value.
    double monotonic() const { return manual_.load() ? manualNow_.load() : steadySeconds(); }
    bool isManual() const { return manual_.load(); }

    detail::Timers::Id schedule(double seconds, Fire fire, bool mainBound) {
        // A delay of zero, below zero or NaN runs fire at once, on the caller's thread. It returns
        // id 0, which no timer gets because ids start at 1, so cancel(0) finds nothing.
        if (!(seconds > 0)) {
            fire();
            return 0;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            double deadline = nowLocked() + seconds;
            detail::Timers::Id id = nextId_++;
            timers_.emplace(Key{deadline, id}, Entry{std::move(fire), mainBound});
            index_.emplace(id, deadline);
            // Wakes run() so that it can wait again for a deadline that may now come first.
            cv_.notify_all();
            return id;
        }
    }

    // Returns false for a timer that has already fired or been cancelled. The callback is moved
    // into dropped, which is declared before the lock and so is destroyed after the lock is
    // released.
    bool cancel(detail::Timers::Id id) {
        Fire dropped;  // destroyed outside the lock
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = index_.find(id);
        if (it == index_.end()) return false;
        auto entry = timers_.find(Key{it->second, id});
        dropped = std::move(entry->second.fire);
        timers_.erase(entry);
        index_.erase(it);
        return true;
    }

    // The first match in deadline order is the earliest. mainOnly skips timers that are not bound
    // to main.
    std::optional<double> nextDeadline(bool mainOnly) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [key, entry] : timers_) {
            if (!mainOnly || entry.mainBound) return key.deadline;
        }
        return std::nullopt;
    }

    std::size_t pendingCount() {
        std::lock_guard<std::mutex> lock(mutex_);
        return timers_.size();
    }

    // The timers are dropped without being fired, and the count of dropped timers is returned.
    std::size_t discardAll() {
        std::map<Key, Entry> dropped;  // destroyed outside the lock
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(timers_);
        index_.clear();
        return dropped.size();
    }

    void installManual(double at) {
        std::vector<Fire> due;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Shifts every pending deadline by the jump in time, so each keeps its remaining time.
            // For example, a timer due at wall time 105, seen at 100 and switched to manual 2000,
            // moves to 2005: still 5 s away. nowLocked() must run before manual_ is set.
            rebaseLocked(at - nowLocked());
            manualNow_.store(at);
            manual_.store(true);
            due = takeDueLocked(at);
            cv_.notify_all();
        }
        fireAll(due);
    }

    void installSystem() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Already on the system clock: nothing changes. Otherwise deadlines move back onto the
        // wall-clock scale.
        if (!manual_.load()) return;
        double now = systemSeconds();
        rebaseLocked(now - manualNow_.load());
        manual_.store(false);
        cv_.notify_all();
    }

    // Manual clock: moves to `at` (or by `by`) and hands over what fell due.
    void move(std::optional<double> at, double by) {
        std::vector<Fire> due;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // setDate passes an absolute target, and advance passes a step. The callbacks run
            // after the lock is released, so they can schedule or cancel timers without deadlock.
            if (!manual_.load()) throw std::logic_error("dispatch::Clock: the manual clock is not installed");
            double target = at ? *at : manualNow_.load() + by;
            manualNow_.store(target);
            due = takeDueLocked(target);
        }
        fireAll(due);
    }

private:
    struct Key {
        double deadline;
        detail::Timers::Id id;
        // The id breaks ties, so two timers with the same deadline get distinct keys.
        bool operator<(const Key& o) const { return deadline < o.deadline || (deadline == o.deadline && id < o.id); }
    };
    struct Entry {
        Fire fire;
        bool mainBound;
    };

    TimerService() {
        // The thread is detached and keeps this pointer. That pointer stays valid because the
        // service is never destroyed.
        std::thread([this] { run(); }).detach();
    }

    double nowLocked() const { return manual_.load() ? manualNow_.load() : systemSeconds(); }

    // Keeps every pending deadline's remaining time across a change of clock.
    void rebaseLocked(double delta) {
        if (delta == 0 || timers_.empty()) return;
        std::map<Key, Entry> moved;
        for (auto& [key, entry] : timers_) {
            double deadline = key.deadline + delta;
            index_[key.id] = deadline;
            moved.emplace(Key{deadline, key.id}, std::move(entry));
        }
        timers_.swap(moved);
    }

    std::vector<Fire> takeDueLocked(double now) {
        std::vector<Fire> due;
        // Takes timers from the front while they are due, so they fire in deadline order. Each is
        // also removed from index_, so a later cancel returns false.
        while (!timers_.empty() && timers_.begin()->first.deadline <= now) {
            auto first = timers_.begin();
            index_.erase(first->first.id);
            due.push_back(std::move(first->second.fire));
            timers_.erase(first);
        }
        return due;
    }

    // Runs each callback in turn. One that throws is logged, and the rest still run.
    static void fireAll(std::vector<Fire>& due) {
        for (auto& fire : due) {
            try {
                fire();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "dispatch: a timer failed to hand over its item: %s\n", e.what());
            } catch (...) {
                std::fprintf(stderr, "dispatch: a timer failed to hand over its item\n");
            }
        }
        due.clear();
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            // Under the manual clock, or with no timers, the thread waits until a notify. Time
            // then moves only through move().
            if (manual_.load() || timers_.empty()) {
                cv_.wait(lock);
                continue;
            }
            double now = systemSeconds();
            double first = timers_.begin()->first.deadline;
            if (first <= now) {
                std::vector<Fire> due = takeDueLocked(now);
                // The lock is released while the callbacks run, so they can call schedule or
                // cancel.
                lock.unlock();
                fireAll(due);
                lock.lock();
                continue;
            }
            // Wait in slices of at most an hour so far deadlines never overflow the clock type.
            double until = std::min(first, now + 3600.0);
            // For example, a deadline ten days away is reached through one-hour waits, each
            // followed by a fresh look at the clock and the earliest deadline.
            auto point = std::chrono::system_clock::time_point(
                std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(until)));
            // A wake from a notify, a spurious wake or a timeout simply loops and checks
            // everything again.
            cv_.wait_until(lock, point);
        }
    }

    std::atomic<bool> manual_{false};
    std::atomic<double> manualNow_{0};
    std::mutex mutex_;
    std::condition_variable cv_;
    std::map<Key, Entry> timers_;
    std::unordered_map<detail::Timers::Id, double> index_;
    detail::Timers::Id nextId_ = 1;
};

}  // namespace

double Clock::now() { return TimerService::instance().now(); }
double Clock::monotonic() { return TimerService::instance().monotonic(); }
void Clock::installManual(double secondsSince1970) { TimerService::instance().installManual(secondsSince1970); }
void Clock::installSystem() { TimerService::instance().installSystem(); }
bool Clock::isManual() { return TimerService::instance().isManual(); }
// The step of 0 is ignored because an absolute target is given.
void Clock::setDate(double secondsSince1970) { TimerService::instance().move(secondsSince1970, 0); }
// A negative step moves the manual clock back, and that fires nothing.
void Clock::advance(double seconds) { TimerService::instance().move(std::nullopt, seconds); }
std::size_t Clock::pendingTimerCount() { return TimerService::instance().pendingCount(); }
std::size_t Clock::discardPendingTimersForTesting() { return TimerService::instance().discardAll(); }

namespace detail {

// Every timer in the process goes through the one service instance.
Timers::Id Timers::scheduleAfter(double seconds, Fire fire, bool mainBound) {
    return TimerService::instance().schedule(seconds, std::move(fire), mainBound);
}
bool Timers::cancel(Id id) { return TimerService::instance().cancel(id); }
std::optional<double> Timers::nextDeadline(bool mainOnly) { return TimerService::instance().nextDeadline(mainOnly); }
std::size_t Timers::pendingCount() { return TimerService::instance().pendingCount(); }

}  // namespace detail
}  // namespace dispatch
