/*
 * Checks how DataCo deletes, marks and restores notes in a store prepared by the DataCoStoreTest
 * fixture. A plain delete removes the note. A mark keeps it with a delete date. A missing note or
 * a call off the main thread answers false. The fixture's calendar and syncer records show the
 * follow-up work each call asked for. A second fixture opens an alert window, so calendar
 * deletions can be checked through the alert they show and answered by tapping its actions.
 * settle() comes after any step whose effect lands later on the main loop.
 */
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Helper/Session.h"
#include "Zendle/Markdown/Mark.h"
#include "Zendle/Models/DataCo.h"
#include "Zendle/Models/NotesUtil.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/Shared/SharedGroup.h"
#include "Zendle/Models/Shared/WidgetItem.h"
#include "Zendle/Utils/Loc.h"
#include "platform/foundation/Text.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/widgets/WidgetCenter.h"
#include "tests/Zendle/Models/ModelsTestSupport.h"

using namespace zendle;
using zendle_test::LogCapture;
using zendle_test::StoreTest;

namespace {

void store(const std::vector<NoteR>& notes) { zendle_test::storeNotes(notes); }

// Only the type and text are set; every other field keeps NoteR's defaults.
NoteR note(const std::string& type, const std::u16string& text) {
    NoteR n;
    n.setType(type);
    n.setText(text);
    return n;
}

// Reads the note again by id through genRlm(); an empty optional means the note is no longer
// stored.
std::optional<NoteR> stored(const std::string& id) { return rlmNote(genRlm(), id); }

std::size_t todoReloads() {
    std::size_t n = 0;
    for (auto& kind : widgetCenter().reloadedKinds()) n += kind == widgetKindTodos;
    return n;
}

}  // namespace

class DataCoDeleteTest : public zendle_test::DataCoStoreTest {};

TEST_F(DataCoDeleteTest, RemovesOrMarksTheStoredNote) {
    NoteR plain = note(NoteType::note, u"gone"), marked = note(NoteType::note, u"marked");
    store({plain, marked});
    ASSERT_EQ(dc().totalCount(), 2);

    // With the mark flag false the note is gone before any settle, and the call answers true
    // because the note was found.
    EXPECT_TRUE(dc().deleteNote("test", plain.detached(), false, false));
    EXPECT_FALSE(stored(plain.id()).has_value()) << "removed at once on the main thread";
    EXPECT_EQ(dc().totalCount(), 1) << "the live set follows";

    EXPECT_TRUE(dc().deleteNote("test", marked.detached(), true, false));
    // The marked deletion's effect is checked only after settle, unlike the plain one above.
    settle();
    auto after = stored(marked.id());
    ASSERT_TRUE(after.has_value()) << "a mark keeps the note";
    // A delete date above zero is what marks the note as deleted while it stays stored.
    EXPECT_GT(after->deleteDate(), 0);
    EXPECT_EQ(dc().totalCount(), 0);
    EXPECT_TRUE(calendar->removals.empty()) << "no calendar follow-up for a plain note";
}

TEST_F(DataCoDeleteTest, AMissingNoteAnswersFalseAndRunsNoFollowUp) {
    NoteR cal = note(NoteType::calendar, u":source: Work");
    // The note was never stored, so both the plain and the marking call answer false; settle then
    // gives a late calendar follow-up time to show.
    EXPECT_FALSE(dc().deleteNote("test", cal, false, false));
    EXPECT_FALSE(dc().deleteNote("test", cal, true, false));
    settle();
    EXPECT_TRUE(calendar->removals.empty());
}

TEST_F(DataCoDeleteTest, OffTheMainThreadNothingIsDeleted) {
    NoteR n = note(NoteType::note, u"stay");
    store({n});
    LogCapture log;
    bool answer = true;
    // Both log lines must appear exactly once, and the stored note must survive the refused call.
    std::thread t([&] { answer = DataCo::shared().deleteNote("bg", n, false, false); });
    t.join();
    EXPECT_FALSE(answer);
    EXPECT_EQ(log.count("Assert on Main Thread failed!!"), 1u);
    EXPECT_EQ(log.count("delete src:bg should be called on main"), 1u);
    EXPECT_TRUE(stored(n.id()).has_value());
}

TEST_F(DataCoDeleteTest, MarkingFromTheSyncerLogsAndStillMarks) {
    NoteR n = note(NoteType::note, u"both flags");
    store({n});
    LogCapture log;
    // Both the mark and the syncer flags are set: one warning is logged, yet the note is still
    // marked.
    EXPECT_TRUE(dc().deleteNote("test", n, true, true));
    settle();
    EXPECT_EQ(log.count("shouldn't have both isMark & isFromSyncer"), 1u);
    ASSERT_TRUE(stored(n.id()).has_value());
    EXPECT_GT(stored(n.id())->deleteDate(), 0);
}

