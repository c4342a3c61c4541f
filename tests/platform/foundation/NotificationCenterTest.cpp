/*
 * Tests NotificationCenter. Observers registered with an optional name and an optional sender
 * pointer get matching posts in registration order. Their handles remove them selectively, and
 * removal works from inside a running block, from another thread, and during concurrent posts.
 * Calls collects observer output under a mutex so several threads may record into it, and take
 * drains it for each comparison. The default centre is checked to be one shared instance.
 */
#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"

using fnd::Notification;
using fnd::NotificationCenter;

namespace {

// Records the calls of the observers, thread-safely.
struct Calls {
    std::mutex mutex;
    std::vector<std::string> seen;
    void add(std::string s) {
        std::lock_guard lock(mutex);
        seen.push_back(std::move(s));
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        // exchange returns what was seen and leaves the vector empty, so each take covers only the
        // calls since the one before.
        return std::exchange(seen, {});
    }
};

using V = std::vector<std::string>;

}  // namespace

TEST(NotificationCenter, DeliversInRegistrationOrderByNameAndSender) {
    NotificationCenter center;
    Calls calls;
    auto senderA = std::make_shared<int>(1);
    auto senderB = std::make_shared<int>(2);

    // A nullptr sender matches posts from any sender, and std::nullopt as the name matches every
    // name.
    auto o1 = center.addObserver("ping", nullptr, [&](const Notification& n) { calls.add("1:" + n.name); });
    auto all = center.addObserver(std::nullopt, nullptr, [&](const Notification& n) { calls.add("all:" + n.name); });
    // The sender is matched by address: fromA sees posts carrying senderA's pointer, but not
    // senderB's or a null sender.
    auto fromA = center.addObserver("ping", senderA.get(), [&](const Notification&) { calls.add("A"); });
    auto o2 = center.addObserver("ping", nullptr, [&](const Notification& n) {
        calls.add("2:" + std::any_cast<std::string>(n.userInfo.at("k")));
    });
    auto other = center.addObserver("pong", nullptr, [&](const Notification&) { calls.add("pong"); });

    // Only the k value in userInfo changes between posts, so o2's output shows which post it saw.
    center.post("ping", nullptr, {{"k", std::string("v")}});
    EXPECT_EQ(calls.take(), (V{"1:ping", "all:ping", "2:v"}));
    center.post("ping", senderA, {{"k", std::string("a")}});
    // Observers run in registration order, whether they match by name only, by any name or by
    // sender.
    EXPECT_EQ(calls.take(), (V{"1:ping", "all:ping", "A", "2:a"}));
    center.post("ping", senderB, {{"k", std::string("b")}});
    EXPECT_EQ(calls.take(), (V{"1:ping", "all:ping", "2:b"}));
    center.post("pong");
    EXPECT_EQ(calls.take(), (V{"all:pong", "pong"}));
    center.post("nobody listens");
    EXPECT_EQ(calls.take(), (V{"all:nobody listens"}));
}

TEST(NotificationCenter, RemovalByHandleNameAndSender) {
    NotificationCenter center;
    Calls calls;
    int sender = 0;
    auto a = center.addObserver("n", nullptr, [&](const Notification&) { calls.add("a"); });
    auto b = center.addObserver("n", &sender, [&](const Notification&) { calls.add("b"); });
    auto all = center.addObserver(std::nullopt, nullptr, [&](const Notification&) { calls.add("all"); });

    center.removeObserver(a, std::string("other"));  // another name: stays
    int otherSender = 0;
    center.removeObserver(b, std::nullopt, &otherSender);  // another sender: stays
    center.removeObserver(all, std::string("n"));  // registered for every name, not for "n": stays
    // The no-op deleter lets post take a shared_ptr to the stack int without owning it; matching
    // uses the raw address.
    center.post("n", std::shared_ptr<void>(&sender, [](void*) {}));
    EXPECT_EQ(calls.take(), (V{"a", "b", "all"}));

    // Removal with the matching name, the matching sender, or no filter at all drops the
    // registration.
    center.removeObserver(a, std::string("n"));
    center.removeObserver(b, std::nullopt, &sender);
    center.removeObserver(all);
    center.removeObserver(all);  // twice is harmless
    // A null handle is accepted and does nothing.
    center.removeObserver(nullptr);
    center.post("n", std::shared_ptr<void>(&sender, [](void*) {}));
    EXPECT_TRUE(calls.take().empty());
}

