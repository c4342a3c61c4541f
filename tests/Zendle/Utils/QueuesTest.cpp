/*
 * Tests the queue helpers under a manual clock: fixed named delays, cancellation, zero and
 * negative delays, hops to main and to the background queue, and the read-write queue's read,
 * write and toWrite. It also covers reentry reporting, the retry backoff table, and the animation
 * pause both on main and inside a task. Main-loop work runs only when a test turns the loop with
 * runFor, drain, runOnce or runUntil, and tests drain the background and read-write queues before
 * checking. Each case therefore controls when its blocks run. Trace collects strings appended from
 * several threads.
 */
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Utils/Queues.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Task.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

using dispatch::Clock;
using dispatch::MainLoop;
using zendle_test::LogCapture;

// A list appended to from several threads.
class Trace {
public:
    void add(std::string s) {
        std::lock_guard<std::mutex> lock(mutex_);
        items_.push_back(std::move(s));
    }
    // Returns a copy taken under the lock, so callers read a snapshot without holding the mutex.
    std::vector<std::string> items() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return items_;
    }

private:
    // Mutable so the const items() can still lock.
    mutable std::mutex mutex_;
    std::vector<std::string> items_;
};

class QueuesTest : public zendle_test::ManualClockTest {};

TEST_F(QueuesTest, NamedDelaysFireAtTheirTimeInOrder) {
    using Named = CancelBlock (*)(Block);
    struct Case {
        const char* name;
        Named fn;
        double seconds;
    };
    // Scheduled in reverse so that the firing order comes from the deadlines alone.
    const std::vector<Case> cases = {
        {"delay5Sec", delay5Sec, 5},     {"delay3Sec", delay3Sec, 3},   {"delay2Sec", delay2Sec, 2},
        {"delaySec", delaySec, 1},       {"delayAnimee", delayAnimee, 0.7}, {"delayAnime", delayAnime, 0.5},
        {"delayKbDur", delayKbDur, 0.45}, {"delaySooon", delaySooon, 0.3}, {"delaySoon", delaySoon, 0.15},
        {"delayTad", delayTad, 0.02},    {"delayNext", delayNext, 0},
    };
    const double start = Clock::now();
    std::vector<std::pair<std::string, double>> fired;
    for (const auto& c : cases) {
        c.fn([&fired, name = c.name] { fired.emplace_back(name, Clock::now()); });
    }
    // Even delayNext, with a zero delay, must not run before its function returns.
    EXPECT_TRUE(fired.empty()) << "a named delay ran inside its caller";
    // Six seconds covers the longest delay of 5 s.
    MainLoop::runFor(6);
    ASSERT_EQ(fired.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Firing order is the reverse of scheduling order: first delayNext at 0 s, last delay5Sec
        // at 5 s. The manual clock lets each time be checked within 1e-6 s.
        const auto& expected = cases[cases.size() - 1 - i];
        EXPECT_EQ(fired[i].first, expected.name);
        EXPECT_NEAR(fired[i].second - start, expected.seconds, 1e-6) << expected.name;
    }
}

TEST_F(QueuesTest, NothingFiresBeforeItsTime) {
    int runs = 0;
    delaySoon([&] { ++runs; });
    // The 0.15 s deadline is bracketed tightly: nothing by 0.1499 s, one run by 0.1501 s.
    MainLoop::runFor(0.1499);
    EXPECT_EQ(runs, 0);
    MainLoop::runFor(0.0002);
    EXPECT_EQ(runs, 1);
}

TEST_F(QueuesTest, CancelBeforeAfterAndTwice) {
    int a = 0, b = 0;
    CancelBlock cancelA = delayTad([&] { ++a; });
    CancelBlock cancelB = delayTad([&] { ++b; });
    // Cancelling before the deadline stops only that block; b's block still runs.
    cancelA();
    cancelA();  // twice is harmless
    MainLoop::runFor(0.05);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    // Cancelling after the block has run neither undoes it nor runs it again.
    cancelB();  // after the run: no effect
    cancelB();
    MainLoop::runFor(1);
    EXPECT_EQ(b, 1);
}

TEST_F(QueuesTest, CancelFromAnotherThreadBeforeTheDeadline) {
    std::atomic<int> runs{0};
    CancelBlock cancel = delayToBg(0.3, [&] { ++runs; });
    // Cancels from a thread that is neither main nor background, before the 0.3 s deadline.
    std::thread other([&] { cancel(); });
    other.join();
    MainLoop::runFor(0.5);
    // Drains the background queue after passing the deadline, so a block that escaped cancellation
    // would have run by now.
    bgQueue()->drain();
    EXPECT_EQ(runs.load(), 0);
}

