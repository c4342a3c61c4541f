/*
 * Exercises NotesUtil's upkeep and helper routines: purging marked notes after a calendar month,
 * repairing to-do done flags, logging adjacent duplicate notes, asking about spam calendar events,
 * removing notes of given calendar titles, counting and listing notes for sync, finding a
 * multi-day event's first day, and starring to-dos. Each test stores notes through store(), runs
 * the job (background ones via toBg), then lets settle() run queued work and timers before reading
 * the store back. The fixture opens a window so alerts can be presented and tapped, clears the
 * star list before and after each test, and records when notifRefetchData is posted, in seconds
 * after the test starts, so the timing tests can compare against it.
 */
#include <memory>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Const/Options.h"
#include "Zendle/Const/UserSetting.h"
#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Helper/Session.h"
#include "Zendle/Models/NotesUtil.h"
#include "Zendle/Models/Records.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Repeater/Repeater.h"
#include "Zendle/Utils/Loc.h"
#include "Zendle/Utils/Notif.h"
#include "Zendle/Utils/NotifNames.h"
#include "Zendle/Utils/Queues.h"
#include "platform/foundation/Text.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/Zendle/Models/ModelsTestSupport.h"

using namespace zendle;
using zendle_test::LogCapture;
using zendle_test::StoreTest;

namespace {

using Ids = std::set<std::string>;

// Builds an unstored note with a fixed id so expectations can name it; type and text default to a
// plain note reading "text".
NoteR makeNote(const std::string& id, const std::string& type = NoteType::note, std::u16string text = u"text") {
    NoteR n;
    n.setId(id);
    n.setType(type);
    n.setText(std::move(text));
    return n;
}

}  // namespace

// A store per test, a window to present alerts in, and an empty star list.
class MaintenanceTest : public StoreTest {
protected:
    // StoreTest::SetUp runs first so the store exists before the alert window and observer are set
    // up; the star option is removed so each test starts without stars.
    void SetUp() override {
        StoreTest::SetUp();
        alerts.open();
        removeOption(UserSetting::starredIdToOriginalDates, false);
        // Subtracting kDefaultStart turns each post time into seconds after the test's start,
        // which the timing tests compare with EXPECT_NEAR.
        refetchToken = addNotifObserver(notifRefetchData, [this](const fnd::Notification&) {
            refetchTimes.push_back(fnd::Date::now().secondsSince1970 - kDefaultStart);
        });
    }
    // The observer token is released first, ahead of clearing the star option, closing the window
    // and tearing the store down.
    void TearDown() override {
        refetchToken.reset();
        removeOption(UserSetting::starredIdToOriginalDates, false);
        alerts.close();
        StoreTest::TearDown();
    }

    static void store(const std::vector<NoteR>& notes) { zendle_test::storeNotes(notes); }
    // Collects the primary keys of all stored notes, marked ones included.
    static Ids storedIds() {
        Ids ids;
        for (const auto& o : rlmNotes(genRlm())) ids.insert(o.primaryKey());
        return ids;
    }
    // Returns a detached copy so it can be read after the handle goes; a missing id fails the test
    // and yields a default note.
    static NoteR stored(const std::string& id) {
        auto n = rlmNote(genRlm(), id);
        EXPECT_TRUE(n) << id;
        return n ? n->detached() : NoteR();
    }
    std::shared_ptr<ui::AlertController> alert() const {
        return alerts.alert();
    }
    // Runs the main loop half a second before tapping the first action and one second after, so
    // the alert has appeared and its handler has finished before the next case; does nothing when
    // no alert is shown.
    void dismissAlert() {
        if (auto a = alert()) {
            dispatch::MainLoop::runFor(0.5);
            a->tapAction(0);
            dispatch::MainLoop::runFor(1);
        }
    }

    zendle_test::AlertWindow alerts;
    NotifTokenPtr refetchToken;
    std::vector<double> refetchTimes;  // seconds after the start of the test
};

