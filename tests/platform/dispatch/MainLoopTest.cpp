/*
 * Exercises the main-thread loop. Each test queues work on Queue::main() and then drives it itself
 * with MainLoop::runOnce, drain, runFor or runUntil, checking what ran and in which order. Delayed
 * items wait on the clock: runFor advances time and runs what falls due, while drain leaves the
 * clock where it is. One test reaches the main queue from a worker thread through sync and a waker
 * callback, and the last switches between the manual and system clocks.
 */
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "tests/platform/dispatch/DispatchTestUtil.h"
#include "tests/support/TestSupport.h"

using dispatch::Clock;
using dispatch::MainLoop;
using dispatch::Queue;
using dispatch_test::Recorder;

namespace {

// The tests below expect Clock::now() to read kDefaultStart until something advances it.
class MainLoopTest : public zendle_test::ManualClockTest {};

TEST_F(MainLoopTest, TurnRunsItemsReadyAtItsStartInOrder) {
    std::vector<int> order;
    auto main = Queue::main();
    // Item 1 queues item 4 while the first turn is running, so 4 is not ready when that turn
    // starts and has to wait for the next turn.
    main->async([&] {
        order.push_back(1);
        main->async([&] { order.push_back(4); });
    });
    main->async([&] { order.push_back(2); });
    main->async([&] { order.push_back(3); });
    // Queuing never runs a block inline, so nothing has run before the loop is driven.
    EXPECT_TRUE(order.empty());

    // runOnce returns how many items it ran: 3 first (1, 2, 3), then 1 (item 4), then 0 once
    // nothing is left.
    EXPECT_EQ(MainLoop::runOnce(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(MainLoop::runOnce(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(MainLoop::runOnce(), 0u);
}

TEST_F(MainLoopTest, ZeroDelayRunsOnALaterTurnNeverInline) {
    std::vector<std::string> order;
    auto main = Queue::main();
    main->async([&] {
        // Even a zero delay goes through the delayed path, so it misses the turn in which it was
        // queued.
        main->asyncAfter(0, [&] { order.push_back("delayed"); });
        order.push_back("first");
    });
    main->async([&] { order.push_back("second"); });
    // The negative delay was queued before the turn began, so it is ready at its start and runs in
    // it, unlike the zero delay queued during the turn.
    main->asyncAfter(-1, [&] { order.push_back("negative"); });
    EXPECT_TRUE(order.empty());

    EXPECT_EQ(MainLoop::runOnce(), 3u);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "negative"}));
    // drain keeps turning until nothing is ready, which picks up the zero delay.
    MainLoop::drain();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "negative", "delayed"}));
    EXPECT_EQ(Clock::now(), kDefaultStart);  // draining never moves the manual clock
}

TEST_F(MainLoopTest, RunForRunsDelaysInDeadlineOrderAtTheirTimes) {
    Recorder log;
    auto main = Queue::main();
    auto at = [&](std::string name) {
        return [&log, name] {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s@%.2f", name.c_str(), Clock::now() - kDefaultStart);
            log.add(buf);
        };
    };
    main->asyncAfter(0.3, at("c"));
    main->asyncAfter(0.1, [&, a = at("a")] {
        a();
        // Queued at 0.10 with a 0.05 delay, it is due at 0.15, inside the 0.25 window, so runFor
        // must also run deadlines added while it is running.
        main->asyncAfter(0.05, at("a+"));  // scheduled during the run, due inside it
    });
    // Three equal deadlines must run in submission order: b1, b2, b3.
    main->asyncAfter(0.2, at("b1"));
    main->asyncAfter(0.2, at("b2"));
    main->asyncAfter(0.2, at("b3"));
    // This deadline at 0.05 sits on a non-main queue, so nextDeadline still reports 0.1.
    Queue::makeSerial("t.other")->asyncAfter(0.05, [] {});
    ASSERT_TRUE(MainLoop::nextDeadline().has_value());
    EXPECT_DOUBLE_EQ(*MainLoop::nextDeadline(), kDefaultStart + 0.1);  // main deadlines only

    // Runs every main deadline up to 0.25 and leaves the clock at exactly 0.25, while c at 0.30
    // stays pending.
    MainLoop::runFor(0.25);
    EXPECT_EQ(log.entries(), (std::vector<std::string>{"a@0.10", "a+@0.15", "b1@0.20", "b2@0.20", "b3@0.20"}));
    EXPECT_DOUBLE_EQ(Clock::now(), kDefaultStart + 0.25);

    // The remaining 0.05 reaches 0.30 and runs c, after which no main deadline is left.
    MainLoop::runFor(0.05);
    EXPECT_EQ(log.entries().back(), "c@0.30");
    EXPECT_FALSE(MainLoop::nextDeadline().has_value());
}

