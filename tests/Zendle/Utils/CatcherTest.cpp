/*
 * Exercises the exception-catching helper, the stop timer and the text constants. The catcher
 * tests pass lambdas to tryCatchFinally that append to a trace or set flags. They check that a
 * thrown fnd::Exception reaches the catch block, that finally runs in every case shown, and which
 * exception escapes when catch or finally throws again. The timer test runs on the manual clock
 * from ManualClockTest, so advancing the clock by hand gives exact elapsed values.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Utils/ObjcExceptionCatcher.h"
#include "Zendle/Utils/StopTimer.h"
#include "Zendle/Utils/TextConst.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Date.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

using Catcher = ObjcExceptionCatcher;

TEST(ExceptionCatcher, RuntimeExceptionGoesToCatchThenFinally) {
    std::vector<std::string> trace;
    // The "after" entry must never appear, because throwString leaves the try block at once. Both
    // name and reason equal the thrown string, as the expected "bad index/bad index" shows.
    Catcher::tryCatchFinally([&] { trace.push_back("try"); Catcher::throwString("bad index"); trace.push_back("after"); },
                             [&](const fnd::Exception& e) { trace.push_back("catch " + e.name() + "/" + e.reason()); },
                             [&] { trace.push_back("finally"); });
    EXPECT_EQ(trace, (std::vector<std::string>{"try", "catch bad index/bad index", "finally"}));
}

TEST(ExceptionCatcher, NoCatchBlockDropsTheException) {
    bool finallyRan = false;
    // A null catch block swallows the exception instead of rethrowing it. Null try and finally
    // blocks are accepted as well.
    EXPECT_NO_THROW(Catcher::tryCatchFinally([] { Catcher::throwString("x"); }, nullptr, [&] { finallyRan = true; }));
    EXPECT_TRUE(finallyRan);
    EXPECT_NO_THROW(Catcher::tryCatchFinally(nullptr, nullptr, nullptr));
}

TEST(ExceptionCatcher, ForeignExceptionPassesThroughAfterFinally) {
    bool caught = false;
    bool finallyRan = false;
    // Only fnd::Exception is handled. A standard exception skips the catch block but still runs
    // finally before it propagates.
    EXPECT_THROW(Catcher::tryCatchFinally([] { throw std::out_of_range("foreign"); },
                                          [&](const fnd::Exception&) { caught = true; }, [&] { finallyRan = true; }),
                 std::out_of_range);
    EXPECT_FALSE(caught);
    EXPECT_TRUE(finallyRan);
}

TEST(ExceptionCatcher, CatchThrowIsPendingAndFinallyThrowReplacesIt) {
    bool finallyRan = false;
    // An exception thrown inside catch is held until finally has run, then rethrown to the caller.
    try {
        Catcher::tryCatchFinally([] { Catcher::throwString("first"); },
                                 [](const fnd::Exception&) { Catcher::throwString("from catch"); },
                                 [&] { finallyRan = true; });
        ADD_FAILURE() << "the catch block's exception was lost";
    } catch (const fnd::Exception& e) {
        EXPECT_EQ(e.reason(), "from catch");
    }
    EXPECT_TRUE(finallyRan);

    // When finally also throws, its exception replaces the pending one from catch, with name,
    // reason and user info intact.
    try {
        Catcher::tryCatchFinally([] { Catcher::throwString("first"); },
                                 [](const fnd::Exception&) { Catcher::throwString("from catch"); },
                                 [] { Catcher::throwException(fnd::Exception("Finally", "from finally", {{"k", 1}})); });
        ADD_FAILURE() << "the finally block's exception was lost";
    } catch (const fnd::Exception& e) {
        EXPECT_EQ(e.name(), "Finally");
        EXPECT_EQ(e.reason(), "from finally");
        EXPECT_EQ(e.userInfo().size(), 1u);
    }
}

class StopTimerTest : public zendle_test::ManualClockTest {};

TEST_F(StopTimerTest, ElapsedOnTheReferenceClock) {
    StopTimer timer;
    // The start time is measured against fnd::Date's reference offset, not against the clock's own
    // origin.
    EXPECT_DOUBLE_EQ(timer.startTime, kDefaultStart - fnd::Date::referenceOffset);
    // There is no elapsed value before the first stop.
    EXPECT_FALSE(timer.elapsed().has_value());
    dispatch::Clock::advance(1.5);
    double stopped = timer.stop();
    EXPECT_DOUBLE_EQ(stopped, 1.5);
    ASSERT_TRUE(timer.elapsed().has_value());
    EXPECT_DOUBLE_EQ(*timer.elapsed(), stopped);
    // A restart without a new stop keeps the old end: the elapsed time goes negative.
    dispatch::Clock::advance(2);
    timer.restart();
    // Worked: the stop is at 1.5 and the restart at 3.5, so elapsed is 1.5 − 3.5 = −2.
    EXPECT_DOUBLE_EQ(*timer.elapsed(), -2);
    dispatch::Clock::advance(0.25);
    // This stop measures from the restart point, 3.5 to 3.75.
    EXPECT_DOUBLE_EQ(timer.stop(), 0.25);
}

TEST(TextConstants, Values) {
    EXPECT_EQ(attachment, std::u16string(1, u'\uFFFC'));
    EXPECT_EQ(emDash, std::u16string(1, emDashChar));
    EXPECT_EQ(emDash.size(), 1u);
    EXPECT_EQ(contactSpecialChar.size(), 6u);
    // This is the literal text of a regex property class, six UTF-16 units, not a resolved
    // character.
    EXPECT_EQ(contactSpecialChar, u"\\p{Cf}");
    EXPECT_EQ(space, u" ");
    EXPECT_EQ(nl + nr, u"\n\r");
    EXPECT_EQ(wsp, u"\u2002");
    EXPECT_EQ(midDot, u"\u2022");
    EXPECT_EQ(partialEmoji, u"\uFFFD");
    EXPECT_EQ(emojiRangeStart, 0x27BFu);
    EXPECT_EQ(emojiRangeEnd, 0x1F300u);
}

}  // namespace
}  // namespace zendle