// The limit is one calendar month before now in whole seconds: a deleteDate equal to it is kept,
// one a second earlier is purged with its medium, and only that note is reported deleted.
// bgDeleteAllMarkedNotes then removes every marked note whatever its age, leaving only the
// unmarked one.
TEST_F(MaintenanceTest, MarkedNotesArePurgedOneCalendarMonthLaterToTheSecond) {
    const std::int64_t limit = wholeSecs(dateByAddingMonths(fnd::Date::now(), -1));
    NoteR exactlyAMonth = makeNote("exactlyAMonth"), aSecondMore = makeNote("aSecondMore"), recent = makeNote("recent"),
          live = makeNote("live");
    exactlyAMonth.setDeleteDate(limit);
    aSecondMore.setDeleteDate(limit - 1);
    aSecondMore.setMediaIDs("m1");
    recent.setDeleteDate(nowSecs() - 60);
    store({exactlyAMonth, aSecondMore, recent, live});
    MediaR m1;
    m1.setId("m1");
    m1.setNoteID("aSecondMore");
    {
        auto rlm = genRlm();
        rlmWrite(rlm, [&] { rlm->add(odb::Object(MediaR::className, m1.toValues()), true); });
    }

    toBg([] { NotesUtil::bgDelete30DayMarkedNotes(); });
    settle();
    EXPECT_EQ(storedIds(), (Ids{"exactlyAMonth", "recent", "live"}));
    EXPECT_FALSE(rlmMedia(genRlm(), "m1")) << "its images go with it";
    ASSERT_EQ(syncer->notesDeleted.size(), 1u) << "the cloud is told";
    EXPECT_EQ(syncer->notesDeleted[0].id(), "aSecondMore");

    toBg([] { NotesUtil::bgDeleteAllMarkedNotes(); });
    settle();
    EXPECT_EQ(storedIds(), (Ids{"live"}));
}

TEST_F(MaintenanceTest, TodoRepairFollowsTheTickedLines) {
    NoteR doneWrong = makeNote("doneWrong", NoteType::todo, u"- [ ] milk\n- [v] bread");
    doneWrong.setIsDone(true);
    doneWrong.setMeta("allDay,todoAllChecked");
    NoteR allTicked = makeNote("allTicked", NoteType::todo, u"- [v] 牛奶\n\n- [x] bread\n- [-] eggs");
    NoteR titled = makeNote("titled", NoteType::todo, u"Groceries\n- [v] milk\n- [v] bread");
    NoteR consistent = makeNote("consistent", NoteType::todo, u"- [v] milk");
    consistent.setIsDone(true);
    NoteR markedWrong = makeNote("markedWrong", NoteType::todo, u"- [ ] milk");
    markedWrong.setIsDone(true);
    markedWrong.setDeleteDate(5);
    NoteR plain = makeNote("plain", NoteType::note, u"- [v] not a to-do note");
    // All start at update 1000, so a repair shows as 1001.
    for (NoteR* n : {&doneWrong, &allTicked, &titled, &consistent, &markedWrong, &plain}) n->setUpdate(1000);
    store({doneWrong, allTicked, titled, consistent, markedWrong, plain});

    LogCapture log;
    toBg([] { NotesUtil::bgCheckCorrectTodoAllMarkedMetas(); });
    settle();

    NoteR fixedUndone = stored("doneWrong");
    EXPECT_FALSE(fixedUndone.isDone());
    EXPECT_EQ(fixedUndone.meta(), "allDay");
    EXPECT_EQ(fixedUndone.update(), 1001);
    NoteR fixedDone = stored("allTicked");
    EXPECT_TRUE(fixedDone.isDone());
    EXPECT_EQ(fixedDone.update(), 1001);
    EXPECT_FALSE(stored("titled").isDone()) << "a title line above the ticked lines is never all ticked";
    for (const char* id : {"titled", "consistent", "markedWrong", "plain"}) EXPECT_EQ(stored(id).update(), 1000) << id;
    EXPECT_TRUE(stored("markedWrong").isDone());
    EXPECT_EQ(log.count(" isDone but should not"), 1u);
    EXPECT_EQ(log.count(" !isDone but should be allMarked"), 1u);
    EXPECT_TRUE(syncer->notesUpserted.empty()) << "the repair keeps the stamps' meaning: nothing is uploaded";
}

