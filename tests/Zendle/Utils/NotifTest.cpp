/*
 * Exercises the notification helpers under a manual clock: delayed and immediate posts, delivery
 * on main versus the posting thread, sender filtering, ending observation, and the declared name
 * table. addNotifObserver returns a token that keeps the observation alive. Releasing the token,
 * or calling unobserveNotif, stops delivery, including a delivery already queued for the main
 * thread. The clock moves only when a test turns the main loop for a span, so delayed posts can be
 * checked within fractions of a millisecond.
 */
#include <any>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Utils/Notif.h"
#include "Zendle/Utils/NotifNames.h"
#include "platform/dispatch/Dispatch.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

using dispatch::MainLoop;

class NotifTest : public zendle_test::ManualClockTest {};

TEST_F(NotifTest, DelayedPostsArriveInCallOrderAfterATad) {
    std::vector<std::int64_t> got;
    // The false flag makes this observer run on whichever thread delivers. Here that is the main
    // loop, because the post is delayed.
    auto token = addNotifObserver(notifRefetchData, nullptr, false, [&](const fnd::Notification& n) {
        got.push_back(std::any_cast<std::int64_t>(n.userInfo.at("i")));
    });
    postNotif(notifRefetchData, nullptr, {{"i", std::int64_t{1}}});
    postNotif(notifRefetchData, nullptr, {{"i", std::int64_t{2}}});
    EXPECT_TRUE(got.empty());
    // Nothing fires by 0.0199 s, and both posts arrive once 0.0201 s has passed, in the order they
    // were made.
    MainLoop::runFor(0.0199);
    EXPECT_TRUE(got.empty());
    MainLoop::runFor(0.0002);
    EXPECT_EQ(got, (std::vector<std::int64_t>{1, 2}));
}

TEST_F(NotifTest, ImmediatePostOnMainAndFromBackground) {
    std::atomic<int> mainRuns{0};
    std::atomic<bool> mainRanOnMain{false};
    std::atomic<int> hereRuns{0};
    // Starts true, so reading false afterward proves the worker-thread delivery ran off main.
    std::atomic<bool> hereRanOnMain{true};
    auto toMainToken = addNotifObserver(notifSyncStarted, [&](const fnd::Notification&) {
        ++mainRuns;
        mainRanOnMain = MainLoop::isMainThread();
    });
    auto hereToken = addNotifObserver(notifSyncStarted, nullptr, false, [&](const fnd::Notification&) {
        ++hereRuns;
        hereRanOnMain = MainLoop::isMainThread();
    });

    // The fourth argument asks for immediate delivery. Posting from main, both observers run
    // before postNotif returns.
    postNotif(notifSyncStarted, nullptr, {}, true);
    EXPECT_EQ(mainRuns.load(), 1) << "an immediate post on main runs its observers before returning";
    EXPECT_EQ(hereRuns.load(), 1);

    std::thread worker([] { postNotif(notifSyncStarted, nullptr, {}, true); });
    worker.join();
    // From a worker, the posting-thread observer runs synchronously on that worker before join
    // returns.
    EXPECT_EQ(hereRuns.load(), 2);
    EXPECT_FALSE(hereRanOnMain.load());
    EXPECT_EQ(mainRuns.load(), 1) << "a main observer must not run on the posting thread";
    // The two-argument observer was queued for main, so it runs only when the loop drains.
    MainLoop::drain();
    EXPECT_EQ(mainRuns.load(), 2);
    EXPECT_TRUE(mainRanOnMain.load());
}

TEST_F(NotifTest, SenderFilter) {
    auto mine = std::make_shared<int>(1);
    auto other = std::make_shared<int>(2);
    int runs = 0;
    // The observer filters on the raw object address, while posts pass shared pointers. Only the
    // post whose pointer is mine.get() counts.
    auto token = addNotifObserver(notifFontChanged, mine.get(), [&](const fnd::Notification&) { ++runs; });
    postNotifNow(notifFontChanged, other);
    EXPECT_EQ(runs, 0);
    postNotifNow(notifFontChanged, mine);
    EXPECT_EQ(runs, 1);
}

