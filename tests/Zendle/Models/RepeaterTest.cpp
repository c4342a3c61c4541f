// Advancing repeating to-do notes along their cycles and moving starred notes to today.
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Const/Options.h"
#include "Zendle/Const/UserSetting.h"
#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Models/NotesUtil.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Repeater/RepeatModel.h"
#include "Zendle/Repeater/Repeater.h"
#include "Zendle/Utils/Loc.h"
#include "Zendle/Utils/Report.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Text.h"
#include "tests/Zendle/Models/ModelsTestSupport.h"
#include "tests/support/LocalDate.h"
#include "tests/support/TestSupport.h"

using namespace zendle;
using zendle_test::LogCapture;

namespace {

// Durations in seconds, used to step `now` back by whole weeks; Shanghai has no daylight saving,
// so 101 weeks of seconds still lands on 10:00 local.
constexpr double kHour = 3600, kDay = 86400, kWeek = 7 * kDay;

// A local moment in the current calendar.
fnd::Date at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    // Builds the date in whatever zone setCurrentForTesting last set, so a test that switches
    // zones must do it before calling this.
    return zendle_test::localDate(y, mo, d, h, mi, s);
}

// Prints the date's local components to the second, so a failing comparison reads as a calendar
// date and sub-second differences are ignored; a missing component prints as zero.
std::string show(fnd::Date d) {
    auto c = components(d);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year.value_or(0), c.month.value_or(0),
                  c.day.value_or(0), c.hour.value_or(0), c.minute.value_or(0), c.second.value_or(0));
    return buf;
}

// Shanghai (no daylight saving) with the clock at Thursday 17 December 2026 10:00 local: the
// check start is Thursday 03:00, the next check start Friday 18 December 03:00.
class RepeatPassTest : public zendle_test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The zone is set before any date is built, because `now` and `nextCheck` are read in it;
        // TearDown resets it only after the store is torn down.
        fnd::TimeZone::setCurrentForTesting("Asia/Shanghai");
        now = at(2026, 12, 17, 10);
        // Pins the dispatch clock to 10:00 Thursday, so code that reads the current time agrees
        // with `now`.
        dispatch::Clock::setDate(now.secondsSince1970);
        nextCheck = at(2026, 12, 18, 3);
        // Starts each test with no starred entries and no forced localization key left from an
        // earlier test.
        removeOption(UserSetting::starredIdToOriginalDates, false);
        removeOption(UserSetting::forceLocKey, false);
        cleared.clear();
        // Records each cache clear with whether it ran on the main thread; the mutex guards the
        // list between the thread that appends and the test thread that reads it.
        Repeater::setClearCache([this](const std::string& id) {
            std::lock_guard<std::mutex> l(clearedMutex);
            cleared.push_back({id, isOnMain()});
        });
    }
    void TearDown() override {
        // Waits for outstanding work before removing the callback, which captures `this`, so no
        // late clear reaches a fixture being torn down.
        settle();
        Repeater::setClearCache(nullptr);
        // Drops a pending to-do list update so it cannot carry over into the next test.
        NotesUtil::setPendingTodosUpdate(std::nullopt);
        removeOption(UserSetting::starredIdToOriginalDates, false);
        StoreTest::TearDown();
        fnd::TimeZone::setCurrentForTesting(std::nullopt);
    }

    // Default text has three items, two marked ([v] and [x]), and the update counter starts at
    // 500; the tests check for 3 total and 2 checked in the meta, and for 501 after a write.
    static NoteR todo(const std::string& id, fnd::Date date, std::u16string rule,
                      std::u16string text = u"- [v] a\n- [ ] b\n- [x] c") {
        NoteR n = zendle_test::makeNote(NoteType::todo, id, date, std::move(text));
        n.setRepeatRule(std::move(rule));
        n.setUpdate(500);
        n.setIsDone(false);
        // The meta is composed last, because it is derived from the rule and text already set on
        // the note.
        n.setRepeatMeta(compose(n));
        return n;
    }
    static NoteR stored(const std::string& id) {
        // Detached so the copy can be read after the handle goes; a missing note fails the test
        // and yields an empty note.
        auto n = rlmNote(genRlm(), id);
        EXPECT_TRUE(n) << id;
        return n ? n->detached() : NoteR();
    }
    // Fails for any clear that did not run on the main thread; an id cleared twice appears once.
    std::set<std::string> clearedIds() {
        std::lock_guard<std::mutex> l(clearedMutex);
        std::set<std::string> ids;
        for (const auto& [id, onMain] : cleared) {
            EXPECT_TRUE(onMain) << id;
            ids.insert(id);
        }
        return ids;
    }

    fnd::Date now, nextCheck;
    std::mutex clearedMutex;
    std::vector<std::pair<std::string, bool>> cleared;  // (id, on the main thread)
};