// Pairs of journal notes share title and text: the pair 29 s apart is logged once as a duplicate,
// the pair 31 s apart is not, and the pair 70 days back is not reached. The log line names the
// earlier note before the later one, and nothing is deleted.
TEST_F(MaintenanceTest, AdjacentDuplicatesWithin30SecondsAreOnlyLogged) {
    const double now = fnd::Date::now().secondsSince1970;
    auto note = [&](const std::string& id, const std::u16string& title, double date) {
        NoteR n = makeNote(id, NoteType::journal, u"Same text\n");
        n.setTitle(title);
        n.setDate(fnd::Date{date});
        return n;
    };
    store({note("a1", u"A", now - 3000), note("a2", u"A", now - 3000 + 29), note("b1", u"B", now - 6000),
           note("b2", u"B", now - 6000 + 31), note("c1", u"C", now - 86400 * 70),
           note("c2", u"C", now - 86400 * 70 + 1)});

    LogCapture log;
    toBg([] { NotesUtil::bgSweepAdjacentDupeNotes(1); });
    settle();
    EXPECT_EQ(log.count("bgSweepAdjacentDupeNotes dupe prevNote:"), 1u) << "29 s apart counts, 31 s does not; "
                                                                           "notes older than a month are not walked";
    const auto lines = log.lines();
    for (const auto& line : lines)
        if (line.find("dupe prevNote:") != std::string::npos) {
            EXPECT_LT(line.find("a1"), line.find(" note:"));
            EXPECT_GT(line.find("a2"), line.find(" note:"));
        }
    EXPECT_EQ(log.count("bgSweepAdjacentDupeNotes dupeCount:1"), 1u);
    EXPECT_EQ(storedIds().size(), 6u) << "nothing is deleted";
}

// 8999 notes 31 s apart, none of them duplicates, then twins 1 s apart at the end of date order;
// the walk stops at 9000 with one "too many dupes" line, so the twins are never compared.
TEST_F(MaintenanceTest, DuplicateWalkStopsAfter9000Notes) {
    const double now = fnd::Date::now().secondsSince1970;
    std::vector<NoteR> notes;
    for (int i = 0; i < 8999; ++i) {
        NoteR n = makeNote("n" + std::to_string(i), NoteType::note, u"note " + fnd::u16(std::to_string(i)));
        n.setDate(fnd::Date{now - 86400 * 20 + 31.0 * i});
        notes.push_back(n);
    }
    // The last two in date order are the same note, 1 s apart: the 9000th and the 9001st.
    for (const char* id : {"twinA", "twinB"}) {
        NoteR n = makeNote(id, NoteType::note, u"twin");
        // id[4] is the letter after "twin", putting twinA at now + 100 and twinB at now + 101.
        n.setDate(fnd::Date{now + (id[4] == 'A' ? 100 : 101)});
        notes.push_back(n);
    }
    store(notes);

    LogCapture log;
    toBg([] { NotesUtil::bgSweepAdjacentDupeNotes(1); });
    settle();
    EXPECT_EQ(log.count("too many dupes"), 1u);
    EXPECT_EQ(log.count("dupe prevNote:"), 0u) << "the 9001st note is not compared any more";
}

// The question needs a text longer than 50 UTF-16 units and at least three stored occurrences;
// with onlyEarlier only those dated before now count. The marked copy never counts, since the
// third case would reach three with it. Each case uses its own letter, so texts and ids differ
// between cases.
TEST_F(MaintenanceTest, SpamQuestionNeedsALongTextAndThreeOccurrences) {
    const double now = fnd::Date::now().secondsSince1970;
    struct Case {
        const char* name;
        std::size_t length;
        int occurrencesBefore, occurrencesAfter;
        bool onlyEarlier;
        bool asks;
    } cases[] = {
        {"50 units never ask", 50, 3, 0, false, false},
        {"51 units with three in use", 51, 2, 1, false, true},
        {"51 units with two in use", 51, 1, 1, false, false},
        {"earlier only: three before", 51, 3, 1, true, true},
        {"earlier only: two before", 51, 2, 2, true, false},
    };
    char16_t letter = u'a';
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string text(c.length, letter++);
        std::vector<NoteR> notes;
        for (int i = 0; i < c.occurrencesBefore + c.occurrencesAfter; ++i) {
            NoteR n = makeNote(fnd::u8(text.substr(0, 1)) + std::to_string(i), NoteType::calendar,
                               u"Meeting\n" + text + u"\n:source: Work");
            // The first occurrencesBefore notes lie 1, 2, … hours before now, the rest the same
            // distances after.
            n.setDate(fnd::Date{now + (i < c.occurrencesBefore ? -3600.0 * (i + 1) : 3600.0 * (i + 1))});
            notes.push_back(n);
        }
        NoteR markedCopy = makeNote(fnd::u8(text.substr(0, 1)) + "marked", NoteType::calendar, text);
        markedCopy.setDeleteDate(7);
        notes.push_back(markedCopy);
        store(notes);

        NoteR deleted = makeNote("deleted", NoteType::calendar, text);
        deleted.setDate(fnd::Date{now});
        NotesUtil::checkSpamCalEvents(deleted, c.onlyEarlier);
        settle();
        // An alert raised in one case stays open, so dismissAlert closes it before the next case.
        EXPECT_EQ(alert() != nullptr, c.asks);
        dismissAlert();
    }
    // Only calendar notes are checked; a journal note with a long enough text raises nothing.
    NoteR journal = makeNote("journal", NoteType::journal, std::u16string(51, u'b'));
    NotesUtil::checkSpamCalEvents(journal, false);
    settle();
    EXPECT_EQ(alert(), nullptr) << "only calendar notes";
}