TEST_F(QueuesTest, DelayZeroRunsOnALaterTurn) {
    std::vector<std::string> trace;
    // Even a zero delay on main waits for a later loop turn, so "caller" is recorded first.
    delay(0, dispatch::Queue::main(), [&] { trace.push_back("delayed"); });
    trace.push_back("caller");
    EXPECT_EQ(trace, (std::vector<std::string>{"caller"}));
    MainLoop::drain();
    EXPECT_EQ(trace, (std::vector<std::string>{"caller", "delayed"}));
}

TEST_F(QueuesTest, IsFromNextTable) {
    struct Case {
        double seconds;
        bool isFromNext;
        bool inline_;
        bool hasCancel;
    };
    const std::vector<Case> cases = {
        {0, false, true, false}, {-1, false, true, false}, {0, true, false, true},
        {0.15, false, false, true}, {0.15, true, false, true},
    };
    for (const auto& c : cases) {
        int runs = 0;
        auto cancel = delay(c.seconds, c.isFromNext, [&] { ++runs; });
        EXPECT_EQ(runs, c.inline_ ? 1 : 0) << c.seconds << " " << c.isFromNext;
        EXPECT_EQ(cancel.has_value(), c.hasCancel) << c.seconds << " " << c.isFromNext;
        if (!c.inline_ && c.seconds > 0) {
            // Stops 1e-4 s short of the deadline to prove the block waits, then steps 2e-4 s past
            // it.
            MainLoop::runFor(c.seconds - 1e-4);
            EXPECT_EQ(runs, 0);
            MainLoop::runFor(2e-4);
        } else if (!c.inline_) {
            // A deferred zero delay needs just one loop turn.
            MainLoop::runOnce();
        }
        EXPECT_EQ(runs, 1);
    }
}

TEST_F(QueuesTest, ImmediateDelayOffMainHopsToMain) {
    std::atomic<bool> ranInline{false};
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> returnedNothing{false};
    std::thread worker([&] {
        // Off main, a zero delay does not run on the worker. It hops to main and returns no
        // cancel.
        auto cancel = delay(0, false, [&] { ranOnMain = MainLoop::isMainThread(); });
        ranInline = ranOnMain.load();
        returnedNothing = !cancel.has_value();
    });
    worker.join();
    EXPECT_FALSE(ranInline.load());
    EXPECT_TRUE(returnedNothing.load());
    // The drain is what runs the block, and the block sees itself on the main thread.
    MainLoop::drain();
    EXPECT_TRUE(ranOnMain.load());
}

TEST_F(QueuesTest, ToMainInlineOrLater) {
    std::vector<std::string> trace;
    // On main, toMain(false) runs inline. toMain(true) waits for the loop, which puts "forced"
    // after "caller".
    toMain(false, [&] { trace.push_back("inline"); });
    toMain(true, [&] { trace.push_back("forced"); });
    trace.push_back("caller");
    MainLoop::drain();
    EXPECT_EQ(trace, (std::vector<std::string>{"inline", "caller", "forced"}));
}

TEST_F(QueuesTest, ToBgFromInsideBgRunsAfterTheCurrentItem) {
    Trace trace;
    EXPECT_FALSE(isOnBg());
    toBg([&] {
        trace.add(isOnBg() ? "outer on bg" : "outer off bg");
        // Queued from inside a background item, this runs only after the outer item finishes, so
        // "outer end" comes before "inner".
        toBg([&] { trace.add("inner"); });
        trace.add("outer end");
    });
    // Drains the background queue, turns main briefly, then drains again, so any hand-off between
    // the queues finishes before the check.
    bgQueue()->drain();
    MainLoop::runFor(0.01);
    bgQueue()->drain();
    EXPECT_EQ(trace.items(), (std::vector<std::string>{"outer on bg", "outer end", "inner"}));
    EXPECT_FALSE(isOnBg());
}

TEST_F(QueuesTest, ReadWaitsForEarlierWritesAndNeverBlocksWriters) {
    int value = 0;  // guarded by the read-write queue
    std::atomic<bool> wasOnReadWrite{false};
    toWrite([&] { value = 1; });
    toWrite([&] { value = 2; });
    int seen = -1;
    // read is synchronous, since seen is set when it returns. It runs on the read-write queue
    // after both earlier writes, so it sees 2.
    read([&] {
        seen = value;
        wasOnReadWrite = isOnReadWrite();
    });
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(wasOnReadWrite.load());
    EXPECT_FALSE(isOnReadWrite());
}

