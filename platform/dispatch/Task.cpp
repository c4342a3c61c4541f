// Tasks: threads, cancellation and sleeping on the Clock.
#include "platform/dispatch/Task.h"

#include <chrono>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Internal.h"

namespace dispatch {
namespace detail {

// One SleepState per Task::sleep call, shared by the sleeping thread, the timer callback and
// TaskCore::cancel(); `fired` is read and written only under `mutex`, so the wait predicate cannot
// miss a notify.
struct SleepState {
    std::mutex mutex;
    std::condition_variable cv;
    bool fired = false;
};

namespace {
// Holds the running task's core only while runTask executes its body; on any other thread it is
// empty, so Task::current() is empty and sleeps there cannot be cancelled.
thread_local std::shared_ptr<TaskCore> tlCurrentTask;
}

void TaskCore::cancel() {
    // The flag is set before the sleep is looked up, so a sleeper that registers afterwards still
    // sees it in its wait predicate.
    cancelled.store(true);
    std::shared_ptr<SleepState> sleep;
    {
        std::lock_guard<std::mutex> lock(mutex);
        sleep = sleeping;
    }
    if (sleep) {
        // Locking the sleep's mutex before notifying means a sleeper that has checked its
        // predicate but not yet blocked cannot miss this wakeup.
        std::lock_guard<std::mutex> lock(sleep->mutex);
        sleep->cv.notify_all();
    }
}

bool TaskCore::waitFinished(double timeoutSeconds) {
    std::unique_lock<std::mutex> lock(mutex);
    // A negative timeout waits with no limit; otherwise the result says whether the task finished
    // in time.
    if (timeoutSeconds < 0) {
        done.wait(lock, [&] { return finished; });
        return true;
    }
    return done.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return finished; });
}

void runTask(const std::shared_ptr<TaskCore>& core, const std::function<void()>& body) {
    tlCurrentTask = core;
    std::exception_ptr error;
    try {
        body();
    } catch (...) {
        error = std::current_exception();
    }
    // Cleared before the task is marked finished, so this thread no longer refers to the core once
    // waiters are released.
    tlCurrentTask.reset();
    // The error is stored under the same lock that sets `finished`, so a waiter that sees
    // `finished` also sees the error.
    std::lock_guard<std::mutex> lock(core->mutex);
    core->error = error;
    core->finished = true;
    core->done.notify_all();
}

}  // namespace detail

bool Task::isFinished() const {
    if (!core_) return false;
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->finished;
}

std::exception_ptr Task::error() const {
    if (!core_) return nullptr;
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->error;
}

Task Task::current() { return Task(detail::tlCurrentTask); }

bool Task::isCurrentCancelled() {
    const auto& core = detail::tlCurrentTask;
    return core && core->cancelled.load();
}

void Task::checkCancellation() {
    if (isCurrentCancelled()) throw CancellationError();
}

void Task::sleep(double seconds) {
    std::shared_ptr<detail::TaskCore> core = detail::tlCurrentTask;
    // An already cancelled task throws here, before any timer is scheduled.
    checkCancellation();
    auto state = std::make_shared<detail::SleepState>();
    if (core) {
        std::lock_guard<std::mutex> lock(core->mutex);
        core->sleeping = state;
    }
    detail::Timers::Id timer = detail::Timers::scheduleAfter(
        seconds,
        [state] {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->fired = true;
            state->cv.notify_all();
        },
        false);
    bool fired;
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        // The sleep ends when the timer fires or, inside a task, when it is cancelled; outside a
        // task only the timer can end it.
        state->cv.wait(lock, [&] { return state->fired || (core && core->cancelled.load()); });
        fired = state->fired;
    }
    if (core) {
        std::lock_guard<std::mutex> lock(core->mutex);
        core->sleeping.reset();
    }
    if (!fired) {
        // After a cancellation the pending timer is dropped before the error is thrown.
        detail::Timers::cancel(timer);
        throw CancellationError();
    }
}

}  // namespace dispatch
