/*
 * Exercises updateNoteDate, which moves a note to a new start, sets or clears its end, optionally
 * writes it, and for calendar notes also sends an update to the calendar and reports the outcome
 * to a callback. Each test stores a note, calls updateNoteDate, runs settle() so queued writes
 * land, then reads the stored record back with rlmNote and checks the recording calendar's
 * accessRequests and updates. All times come from at(hour) on a day start two days ahead, so hours
 * of 24 and above reach into the following days. Outcomes gathers whatever the callback receives,
 * so a test can check how often it was called and with what.
 */
#include <gtest/gtest.h>

#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/RlmWrite.h"
#include "platform/dispatch/Dispatch.h"
#include "tests/Zendle/Models/ModelsTestSupport.h"

using namespace zendle;
using zendle_test::LogCapture;
using zendle_test::StoreTest;
using zendle_test::storeRecord;

namespace {

// Seconds per hour and per day, used to build dates as offsets from the fixture's day start.
constexpr double kHour = 3600;
constexpr double kDay = 86400;

// Records every call of an outcome callback, including calls that carry no outcome, so tests can
// check both the count and the values.
struct Outcomes {
    int calls = 0;
    std::vector<std::optional<CalEventUpdateOutcome>> received;
    // The returned function captures this, so the Outcomes must outlive every call; each test
    // keeps it in scope past settle(), when queued work may still call it.
    std::function<void(std::optional<CalEventUpdateOutcome>)> block() {
        return [this](std::optional<CalEventUpdateOutcome> o) {
            ++calls;
            received.push_back(o);
        };
    }
};

}  // namespace

class DateMoveTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Starting two days ahead keeps every at(hour) used here after now; at(24) is the next
        // day's start and at(33) is 09:00 on it.
        day = startOfDay(fnd::Date::now()).addingSeconds(2 * kDay);
    }
    // Builds an unstored calendar note spanning startHour to endHour of the fixture day; meta
    // carries whatever calendar flags a test needs and is empty by default.
    NoteR calendarNote(double startHour, double endHour, const std::string& meta = "") const {
        NoteR n;
        n.setType(NoteType::calendar);
        n.setText(u"Dentist\n:destination: Home");
        n.setDate(at(startHour));
        n.setEndDate(at(endHour));
        n.setMeta(meta);
        return n;
    }
    fnd::Date at(double hour) const { return day.addingSeconds(hour * kHour); }

    fnd::Date day;  // a day start two days ahead
};

TEST_F(DateMoveTest, OrdinaryNotesOnlyMoveAndAreWritten) {
    struct Case {
        const char* type;
        std::optional<double> newEndHour;
    } cases[] = {{NoteType::note, std::nullopt}, {NoteType::todo, 18.0}, {NoteType::journal, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        NoteR note;
        note.setType(c.type);
        note.setText(u"Body");
        note.setDate(at(9));
        note.setEndDate(at(10));
        storeRecord(note);
        // The 30 s step means a stamp taken by the move differs from any taken at storing, so the
        // update check below proves a fresh stamp.
        dispatch::Clock::advance(30);

        Outcomes outcomes;
        std::optional<fnd::Date> newEnd;
        if (c.newEndHour) newEnd = at(*c.newEndHour);
        updateNoteDate(note, at(9), at(15), newEnd, std::nullopt, true, outcomes.block());
        EXPECT_EQ(note.date(), at(15));
        // With no new end the end is cleared to Date{0}, not kept at at(10).
        EXPECT_EQ(note.endDate(), newEnd.value_or(fnd::Date{0}));
        settle();

        auto stored = rlmNote(genRlm(), note.id());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->date(), at(15));
        EXPECT_EQ(stored->endDate(), newEnd.value_or(fnd::Date{0}));
        EXPECT_EQ(stored->update(), nowSecs()) << "written with a new stamp";
        EXPECT_EQ(calendar->accessRequests, 0);
        EXPECT_EQ(outcomes.calls, 0);
    }
}

// With the write flag false only the caller's copy moves while the store keeps at(9); a null
// callback is accepted.
TEST_F(DateMoveTest, WithoutUpdateNoteNothingIsWritten) {
    NoteR note;
    note.setDate(at(9));
    storeRecord(note);
    updateNoteDate(note, at(9), at(11), std::nullopt, std::nullopt, false, nullptr);
    settle();
    EXPECT_EQ(note.date(), at(11));
    EXPECT_EQ(rlmNote(genRlm(), note.id())->date(), at(9));
}

