/*
 * Checks the memory-warning behaviour of zendle's Cache. A cache registers one memory-warning
 * observer when it is made. A warning empties the cache and logs at once, then, if a
 * cleared-notification name was given, posts that name a short time later on the main loop. The
 * fixture watches every notification name except the warning itself, so posted_ shows exactly what
 * each cache announced. The observer holds the cache weakly, and dropping the cache's tokens stops
 * the purge.
 */
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Helper/Cache.h"
#include "Zendle/Utils/Notif.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

using zendle_test::LogCapture;

constexpr const char* kCleared = "notifTestCacheCleared";

void postMemoryWarning() { fnd::NotificationCenter::defaultCenter().post(fnd::MemoryWarningNotification); }

class CacheTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // Every name: to see that nothing but the warning itself is posted.
        observer_ = addNotifObserver(std::optional<std::string>(), nullptr, false, [this](const fnd::Notification& n) {
            if (n.name != fnd::MemoryWarningNotification) posted_.push_back(n.name);
        });
    }
    void TearDown() override {
        // The token is released before the base teardown, so the observer, which captures this, is
        // ended before the fixture itself goes away.
        observer_.reset();
        ManualClockTest::TearDown();
    }
    NotifTokenPtr observer_;
    std::vector<std::string> posted_;
};

TEST_F(CacheTest, CreationAndObjects) {
    // Cache<> stores shared_ptr<void> values, which is why the object read back below equals the
    // pointer stored, not a copy of the string.
    auto plain = Cache<>::make();
    EXPECT_EQ(plain->cacheName(), "");
    EXPECT_EQ(plain->notifNameForCachedCleared(), std::nullopt);
    EXPECT_EQ(plain->notifTokens().size(), 1u);  // the memory-warning observer

    auto named = Cache<int>::make("thumbs", std::string(kCleared));
    EXPECT_EQ(named->cacheName(), "thumbs");
    EXPECT_EQ(named->notifNameForCachedCleared(), kCleared);
    named->setObject("a", 1);
    named->setObject("b", 2);
    EXPECT_EQ(named->object("a"), 1);
    named->removeObject("a");
    EXPECT_EQ(named->object("a"), std::nullopt);
    EXPECT_EQ(named->object("b"), 2);

    auto value = std::make_shared<std::string>("img");
    plain->setObject("k", value);
    EXPECT_EQ(plain->object("k"), std::shared_ptr<void>(value));
}

TEST_F(CacheTest, WarningPurgesAndAnnouncesOnce) {
    auto cache = Cache<int>::make("thumbs", std::string(kCleared));
    cache->setObject("a", 1);
    cache->setObject("b", 2);

    LogCapture log;
    postMemoryWarning();
    EXPECT_EQ(cache->count(), 0u);
    EXPECT_EQ(log.count("Cache received memory warning"), 1u);
    EXPECT_TRUE(posted_.empty());  // the announcement is deferred
    dispatch::MainLoop::runFor(0.01);
    EXPECT_TRUE(posted_.empty());
    dispatch::MainLoop::runFor(0.02);
    EXPECT_EQ(posted_, std::vector<std::string>{kCleared});

    // A second warning purges, logs and announces again, so each warning gives exactly one
    // announcement.
    cache->setObject("c", 3);
    postMemoryWarning();
    dispatch::MainLoop::runFor(0.05);
    EXPECT_EQ(cache->count(), 0u);
    EXPECT_EQ(posted_, (std::vector<std::string>{kCleared, kCleared}));
    EXPECT_EQ(log.count("Cache received memory warning"), 2u);
}

TEST_F(CacheTest, WithoutNotificationNameNothingIsPosted) {
    auto cache = Cache<int>::make();
    cache->setObject("a", 1);
    LogCapture log;
    postMemoryWarning();
    dispatch::MainLoop::runFor(0.1);
    EXPECT_EQ(cache->count(), 0u);
    EXPECT_EQ(log.count("Cache received memory warning"), 1u);
    EXPECT_TRUE(posted_.empty());
}

// A warning posted from another thread reaches the cache only through the main queue, so the entry
// survives until the loop runs.
TEST_F(CacheTest, WarningFromAnotherThreadIsHandledOnMain) {
    auto cache = Cache<int>::make("c", std::string(kCleared));
    cache->setObject("a", 1);
    std::thread poster(postMemoryWarning);
    poster.join();
    EXPECT_EQ(cache->count(), 1u);  // not yet: delivered through the main queue
    dispatch::MainLoop::runFor(0.05);
    EXPECT_EQ(cache->count(), 0u);
    EXPECT_EQ(posted_, std::vector<std::string>{kCleared});
}

TEST_F(CacheTest, ReleasedCacheStaysSilent) {
    auto cache = Cache<int>::make("gone", std::string(kCleared));
    std::weak_ptr<Cache<int>> weak = cache;
    cache.reset();
    // The observer does not keep the cache alive: once the last owner is released, the warning
    // finds no cache, so there is no log entry and no announcement.
    EXPECT_TRUE(weak.expired());  // the observer does not keep the cache alive

    LogCapture log;
    postMemoryWarning();
    dispatch::MainLoop::runFor(0.1);
    EXPECT_EQ(log.count("Cache received memory warning"), 0u);
    EXPECT_TRUE(posted_.empty());
}

TEST_F(CacheTest, ReplacingTheTokensEndsTheObservation) {
    auto cache = Cache<int>::make();
    cache->setObject("a", 1);
    // Replacing the token list drops the only observer, so the warning no longer reaches the cache
    // and the entry stays.
    cache->setNotifTokens({});
    postMemoryWarning();
    dispatch::MainLoop::runFor(0.1);
    EXPECT_EQ(cache->count(), 1u);
}

}  // namespace
}  // namespace zendle
