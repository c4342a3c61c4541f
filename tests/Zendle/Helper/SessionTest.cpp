/*
 * Tests the shared session coordinator's day tracking. refreshDay reports whether the calendar day
 * moved and updates today's start, and the coordinator announces the new day through dayDidChange
 * only after a short delay on the main loop. A counting subclass records those announcements. The
 * fixture pins the time zone and clears the shared coordinator afterwards, so every test starts
 * from a known state.
 */
#include <memory>

#include <gtest/gtest.h>

#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Helper/Session.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "tests/support/TestSupport.h"

namespace {

using dispatch::MainLoop;

class CountingSession : public zendle::Sessioner {
public:
    // Counts dayDidChange calls; the test zeroes it after settling so that only announcements it
    // triggers itself are counted.
    int dayChanges = 0;

protected:
    void dayDidChange() override { ++dayChanges; }
};

class SessionTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // A fixed zone makes the start of day the same on every machine.
        fnd::TimeZone::setCurrentForTesting("Asia/Shanghai");
    }
    void TearDown() override {
        fnd::TimeZone::setCurrentForTesting(std::nullopt);
        // Clearing the shared coordinator makes the next call to shared() build a fresh one.
        zendle::Sessioner::setShared(nullptr);
        ManualClockTest::TearDown();
    }
};

TEST_F(SessionTest, DayRefreshMovesTodayOnAndAnnouncesANewDayOnce) {
    auto session = std::make_shared<CountingSession>();
    zendle::Sessioner::setShared(session);
    EXPECT_EQ(zendle::Sessioner::shared(), session);
    session->refreshDay();  // settles today whatever an earlier test left
    MainLoop::runFor(0.1);
    session->dayChanges = 0;

    EXPECT_FALSE(session->refreshDay()) << "the same day";
    MainLoop::runFor(0.1);
    EXPECT_EQ(session->dayChanges, 0);

    // A whole day forward always crosses one midnight, so refreshDay must report a change.
    dispatch::Clock::advance(86400);
    EXPECT_TRUE(session->refreshDay());
    const fnd::Date expected = zendle::startOfDay(fnd::Date::now());
    EXPECT_EQ(zendle::todayStart(), expected);
    EXPECT_EQ(zendle::todayStartTimestamp(), static_cast<std::int64_t>(expected.secondsSince1970));
    EXPECT_EQ(session->dayChanges, 0);
    // The announcement is delayed: there is none 19 ms after the refresh and exactly one by 21 ms.
    MainLoop::runFor(0.019);
    EXPECT_EQ(session->dayChanges, 0);
    MainLoop::runFor(0.002);
    EXPECT_EQ(session->dayChanges, 1);
    EXPECT_FALSE(session->refreshDay());
}

TEST_F(SessionTest, TheWindowIsNoneUntilSet) {
    // shared() hands back a coordinator even though none was set, since TearDown cleared the last
    // one.
    auto session = zendle::Sessioner::shared();
    EXPECT_EQ(session->window(), nullptr);
    zendle::Sessioner::setShared(nullptr);
    EXPECT_NE(zendle::Sessioner::shared(), session) << "a fresh coordinator after a reset";
}

}  // namespace