// Moving 10:00–11:00 to 14:00 with no new end sends the calendar 14:00–15:00, both for a plain
// event and for the first day of a multi-day one, and the callback reports updated exactly once.
TEST_F(DateMoveTest, ACalendarEventKeepsItsLengthWhenMovedWithoutANewEnd) {
    for (const std::string meta : {"", "calMultiDayFirst,calMultiDay"}) {
        SCOPED_TRACE(meta);
        calendar->updates.clear();
        NoteR note = calendarNote(10, 11, meta);
        storeRecord(note);
        Outcomes outcomes;
        // The text passed here becomes the previous original, which the calendar update uses to
        // find the event as it stood before the move.
        updateNoteDate(note, at(10), at(14), std::nullopt, u"Dentist (old text)", true, outcomes.block());
        settle();

        ASSERT_EQ(calendar->updates.size(), 1u);
        const auto& u = calendar->updates[0];
        EXPECT_EQ(u.previous.dates, std::vector<fnd::Date>{at(10)});
        EXPECT_EQ(u.previous.endDate, at(11));
        EXPECT_EQ(u.previous.original, u"Dentist (old text)") << "the old text finds the existing event";
        EXPECT_EQ(u.next.dates, std::vector<fnd::Date>{at(14)});
        EXPECT_EQ(u.next.endDate, at(15));
        EXPECT_EQ(u.next.original, note.text());
        EXPECT_FALSE(u.next.isAllDay);
        EXPECT_TRUE(u.askAboutFutureEvent);
        ASSERT_EQ(outcomes.calls, 1);
        ASSERT_TRUE(outcomes.received[0]);
        EXPECT_TRUE(outcomes.received[0]->updated);

        auto stored = rlmNote(genRlm(), note.id());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->date(), at(14));
        EXPECT_EQ(stored->endDate(), fnd::Date{0}) << "the note's end follows the given new end (none)";
    }
}

// Meta gains allDay after its existing flags when the span covers whole days (0 to 24, then 24 to
// 48) without repeating it, and loses it when moved to 33–34, which is 09:00–10:00 on the next
// day.
TEST_F(DateMoveTest, WholeDaysMarkTheNoteAllDayOnceAndTimedHoursClearTheMark) {
    NoteR note = calendarNote(10, 11, "calRepeating");
    storeRecord(note);

    // Moved to cover whole days, twice.
    updateNoteDate(note, at(10), at(0), at(24), std::nullopt, true, nullptr);
    EXPECT_EQ(note.meta(), "calRepeating,allDay");
    updateNoteDate(note, at(0), at(24), at(48), std::nullopt, true, nullptr);
    EXPECT_EQ(note.meta(), "calRepeating,allDay") << "the mark is added once";
    ASSERT_EQ(calendar->updates.size(), 2u);
    EXPECT_TRUE(calendar->updates[1].next.isAllDay);
    EXPECT_EQ(calendar->updates[1].next.dates, std::vector<fnd::Date>{at(24)});

    // Moved to timed hours.
    updateNoteDate(note, at(24), at(33), at(34), std::nullopt, true, nullptr);
    EXPECT_EQ(note.meta(), "calRepeating");
    ASSERT_EQ(calendar->updates.size(), 3u);
    EXPECT_FALSE(calendar->updates[2].next.isAllDay);
    settle();
    EXPECT_EQ(rlmNote(genRlm(), note.id())->meta(), "calRepeating") << "the write stores the changed meta";
}

// A calMultiDay note without calMultiDayFirst is a later day of its event: the call logs once,
// asks no calendar access, never calls back and leaves meta alone, but the note's own dates still
// move and are written.
TEST_F(DateMoveTest, ALaterDayOfAMultiDayEventLeavesTheCalendarAlone) {
    NoteR note = calendarNote(0, 24, "calMultiDay,allDay");
    storeRecord(note);
    LogCapture log;
    Outcomes outcomes;
    updateNoteDate(note, at(0), at(10), at(11), std::nullopt, true, outcomes.block());
    settle();
    EXPECT_EQ(log.count("Shouldn't updateNoteDate for NoteMeta.calMultiDay note"), 1u);
    EXPECT_EQ(calendar->accessRequests, 0);
    EXPECT_TRUE(calendar->updates.empty());
    EXPECT_EQ(outcomes.calls, 0);
    EXPECT_EQ(note.meta(), "calMultiDay,allDay") << "the all-day mark is left alone";
    auto stored = rlmNote(genRlm(), note.id());
    EXPECT_EQ(stored->date(), at(10)) << "its own date still moves";
    EXPECT_EQ(stored->endDate(), at(11));
}

// When the calendar refuses access, the callback is told once with an empty outcome and the note
// is still written at its new date.
TEST_F(DateMoveTest, RefusedCalendarAccessStillMovesTheNote) {
    calendar->grantAccess = false;
    NoteR note = calendarNote(10, 11);
    storeRecord(note);
    Outcomes outcomes;
    updateNoteDate(note, at(10), at(12), std::nullopt, std::nullopt, true, outcomes.block());
    settle();
    EXPECT_EQ(calendar->accessRequests, 1);
    EXPECT_TRUE(calendar->updates.empty());
    ASSERT_EQ(outcomes.calls, 1) << "told once";
    EXPECT_FALSE(outcomes.received[0].has_value()) << "with no outcome";
    EXPECT_EQ(rlmNote(genRlm(), note.id())->date(), at(12));
}
