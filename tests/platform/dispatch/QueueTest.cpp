/*
 * Checks serial and concurrent queues, queue-specific values, the rules for reentrant calls, and
 * groups. Cross-thread order is forced with Gates rather than sleeps, and each test ends with
 * drain, sync or wait, so its assertions read state only after the items have finished. Serial
 * queues must run one item at a time in order. Concurrent queues let plain items overlap, while
 * barriers run alone between what came before and after. A sync or drain onto a queue that the
 * calling thread is already running inside is expected to throw logic_error.
 */
#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "tests/platform/dispatch/DispatchTestUtil.h"
#include "tests/support/TestSupport.h"

using dispatch::Clock;
using dispatch::Group;
using dispatch::MainLoop;
using dispatch::Queue;
using dispatch::QueueKey;
using dispatch::QueuePtr;
using dispatch_test::Gate;

namespace {

TEST(SerialQueueTest, RunsOneItemAtATimeInSubmissionOrder) {
    auto q = Queue::makeSerial("t.serial");
    constexpr int kItems = 300;
    std::vector<int> order;  // touched only by the queue's items
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    // Item 0 blocks on this gate, so all 300 items are queued behind it before any of them can
    // run.
    Gate allQueued;
    for (int i = 0; i < kItems; ++i) {
        q->async([&, i] {
            if (i == 0) {
                EXPECT_TRUE(allQueued.wait());
            }
            // inside counts items running at the same moment, and maxInside records the peak,
            // which must stay 1 on a serial queue.
            int now = ++inside;
            if (now > maxInside) maxInside = now;
            order.push_back(i);
            if (i == 0) q->async([&] { order.push_back(-1); });  // after everything queued before it
            --inside;
        });
    }
    allQueued.open();
    // After drain every item has finished, including the -1 item added while the queue was
    // running, which is why the size check expects 301.
    q->drain();
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kItems + 1));
    for (int i = 0; i < kItems; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(order.back(), -1);
    EXPECT_EQ(maxInside.load(), 1);
}

class BackgroundDelayTest : public zendle_test::ManualClockTest {};

TEST_F(BackgroundDelayTest, FiresWhenTheManualClockPassesItsDeadline) {
    auto q = Queue::makeSerial("t.delayed");
    std::vector<std::string> order;
    // Two items share the 1.0 deadline and keep their submission order, and "early" at 0.5 runs
    // before both.
    q->asyncAfter(1.0, [&] { order.push_back("x"); });
    q->asyncAfter(1.0, [&] { order.push_back("y"); });
    q->asyncAfter(0.5, [&] { order.push_back("early"); });
    // At 0.4 nothing is due, so drain finds no work.
    Clock::advance(0.4);
    q->drain();
    EXPECT_TRUE(order.empty());

    Clock::advance(0.6);  // hands over every due item before returning
    // drain then waits until the handed-over items have finished.
    q->drain();
    EXPECT_EQ(order, (std::vector<std::string>{"early", "x", "y"}));
    // pendingTimerCount counts deadlines not yet handed over, and all three are gone.
    EXPECT_EQ(Clock::pendingTimerCount(), 0u);
}

TEST(ConcurrentQueueTest, BarrierWaitsForEarlierReadersAndLaterReadersWaitForIt) {
    auto q = Queue::makeConcurrent("t.rw");
    Gate firstStarted, releaseFirst;
    std::atomic<int> readers{0};
    std::atomic<bool> firstDone{false}, barrierDone{false};
    // Each plain bool is written by one item and read only after drain.
    bool barrierAlone = false, barrierAfterFirst = false, laterAfterBarrier = false;

    // The first reader stays inside the queue until released, so the barrier gets queued while a
    // reader is still running.
    q->async([&] {
        ++readers;
        firstStarted.open();
        releaseFirst.wait();
        firstDone = true;
        --readers;
    });
    // Wait until the reader has started, so the barrier is surely queued behind a running reader.
    ASSERT_TRUE(firstStarted.wait());
    // The barrier must find no reader inside and the first reader already done.
    q->asyncBarrier([&] {
        barrierAlone = readers.load() == 0;
        barrierAfterFirst = firstDone.load();
        barrierDone = true;
    });
    // This reader is queued after the barrier and must not start before the barrier finishes.
    q->async([&] {
        ++readers;
        laterAfterBarrier = barrierDone.load();
        --readers;
    });
    // Release the first reader only now, so the barrier really has a live reader to wait for.
    releaseFirst.open();
    q->drain();
    EXPECT_TRUE(barrierAlone);
    EXPECT_TRUE(barrierAfterFirst);
    EXPECT_TRUE(laterAfterBarrier);

    // A sync reader sees every barrier queued before it.
    int value = 0;
    q->asyncBarrier([&] { value = 7; });
    int seen = 0;
    q->sync([&] { seen = value; });
    EXPECT_EQ(seen, 7);
}