TEST_F(DataCoDeleteTest, TodoDeletionsWithinTheDelayPublishOnce) {
    NoteR a = note(NoteType::todo, u"- [ ] a"), b = note(NoteType::todo, u"- [ ] b");
    store({a, b});
    // Reload requests made while storing are cleared, so only the deletions below are counted.
    widgetCenter().clearReloadRequestsForTesting();

    EXPECT_TRUE(dc().deleteNote("test", a, false, false));
    auto first = NotesUtil::pendingTodosUpdate();
    ASSERT_TRUE(first.has_value()) << "the publication waits as the pending one";
    // The second deletion comes before settle, while the first publication is still pending, so it
    // takes that publication's place.
    EXPECT_TRUE(dc().deleteNote("test", b, false, false));
    settle();
    EXPECT_EQ(todoReloads(), 1u) << "the second deletion replaced the first publication";

    NoteR c = note(NoteType::todo, u"- [ ] c");
    store({c});
    // This deletion comes after the earlier ones settled, so it publishes again and the count
    // reaches 2.
    EXPECT_TRUE(dc().deleteNote("test", c, false, false));
    settle();
    EXPECT_EQ(todoReloads(), 2u);
}

TEST_F(DataCoDeleteTest, RestoreClearsTheMarkAndGoesToSync) {
    NoteR n = note(NoteType::note, u"back again");
    // An old delete date makes the note count as deleted, hence the total of 0 before the restore.
    n.setDeleteDate(nowSecs() - 100);
    n.setUpdate(nowSecs() - 100);
    store({n});
    ASSERT_EQ(dc().totalCount(), 0);

    // Moving the clock by 5 s makes nowSecs() differ from the stored stamp, so the touched update
    // can be told apart.
    dispatch::Clock::advance(5);
    dc().restore(n.id());
    settle();
    auto after = stored(n.id());
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->deleteDate(), 0);
    EXPECT_EQ(after->update(), nowSecs()) << "the stamp is touched";
    EXPECT_EQ(dc().totalCount(), 1) << "the live set shows it again";
    // The syncer's record is read under its mutex.
    std::lock_guard<std::mutex> l(syncer->m);
    ASSERT_EQ(syncer->notesUpserted.size(), 1u);
    EXPECT_EQ(syncer->notesUpserted[0].id(), n.id());
}

TEST_F(DataCoDeleteTest, RestoringAMissingIdOnlyLogs) {
    LogCapture log;
    dc().restore("no-such-note");
    settle();
    EXPECT_EQ(log.count("Expect note for:no-such-note"), 1u);
    EXPECT_EQ(rlmNotes(genRlm()).count(), 0u);
    std::lock_guard<std::mutex> l(syncer->m);
    EXPECT_TRUE(syncer->notesUpserted.empty());
}

class DataCoCalendarDeleteTest : public DataCoDeleteTest {
protected:
    // The alert window opens after the base setup and closes after the base teardown, so it spans
    // every calendar test.
    void SetUp() override {
        DataCoDeleteTest::SetUp();
        alerts.open();
    }
    void TearDown() override {
        DataCoDeleteTest::TearDown();
        alerts.close();
    }
    std::shared_ptr<ui::AlertController> shownAlert() {
        return alerts.alert();
    }
    zendle_test::AlertWindow alerts;
};

TEST_F(DataCoCalendarDeleteTest, ACalendarNotChosenForSyncIsAskedAbout) {
    calendar->syncTitles = {u"Home"};
    calendar->viewOnlyTitles = {u"Holidays"};
    // The source mark's value "iCloud - Work" matches neither the sync list nor the view-only
    // list, so deleting asks the user.
    NoteR n = note(NoteType::calendar, u"Dentist\n:source: iCloud - Work");
    store({n});
    ASSERT_EQ(markValueInText(Mark::source, n.text()), std::u16string(u"iCloud - Work"));

    EXPECT_TRUE(dc().deleteNote("test", n, false, false));
    ASSERT_EQ(calendar->removals.size(), 1u);
    // The second field of the recorded removal is true for this deletion.
    EXPECT_TRUE(calendar->removals[0].second) << "the event deletion mode";
    EXPECT_EQ(calendar->removals[0].first.id(), n.id());

    auto alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), std::optional<std::u16string>(loc("EventCalNotSelected") + u" - iCloud - Work"));
    EXPECT_EQ(alert->message, std::optional<std::u16string>(u"\n" + loc("DeleteAllEventsFromThisCal")));
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), std::optional<std::u16string>(loc("No")));
    EXPECT_EQ(alert->actions()[1]->title(), std::optional<std::u16string>(loc("Yes")));
}