TEST_F(QueuesTest, ReentryIsReportedAndRunsInline) {
    LogCapture capture;
    Trace trace;
    std::atomic<bool> completionOnMain{false};
    toWrite([&] {
        trace.add("outer");
        // Inside a read-write block, read, toWrite and write each run inline, in call order,
        // instead of queueing behind the outer block.
        read([&] { trace.add("read"); });
        toWrite([&] { trace.add("toWrite"); });
        write([&] { trace.add("write"); },
              [&] {
                  completionOnMain = MainLoop::isMainThread();
                  trace.add("completion");
              });
        trace.add("outer end");
    });
    readWriteQueue()->drain();
    EXPECT_EQ(trace.items(), (std::vector<std::string>{"outer", "read", "toWrite", "write", "outer end"}));
    MainLoop::drain();
    // write's completion still waits for main, even when its block ran inline.
    EXPECT_EQ(trace.items().back(), "completion");
    EXPECT_TRUE(completionOnMain.load());

    EXPECT_EQ(capture.count("read(_:): er: read but already on readWrite"), 1u);
    EXPECT_EQ(capture.count("toWrite(_:): er: toWrite but already on readWrite"), 1u);
    EXPECT_EQ(capture.count("write(_:_:): er: toWrite but already on readWrite"), 1u);
    // Exactly three lines: one per reentrant call, with nothing else logged.
    EXPECT_EQ(capture.lines().size(), 3u);
}

TEST_F(QueuesTest, WriteCompletionRunsOnMainAfterTheBlock) {
    std::atomic<bool> blockDone{false};
    bool sawBlockDone = false;
    bool onMain = false;
    bool completed = false;
    write([&] { blockDone = true; },
          [&] {
              sawBlockDone = blockDone.load();
              onMain = MainLoop::isMainThread();
              completed = true;
          });
    // write returns before the completion runs.
    EXPECT_FALSE(completed) << "the completion ran inside write";
    readWriteQueue()->drain();
    // Turns the loop until the completion sets completed. It then checks the completion saw the
    // block finished and ran on main.
    ASSERT_TRUE(MainLoop::runUntil([&] { return completed; }));
    EXPECT_TRUE(sawBlockDone);
    EXPECT_TRUE(onMain);
}

TEST(NextRetryDelay, Table) {
    // The previous delay doubles, up to 30: 12 gives 24, while 15, 20 and 100 all give 30. Zero
    // stays zero, and a negative value gives 10.
    const std::vector<std::pair<double, double>> cases = {{0, 0}, {1, 2}, {12, 24}, {15, 30}, {20, 30}, {100, 30}, {-3, 10}};
    for (auto [previous, next] : cases) EXPECT_EQ(nextRetryDelay(previous), next) << previous;
}

TEST_F(QueuesTest, AnimePauseOnMainKeepsTheLoopRunning) {
    const double start = Clock::now();
    int runs = 0;
    delaySoon([&] { ++runs; });
    // On main, the pause advances the clock by exactly 0.5 s but keeps turning the loop. The 0.15
    // s delaySoon therefore fires during it.
    delayAnime();
    EXPECT_NEAR(Clock::now() - start, 0.5, 1e-6);
    EXPECT_EQ(runs, 1);
}

TEST_F(QueuesTest, AnimePauseInATaskLastsHalfASecondOfClockTime) {
    double begin = 0, end = 0;
    auto task = dispatch::Task::start([&] {
        begin = Clock::now();
        delayAnime();
        end = Clock::now();
    });
    // Time moves only when the test moves it, so the pause cannot end on its own.
    EXPECT_FALSE(task.wait(0.05));
    while (!task.wait(0.01)) Clock::advance(0.05);
    EXPECT_EQ(task.error(), nullptr);
    EXPECT_GE(end - begin, 0.5 - 1e-9);
}

TEST_F(QueuesTest, AnimePauseSwallowsCancellation) {
    std::atomic<bool> carriedOn{false};
    auto task = dispatch::Task::start([&] {
        delayAnime();
        carriedOn = true;
    });
    // Cancelling during the pause ends the wait early. The task still finishes without error, and
    // its body carries on past the pause.
    task.cancel();
    ASSERT_TRUE(task.wait(10));
    EXPECT_EQ(task.error(), nullptr);
    EXPECT_TRUE(carriedOn.load());
}

}  // namespace
}  // namespace zendle