TEST(ConcurrentQueueTest, ReadersRunSideBySide) {
    auto q = Queue::makeConcurrent("t.readers");
    // Each reader waits for the other to start: only concurrent readers both succeed.
    auto pairUp = [&](bool syncReaders) {
        // Fresh gates each round. The 10 s guard in wait turns a one-at-a-time run into a false
        // result rather than a hang.
        Gate a, b;
        std::atomic<bool> aSawB{false}, bSawA{false};
        auto readerA = [&] { a.open(); aSawB = b.wait(); };
        auto readerB = [&] { b.open(); bSawA = a.wait(); };
        if (syncReaders) {
            // Two threads call sync at the same time, so both readers must be inside the queue
            // together for either wait to succeed.
            std::thread ta([&] { q->sync(readerA); });
            std::thread tb([&] { q->sync(readerB); });
            ta.join();
            tb.join();
        } else {
            // In the async form the queue itself must start both items side by side, and the
            // results are checked after drain.
            q->async(readerA);
            q->async(readerB);
            q->drain();
        }
        EXPECT_TRUE(aSawB) << (syncReaders ? "sync" : "async");
        EXPECT_TRUE(bSawA) << (syncReaders ? "sync" : "async");
    };
    pairUp(true);
    pairUp(false);
}

TEST(QueueSpecificTest, CurrentValueFollowsTheQueueWhoseWorkRuns) {
    QueueKey k1, k2;
    auto q1 = Queue::makeSerial("t.q1");
    auto q2 = Queue::makeConcurrent("t.q2");
    // Each queue holds a value under its own key only, so reading the other key gives nullopt.
    q1->setSpecific(k1, "one");
    q2->setSpecific(k2, "two");
    EXPECT_EQ(q1->getSpecific(k1), "one");
    EXPECT_EQ(q1->getSpecific(k2), std::nullopt);

    struct Seen {
        std::optional<std::string> k1, k2;
        QueuePtr current;
    };
    // Takes a snapshot of what the running thread sees: both keys through currentSpecific, plus
    // the current queue.
    auto look = [&] { return Seen{Queue::currentSpecific(k1), Queue::currentSpecific(k2), Queue::current()}; };
    Seen inQ1, inSync, inNestedSync, backOnQ1, hoppedToQ2, hoppedToMain, inBarrier, barrierThenQ1;
    std::atomic<bool> mainDone{false};
    q1->async([&] {
        inQ1 = look();
        // A sync from a q1 item moves the specific values and Queue::current() to q2 for as long
        // as the block runs.
        q2->sync([&] {
            inSync = look();
            q2->sync([&] { inNestedSync = look(); });  // a reader inside a reader runs at once
        });
        // Once sync returns, the thread sees q1's value again.
        backOnQ1 = look();
        q2->async([&] { hoppedToQ2 = look(); });
        Queue::main()->async([&] {
            hoppedToMain = look();
            mainDone = true;
        });
    });
    // Finish q1's item, and with it the queuing of hoppedToQ2, before the barrier is queued on q2.
    q1->drain();
    q2->asyncBarrier([&] {
        inBarrier = look();
        // A sync onto q1 from the barrier switches the view to q1 entirely, and q2's value is no
        // longer visible.
        q1->sync([&] { barrierThenQ1 = look(); });
    });
    q2->drain();
    // The main-queue item runs only when this thread turns the loop.
    ASSERT_TRUE(MainLoop::runUntil([&] { return mainDone.load(); }));

    // Pairs each snapshot with what is expected there, showing that a key set on one queue never
    // shows up while another queue's work runs.
    struct Case {
        const char* where;
        const Seen& seen;
        std::optional<std::string> k1, k2;
        QueuePtr current;
    };
    const Case cases[] = {
        {"q1 item", inQ1, "one", std::nullopt, q1},
        {"sync onto q2 from q1", inSync, std::nullopt, "two", q2},
        {"nested q2 reader", inNestedSync, std::nullopt, "two", q2},
        {"q1 after sync", backOnQ1, "one", std::nullopt, q1},
        {"hopped to q2", hoppedToQ2, std::nullopt, "two", q2},
        {"hopped to main", hoppedToMain, std::nullopt, std::nullopt, Queue::main()},
        {"q2 barrier", inBarrier, std::nullopt, "two", q2},
        {"sync onto q1 from barrier", barrierThenQ1, "one", std::nullopt, q1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.seen.k1, c.k1) << c.where;
        EXPECT_EQ(c.seen.k2, c.k2) << c.where;
        EXPECT_EQ(c.seen.current, c.current) << c.where;
    }

    // A plain thread is on no queue; the main thread outside other work is on main.
    std::optional<std::string> offQueue = "unset";
    // Non-empty starting values, so the checks prove that the thread overwrote them.
    QueuePtr offCurrent = q1;
    // A plain std::thread belongs to no queue, so current() is null and no specific value is
    // visible.
    std::thread([&] {
        offQueue = Queue::currentSpecific(k1);
        offCurrent = Queue::current();
    }).join();
    EXPECT_EQ(offQueue, std::nullopt);
    EXPECT_EQ(offCurrent, nullptr);
    EXPECT_EQ(Queue::current(), Queue::main());

    // Setting nullopt removes the value.
    q1->setSpecific(k1, std::nullopt);
    EXPECT_EQ(q1->getSpecific(k1), std::nullopt);
}