// Tapping Yes, the second action, removes the three stored copies and their calendar events, each
// with the removal flag set, keeps the unrelated note and posts one refetch; the message states a
// count of 3.
TEST_F(MaintenanceTest, SpamAnswerYesDeletesTheCopiesAndTheirEvents) {
    const std::u16string text = u"Weekly sync with the team about the roadmap, 会议室 3 每周";
    ASSERT_GE(text.size(), 51u);
    std::vector<NoteR> notes;
    for (const char* id : {"s1", "s2", "s3"}) notes.push_back(makeNote(id, NoteType::calendar, text + u"\n:source: X"));
    notes.push_back(makeNote("keep", NoteType::calendar, u"Other event"));
    store(notes);

    NotesUtil::checkSpamCalEvents(makeNote("deleted", NoteType::calendar, text), false);
    settle();
    auto a = alert();
    ASSERT_TRUE(a);
    const std::string lang = stringForOption(forceLocKey);
    EXPECT_EQ(a->alertTitle(), localizedText(lang, "LooksLikeSpamEvent"));
    EXPECT_EQ(a->message, u"\n" + localizedText(lang, "DeleteAllSpamOccurrences") + localizedText(lang, "ThereAre") +
                              sp() + u"3" + sp() + localizedText(lang, "entries"));
    ASSERT_EQ(a->actions().size(), 2u);
    EXPECT_EQ(a->actions()[0]->title(), localizedText(lang, "No"));
    EXPECT_EQ(a->actions()[1]->title(), localizedText(lang, "Yes"));

    dispatch::MainLoop::runFor(0.5);
    a->tapAction(1);
    settle(0.1);
    EXPECT_EQ(storedIds(), (Ids{"keep"}));
    Ids removedEvents;
    for (const auto& [note, removing] : calendar->removals) {
        EXPECT_TRUE(removing);
        removedEvents.insert(note.id());
    }
    EXPECT_EQ(removedEvents, (Ids{"s1", "s2", "s3"}));
    EXPECT_EQ(refetchTimes.size(), 1u);
}

// Calendar notes whose source or destination names Home, "iCloud - home" included, are removed at
// about half-second intervals, the first at once; the Work note and the note-type one stay. One
// refetch follows about 2.02 s after the start.
TEST_F(MaintenanceTest, CalendarTitleRemovalIsSpacedAndEndsWithARefetch) {
    store({makeNote("h1", NoteType::calendar, u"A\n:source: Home"),
           makeNote("h2", NoteType::calendar, u"B\n:source: iCloud - home"),
           makeNote("h3", NoteType::calendar, u"C\n:destination: Home"), makeNote("w", NoteType::calendar, u":source: Work"),
           makeNote("n", NoteType::note, u":source: Home")});
    toBg([] { NotesUtil::removeCalEventsFromCalTitles({u"Home"}); });
    settle(0.1);
    EXPECT_EQ(storedIds().size(), 4u) << "the first at once";
    settle(0.5);
    EXPECT_EQ(storedIds().size(), 3u);
    settle(0.5);
    EXPECT_EQ(storedIds(), (Ids{"w", "n"}));
    settle(0.7);  // 1.8 s
    EXPECT_TRUE(refetchTimes.empty());
    settle(0.4);
    ASSERT_EQ(refetchTimes.size(), 1u);
    EXPECT_NEAR(refetchTimes[0], 2.02, 0.03);
}

