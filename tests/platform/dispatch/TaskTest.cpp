/*
 * Tests tasks started with Task::start: sleeping on the manual clock, cancellation, results and
 * errors, priority, and Task::current. A sleeping task holds one pending deadline on the clock.
 * sleepersPending waits for that count before a test moves time, so the sleep has surely begun
 * before the advance. Cancelling withdraws the deadline, and value() then throws
 * CancellationError.
 */
#include <atomic>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Task.h"
#include "tests/platform/dispatch/DispatchTestUtil.h"
#include "tests/support/TestSupport.h"

using dispatch::CancellationError;
using dispatch::Clock;
using dispatch::MainLoop;
using dispatch::Queue;
using dispatch::Task;
using dispatch::TaskPriority;
using dispatch_test::Gate;

namespace {

class TaskTest : public zendle_test::ManualClockTest {
protected:
    // Waits (bounded, as a deadlock guard) until `n` deadlines are pending, i.e. the tasks
    // under test are asleep.
    static bool sleepersPending(std::size_t n) {
        // Turns the main loop while polling, with runUntil's own bound as the deadlock guard.
        return MainLoop::runUntil([n] { return Clock::pendingTimerCount() == n; });
    }
};

TEST_F(TaskTest, SleepWakesOnlyWhenTheClockPassesTheDeadline) {
    // The task returns the clock reading when it wakes, which must be exactly start + 2.
    auto task = Task::start([] {
        Task::sleep(2);
        return Clock::now();
    });
    // If the clock were advanced before the sleep registers, the sleeper would wait on a deadline
    // counted from the later time.
    ASSERT_TRUE(sleepersPending(1));
    // At 1.5 s, still short of 2, the deadline stays pending and the task is unfinished.
    Clock::advance(1.5);
    EXPECT_EQ(Clock::pendingTimerCount(), 1u);
    EXPECT_FALSE(task.isFinished());
    Clock::advance(0.5);
    // value() blocks until the task finishes, then returns its result.
    EXPECT_DOUBLE_EQ(task.value(), kDefaultStart + 2);

    // runFor drives sleepers too.
    auto viaRunFor = Task::start([] { Task::sleepNanoseconds(150'000'000); });
    ASSERT_TRUE(sleepersPending(1));
    MainLoop::runFor(0.15);
    EXPECT_TRUE(viaRunFor.wait(10));
}

TEST_F(TaskTest, CancellationStopsASleepAndFailsChecks) {
    auto sleeper = Task::start([] {
        Task::sleep(60);
        return 1;
    });
    ASSERT_TRUE(sleepersPending(1));
    // cancel must end the 60 s sleep without any clock movement.
    sleeper.cancel();
    EXPECT_THROW(sleeper.value(), CancellationError);
    EXPECT_TRUE(sleeper.isCancelled());
    EXPECT_EQ(Clock::pendingTimerCount(), 0u);  // its deadline is withdrawn

    // Cancelled before it reaches a check or a sleep.
    Gate go;
    // The go gate holds both tasks until after cancel, so the flag is already set when they look.
    auto checker = Task::start([&] {
        EXPECT_TRUE(go.wait());
        bool flagged = Task::isCurrentCancelled();
        // checkCancellation throws, so the task never returns flagged, and value() rethrows the
        // CancellationError.
        Task::checkCancellation();
        return flagged;
    });
    auto lateSleeper = Task::start([&] {
        EXPECT_TRUE(go.wait());
        // A sleep that starts after cancel throws at once and leaves no deadline behind.
        Task::sleep(1);
    });
    checker.cancel();
    lateSleeper.cancel();
    go.open();
    EXPECT_THROW(checker.value(), CancellationError);
    EXPECT_THROW(lateSleeper.value(), CancellationError);
    EXPECT_EQ(Clock::pendingTimerCount(), 0u);
}

TEST_F(TaskTest, ValueErrorAndIdentity) {
    auto number = Task::start([] { return 42; }, TaskPriority::userInitiated);
    EXPECT_EQ(number.value(), 42);
    EXPECT_EQ(number.value(), 42);  // readable again
    EXPECT_EQ(number.priority(), TaskPriority::userInitiated);
    // error() is null for a task that returned normally.
    EXPECT_EQ(number.error(), nullptr);

    // An exception from the body is kept: value() rethrows it and error() holds it.
    auto failing = Task::start([]() -> std::string { throw std::runtime_error("no luck"); });
    EXPECT_THROW(failing.value(), std::runtime_error);
    EXPECT_NE(failing.error(), nullptr);

    std::atomic<bool> ran{false};
    auto nothing = Task::start([&] { ran = true; });
    // On a task with no result, value() only waits.
    nothing.value();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(nothing.isFinished());

    // Inside its own body, Task::current() equals the task's handle.
    auto self = Task::start([] { return Task::current(); });
    EXPECT_TRUE(self.value() == self);
    // The test thread runs no task, so current() is empty and the cancellation flag reads false.
    EXPECT_FALSE(Task::current());
    EXPECT_FALSE(Task::isCurrentCancelled());

    // Started from a background queue.
    int fromQueue = 0;
    // The task is awaited from inside a background queue's work and still completes.
    Queue::makeSerial("t.task.starter")->sync([&] { fromQueue = Task::start([] { return 7; }).value(); });
    EXPECT_EQ(fromQueue, 7);
}

}  // namespace