// A rule containing "monthly" wins over day names, one containing "weekly" is weekly even with the
// ":||: " prefix, and empty or unreadable text falls back to weekday mode.
TEST_F(RepeatPassTest, RuleModes) {
    struct Case {
        std::u16string rule;
        RepeatMode mode;
    } cases[] = {
        {u"monthly", RepeatMode::monthly}, {u"mon,monthly", RepeatMode::monthly}, {u":||: weekly", RepeatMode::weekly},
        {u"weekly", RepeatMode::weekly},   {u"mon,fri", RepeatMode::weekday},      {u"", RepeatMode::weekday},
        {u"nonsense", RepeatMode::weekday},
    };
    // The rule is printed as UTF-8 so a failure names the case.
    for (const auto& c : cases) EXPECT_EQ(repeatModeFor(c.rule), c.mode) << fnd::u8(c.rule);
}

// Weekday rules go to the next listed day strictly after `from`, whatever the list order, and keep
// the time of day; Thursday 17 with "mon,thu" skips Thursday itself and lands on Monday 21.
TEST_F(RepeatPassTest, NextCycleDates) {
    // 14 December 2026 is a Monday.
    struct Case {
        fnd::Date from;
        std::u16string rule;
        fnd::Date next;
    } cases[] = {
        {at(2026, 12, 14, 9), u"mon", at(2026, 12, 21, 9)},
        {at(2026, 12, 21, 9), u"mon", at(2026, 12, 28, 9)},
        {at(2026, 12, 14, 9), u"mon,thu", at(2026, 12, 17, 9)},
        {at(2026, 12, 17, 9), u"mon,thu", at(2026, 12, 21, 9)},
        {at(2026, 12, 17, 9), u"thu,mon", at(2026, 12, 21, 9)},
        {at(2026, 12, 19, 8, 30), u"mon,wed,fri", at(2026, 12, 21, 8, 30)},  // from Saturday
        {at(2026, 12, 20, 7), u"sun", at(2026, 12, 27, 7)},                  // Sunday counts as 7
        {at(2026, 12, 20, 7), u"sat,mon", at(2026, 12, 21, 7)},
        {at(2026, 12, 31, 23, 59), u"mon,tue,wed,thu,fri,sat,sun", at(2027, 1, 1, 23, 59)},
        {at(2026, 12, 14, 9), u":||: wed", at(2026, 12, 16, 9)},
        {at(2026, 12, 14, 9), u"weekly", at(2026, 12, 21, 9)},
        {at(2026, 12, 28, 9), u"weekly", at(2027, 1, 4, 9)},
        {at(2027, 1, 31, 9), u"monthly", at(2027, 2, 28, 9)},
        {at(2027, 2, 28, 9), u"monthly", at(2027, 3, 28, 9)},  // a short month's end is kept afterwards
        {at(2028, 1, 31, 9), u"monthly", at(2028, 2, 29, 9)},
        {at(2026, 12, 31, 18), u"monthly", at(2027, 1, 31, 18)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.from) + " " + fnd::u8(c.rule));
        EXPECT_EQ(show(nextCycleDate(c.from, repeatModeFor(c.rule), c.rule)), show(c.next));
    }

    // In weekday mode a rule with no day name finds no distance, logs minDist:-1 and returns the
    // date unchanged; two such calls give two log lines.
    LogCapture log;
    const fnd::Date d = at(2026, 12, 14, 9);
    EXPECT_EQ(nextCycleDate(d, RepeatMode::weekday, u"weekly"), d);
    EXPECT_EQ(nextCycleDate(d, RepeatMode::weekday, u""), d);
    EXPECT_EQ(log.count("minDist:-1"), 2u);
}