// With no titles nothing is removed, yet a refetch still comes about 0.52 s after the start.
TEST_F(MaintenanceTest, EmptyTitleListDeletesNothingAndRefetchesAfterAboutHalfASecond) {
    store({makeNote("h1", NoteType::calendar, u"A\n:source: Home")});
    toBg([] { NotesUtil::removeCalEventsFromCalTitles({}); });
    settle(0.45);
    EXPECT_TRUE(refetchTimes.empty());
    settle(0.2);
    ASSERT_EQ(refetchTimes.size(), 1u);
    EXPECT_NEAR(refetchTimes[0], 0.52, 0.03);
    EXPECT_EQ(storedIds(), (Ids{"h1"}));
}

// updateNoteCount lists unmarked notes latest date first and announces a count of 6 0.02 s later.
// syncCandidateNotes(false) keeps notes whose update is above iceThreshold (5000 itself is out),
// marked ones included, and drops calendar notes more than 2419200 s (28 days) ahead. With true
// the threshold is ignored but the calendar cut stays, the order is latest date first, and a count
// is announced again.
TEST_F(MaintenanceTest, NoteCountAndSyncListing) {
    const double now = fnd::Date::now().secondsSince1970;
    syncer->iceThreshold = 5000;
    auto note = [&](const std::string& id, const std::string& type, double date, std::int64_t update,
                    std::int64_t deleteDate = 0) {
        NoteR n = makeNote(id, type);
        n.setDate(fnd::Date{date});
        n.setUpdate(update);
        n.setDeleteDate(deleteDate);
        return n;
    };
    store({note("old", NoteType::note, now - 100, 4000), note("fresh", NoteType::note, now - 200, 6000),
           note("iceEdge", NoteType::note, now - 300, 5000),
           note("calFar", NoteType::calendar, now + 2419200 + 1, 6000),
           note("calEdge", NoteType::calendar, now + 2419200, 6000),
           note("noteFar", NoteType::note, now + 9999999, 6000),
           note("marked", NoteType::note, now - 400, 6000, 77)});

    std::vector<int> counts;
    auto token = addNotifObserver(notifNoteCountUpdated, [&](const fnd::Notification& n) {
        counts.push_back(*std::static_pointer_cast<int>(n.object));
    });
    std::vector<std::string> order;
    NotesUtil::updateNoteCount([&](const odb::Results& r) {
        for (const auto& o : r) order.push_back(o.primaryKey());
    });
    EXPECT_EQ(order, (std::vector<std::string>{"noteFar", "calFar", "calEdge", "old", "fresh", "iceEdge"}));
    EXPECT_TRUE(counts.empty()) << "announced 0.02 s later";
    settle(0.05);
    EXPECT_EQ(counts, (std::vector<int>{6}));

    Ids listed;
    NotesUtil::syncCandidateNotes(false, [&](const odb::Results& r) {
        for (const auto& o : r) listed.insert(o.primaryKey());
    });
    EXPECT_EQ(listed, (Ids{"fresh", "calEdge", "noteFar", "marked"}));
    settle(0.05);
    EXPECT_EQ(counts.size(), 1u) << "only the full listing announces a count";

    order.clear();
    NotesUtil::syncCandidateNotes(true, [&](const odb::Results& r) {
        for (const auto& o : r) order.push_back(o.primaryKey());
    });
    EXPECT_EQ(order, (std::vector<std::string>{"noteFar", "calEdge", "old", "fresh", "iceEdge", "marked"}));
    settle(0.05);
    EXPECT_EQ(counts, (std::vector<int>{6, 6}));
}

// The match is case-insensitive on part of the text, skips marked notes and returns a detached
// copy; zero or several matches log "expect 1 but got", and with two matches one is still
// returned.
TEST_F(MaintenanceTest, FirstMultiDayEventExpectsExactlyOne) {
    NoteR first = makeNote("first", NoteType::calendar, u"Trip to Oslo\n:source: Home");
    first.setMeta("calMultiDay,calMultiDayFirst");
    NoteR later = makeNote("later", NoteType::calendar, u"Trip to Oslo\n:source: Home");
    later.setMeta("calMultiDay");
    NoteR markedFirst = first;
    markedFirst.setId("markedFirst");
    markedFirst.setDeleteDate(3);
    store({first, later, markedFirst});

    LogCapture log;
    auto found = NotesUtil::firstMultiDayCalEvent(u"trip to oslo");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id(), "first");
    EXPECT_FALSE(found->isManaged());
    EXPECT_EQ(log.count("expect 1 but got"), 0u);

    EXPECT_FALSE(NotesUtil::firstMultiDayCalEvent(u"Bergen"));
    EXPECT_EQ(log.count("expect 1 but got"), 1u);

    NoteR second = first;
    second.setId("second");
    store({second});
    EXPECT_TRUE(NotesUtil::firstMultiDayCalEvent(u"Oslo"));
    EXPECT_EQ(log.count("expect 1 but got"), 2u);
}