TEST(QueueReentryTest, SyncOntoARunningQueueThrowsInsteadOfDeadlocking) {
    auto serial = Queue::makeSerial("t.reentry.serial");
    auto rw = Queue::makeConcurrent("t.reentry.rw");
    auto other = Queue::makeSerial("t.reentry.other");
    // Reports whether f threw logic_error. Any other exception escapes and fails the test.
    auto throwsLogic = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const std::logic_error&) {
            return true;
        }
        return false;
    };
    bool inAsync = false, inSync = false, drainInside = false, throughOther = false;
    bool barrierInReader = false, readerInBarrier = false, readerInReaderRan = false;
    // A sync from an async item onto its own serial queue must throw instead of waiting on itself.
    serial->async([&] { inAsync = throwsLogic([&] { serial->sync([] {}); }); });
    serial->sync([&] {
        inSync = throwsLogic([&] { serial->sync([] {}); });
        // A drain from inside the queue's own work is refused the same way.
        drainInside = throwsLogic([&] { serial->drain(); });
        // serial is still running underneath other, so syncing back onto it throws even though the
        // direct caller is other.
        other->sync([&] { throughOther = throwsLogic([&] { serial->sync([] {}); }); });
    });
    rw->sync([&] {
        // A barrier needs the queue to itself, which the enclosing reader prevents, so it throws.
        barrierInReader = throwsLogic([&] { rw->syncBarrier([] {}); });
        // A reader nested in a reader runs, as in QueueSpecificTest.
        rw->sync([&] { readerInReaderRan = true; });
    });
    // Inside a barrier even a reader would have to wait for the barrier, so it throws too.
    rw->syncBarrier([&] { readerInBarrier = throwsLogic([&] { rw->sync([] {}); }); });
    // Flush the async item before inAsync is read.
    serial->drain();
    EXPECT_TRUE(inAsync);
    EXPECT_TRUE(inSync);
    EXPECT_TRUE(drainInside);
    EXPECT_TRUE(throughOther);
    EXPECT_TRUE(barrierInReader);
    EXPECT_TRUE(readerInBarrier);
    EXPECT_TRUE(readerInReaderRan);

    // The queues still work afterwards, and a sync block's exception reaches its caller.
    EXPECT_THROW(serial->sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    int n = 0;
    serial->sync([&] { n = 1; });
    // n reaches 2 only if both queues still run work after the failed calls.
    rw->syncBarrier([&] { n += 1; });
    EXPECT_EQ(n, 2);
}

class GroupTest : public zendle_test::ManualClockTest {};

TEST_F(GroupTest, NotifyRunsOnItsQueueOnceEveryEnterIsLeft) {
    Group g;
    bool notified = false;
    g.enter();
    g.enter();
    // The notify is registered while two enters are outstanding.
    g.notify(Queue::main(), [&] { notified = true; });
    // wait(0) reports at once whether the count is zero, without blocking.
    EXPECT_FALSE(g.wait(0));
    g.leave();
    // One enter is still outstanding, so draining main must not run the notify.
    MainLoop::drain();
    EXPECT_FALSE(notified);
    // The last leave queues the notify on main instead of calling it.
    g.leave();
    EXPECT_FALSE(notified);  // queued, not inline
    EXPECT_TRUE(g.wait(0));
    MainLoop::drain();
    EXPECT_TRUE(notified);

    bool notifiedAtZero = false;
    // A notify registered with nothing outstanding is also queued, so it runs only on the next
    // drain.
    g.notify(Queue::main(), [&] { notifiedAtZero = true; });
    EXPECT_FALSE(notifiedAtZero);
    MainLoop::drain();
    EXPECT_TRUE(notifiedAtZero);
    // Leaving more times than entered throws logic_error.
    EXPECT_THROW(g.leave(), std::logic_error);
}

TEST_F(GroupTest, AsyncWorkOnSeveralQueuesIsAwaitedAndNotified) {
    Group g;
    auto rw = Queue::makeConcurrent("t.group.rw");
    auto serial = Queue::makeSerial("t.group.serial");
    std::atomic<int> done{0};
    constexpr int kItems = 20;
    // Odd items go to the concurrent queue and even ones to the serial queue, and each counts on g
    // until it finishes.
    for (int i = 0; i < kItems; ++i) g.async(i % 2 ? rw : serial, [&] { ++done; });
    int seenByNotify = -1;
    // The notify runs only after all 20 items have left, so it reads the full count.
    g.notify(serial, [&] { seenByNotify = done.load(); });
    // Blocks for up to 10 s until the count reaches zero.
    EXPECT_TRUE(g.wait(10));
    EXPECT_EQ(done.load(), kItems);
    // The notify was queued on serial, so drain serial before checking it.
    serial->drain();
    EXPECT_EQ(seenByNotify, kItems);
}

}  // namespace