// Each step lands on 09:00 local across the spring-forward jump, where adding a fixed seven days
// of seconds would give 10:00.
TEST_F(RepeatPassTest, CycleStepsKeepTheTimeOfDayAcrossDaylightSaving) {
    fnd::TimeZone::setCurrentForTesting("America/New_York");  // clocks go forward on 14 March 2027
    EXPECT_EQ(show(nextCycleDate(at(2027, 3, 10, 9), RepeatMode::weekly, u"weekly")), "2027-03-17 09:00:00");
    EXPECT_EQ(show(nextCycleDate(at(2027, 3, 12, 9), RepeatMode::weekday, u"mon")), "2027-03-15 09:00:00");
    EXPECT_EQ(show(nextCycleDate(at(2027, 2, 20, 9), RepeatMode::monthly, u"monthly")), "2027-03-20 09:00:00");
}

// Stepping goes cycle by cycle from the note's date and keeps the last cycle date before
// nextCheck. For example 8 October 08:00 weekly reaches 17 December 08:00, and 24 December would
// be past the check.
TEST_F(RepeatPassTest, DueNotesMoveToTheLatestCycleDateBeforeTheNextCheck) {
    struct Case {
        const char* name;
        fnd::Date date;
        std::u16string rule;
        std::optional<fnd::Date> moved;  // none: not due
    } cases[] = {
        // Monday's lines are counted, and the note goes to Wednesday: Friday 09:00 is after
        // the next check start.
        {"worked example", at(2026, 12, 14, 9), u"mon,wed,fri", at(2026, 12, 16, 9)},
        {"daily at one", at(2026, 12, 17, 1), u"mon,tue,wed,thu,fri,sat,sun", at(2026, 12, 18, 1)},
        {"weekly from yesterday", at(2026, 12, 16, 23), u"weekly", std::nullopt},
        {"weekly ten weeks back", at(2026, 10, 8, 8), u"weekly", at(2026, 12, 17, 8)},
        // 30 November: 30 December lies past the next check; the day stays pinned at 30.
        {"monthly 31 October", at(2026, 10, 31, 12), u"monthly", at(2026, 11, 30, 12)},
        // Its next cycle is exactly the next check start: the current cycle is still running.
        {"next cycle at the next check start", at(2026, 12, 11, 3), u"weekly", std::nullopt},
        {"dated at the next check start", nextCheck, u"mon", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NoteR note = todo("n", c.date, c.rule);
        // An empty result means the first cycle date is not before nextCheck, so the note is not
        // yet due.
        auto copy = updateIfDue(note, nextCheck);
        if (!c.moved) {
            EXPECT_FALSE(copy);
            continue;
        }
        ASSERT_TRUE(copy);
        // The copy is a new unmanaged object, so the caller decides whether and when to write it.
        EXPECT_FALSE(copy->isManaged());
        EXPECT_EQ(copy->repeatRule(), c.rule);
        EXPECT_EQ(show(copy->date()), show(*c.moved));
        // Every mark, [v] or [x], is reset to [ ] for the new cycle.
        EXPECT_EQ(copy->text(), u"- [ ] a\n- [ ] b\n- [ ] c");
        const RepeatMeta m = *RepeatMeta::fromJson(copy->repeatMeta());
        EXPECT_EQ(m.cycledTimes, 1) << "one cycle however many were missed";
        EXPECT_EQ(m.lastTotalItems, 3);
        // The counts describe the text as it was before the reset.
        EXPECT_EQ(m.lastCheckedItems, 2);
    }
}

TEST_F(RepeatPassTest, ANextCycleExactlyAtTheNextCheckStartEndsTheSteppingAndAdvances) {
    // Weekly from 4 Dec 03:00: 11 Dec 03:00 is before the next check start, 18 Dec 03:00 equals it.
    auto copy = updateIfDue(todo("n", at(2026, 12, 4, 3), u"weekly"), nextCheck);
    ASSERT_TRUE(copy);
    // Equality with the check start counts as "not before", so the step to 18 December is not
    // taken.
    EXPECT_EQ(show(copy->date()), "2026-12-11 03:00:00");
    EXPECT_EQ(copy->repeatRule(), u"weekly");
}

// A paused copy keeps its date, text and meta, and only its rule gains the ":||: " prefix.
// "fortnightly" is neither weekly nor monthly and names no day, so no cycle date ever passes and
// it is paused at once although dated yesterday.
TEST_F(RepeatPassTest, SteppingIsCappedAtOneHundredCyclesAndPausesTheNote) {
    // At 10:00, a weekly note from exactly 101 weeks ago needs 100 further steps; from 102
    // weeks ago it needs 101 and is paused instead.
    struct Case {
        const char* name;
        fnd::Date date;
        std::u16string rule;
        bool paused;
    } cases[] = {
        {"101 weeks", now.addingSeconds(-101 * kWeek), u"weekly", false},
        {"102 weeks", now.addingSeconds(-102 * kWeek), u"weekly", true},
        {"daily, 101 days", at(2026, 9, 7, 9), u"mon,tue,wed,thu,fri,sat,sun", false},
        {"daily, 102 days", at(2026, 9, 6, 9), u"mon,tue,wed,thu,fri,sat,sun", true},
        {"no day cycle", at(2026, 12, 16, 9), u"fortnightly", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NoteR note = todo("n", c.date, c.rule);
        LogCapture log;
        auto copy = updateIfDue(note, nextCheck);
        ASSERT_TRUE(copy);
        EXPECT_EQ(log.count("Todo due but 100 cycle not past now, so pausing it. "), c.paused ? 1u : 0u);
        if (c.paused) {
            EXPECT_EQ(copy->repeatRule(), u":||: " + c.rule);
            EXPECT_EQ(copy->date(), note.date());
            EXPECT_EQ(copy->text(), note.text());
            EXPECT_EQ(copy->repeatMeta(), note.repeatMeta());
        } else {
            EXPECT_EQ(copy->repeatRule(), c.rule);
            // Only the day is compared, since each case keeps its own time of day: 10:00 for the
            // weeks counted back from `now`, 09:00 for the daily ones.
            EXPECT_EQ(show(copy->date()).substr(0, 10), "2026-12-17");
        }
    }
}

// Every bracketed mark becomes [ ], even one mid-line that is not a list item, and isDone is
// cleared; a note whose type is not to-do is logged as unexpected and left as it was.
TEST_F(RepeatPassTest, ResettingUnchecksEveryMarkOfATodoOnly) {
    NoteR n = todo("n", now, u"weekly", u"- [v] a\n- [x] b\n- [-] c\nsee [v] here");
    n.setIsDone(true);
    resetNoteStatus(n);
    EXPECT_EQ(n.text(), u"- [ ] a\n- [ ] b\n- [ ] c\nsee [ ] here");
    EXPECT_FALSE(n.isDone());

    NoteR plain = todo("p", now, u"weekly", u"- [v] a");
    plain.setType(NoteType::note);
    LogCapture log;
    resetNoteStatus(plain);
    EXPECT_EQ(plain.text(), u"- [v] a");
    EXPECT_EQ(log.count("Unexpected note:"), 1u);
}

// "afterCheck" (daily from 17 Dec 04:00) next falls at 18 Dec 04:00, past the 03:00 check start,
// so it stays. "current" is not due, and the paused, deleted and ruleless notes are skipped.
TEST_F(RepeatPassTest, RepeatingPassWritesDueNotesAndLeavesTheRest) {
    NoteR due = todo("due", at(2026, 12, 14, 9), u"mon,wed,fri");
    NoteR series = todo("series", at(2026, 12, 10, 20), u"weekly");
    series.setSeriesID("s-1");
    NoteR afterCheck = todo("afterCheck", at(2026, 12, 17, 4), u"mon,tue,wed,thu,fri,sat,sun");
    NoteR current = todo("current", at(2026, 12, 16, 23), u"weekly");
    NoteR paused = todo("paused", at(2025, 1, 1, 9), u":||: weekly");
    NoteR deleted = todo("deleted", at(2026, 12, 1, 9), u"weekly");
    deleted.setDeleteDate(wholeSecs(now));
    NoteR plain = todo("plain", at(2026, 12, 1, 9), u"");
    zendle_test::storeNotes({due, series, afterCheck, current, paused, deleted, plain});

    bool changed = false;
    // The pass runs on the background queue, and drain waits for it before `changed` is read.
    bgQueue()->async([&] { changed = Repeater::inBgUpdateDuedRepeatingNotes(now); });
    bgQueue()->drain();
    EXPECT_TRUE(changed);
    ASSERT_TRUE(NotesUtil::pendingTodosUpdate()) << "the widget's to-do list is republished";
    // Letting the main side run publishes the pending widget update, which then reads as cleared.
    settle();
    EXPECT_FALSE(NotesUtil::pendingTodosUpdate());

    const NoteR d = stored("due");
    EXPECT_EQ(show(d.date()), "2026-12-16 09:00:00");
    EXPECT_EQ(d.update(), 501);
    // A moved note with an empty series id takes its own id as series id; "series" keeps "s-1".
    EXPECT_EQ(d.seriesID(), "due");
    EXPECT_EQ(d.text(), u"- [ ] a\n- [ ] b\n- [ ] c");
    EXPECT_EQ(RepeatMeta::fromJson(d.repeatMeta())->checkedItems, 2);
    const NoteR s = stored("series");
    // From Thursday 10 Dec 20:00 weekly, 17 Dec 20:00 is before the check start and 24 Dec is not.
    EXPECT_EQ(show(s.date()), "2026-12-17 20:00:00");
    EXPECT_EQ(s.seriesID(), "s-1");

    for (const NoteR* untouched : {&afterCheck, &current, &paused, &deleted, &plain}) {
        const NoteR n = stored(untouched->id());
        EXPECT_EQ(n.date(), untouched->date()) << n.id();
        EXPECT_EQ(n.update(), 500) << n.id();
    }
    std::set<std::string> upserted;
    {
        std::lock_guard<std::mutex> l(syncer->m);
        for (const auto& n : syncer->notesUpserted) upserted.insert(n.id());
    }
    // Only the notes actually written reach the sync fake and have their caches cleared.
    EXPECT_EQ(upserted, (std::set<std::string>{"due", "series"}));
    EXPECT_EQ(clearedIds(), (std::set<std::string>{"due", "series"}));

    // Brought up to date: a second pass changes nothing.
    bgQueue()->async([&] { changed = Repeater::inBgUpdateDuedRepeatingNotes(now); });
    bgQueue()->drain();
    EXPECT_FALSE(changed);
}

// "mon,nonsense" steps from Tuesday 1 Dec through the Mondays to 14 Dec, since 21 Dec is past the
// check. "nonsense" names no day and is paused in place, and its update counter rising to 501
// shows the pause is stored as a write.
TEST_F(RepeatPassTest, RepeatingPassPausesANoteWhoseCyclesCannotReachToday) {
    NoteR halfRead = todo("halfRead", at(2026, 12, 1, 9), u"mon,nonsense");
    NoteR odd = todo("odd", at(2026, 12, 1, 9), u"nonsense");
    zendle_test::storeNotes({halfRead, odd});
    bool changed = false;
    bgQueue()->async([&] { changed = Repeater::inBgUpdateDuedRepeatingNotes(now); });
    settle();
    EXPECT_TRUE(changed);
    EXPECT_EQ(stored("halfRead").repeatRule(), u"mon,nonsense") << "a readable day is enough to advance";
    EXPECT_EQ(show(stored("halfRead").date()), "2026-12-14 09:00:00");
    const NoteR o = stored("odd");
    EXPECT_EQ(o.repeatRule(), u":||: nonsense");
    EXPECT_EQ(o.date(), odd.date());
    EXPECT_EQ(o.repeatMeta(), odd.repeatMeta());
    EXPECT_EQ(o.update(), 501);

    // A paused note is no longer selected.
    bgQueue()->async([&] { changed = Repeater::inBgUpdateDuedRepeatingNotes(now); });
    settle();
    EXPECT_FALSE(changed);
}

TEST_F(RepeatPassTest, StarredNotesBeforeTodayMoveToTodayAtTheirHourAndMinute) {
    const fnd::Date today = startOfDay(now);
    // The result is today at the note's hour and minute with seconds dropped, so 18:45:30 becomes
    // 18:45:00.
    EXPECT_EQ(show(*Repeater::dueStarredDate(todo("y", at(2026, 12, 16, 18, 45, 30), u""), today, components(today))),
              "2026-12-17 18:45:00");
    // A note at today's start or later gets no date, because only notes before today move.
    EXPECT_FALSE(Repeater::dueStarredDate(todo("t", today, u""), today, components(today)));
    EXPECT_FALSE(Repeater::dueStarredDate(todo("f", at(2026, 12, 20, 8), u""), today, components(today)));
}

TEST_F(RepeatPassTest, StarredPassMovesOnlyLiveStarredNotesDatedBeforeToday) {
    // An empty starred map reports no change.
    EXPECT_FALSE(Repeater::updateDuedStarredNotes(now)) << "nothing starred";

    NoteR yesterday = todo("yesterday", at(2026, 12, 16, 18, 45, 30), u"");
    NoteR lastYear = todo("lastYear", at(2025, 3, 2, 7, 5), u"");
    NoteR todayNote = todo("today", at(2026, 12, 17, 0, 30), u"");
    NoteR later = todo("later", at(2026, 12, 19, 8), u"");
    NoteR deleted = todo("deleted", at(2026, 12, 10, 8), u"");
    deleted.setDeleteDate(wholeSecs(now));
    NoteR unstarred = todo("unstarred", at(2026, 12, 10, 8), u"");
    zendle_test::storeNotes({yesterday, lastYear, todayNote, later, deleted, unstarred});
    for (const NoteR* n : {&yesterday, &lastYear, &todayNote, &later, &deleted})
        star(n->id(), wholeSecs(n->date()));
    // A starred id with no stored note is ignored.
    star("missing", wholeSecs(now));
    // Snapshot of the starred map, to show afterwards that the pass leaves the original dates
    // alone.
    const std::string starList = stringForOption(UserSetting::starredIdToOriginalDates);

    bool changed = false;
    bgQueue()->async([&] { changed = Repeater::updateDuedStarredNotes(now); });
    settle();
    EXPECT_TRUE(changed);
    EXPECT_EQ(show(stored("yesterday").date()), "2026-12-17 18:45:00");
    EXPECT_EQ(show(stored("lastYear").date()), "2026-12-17 07:05:00");
    EXPECT_EQ(stored("yesterday").update(), 501);
    EXPECT_EQ(stored("yesterday").seriesID(), "") << "the starred pass leaves the series alone";
    // "today" is at 00:30 today, "later" is in the future, "deleted" has a delete date and
    // "unstarred" is not in the map, so none of them move.
    for (const NoteR* n : {&todayNote, &later, &deleted, &unstarred}) {
        EXPECT_EQ(stored(n->id()).date(), n->date()) << n->id();
        EXPECT_EQ(stored(n->id()).update(), 500) << n->id();
    }
    EXPECT_EQ(stringForOption(UserSetting::starredIdToOriginalDates), starList) << "original dates are kept";
    EXPECT_EQ(clearedIds(), (std::set<std::string>{"yesterday", "lastYear"}));
    {
        std::lock_guard<std::mutex> l(syncer->m);
        ASSERT_EQ(syncer->notesUpserted.size(), 2u) << "the moves are handed to cloud sync";
        // Each handed-over copy carries the raised update counter.
        for (const auto& n : syncer->notesUpserted) EXPECT_EQ(n.update(), 501) << n.id();
    }

    // Both moved notes are now dated today, so a second pass changes nothing.
    bgQueue()->async([&] { changed = Repeater::updateDuedStarredNotes(now); });
    settle();
    EXPECT_FALSE(changed);
}

}  // namespace