TEST_F(MaintenanceTest, StarToggleMovesAnOverdueTodoToTodayAndBack) {
    const fnd::Date today = startOfDay(fnd::Date::now());
    NoteR overdue = makeNote("overdue", NoteType::todo, u"- [ ] call mum");
    const fnd::Date yesterdayAt = today.addingSeconds(-86400 + 8 * 3600 + 30 * 60 + 45.6);  // 08:30:45.6
    overdue.setDate(yesterdayAt);

    auto [starred, message] = NotesUtil::toggleTodoStar(overdue);
    EXPECT_TRUE(starred);
    EXPECT_FALSE(message);
    EXPECT_EQ(starredIdToOriginalDateMap().at("overdue"), wholeSecs(yesterdayAt));
    EXPECT_EQ(overdue.date(), today.addingSeconds(8 * 3600 + 30 * 60)) << "today at 08:30:00";

    std::tie(starred, message) = NotesUtil::toggleTodoStar(overdue);
    EXPECT_FALSE(starred);
    EXPECT_FALSE(message);
    // The .6 fraction of the original is lost, because only whole seconds were saved.
    EXPECT_EQ(overdue.date().secondsSince1970, static_cast<double>(wholeSecs(yesterdayAt)));
    EXPECT_EQ(stringForOption(UserSetting::starredIdToOriginalDates), "");

    NoteR upcoming = makeNote("upcoming", NoteType::todo, u"- [ ] plan");
    upcoming.setDate(today.addingSeconds(86400 + 60));
    std::tie(starred, message) = NotesUtil::toggleTodoStar(upcoming);
    EXPECT_TRUE(starred);
    EXPECT_EQ(upcoming.date(), today.addingSeconds(86400 + 60)) << "not overdue: the date stays";
}

TEST_F(MaintenanceTest, OnlyUnfinishedTodosCanBeStarred) {
    NoteR done = makeNote("done", NoteType::todo, u"- [ ] a");
    done.setIsDone(true);
    NoteR allTicked = makeNote("allTicked", NoteType::todo, u"- [v] a\n- [-] b");
    for (NoteR* n : {&done, &allTicked}) {
        const fnd::Date before = n->date();
        auto [starred, message] = NotesUtil::toggleTodoStar(*n);
        EXPECT_FALSE(starred);
        EXPECT_EQ(message, loc("CanOnlyStarUnfinishedTodo"));
        EXPECT_EQ(n->date(), before);
    }
    EXPECT_EQ(stringForOption(UserSetting::starredIdToOriginalDates), "");
}

// Since "abc123" occurs inside the starred id "xxabc123", the toggle treats the note as starred
// and returns unstarred; with no original date of its own the date stays, and the other id's entry
// is kept.
TEST_F(MaintenanceTest, AnIdInsideAnotherStarredIdCountsAsStarred) {
    star("xxabc123", 42);
    NoteR n = makeNote("abc123", NoteType::todo, u"- [ ] a");
    n.setDate(startOfDay(fnd::Date::now()).addingSeconds(-86400));
    const fnd::Date before = n.date();
    auto [starred, message] = NotesUtil::toggleTodoStar(n);
    EXPECT_FALSE(starred);
    EXPECT_FALSE(message);
    EXPECT_EQ(n.date(), before) << "no entry of its own: no original date";
    EXPECT_EQ(starredIdToOriginalDateMap().count("xxabc123"), 1u);
}

// dueStarredDate gives nothing for a note at today's start and, for one a second before it, today
// at 23:59 with the seconds dropped.
TEST(RepeaterTest, DueStarredDateOnlyForNotesBeforeToday) {
    const fnd::Date today = startOfDay(fnd::Date::now());
    NoteR n;
    n.setDate(today);
    EXPECT_FALSE(Repeater::dueStarredDate(n, today, components(today))) << "today's start is not before today";
    n.setDate(today.addingSeconds(-1));  // 23:59:59 yesterday
    EXPECT_EQ(Repeater::dueStarredDate(n, today, components(today)), today.addingSeconds(23 * 3600 + 59 * 60));
}
