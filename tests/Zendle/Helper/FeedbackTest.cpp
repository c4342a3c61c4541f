/*
 * Tests the feedback helpers: error toasts, recorded feedback events, the biometric check and a
 * use counter kept in user defaults. The fixture clears recorded feedback before and after each
 * test and installs a toast presenter that collects every toast. TearDown removes the presenter so
 * no callback is left pointing at a destroyed fixture.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Helper/Feedback.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

struct Toast {
    std::u16string message;
    ToastType type;
    double countdown;
};

class FeedbackTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        clearRecordedFeedback();
        setToastPresenter([this](const std::u16string& m, ToastType t, double c) { toasts.push_back({m, t, c}); });
    }
    void TearDown() override {
        setToastPresenter(nullptr);
        clearRecordedFeedback();
        ManualClockTest::TearDown();
    }
    std::vector<Toast> toasts;
};

// The events a warning records: a prepare event, then a warning notification.
const std::vector<FeedbackEvent> warning = {
    {FeedbackEvent::Kind::prepare, {}},
    {FeedbackEvent::Kind::notificationOccurred, NotificationFeedbackType::warning},
};

TEST_F(FeedbackTest, ErrorReportShowsAToastOnTheMainQueueAndWarns) {
    zendle_test::LogCapture log;
    // The log line and the feedback happen at once; only the toast is deferred.
    pushErToast(false, "Could not save");
    EXPECT_EQ(log.count("er: Could not save"), 1u);
    EXPECT_EQ(recordedFeedback(), warning);
    EXPECT_TRUE(toasts.empty()) << "the toast waits for the main queue";
    // Running the loop for zero time is enough to deliver the queued toast.
    dispatch::MainLoop::runFor(0);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].message, u"Could not save");
    EXPECT_EQ(toasts[0].type, ToastType::normal);
    EXPECT_EQ(toasts[0].countdown, 3);
}

TEST_F(FeedbackTest, DebugOnlyReportLogsAndWarnsWithoutAToast) {
    zendle_test::LogCapture log;
    // A debug-only report with an error logs and warns but shows no toast, even after a second of
    // loop time.
    pushErToast(true, std::optional<fnd::Error>(fnd::Error("Domain", 7, {})));
    dispatch::MainLoop::runFor(1);
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(log.count("er: "), 1u);
    EXPECT_EQ(recordedFeedback(), warning);
}

TEST_F(FeedbackTest, BiometricsAreUnavailable) {
    std::optional<bool> answer;
    // The callback runs before authenticateWithFaceId returns, always with false.
    authenticateWithFaceId([&](bool ok) { answer = ok; });
    EXPECT_EQ(answer, false) << "answered at once, on the caller's thread";
}

TEST_F(FeedbackTest, TimesLimitCountsUpToTheLimit) {
    auto defaults = fnd::UserDefaults::standard();
    defaults->remove("addingCal");
    std::vector<bool> answers;
    // Each call within the limit raises the stored count. Once the count reaches 3, the next call
    // answers false and leaves it at 3.
    for (int i = 0; i < 4; ++i) answers.push_back(withinTimesLimit(3, "addingCal"));
    EXPECT_EQ(answers, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(defaults->integer("addingCal"), 3);

    // No name: nothing is counted or stored.
    EXPECT_TRUE(withinTimesLimit(1, ""));
    EXPECT_TRUE(withinTimesLimit(1, ""));
    EXPECT_FALSE(defaults->object("").has_value());
    // Without a name, the answer depends only on the limit: 1 passes every time and 0 refuses.
    EXPECT_FALSE(withinTimesLimit(0, ""));
    defaults->remove("addingCal");
}

TEST_F(FeedbackTest, DamagedCounterIsReadAsACount) {
    auto defaults = fnd::UserDefaults::standard();
    // A stored infinity reads as a count at or above the limit. 1.7 reads as 1, passes, and is
    // written back as 2.
    defaults->set("hint", std::numeric_limits<double>::infinity());
    EXPECT_FALSE(withinTimesLimit(3, "hint"));
    defaults->set("hint", 1.7);
    EXPECT_TRUE(withinTimesLimit(3, "hint"));
    EXPECT_EQ(defaults->integer("hint"), 2);
    defaults->remove("hint");
}

}  // namespace
}  // namespace zendle