TEST_F(DataCoCalendarDeleteTest, TitlesAreMatchedByContainmentWithoutTheICloudPrefix) {
    // A case asks only when no title matches the source or destination value once the "iCloud - "
    // prefix is dropped. Case 2: "Work" lies inside "Team Work". Case 3: "Wo" and "rk" stay
    // separate, so nothing matches. Case 4: "Wo" and "rk" from the two lists join into "Work".
    struct Case {
        std::u16string text;
        std::vector<std::u16string> sync, viewOnly;
        bool asks;
    } cases[] = {
        {u":source: iCloud - Work", {u"Work"}, {}, false},
        {u":destination: Work", {}, {u"Team Work"}, false},  // part of a chosen title
        {u":source: Work", {u"Wo", u"rk"}, {}, true},         // ",": the entries stay apart
        {u":source: Work", {u"Wo"}, {u"rk"}, false},           // the two lists are run together
        {u"no marks", {}, {}, false},
    };
    for (const auto& c : cases) {
        calendar->syncTitles = c.sync;
        calendar->viewOnlyTitles = c.viewOnly;
        NoteR n = note(NoteType::calendar, c.text);
        store({n});
        EXPECT_TRUE(dc().deleteNote("test", n, false, false));
        // Draining the main loop lets a pending alert appear before it is looked for.
        dispatch::MainLoop::drain();
        auto alert = shownAlert();
        EXPECT_EQ(alert != nullptr, c.asks) << fnd::u8(c.text);
        if (alert) {
            settle(0.5);  // the presentation ends before the user can answer
            // Tapping "No" dismisses the alert so the next case starts without one.
            EXPECT_TRUE(alert->tapAction(0));
            settle(0.5);
        }
    }
}

TEST_F(DataCoCalendarDeleteTest, YesRemovesTheNotesOfThatCalendar) {
    NoteR n = note(NoteType::calendar, u"Dentist\n:source: Work");
    NoteR same = note(NoteType::calendar, u"Gym\n:source: Work");
    NoteR other = note(NoteType::calendar, u"Lunch\n:source: Home");
    store({n, same, other});
    // "Work" is missing from the sync list, so deleting n asks whether to drop that calendar's
    // notes.
    calendar->syncTitles = {u"Home"};

    ASSERT_TRUE(dc().deleteNote("test", n, false, false));
    auto alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    settle(0.5);
    ASSERT_TRUE(alert->tapAction(1));  // "Yes"
    // The longer settle gives the removal of the remaining "Work" notes time to finish; the "Home"
    // note must survive.
    settle(2);
    EXPECT_FALSE(stored(same.id()).has_value());
    EXPECT_TRUE(stored(other.id()).has_value());
}

TEST_F(DataCoCalendarDeleteTest, AChosenCalendarRunsTheSpamCheckWithTheDeletionFlag) {
    const std::u16string body = u"Weekly webinar: grow your savings fast, join now! Weekly webinar again\n:source: Work";
    ASSERT_GE(body.size(), 51u);
    calendar->syncTitles = {u"Work"};
    const fnd::Date now = fnd::Date::now();
    struct Case {
        bool flag;          // what the event deletion reports: only earlier copies count
        double copiesAt;    // seconds from the deleted note's date
        bool asks;
    } cases[] = {{true, -3600, true}, {true, 3600, false}, {false, 3600, true}};
    for (const auto& c : cases) {
        calendar->removalFlag = c.flag;
        NoteR n = note(NoteType::calendar, body);
        n.setDate(now);
        std::vector<NoteR> notes{n};
        for (int k = 0; k < 3; ++k) {
            NoteR copy = note(NoteType::calendar, body);
            // The three copies are spaced one second apart, starting at copiesAt from the deleted
            // note's date.
            copy.setDate(now.addingSeconds(c.copiesAt + k));
            notes.push_back(copy);
        }
        store(notes);
        ASSERT_TRUE(dc().deleteNote("test", n, false, false));
        settle();
        auto alert = shownAlert();
        EXPECT_EQ(alert != nullptr, c.asks) << c.flag << " " << c.copiesAt;
        if (alert) {
            EXPECT_EQ(alert->alertTitle(), std::optional<std::u16string>(loc("LooksLikeSpamEvent")));
            settle(0.5);
            EXPECT_TRUE(alert->tapAction(0));  // "No"
            settle(0.5);
        }
        // Leave no copies for the next case.
        auto rlm = genRlm();
        // Clearing every note keeps one case's copies from counting in the next.
        rlmWrite(rlm, [&] { rlm->removeAll(NoteR::className); });
    }
}