TEST(NotificationCenter, RemovingInsideABlockStopsLaterCallsOnly) {
    NotificationCenter center;
    Calls calls;
    NotificationCenter::ObserverPtr self, later;
    // self is captured by reference and assigned when addObserver returns, so the block holds its
    // own handle by the time it runs.
    self = center.addObserver("n", nullptr, [&](const Notification&) {
        calls.add("self");
        center.removeObserver(self);   // its own registration, while running
        center.removeObserver(later);  // a registration this same post has not reached yet
        calls.add("self finished");
    });
    later = center.addObserver("n", nullptr, [&](const Notification&) { calls.add("later"); });
    auto kept = center.addObserver("n", nullptr, [&](const Notification&) { calls.add("kept"); });
    center.post("n");
    // later was removed before the post reached it, so it never ran, while self finished its body
    // after removing itself.
    EXPECT_EQ(calls.take(), (V{"self", "self finished", "kept"}));
    center.post("n");
    EXPECT_EQ(calls.take(), (V{"kept"}));

    // A block may post, register and remove without deadlocking the centre.
    auto nested = center.addObserver("outer", nullptr, [&](const Notification&) {
        auto temp = center.addObserver("inner", nullptr, [&](const Notification&) { calls.add("inner"); });
        center.post("inner");
        center.removeObserver(temp);
    });
    center.post("outer");
    EXPECT_EQ(calls.take(), (V{"inner"}));
}

TEST(NotificationCenter, RemovalFromAnotherThreadWhileTheBlockRuns) {
    NotificationCenter center;
    std::atomic<int> calls{0};
    // entered tells the main thread the block is running. removed is shared so the block can wait
    // on it, and it releases the block after removeObserver returns.
    std::promise<void> entered, removed;
    std::shared_future<void> removedFuture = removed.get_future().share();
    auto obs = center.addObserver("n", nullptr, [&](const Notification&) {
        if (calls.fetch_add(1) == 0) {
            entered.set_value();
            removedFuture.wait();  // keeps running while the other thread removes it
        }
    });
    std::thread poster([&] { center.post("n"); });
    entered.get_future().wait();
    center.removeObserver(obs);  // does not wait for the running block
    removed.set_value();
    poster.join();
    // Exactly one call: the running block finished, and the later post from a fresh thread finds
    // no observer.
    EXPECT_EQ(calls.load(), 1);
    std::thread again([&] { center.post("n"); });
    again.join();
    EXPECT_EQ(calls.load(), 1);
}

TEST(NotificationCenter, PostsFromManyThreadsWhileObserversComeAndGo) {
    NotificationCenter center;
    std::atomic<int> received{0};
    auto counter = center.addObserver("tick", nullptr, [&](const Notification&) { received.fetch_add(1); });

    constexpr int kThreads = 6, kPosts = 2000;
    std::atomic<bool> stop{false};
    // churn adds and removes a second observer in a loop while six threads post, so the
    // registration list changes under concurrent delivery.
    std::thread churn([&] {
        while (!stop.load()) {
            auto temp = center.addObserver("tick", nullptr, [](const Notification&) {});
            center.removeObserver(temp);
        }
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < kPosts; ++i) center.post("tick");
        });
    for (auto& p : posters) p.join();
    stop.store(true);
    churn.join();
    // Every one of the 12000 posts must reach the counter despite the churn.
    EXPECT_EQ(received.load(), kThreads * kPosts);
}

TEST(NotificationCenter, DefaultCenterIsOneSharedCentre) {
    // defaultCenter returns a reference to the same object each time.
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
    int got = 0;
    auto obs = NotificationCenter::defaultCenter().addObserver("fnd.test.default", nullptr,
                                                               [&](const Notification&) { ++got; });
    NotificationCenter::defaultCenter().post("fnd.test.default");
    NotificationCenter::defaultCenter().removeObserver(obs);
    // After removal the second post reaches nobody, so got stays at 1.
    NotificationCenter::defaultCenter().post("fnd.test.default");
    EXPECT_EQ(got, 1);
}