TEST_F(NotifTest, ReleasingTokensEndsObservation) {
    int runs = 0;
    std::vector<NotifTokenPtr> notifTokens;
    notifTokens.push_back(addNotifObserver(notifThemeChanged, [&](const fnd::Notification&) { ++runs; }));
    notifTokens.push_back(addNotifObserver(notifFontChanged, [&](const fnd::Notification&) { ++runs; }));
    postNotifNow(notifThemeChanged);
    EXPECT_EQ(runs, 1);
    // Destroying the tokens ends both observations. Neither immediate posts nor a delayed post
    // given a full 0.1 s reach the handlers.
    notifTokens.clear();
    postNotifNow(notifThemeChanged);
    postNotifNow(notifFontChanged);
    postNotif(notifFontChanged);
    MainLoop::runFor(0.1);
    EXPECT_EQ(runs, 1);
}

TEST_F(NotifTest, ReleaseWhileADeliveryHopsToMainDropsIt) {
    int runs = 0;
    auto token = addNotifObserver(notifMinutePassed, [&](const fnd::Notification&) { ++runs; });
    // The worker's post queues a hop to main for this observer.
    std::thread worker([] { postNotifNow(notifMinutePassed); });
    worker.join();
    // The token is released before the hop runs, so the queued delivery is dropped rather than run
    // for a dead observer.
    token.reset();
    MainLoop::drain();
    EXPECT_EQ(runs, 0);
}

TEST_F(NotifTest, UnobserveByNameOrForAllNames) {
    std::vector<std::string> got;
    // A nullopt name observes every notification. It was registered first, so it runs before the
    // notifFind observer when both match.
    auto every = addNotifObserver(std::nullopt, nullptr, false, [&](const fnd::Notification& n) { got.push_back(n.name); });
    auto one = addNotifObserver(notifFind, nullptr, false, [&](const fnd::Notification& n) { got.push_back("one:" + n.name); });
    postNotifNow(notifFind);
    postNotifNow(notifNewNote);
    EXPECT_EQ(got, (std::vector<std::string>{"notifFind", "one:notifFind", "notifNewNote"}));

    got.clear();
    // Passing a name stops observing only that name. The one-argument form at the next line stops
    // every name the token observes.
    unobserveNotif(*one, std::string(notifFind));
    unobserveNotif(*every);
    postNotifNow(notifFind);
    postNotifNow(notifNewNote);
    EXPECT_TRUE(got.empty());
}