TEST_F(MainLoopTest, BackgroundThreadsReachTheMainThread) {
    std::atomic<int> wakes{0};
    // Counting wakes shows that a sync from another thread calls the waker at least once.
    MainLoop::setWaker([&] { ++wakes; });
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> syncReturned{false};
    std::thread worker([&] {
        // The worker blocks until the main loop runs the block, and inside it the thread must be
        // the main thread, with Queue::current() equal to the main queue.
        Queue::main()->sync([&] { ranOnMain = MainLoop::isMainThread() && Queue::current() == Queue::main(); });
        syncReturned = true;
    });
    // runUntil turns the loop until the predicate holds and returns true when it did.
    EXPECT_TRUE(MainLoop::runUntil([&] { return syncReturned.load(); }));
    worker.join();
    // Clear the waker before wakes, which it captures by reference, goes out of scope.
    MainLoop::setWaker(nullptr);
    EXPECT_TRUE(ranOnMain);
    EXPECT_GE(wakes.load(), 1);

    // From the main thread itself, sync runs inline.
    bool inline_ = false;
    // Here the block runs at once instead of waiting for a turn that nobody is driving.
    Queue::main()->sync([&] { inline_ = true; });
    EXPECT_TRUE(inline_);
    // A predicate that never holds makes runUntil return false once the 0.01 limit passes.
    EXPECT_FALSE(MainLoop::runUntil([] { return false; }, 0.01));
}

// A plain TEST, not the fixture, because it installs its own clocks and ends on the system clock.
TEST(ClockTest, ManualClockMovesOnlyWhenToldAndKeepsPendingDelaysAcrossSwitches) {
    Clock::installManual(1000);
    EXPECT_TRUE(Clock::isManual());
    EXPECT_EQ(Clock::now(), 1000);
    EXPECT_EQ(Clock::monotonic(), 1000);
    Clock::advance(2.5);
    EXPECT_EQ(Clock::now(), 1002.5);
    // setDate jumps to an absolute time.
    Clock::setDate(500);  // backwards is allowed
    EXPECT_EQ(Clock::now(), 500);

    bool ran = false;
    Queue::main()->asyncAfter(5, [&] { ran = true; });
    // The deadline set at 500 + 5 must survive the jump to 9000 as time remaining, so 4.9 s leaves
    // it pending and 0.1 s more fires it.
    Clock::installManual(9000);  // the pending delay keeps its 5 s
    MainLoop::runFor(4.9);
    EXPECT_FALSE(ran);
    MainLoop::runFor(0.1);
    EXPECT_TRUE(ran);

    Clock::installSystem();
    EXPECT_FALSE(Clock::isManual());
    // advance and setDate belong to the manual clock only, and under the system clock they throw
    // logic_error.
    EXPECT_THROW(Clock::advance(1), std::logic_error);
    EXPECT_THROW(Clock::setDate(1), std::logic_error);
    // A system reading is real wall-clock time, far above the small manual values used earlier.
    EXPECT_GT(Clock::now(), 1.7e9);
}

}  // namespace
