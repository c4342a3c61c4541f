// Tasks: a function run on a background thread of its own, yielding a value or an
// exception, with a cancellable handle. Cancellation is cooperative: the function sees it
// through Task::checkCancellation(), Task::isCurrentCancelled() and Task::sleep().
//
//   auto task = dispatch::Task::start([] { dispatch::Task::sleep(2); return 42; });
//   task.cancel();
//   int v = task.value();  // waits; rethrows the task's exception (here CancellationError)
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>

namespace dispatch {

// Thrown by Task::sleep() and Task::checkCancellation() in a cancelled task.
class CancellationError : public std::exception {
public:
    const char* what() const noexcept override { return "task cancelled"; }
};

// Kept for fidelity with callers; it does not change scheduling.
enum class TaskPriority { background, utility, low, medium, high, userInitiated };

template <class T>
class TaskOf;

namespace detail {

struct SleepState;

// The shared state of one task, type-erased; TaskCoreOf<T> adds the value.
struct TaskCore {
    explicit TaskCore(TaskPriority p) : priority(p) {}
    virtual ~TaskCore() = default;

    void cancel();
    // Waits for the end of the task (real seconds; negative: forever).
    bool waitFinished(double timeoutSeconds);

    const TaskPriority priority;
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;                    // guarded by mutex
    std::exception_ptr error;                 // guarded by mutex; set before finished
    std::shared_ptr<SleepState> sleeping;     // guarded by mutex: the sleep in progress
};

template <class T>
struct TaskCoreOf : TaskCore {
    using TaskCore::TaskCore;
    std::optional<T> value;  // set before finished
};

template <>
struct TaskCoreOf<void> : TaskCore {
    using TaskCore::TaskCore;
};

// Runs `body` as the task `core` on the calling thread (the task's own thread): makes it
// the current task, records an escaping exception and marks the task finished.
void runTask(const std::shared_ptr<TaskCore>& core, const std::function<void()>& body);

}  // namespace detail

// A handle to a task (empty when default-constructed). Copies share the task.
class Task {
public:
    Task() = default;

    // Starts `fn` on a new background thread; callable from any thread. The handle's
    // value() yields what `fn` returns.
    template <class F>
    static TaskOf<std::invoke_result_t<std::decay_t<F>&>> start(F&& fn, TaskPriority priority = TaskPriority::medium);

    explicit operator bool() const { return core_ != nullptr; }
    // Asks the task to stop: its sleeps and cancellation checks throw CancellationError.
    void cancel() const {
        if (core_) core_->cancel();
    }
    bool isCancelled() const { return core_ && core_->cancelled.load(); }
    bool isFinished() const;
    // Waits for the task to finish (real seconds; negative: forever); whether it finished.
    bool wait(double timeoutSeconds = -1) const { return !core_ || core_->waitFinished(timeoutSeconds); }
    // After the task finished: the exception it ended with, or null.
    std::exception_ptr error() const;
    TaskPriority priority() const { return core_ ? core_->priority : TaskPriority::medium; }
    bool operator==(const Task& o) const { return core_ == o.core_; }

    // Inside a task. current() is empty on a thread that runs no task.
    static Task current();
    static bool isCurrentCancelled();
    static void checkCancellation();
    // Waits `seconds` on the Clock (manual clock: until it is moved past the deadline).
    // In a task, throws CancellationError when the task is or gets cancelled. Outside a task
    // it just waits.
    static void sleep(double seconds);
    static void sleepNanoseconds(std::uint64_t nanoseconds) { sleep(static_cast<double>(nanoseconds) / 1e9); }

protected:
    explicit Task(std::shared_ptr<detail::TaskCore> core) : core_(std::move(core)) {}
    std::shared_ptr<detail::TaskCore> core_;
};

// A task handle that knows the type of the task's value.
template <class T>
class TaskOf : public Task {
public:
    TaskOf() = default;
    // Waits for the task; returns its value or rethrows its exception.
    T value() const {
        if (!core_) throw std::logic_error("dispatch::TaskOf: value() of an empty handle");
        wait();
        auto* core = static_cast<detail::TaskCoreOf<T>*>(core_.get());
        std::lock_guard<std::mutex> lock(core->mutex);
        if (core->error) std::rethrow_exception(core->error);
        return *core->value;
    }

private:
    friend class Task;
    explicit TaskOf(std::shared_ptr<detail::TaskCore> core) : Task(std::move(core)) {}
};

template <>
class TaskOf<void> : public Task {
public:
    TaskOf() = default;
    void value() const {
        if (!core_) throw std::logic_error("dispatch::TaskOf: value() of an empty handle");
        wait();
        std::lock_guard<std::mutex> lock(core_->mutex);
        if (core_->error) std::rethrow_exception(core_->error);
    }

private:
    friend class Task;
    explicit TaskOf(std::shared_ptr<detail::TaskCore> core) : Task(std::move(core)) {}
};

template <class F>
TaskOf<std::invoke_result_t<std::decay_t<F>&>> Task::start(F&& fn, TaskPriority priority) {
    using T = std::invoke_result_t<std::decay_t<F>&>;
    auto core = std::make_shared<detail::TaskCoreOf<T>>(priority);
    std::thread([core, f = std::forward<F>(fn)]() mutable {
        detail::runTask(core, [&] {
            if constexpr (std::is_void_v<T>) {
                f();
            } else {
                T result = f();
                std::lock_guard<std::mutex> lock(core->mutex);
                core->value.emplace(std::move(result));
            }
        });
    }).detach();
    return TaskOf<T>(core);
}

}  // namespace dispatch