// Pairs each constant's identifier, turned into a string by the preprocessor, with its value.
// Equal halves show each name's text is its own identifier.
#define ZENDLE_NAME(n) {#n, n}
TEST(NotifNames, EveryNameIsItsOwnIdentifierAndUnique) {
    const std::vector<std::pair<std::string, std::string>> declared = {
        ZENDLE_NAME(notifThemeChanged), ZENDLE_NAME(notifCurNoteTagsUpdated), ZENDLE_NAME(notifTagEditDismissed),
        ZENDLE_NAME(notifRefetchData), ZENDLE_NAME(notifIncreaseFont), ZENDLE_NAME(notifDecreaseFont),
        ZENDLE_NAME(notifMenuWillShow), ZENDLE_NAME(notifShortcutAddTodo), ZENDLE_NAME(notifShortcutAddCalEvent),
        ZENDLE_NAME(notifShortcutNewIdea), ZENDLE_NAME(notifShortcutNewPhoto), ZENDLE_NAME(notifShortcutSearch),
        ZENDLE_NAME(notifShortcutTodoList), ZENDLE_NAME(notifShortcutToday), ZENDLE_NAME(notifFontChanged),
        ZENDLE_NAME(notifAppBecomeActive), ZENDLE_NAME(notifMenuWillHide), ZENDLE_NAME(notifCalEventsChanged),
        ZENDLE_NAME(notifShouldUpdateRlmNotif), ZENDLE_NAME(notifReMarkPrevScrollScope), ZENDLE_NAME(notifUpdateTodosCount),
        ZENDLE_NAME(notifAppIconChanged), ZENDLE_NAME(notifTimelineLayoutChanged), ZENDLE_NAME(notifDateFormatChanged),
        ZENDLE_NAME(notifFirstLineTitleUpdated), ZENDLE_NAME(notifReGenerateTodos), ZENDLE_NAME(notifShortcutNow),
        ZENDLE_NAME(notifShortcutToId), ZENDLE_NAME(notifShortcutToAboutId), ZENDLE_NAME(notifSyncStarted),
        ZENDLE_NAME(notifSyncStopped), ZENDLE_NAME(notifSyncCompleted), ZENDLE_NAME(notifAppResignActive),
        ZENDLE_NAME(notifCalEventCantUpdate), ZENDLE_NAME(notifCalEventOutOfRange), ZENDLE_NAME(notifSyncDisabledForceSync),
        ZENDLE_NAME(notifNoCloudAccount), ZENDLE_NAME(notifShouldDismissPasscode), ZENDLE_NAME(notifMinutePassed),
        ZENDLE_NAME(notifReadTodayTodos), ZENDLE_NAME(notifWeekStartChanged), ZENDLE_NAME(notifReadSharedData),
        ZENDLE_NAME(notifAppDidEnterBackground), ZENDLE_NAME(notifAppEnterForeground), ZENDLE_NAME(notifAppWillTerminate),
        ZENDLE_NAME(notifNeedPasscode), ZENDLE_NAME(notifShortcutDarkMode), ZENDLE_NAME(notifShortcutDayMode),
        ZENDLE_NAME(notifLittleGuyChanged), ZENDLE_NAME(notifPassedPasscode), ZENDLE_NAME(notifUnameChanged),
        ZENDLE_NAME(notifUserAvatarChanged), ZENDLE_NAME(notifLocLangChanged), ZENDLE_NAME(notifDefaultCalChanged),
        ZENDLE_NAME(notifTodoSoundChanged), ZENDLE_NAME(notifForceUpgradeStore), ZENDLE_NAME(notifStoreWillChange),
        ZENDLE_NAME(notifStoreChanged), ZENDLE_NAME(notifShouldManualSync), ZENDLE_NAME(notifToggleLeftPane),
        ZENDLE_NAME(notifToggleRightPane), ZENDLE_NAME(notifShareZendle), ZENDLE_NAME(notifNoNetwork),
        ZENDLE_NAME(notifFind), ZENDLE_NAME(notifNewNote), ZENDLE_NAME(notifDeleteNote),
        ZENDLE_NAME(notifReloadData), ZENDLE_NAME(notifWxSent), ZENDLE_NAME(notifTogglePin),
    };
    // The hand-written list must match allNotifNames in size and in position. A name added to one
    // but not the other fails here or in the order check below.
    ASSERT_EQ(declared.size(), 69u);
    ASSERT_EQ(allNotifNames.size(), declared.size());
    std::set<std::string> seen;
    for (std::size_t i = 0; i < declared.size(); ++i) {
        const auto& [identifier, text] = declared[i];
        EXPECT_EQ(text, identifier);
        EXPECT_EQ(std::string(allNotifNames[i]), identifier) << "declaration order at " << i;
        EXPECT_TRUE(text.starts_with("notif")) << text;
        // insert reports false for a text already seen, which flags two constants sharing a
        // string.
        EXPECT_TRUE(seen.insert(text).second) << "duplicate " << text;
    }
}
#undef ZENDLE_NAME

}  // namespace
}  // namespace zendle
