/*
 * Checks how NotesUtil publishes upcoming calendar events and unfinished to-dos to the shared
 * app-group suite as slot-indexed rows, counts and update stamps, and asks for reloads of the
 * matching widget kinds. It also covers scheduling to-do notifications within a budget, repairing
 * to-dos whose every box is marked, and turning the overdue count into a setting, a quick action
 * and a badge. SetUp pins today to the start of the current day. It then clears every slot and key
 * the publishers write, the reload log, pending notifications and the related options, so each
 * test sees only its own output. Helpers build notes, store them, and read rows back slot by slot.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/App/AppNotif.h"
#include "Zendle/Const/Constants.h"
#include "Zendle/Const/Options.h"
#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Models/NotesUtil.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/RlmWrite.h"
#include "Zendle/Models/Shared/SharedGroup.h"
#include "Zendle/Models/Shared/WidgetItem.h"
#include "Zendle/Utils/Loc.h"
#include "platform/foundation/Text.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "tests/Zendle/Models/ModelsTestSupport.h"

using namespace zendle;
using zendle_test::LogCapture;
using zendle_test::StoreTest;

namespace {

// Seconds in an hour and in a day, used to place notes relative to the start of today.
constexpr double kHour = 3600;
constexpr double kDay = 86400;

// The kinds reloaded, in order, after an event publication; the next line gives the same for
// to-dos.
const std::vector<std::string> kEventReloads{widgetKindEvents, widgetKindCombined};
const std::vector<std::string> kTodoReloads{widgetKindTodos, widgetKindCombined};

class WidgetPublishTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        now = fnd::Date::now();
        // T is midnight of the current day, and setTodayStart makes the publishers count today and
        // tomorrow from the same point.
        T = startOfDay(now);
        setTodayStart(T);
        suite = sharedGroupDefaults();
        ASSERT_NE(suite, nullptr);
        // Removes every slot of both row lists, then every count, flag and stamp, so nothing from
        // an earlier test is read back.
        for (const char* prefix : {keyUpcomingCalEventPrefix, keyUnfinishedTodoPrefix})
            for (int i = 0; i < maxWidgetItemCount; ++i) suite->remove(indexedKey(prefix, i));
        for (const char* key : {keyTdyCalEventCount, keyTmrCalEventCount, keyTdyTodoCount, keyTmrTodoCount,
                                keyIsMilitaryTime, keyUnfinishedTodosDueCount, keyShowDueTodos,
                                keyUpcomingCalEventsUpdate, keyUnfinishedTodosUpdate})
            suite->remove(key);
        widgetCenter().clearReloadRequestsForTesting();
        notif::NotificationCenter::current().resetForTesting();
        // The number of notifications scheduled, which tests compare with the pending requests.
        pendingNotifCount = 0;
        ui::Application::resetSharedForTesting();
        for (auto key : {UserSetting::optShowDueTodos, UserSetting::uUnfinishedTodoCount,
                         UserSetting::optIsMilitaryTime, UserSetting::forceLocKey})
            removeOption(key, false);
    }
    void TearDown() override {
        // Restores the real suite in case a test replaced it.
        resetSharedGroupDefaultsForTesting();
        removeOption(UserSetting::forceLocKey, false);
        notif::NotificationCenter::current().resetForTesting();
        StoreTest::TearDown();
    }

    // An empty rule means the to-do does not repeat.
    static NoteR todo(const std::string& id, fnd::Date date, std::u16string text = u"- [ ] item",
                      std::u16string rule = u"") {
        NoteR n = zendle_test::makeNote(NoteType::todo, id, date, std::move(text));
        n.setRepeatRule(std::move(rule));
        return n;
    }
    static NoteR event(const std::string& id, fnd::Date start, fnd::Date end, std::u16string title = u"",
                       std::u16string text = u"Event") {
        NoteR n = zendle_test::makeNote(NoteType::calendar, id, start, std::move(text));
        n.setEndDate(end);
        n.setTitle(std::move(title));
        return n;
    }
    static void store(const std::vector<NoteR>& notes) { zendle_test::storeNotes(notes); }

    // The rows of one list, slot 0 upward; a slot after a missing one fails the test.
    std::vector<WidgetItem> rows(const char* prefix) const {
        std::vector<WidgetItem> out;
        // Set at the first empty slot, so any filled slot after it is reported and a publication
        // with holes fails instead of reading as shorter.
        bool gap = false;
        for (int i = 0; i < maxWidgetItemCount; ++i) {
            auto d = suite->dictionary(indexedKey(prefix, i));
            if (!d) {
                gap = true;
                continue;
            }
            EXPECT_FALSE(gap) << prefix << i << " follows an empty slot";
            out.emplace_back(*d);
        }
        return out;
    }
    std::vector<std::string> rowIds(const char* prefix) const {
        std::vector<std::string> ids;
        for (const auto& r : rows(prefix)) ids.push_back(r.id);
        return ids;
    }
    // Returns nothing when the key is absent or not an integer, so an unwritten count can be told
    // apart from a written 0.
    std::optional<std::int64_t> count(const char* key) const {
        auto v = suite->object(key);
        if (!v || !v->asInt()) return std::nullopt;
        return *v->asInt();
    }
    static std::vector<std::string> pendingNotifIds() {
        std::vector<std::string> ids;
        for (const auto& r : notif::NotificationCenter::current().pendingRequests()) ids.push_back(r.identifier);
        return ids;
    }
    // Calls the publishing step directly rather than the scheduled update, with "test" as its tag.
    static void publishTodos() { NotesUtil::doUpdateUnfinishedTodos("test"); }

    fnd::Date now, T;
    std::shared_ptr<fnd::UserDefaults> suite;
};

// ---- Events ----

TEST_F(WidgetPublishTest, EventRowsCountsAndClockFlag) {
    // Option 1 turns the 24-hour flag on, so the suite must then hold true.
    setOptionValue(1, UserSetting::optIsMilitaryTime, false);
    // Marked deleted, so it must appear in no row and no count.
    NoteR deleted = event("deleted", T.addingSeconds(11 * kHour), T.addingSeconds(12 * kHour));
    deleted.setDeleteDate(nowSecs());
    store({
        event("endedLongAgo", T.addingSeconds(5 * kHour), T.addingSeconds(8 * kHour)),  // ended 75 min ago
        event("recent", T.addingSeconds(7 * kHour), now.addingSeconds(-45 * 60), u"Gym",
              u"Leg day\n:address: 5 Elm Road"),
        event("sameA", T.addingSeconds(12 * kHour), T.addingSeconds(13 * kHour), u"A"),
        event("sameB", T.addingSeconds(12 * kHour), T.addingSeconds(13 * kHour), u"B"),
        event("tomorrow", T.addingSeconds(kDay + 10 * kHour), T.addingSeconds(kDay + 11 * kHour)),
        event("multiDay", T.addingSeconds(-kDay + 10 * kHour), T.addingSeconds(kDay + 2 * kHour)),
        event("later", T.addingSeconds(3 * kDay), T.addingSeconds(3 * kDay + kHour)),
        deleted,
        todo("aTodo", T.addingSeconds(12 * kHour)),
    });

    NotesUtil::updateUpcomingCalEvents();
    settle();

    // With now at 09:15, recent ended 45 minutes ago and is listed, while endedLongAgo ended 75
    // minutes ago and is not. The deleted event and the to-do are left out, multiDay comes first,
    // and sameB precedes sameA at an equal start.
    EXPECT_EQ(rowIds(keyUpcomingCalEventPrefix),
              (std::vector<std::string>{"multiDay", "recent", "sameB", "sameA", "tomorrow", "later"}));
    const WidgetItem recent = rows(keyUpcomingCalEventPrefix)[1];
    EXPECT_EQ(recent.type, WidgetItemType::calEvent);
    EXPECT_EQ(recent.title, u"Gym");
    // The address is taken from the ":address: " line of the text.
    EXPECT_EQ(recent.address, std::optional<std::u16string>(u"5 Elm Road"));
    EXPECT_EQ(recent.date, T.addingSeconds(7 * kHour));
    EXPECT_FALSE(recent.isDone);
    EXPECT_EQ(recent.seriesID, "");
    EXPECT_FALSE(rows(keyUpcomingCalEventPrefix)[0].address.has_value());

    // Overlapping today: the event that ended long ago counts too.
    EXPECT_EQ(count(keyTdyCalEventCount), 5);
    // Today's five are endedLongAgo, recent, sameA, sameB and multiDay; tomorrow's two are
    // tomorrow and multiDay, which ends at 02:00 that day.
    EXPECT_EQ(count(keyTmrCalEventCount), 2);
    EXPECT_EQ(suite->object(keyIsMilitaryTime), fnd::Value(true));
    // The stamp is now in whole seconds.
    EXPECT_EQ(count(keyUpcomingCalEventsUpdate), nowSecs());
    EXPECT_EQ(widgetCenter().reloadedKinds(), kEventReloads);
    EXPECT_TRUE(widgetCenter().lastReloadStamp(widgetKindEvents).has_value());
}

TEST_F(WidgetPublishTest, EventTextsAreShortenedByTheirFirstCharacter) {
    const std::u16string latin53 = u"Abcdefghij Bcdefghij Cdefghij Defghij Efghij Fghijkl.";
    const std::u16string chinese53 = u"今天下午三点在会议室讨论下一季度的计划并确认预算和人员安排以及项目的里程碑时间表请大家准时参加谢谢大家的配";
    const std::u16string latin33 = u"Abcdefghij Bcdefghij Cdefghij Def";
    ASSERT_EQ(latin53.size(), 53u);
    ASSERT_EQ(chinese53.size(), 53u);
    ASSERT_EQ(latin33.size(), 33u);
    struct Case {
        // A text that starts with a Latin letter keeps 30 characters plus "...", and any other
        // first character keeps 20. A text of at most 33 characters stays whole, and blank or
        // empty texts pass through unchanged.
        std::u16string text, published;
    } cases[] = {
        {latin53, latin53.substr(0, 30) + u"..."},
        {chinese53, chinese53.substr(0, 20) + u"..."},
        {latin33, latin33},                                  // at most 30 + 3 characters: whole
        {u"a" + latin53.substr(1), u"a" + latin53.substr(1, 29) + u"..."},  // upper-cased for the test
        {u"1" + latin53.substr(1), u"1" + latin53.substr(1, 19) + u"..."},  // a digit is no Latin letter
        {u"Éa" + latin53.substr(2), u"Éa" + latin53.substr(2, 18) + u"..."},
        {u"   ", u"   "},
        {u"", u""},
    };
    std::vector<NoteR> notes;
    // Start times a minute apart keep the published rows in case order.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        notes.push_back(event("e" + std::to_string(i), T.addingSeconds(10 * kHour + static_cast<double>(i) * 60),
                              T.addingSeconds(11 * kHour), u"", cases[i].text));
    store(notes);

    // The publishing step is called directly, so its rows can be read without settling.
    NotesUtil::doUpdateUpcomingCalEvents();
    const auto published = rows(keyUpcomingCalEventPrefix);
    ASSERT_EQ(published.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(published[i].text, cases[i].published) << "case " << i;
}

TEST_F(WidgetPublishTest, AShorterPublicationLeavesNoStaleSlots) {
    std::vector<NoteR> notes;
    // Twelve events on one day, one more than the row limit.
    for (int i = 0; i < 12; ++i)
        notes.push_back(event("e" + std::to_string(i), T.addingSeconds(10 * kHour + i * 60.0), T.addingSeconds(23 * kHour)));
    store(notes);
    NotesUtil::doUpdateUpcomingCalEvents();
    EXPECT_EQ(rows(keyUpcomingCalEventPrefix).size(), 11u);  // never more than 11

    // Deleting nine of them leaves three rows, and slots 3 and up must be removed rather than kept
    // from the first run.
    for (int i = 3; i < 12; ++i) notes[i].setDeleteDate(nowSecs());
    store(notes);
    NotesUtil::doUpdateUpcomingCalEvents();
    EXPECT_EQ(rowIds(keyUpcomingCalEventPrefix), (std::vector<std::string>{"e0", "e1", "e2"}));
    for (int i = 3; i < maxWidgetItemCount; ++i)
        EXPECT_FALSE(suite->object(indexedKey(keyUpcomingCalEventPrefix, i)).has_value()) << i;
}

TEST_F(WidgetPublishTest, NoCalendarNotesEmptiesEverySlotAndStillReloads) {
    // Each slot gets a stale string that a publication with no calendar notes must remove.
    for (int i = 0; i < maxWidgetItemCount; ++i)
        suite->set(indexedKey(keyUpcomingCalEventPrefix, i), fnd::Value("stale"));
    NotesUtil::doUpdateUpcomingCalEvents();
    EXPECT_TRUE(rows(keyUpcomingCalEventPrefix).empty());
    for (int i = 0; i < maxWidgetItemCount; ++i)
        EXPECT_FALSE(suite->object(indexedKey(keyUpcomingCalEventPrefix, i)).has_value()) << i;
    EXPECT_EQ(count(keyTdyCalEventCount), 0);
    EXPECT_EQ(count(keyTmrCalEventCount), 0);
    // The 24-hour option was removed in SetUp, so the flag is written as false.
    EXPECT_EQ(suite->object(keyIsMilitaryTime), fnd::Value(false));
    EXPECT_EQ(widgetCenter().reloadedKinds(), kEventReloads);
}

// Without the suite no key is written, but both widget kinds still reload, the future to-do is
// still notified and the overdue count still reaches the settings.
TEST_F(WidgetPublishTest, WithoutTheSuiteNothingIsWrittenButWidgetsAndNotificationsGoOn) {
    store({event("ev", T.addingSeconds(12 * kHour), T.addingSeconds(13 * kHour)),
           todo("future", now.addingSeconds(2 * kHour)), todo("overdue", T.addingSeconds(-kDay))});
    setSharedGroupDefaultsForTesting(nullptr);
    ASSERT_EQ(sharedGroupDefaults(), nullptr);
    NotesUtil::doUpdateUpcomingCalEvents();
    publishTodos();
    settle();
    // Restored before reading, so the checks look at the real suite, which must be untouched.
    resetSharedGroupDefaultsForTesting();

    EXPECT_TRUE(rows(keyUpcomingCalEventPrefix).empty());
    EXPECT_TRUE(rows(keyUnfinishedTodoPrefix).empty());
    for (const char* key : {keyTdyCalEventCount, keyTdyTodoCount, keyIsMilitaryTime, keyUnfinishedTodosDueCount,
                            keyUnfinishedTodosUpdate, keyUpcomingCalEventsUpdate})
        EXPECT_FALSE(suite->object(key).has_value()) << key;
    std::vector<std::string> all = kEventReloads;
    all.insert(all.end(), kTodoReloads.begin(), kTodoReloads.end());
    EXPECT_EQ(widgetCenter().reloadedKinds(), all);
    // The overdue to-do has no rule, so only the future one is notified.
    EXPECT_EQ(pendingNotifIds(), (std::vector<std::string>{"future"}));
    EXPECT_EQ(valueForOption(UserSetting::uUnfinishedTodoCount), 1);  // the settings still follow
}

// ---- To-dos: rows ----

TEST_F(WidgetPublishTest, TodoRowOrder) {
    // Now is 09:15 of day T. Earlier list: dated at or before 08:15; later list: after it.
    store({
        todo("e0", T.addingSeconds(-5 * kDay)),
        todo("e1", T.addingSeconds(-2 * kDay)),
        todo("e2", T.addingSeconds(-kDay)),
        todo("e3", T.addingSeconds(kHour)),                  // today, first in the window
        todo("f0", now.addingSeconds(-40 * 60)),             // 40 minutes ago
        todo("f1", now.addingSeconds(2 * kHour)),            // the first one ahead
        todo("f2", T.addingSeconds(kDay + 10 * kHour)),      // tomorrow
        todo("f3", T.addingSeconds(2 * kDay + 10 * kHour)),  // the day after: last in the window
        todo("f4", T.addingSeconds(4 * kDay)),
        todo("f5", T.addingSeconds(6 * kDay)),
    });
    // The window runs from today through the day after tomorrow, giving e3, f0, f1, f2 and f3 in
    // date order. Then come e2 and e1 newest first, then f4 and f5, and e0 takes the last place as
    // the nearest one left.
    publishTodos();
    settle();

    // The window oldest first, then earlier ones newest first (not the oldest), then later
    // ones, then the oldest as the nearest remaining one.
    EXPECT_EQ(rowIds(keyUnfinishedTodoPrefix),
              (std::vector<std::string>{"e3", "f0", "f1", "f2", "f3", "e2", "e1", "f4", "f5", "e0"}));
    const WidgetItem row = rows(keyUnfinishedTodoPrefix)[0];
    EXPECT_EQ(row.type, WidgetItemType::todo);
    EXPECT_EQ(row.text, u"- [ ] item");
    EXPECT_FALSE(row.address.has_value());
    // Tomorrow's only to-do is f2, and the five due ones are e0 to e3 and f0, all dated before
    // now.
    EXPECT_EQ(count(keyTdyTodoCount), 3);  // e3, f0, f1
    EXPECT_EQ(count(keyTmrTodoCount), 1);
    EXPECT_EQ(count(keyUnfinishedTodosDueCount), 5);
    EXPECT_EQ(count(keyUnfinishedTodosUpdate), nowSecs());
    // Only the to-do kinds reload.
    EXPECT_EQ(widgetCenter().reloadedKinds(), kTodoReloads);
}

TEST_F(WidgetPublishTest, TodoRowOrderEdgeCases) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, double>> todos;  // id, seconds from now
        std::vector<std::string> expected;
    };
    const double h = kHour, d = kDay;
    const std::vector<Case> cases = {
        // One earlier to-do before today (first = 1): only the nearest-first fill adds it.
        {"first is 1", {{"old", -10 * d}, {"soon", h}, {"far", 5 * d}}, {"soon", "far", "old"}},
        // first = 2: the backward step stops before position 0, which comes after the later ones.
        {"first is 2", {{"oldest", -10 * d}, {"old", -d}, {"soon", h}, {"far", 5 * d}}, {"soon", "old", "far", "oldest"}},
        // Nothing in the window: nearest to now first, the earlier one on equal distance.
        {"fill by distance", {{"a", -4 * d}, {"b", -d}, {"c", 4 * d}, {"d", 6 * d}}, {"b", "a", "c", "d"}},
        // Only past to-dos: newest first, up to 11.
        {"only past",
         {{"p1", -d}, {"p2", -2 * d}, {"p3", -3 * d}, {"p4", -4 * d}, {"p5", -5 * d}, {"p6", -6 * d}, {"p7", -7 * d},
          {"p8", -8 * d}, {"p9", -9 * d}, {"p10", -10 * d}, {"p11", -11 * d}, {"p12", -12 * d}, {"p13", -13 * d}},
         {"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10", "p11"}},
        // The window gives ten rows; the fill takes the eleventh.
        {"eleven at most",
         {{"t0", 0.2 * h}, {"t1", 0.4 * h}, {"t2", 0.6 * h}, {"t3", 0.8 * h}, {"t4", 1.0 * h}, {"t5", 1.2 * h},
          {"t6", 1.4 * h}, {"t7", 1.6 * h}, {"t8", 1.8 * h}, {"t9", 2.0 * h}, {"t10", 2.2 * h}, {"t11", 2.4 * h}},
         {"t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "t10"}},
    };
    // The cases run in turn against one store.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<NoteR> notes;
        // Ids carry the case name so the notes of different cases never collide.
        for (const auto& [id, offset] : c.todos) notes.push_back(todo(std::string(c.name) + id, now.addingSeconds(offset)));
        store(notes);
        publishTodos();
        std::vector<std::string> expected;
        for (const auto& id : c.expected) expected.push_back(c.name + id);
        EXPECT_EQ(rowIds(keyUnfinishedTodoPrefix), expected);
        // Deleting a case's notes before the next case keeps the next rows to that case alone.
        for (auto& n : notes) n.setDeleteDate(nowSecs());
        store(notes);
    }
}

TEST_F(WidgetPublishTest, PastTodosOfTheLastHourStayVisibleAfterMidnight) {
    // At 00:20 a to-do of 23:50 yesterday is in the later list but before today and before now.
    dispatch::Clock::setDate(T.addingSeconds(kDay + 20 * 60).secondsSince1970);
    now = fnd::Date::now();
    setTodayStart(startOfDay(now));
    // Now is 00:20, so late falls at 23:50 of the day before and older three days back.
    store({todo("late", now.addingSeconds(-30 * 60)), todo("older", now.addingSeconds(-3 * kDay))});
    publishTodos();
    // late leads even though it is before today, and both count as due.
    EXPECT_EQ(rowIds(keyUnfinishedTodoPrefix), (std::vector<std::string>{"late", "older"}));
    EXPECT_EQ(count(keyUnfinishedTodosDueCount), 2);
}

// ---- To-dos: notifications ----

TEST_F(WidgetPublishTest, OverdueTodosAreNotifiedOnlyWhenRepeating) {
    // A stale pending request and a count of 5 are left over, and the publication must replace
    // both with its own three.
    notif::NotificationCenter::current().add({"stale", {}, std::nullopt});
    pendingNotifCount = 5;
    store({
        todo("plain", now.addingSeconds(-40 * 60)),                          // later list, overdue
        todo("daily", now.addingSeconds(-2 * kDay), u"- [ ] run", u"every day"),
        todo("paused", now.addingSeconds(-3 * kDay), u"- [ ] x", u":||: every day"),
        todo("blank", now.addingSeconds(-4 * kDay), u"- [ ] y", u"  \n"),
        todo("tab", now.addingSeconds(-5 * kDay), u"- [ ] z", u"\t"),     // a tab is kept: a rule
        todo("ahead", now.addingSeconds(kHour)),
    });
    publishTodos();
    settle();

    auto ids = pendingNotifIds();
    std::sort(ids.begin(), ids.end());
    // ahead is in the future. Of the overdue ones, only daily and tab keep a rule: plain has none,
    // blank's rule is only whitespace, and paused's rule starts with ":||:".
    EXPECT_EQ(ids, (std::vector<std::string>{"ahead", "daily", "tab"}));
    EXPECT_EQ(pendingNotifCount, 3);
    // All five dated before now are due, whether they have a rule or not.
    EXPECT_EQ(count(keyUnfinishedTodosDueCount), 5);
}

TEST_F(WidgetPublishTest, FutureNotificationsStopAtTheBudget) {
    std::vector<NoteR> notes;
    // Seventy future to-dos, one per hour ahead.
    for (int i = 0; i < 70; ++i) notes.push_back(todo("t" + std::to_string(i), now.addingSeconds(kHour * (i + 1))));
    notes.push_back(todo("rep", now.addingSeconds(-kDay), u"- [ ] r", u"weekly"));
    store(notes);
    publishTodos();

    const auto pending = notif::NotificationCenter::current().pendingRequests();
    // The budget is 64 requests, filled by rep plus t0 to t62, so t63 to t69 are left out.
    ASSERT_EQ(pending.size(), 64u);
    EXPECT_EQ(pendingNotifCount, 64);
    EXPECT_EQ(pending.front().identifier, "rep");   // the overdue repeating one comes first
    EXPECT_EQ(pending.back().identifier, "t62");    // and takes one place of the budget
    // Rows stay capped at 11 whatever the notification count.
    EXPECT_EQ(rows(keyUnfinishedTodoPrefix).size(), 11u);
}

TEST_F(WidgetPublishTest, ScheduledTodoNotificationsCarryTheNote) {
    // Reads the fire date back from the calendar trigger's date components.
    auto fireDate = [](const notif::NotificationRequest& r) {
        return fnd::Calendar::current().date(std::get<notif::CalendarTrigger>(*r.trigger).dateMatching);
    };
    // Floors to a whole minute, since the expected trigger time carries no seconds.
    auto wholeMinute = [](fnd::Date d) { return fnd::Date{std::floor(d.secondsSince1970 / 60) * 60}; };

    NoteR n = todo("n1", now.addingSeconds(90 * 60), u"- [ ] call Bo\n- [ ] write");
    n.setTitle(u"Errands");
    // n has a title, so the title heads the notification and the text becomes its body.
    scheduleTodoNotif(n);
    scheduleTodoNotif(todo("n2", now.addingSeconds(-kHour)));  // past without a rule: none
    scheduleTodoNotif(n);                                          // the same id replaces
    auto pending = notif::NotificationCenter::current().pendingRequests();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].content.title, u"Errands");
    EXPECT_EQ(pending[0].content.body, n.text());
    EXPECT_EQ(pending[0].content.categoryIdentifier, idPushNotifCategoryReminder);
    EXPECT_EQ(fireDate(pending[0]), wholeMinute(n.date()));
    // Each scheduling of n is counted, so two calls give 2 though only one request remains.
    EXPECT_EQ(pendingNotifCount, 2);

    // A repeating to-do whose date has passed fires at its next time of day.
    notif::NotificationCenter::current().removeAllPendingNotificationRequests();
    // With now at 09:15, 08:00 has already passed today, so early fires tomorrow at 08:00 while
    // late fires today at 11:00. Without a title, the text becomes the title.
    scheduleTodoNotif(todo("early", T.addingSeconds(-2 * kDay + 8 * kHour), u"- [ ] walk", u"every day"));
    scheduleTodoNotif(todo("late", T.addingSeconds(-2 * kDay + 11 * kHour), u"- [ ] read", u"every day"));
    pending = notif::NotificationCenter::current().pendingRequests();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].content.title, u"- [ ] walk");
    EXPECT_EQ(fireDate(pending[0]), T.addingSeconds(kDay + 8 * kHour));
    EXPECT_EQ(fireDate(pending[1]), T.addingSeconds(11 * kHour));
}

// ---- To-dos: the all-marked repair ----

TEST_F(WidgetPublishTest, AllMarkedTodosAreWrittenDoneAndPublishedHalfASecondLater) {
    // Every checkbox line is marked with [v], [x] or [-], with blank and space-only lines between
    // them.
    const std::u16string allMarked = u"- [v] a\n\n- [x] b\n  \n- [-] c";
    NoteR marked = todo("marked", now.addingSeconds(kHour), allMarked);
    // Starting update at 1000 lets the repair's increment to 1001 be seen.
    marked.setUpdate(1000);
    store({marked, todo("open", now.addingSeconds(2 * kHour))});
    // A marker in slot 0 shows whether the publication has run yet.
    suite->set(indexedKey(keyUnfinishedTodoPrefix, 0), fnd::Value("before"));
    LogCapture log;

    publishTodos();
    // After 0.2 s the repair is stored, but the publication has not run.
    settle(0.2);
    auto rlm = genRlm();
    auto stored = rlmNote(rlm, "marked");
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->isDone());
    EXPECT_EQ(stored->update(), 1001);
    EXPECT_EQ(log.count("containsFinishedWithoutMeta text:"), 1u);
    // Nothing published yet.
    EXPECT_EQ(suite->object(indexedKey(keyUnfinishedTodoPrefix, 0)), fnd::Value("before"));
    EXPECT_TRUE(widgetCenter().reloadedKinds().empty());
    EXPECT_TRUE(pendingNotifIds().empty());

    // By 0.6 s in all, the delayed publication has run; the repaired note is no longer unfinished,
    // so only open remains.
    settle(0.4);
    EXPECT_EQ(rowIds(keyUnfinishedTodoPrefix), (std::vector<std::string>{"open"}));
    EXPECT_EQ(widgetCenter().reloadedKinds(), kTodoReloads);
    EXPECT_EQ(pendingNotifIds(), (std::vector<std::string>{"open"}));
    // The second pass finds the note already done and logs nothing more.
    EXPECT_EQ(log.count("containsFinishedWithoutMeta text:"), 1u);
}

// ---- To-dos: publications in a row ----

TEST_F(WidgetPublishTest, TheLaterOfTwoPublicationsWins) {
    std::vector<NoteR> notes;
    for (int i = 0; i < 4; ++i) notes.push_back(todo("t" + std::to_string(i), now.addingSeconds(kHour * (i + 1))));
    store(notes);
    // The first publication is queued on the background queue before the writes.
    toBg([] { NotesUtil::updateUnfinishedTodos("first"); });
    for (int i = 1; i < 4; ++i) {
        NoteR done = notes[i];
        done.setIsDone(true);
        // Marks t1 to t3 done through the write queue, between the two publications.
        rlmAddQueued("test", done, true, std::nullopt, false, false);
    }
    toBg([] { NotesUtil::updateUnfinishedTodos("second"); });
    settle();
    // After both have run, the rows match the second publication, leaving only t0.
    EXPECT_EQ(rowIds(keyUnfinishedTodoPrefix), (std::vector<std::string>{"t0"}));
    // There are two publications, each reloading two kinds.
    EXPECT_EQ(widgetCenter().reloadedKinds().size(), 4u);
}

TEST_F(WidgetPublishTest, UpdateForgetsThePendingPublicationWithoutCancellingIt) {
    store({todo("t0", now.addingSeconds(kHour))});
    std::atomic<int> cancelled{0};
    // A pending handle whose cancel block counts its calls.
    NotesUtil::setPendingTodosUpdate(CancelBlock([&] { ++cancelled; }));
    NotesUtil::updateUnfinishedTodos("direct");
    // The direct update clears the handle without calling its block.
    EXPECT_FALSE(NotesUtil::pendingTodosUpdate().has_value());
    EXPECT_EQ(cancelled, 0);

    // A publication scheduled the way the callers do still runs.
    widgetCenter().clearReloadRequestsForTesting();
    // Scheduled on the background queue after 0.02 s, the way callers schedule it.
    NotesUtil::setPendingTodosUpdate(delay(0.02, bgQueue(), [] { NotesUtil::updateUnfinishedTodos("scheduled"); }));
    NotesUtil::updateUnfinishedTodos("direct again");
    settle();
    // The direct publication and the scheduled one each reload two kinds.
    EXPECT_EQ(widgetCenter().reloadedKinds().size(), 4u);
}

// ---- Overdue count, quick action and badge ----

TEST_F(WidgetPublishTest, DueCountDrivesSettingQuickActionAndBadge) {
    auto app = ui::Application::shared();
    struct Case {
        bool showDue;
        int count;
        int badge;
    } cases[] = {{true, 3, 3}, {false, 4, 0}, {true, 0, 0}};
    // The badge shows the count only when showing due to-dos is on; when it is off, or the count
    // is zero, the badge is cleared from 7 to 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        setOptionValue(c.showDue ? 1 : 0, UserSetting::optShowDueTodos, false);
        app->applicationIconBadgeNumber = 7;
        NotesUtil::updateDueTodoCount(c.count);
        // Runs the notification center's queued work, and settle then runs the main loop before
        // the checks.
        notif::NotificationCenter::current().drain();
        settle();

        EXPECT_EQ(count(keyUnfinishedTodosDueCount), c.count);
        // The show flag is copied to the suite on every update.
        EXPECT_EQ(suite->object(keyShowDueTodos), fnd::Value(c.showDue));
        EXPECT_EQ(valueForOption(UserSetting::uUnfinishedTodoCount), c.count);
        EXPECT_EQ(app->applicationIconBadgeNumber, c.badge);
        ASSERT_EQ(app->shortcutItems.size(), 1u);
        const auto& item = app->shortcutItems[0];
        EXPECT_EQ(item.type, "tovrin.zendle.todoList");
        EXPECT_EQ(item.iconName, "shortcutList");
        EXPECT_TRUE(item.userInfo.empty());
        EXPECT_EQ(item.localizedTitle, localizedText("", "showTodos"));
        // A subtitle with the overdue count appears only from one up.
        if (c.count >= 1)
            EXPECT_EQ(item.localizedSubtitle, localizedText("", "overdue") + u": " + fnd::u16(std::to_string(c.count)));
        else
            EXPECT_FALSE(item.localizedSubtitle.has_value());
    }
    // Permission is asked only when the badge shows a count.
    EXPECT_EQ(notif::NotificationCenter::current().authorizationRequests(), (std::vector<unsigned>{notif::badge}));
}

TEST_F(WidgetPublishTest, QuickActionIsRebuiltOnlyWhenTheCountChanges) {
    auto app = ui::Application::shared();
    // The stored count is already 2, equal to the count about to be published.
    setOptionValue(2, UserSetting::uUnfinishedTodoCount, false);
    const ui::ShortcutItem sentinel{"other", u"Other", std::nullopt, "x", {}};
    app->shortcutItems = {sentinel};
    NotesUtil::updateDueTodoCount(2);
    settle();
    // An unchanged count leaves the quick actions exactly as they were.
    EXPECT_EQ(app->shortcutItems, std::vector<ui::ShortcutItem>{sentinel});

    // In the forced interface language.
    setOption(fnd::Value("zh-Hans"), UserSetting::forceLocKey, false);
    // The refresh rebuilds the item in the forced language even though the count is still 2.
    NotesUtil::refreshUnfinishedTodoCount();
    ASSERT_EQ(app->shortcutItems.size(), 1u);
    EXPECT_EQ(app->shortcutItems[0].localizedTitle, localizedText("zh-Hans", "showTodos"));
    EXPECT_EQ(app->shortcutItems[0].localizedSubtitle, localizedText("zh-Hans", "overdue") + u": 2");
}

TEST_F(WidgetPublishTest, BadgeSetters) {
    auto app = ui::Application::shared();
    // Called here on the main thread, so the badge changes at once.
    NotesUtil::updateBadgeCount(5);
    EXPECT_EQ(app->applicationIconBadgeNumber, 5);

    // From another thread the badge changes on the main thread.
    toBg([] { App::setBadge(9); });
    bgQueue()->drain();
    // Draining the background queue only schedules the change on the main loop.
    EXPECT_EQ(app->applicationIconBadgeNumber, 5);
    settle();
    // settle runs the main loop, which applies the change.
    EXPECT_EQ(app->applicationIconBadgeNumber, 9);
}

}  // namespace
