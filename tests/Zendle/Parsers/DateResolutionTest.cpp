/*
 * Checks how resolveDate and resolveEventDates turn parsed components into concrete dates against
 * a fixed clock. Each test first sets the manual clock and the parser state's reference moment to
 * the same instant. It then fills the fields of state and event that the parsing steps would fill
 * and calls one of the fixture's two wrappers. resolveDate reports how far it moved a start
 * through daysAdded, hoursAdded and monthsAdded, while resolveEventDates appends to event.dates
 * and may set event.endDate and the state's til fields. Table-driven tests run each row under
 * SCOPED_TRACE so that a failing row names itself.
 */
#include "Zendle/Parsers/CalParser/DateResolution.h"

#include <gtest/gtest.h>

#include "Zendle/Parsers/CalParser/CalParserState.h"
#include "platform/dispatch/Dispatch.h"
#include "tests/Zendle/Parsers/PhraseTestSupport.h"

namespace zendle {
namespace {

using zendle_test::PhraseTest;
using Unit = CalEvent::RepeatUnit;

// Leaves every date field unset, so the resolver has to take the day from the state's components
// and offset.
fnd::DateComponents timeOf(int hour, int minute) {
    fnd::DateComponents t;
    t.hour = hour, t.minute = minute;
    return t;
}

// One state and one event are shared by all the steps of a test, and resolution writes into both,
// so looping tests rebuild them for each row.
class DateResolutionTest : public PhraseTest {
protected:
    CalParserState state;
    CalEvent event;

    // The clock and the reference moment at the given local time.
    void at(int year, int month, int day, int hour, int minute = 0) {
        const fnd::Date now = local(year, month, day, hour, minute);
        // The clock is set as well as the state because the last test checks an existing end date
        // against the clock's now, not the state's.
        dispatch::Clock::setDate(now.secondsSince1970);
        state.reset(now);
    }

    // Tests steer resolution only through the state's dateComps and dateOffset and the event's
    // foundDate and daysOfWeek; rollIfPast defaults to true, as in ordinary parsing.
    ResolvedDate resolveStart(fnd::DateComponents time, bool rollIfPast = true) {
        return resolveDate(state, time, state.dateComps, state.dateOffset, event.foundDate, event.daysOfWeek,
                           rollIfPast, event, fnd::Calendar::current());
    }
    // Passes no explicit end hour or minute, so any end comes only from the state's til fields.
    void resolveEvent(std::optional<fnd::DateComponents> start, bool rollIfPast = true) {
        resolveEventDates(state, event, start, std::nullopt, std::nullopt, rollIfPast, fnd::Calendar::current());
    }
};

// At 15:00 a "9" without am/pm is first read as 21:00, which is still ahead, so the day stays the
// 16th with hoursAdded 12. With am, or at 22:00 when 21:00 has passed too, it moves a day instead.
// 12:30 at 13:00 gets 12 hours added, hour 24, which lands on 00:30 of the 17th while daysAdded
// stays 0.
TEST_F(DateResolutionTest, APastTimeOfTodayMovesToTheAfternoonOrTheNextDay) {
    struct Case {
        const char* name;
        int nowHour, nowMinute;
        bool withoutMeridiem;
        int hour, minute;
        fnd::Date expected;
        int daysAdded, hoursAdded;
    };
    const Case cases[] = {
        {"9 without am/pm at 15:00 reads 21:00", 15, 0, true, 9, 0, local(2026, 12, 16, 21, 0), 0, 12},
        {"9 am at 15:00 is tomorrow", 15, 0, false, 9, 0, local(2026, 12, 17, 9, 0), 1, 0},
        {"9 at 22:00: 21:00 has passed too", 22, 0, true, 9, 0, local(2026, 12, 17, 9, 0), 1, 0},
        {"0:30 has no afternoon reading", 15, 0, true, 0, 30, local(2026, 12, 17, 0, 30), 1, 0},
        {"12:30 at 13:00 reads hour 24", 13, 0, true, 12, 30, local(2026, 12, 17, 0, 30), 0, 12},
        {"21:00 at 21:00 is not past", 21, 0, true, 21, 0, local(2026, 12, 16, 21, 0), 0, 0},
        {"a time still ahead stays", 8, 0, false, 9, 0, local(2026, 12, 16, 9, 0), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // at() resets the state and event is rebuilt, so a roll in one row cannot leak into the
        // next.
        at(2026, 12, 16, c.nowHour, c.nowMinute);
        state.timeWithoutMeridiem = c.withoutMeridiem;
        event = CalEvent{};
        const ResolvedDate r = resolveStart(timeOf(c.hour, c.minute));
        EXPECT_EQ(r.date, c.expected);
        EXPECT_EQ(r.daysAdded, c.daysAdded);
        EXPECT_EQ(r.hoursAdded, c.hoursAdded);
        // No row here moves a start by months: only days or hours are added.
        EXPECT_EQ(r.monthsAdded, 0);
    }
}

// 9:00 is past at 15:00, yet a typed date (foundDate) keeps it on the 16th, and so does rollIfPast
// false without a typed date.
TEST_F(DateResolutionTest, ATypedDateOrAGivenReferenceKeepsAPastTime) {
    at(2026, 12, 16, 15);
    event.foundDate = true;
    EXPECT_EQ(resolveStart(timeOf(9, 0)).date, local(2026, 12, 16, 9, 0));

    event.foundDate = false;
    EXPECT_EQ(resolveStart(timeOf(9, 0), /*rollIfPast=*/false).date, local(2026, 12, 16, 9, 0));

    // A start on another day is never moved.
    state.dateOffset.day = -1;
    EXPECT_EQ(resolveStart(timeOf(9, 0)).date, local(2026, 12, 15, 9, 0));
}

// The 9:00 start is past and the event repeats, so it moves by one repeat step even though the
// date was typed. With two weekdays the step is one day, with one weekday a full week. From
// January 31 a monthly step skips February, which has no 31st, so monthsAdded is 2. Yearly steps
// are counted in days: 366 from 2027-05-05 because 2028 is a leap year.
TEST_F(DateResolutionTest, ARepeatingStartMovesByOneStepKeepingTheTypedDay) {
    struct Case {
        const char* name;
        fnd::Date now;
        Unit unit;
        std::vector<int> daysOfWeek;
        fnd::Date expected;
        int daysAdded, monthsAdded;
    };
    const Case cases[] = {
        {"weekly on one weekday", local(2026, 12, 16, 15), Unit::week, {4}, local(2026, 12, 23, 9), 7, 0},
        {"weekly on two weekdays", local(2026, 12, 16, 15), Unit::week, {4, 6}, local(2026, 12, 17, 9), 1, 0},
        {"daily", local(2026, 12, 16, 15), Unit::day, {}, local(2026, 12, 17, 9), 1, 0},
        {"monthly", local(2026, 12, 16, 15), Unit::month, {}, local(2027, 1, 16, 9), 0, 1},
        {"monthly on the 31st skips a short month", local(2027, 1, 31, 15), Unit::month, {}, local(2027, 3, 31, 9), 0,
         2},
        {"yearly across a leap day", local(2027, 5, 5, 15), Unit::year, {}, local(2028, 5, 5, 9), 366, 0},
        {"yearly", local(2026, 1, 5, 15), Unit::year, {}, local(2027, 1, 5, 9), 365, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dispatch::Clock::setDate(c.now.secondsSince1970);
        state.reset(c.now);
        event = CalEvent{};
        event.foundDate = true;  // a typed date moves too when the event repeats
        event.repeatUnit = c.unit;
        event.repeatInterval = 1;
        event.daysOfWeek = c.daysOfWeek;
        const ResolvedDate r = resolveStart(timeOf(9, 0));
        EXPECT_EQ(r.date, c.expected);
        EXPECT_EQ(r.daysAdded, c.daysAdded);
        EXPECT_EQ(r.monthsAdded, c.monthsAdded);
    }
}

// Month 13 of 2026 is January 2027, and day 0 of it is the day before, December 31. Next, December
// 20 plus an offset of one month and 15 days gives January 20 plus 15 days, February 4, 2027.
TEST_F(DateResolutionTest, OutOfRangeComponentsCarryOver) {
    at(2026, 12, 16, 8);
    state.dateComps.month = 13, state.dateComps.day = 0;  // the last day of December
    EXPECT_EQ(resolveStart(timeOf(9, 0)).date, local(2026, 12, 31, 9, 0));
    state.dateComps.month = 12, state.dateComps.day = 20;
    state.dateOffset.month = 1, state.dateOffset.day = 15;
    EXPECT_EQ(resolveStart(timeOf(9, 0)).date, local(2027, 2, 4, 9, 0));
}

// At 15:00 the 9:00 start rolls to tomorrow. The til offset (+1 day) and the til hour follow it,
// so an end read later would be taken from the moved day.
TEST_F(DateResolutionTest, AnEndThatWasNotTypedMovesWithTheStart) {
    at(2026, 12, 16, 15);
    resolveEvent(timeOf(9, 0));
    ASSERT_EQ(event.dates.size(), 1u);
    EXPECT_EQ(event.dates[0], local(2026, 12, 17, 9, 0));
    EXPECT_EQ(state.tilDateOffset.day, 1);
    EXPECT_EQ(state.tilDateComps.hour, 9);
    EXPECT_FALSE(event.endDate);  // no end was found: the event gets none
}

// The start is typed as the 20th and the end as the 18th. For each repeat unit the expected end
// falls after the start, at a distance that depends on the unit.
TEST_F(DateResolutionTest, ARepeatsEndBeforeItsStartEndsOneRepeatLater) {
    struct Case {
        Unit unit;
        fnd::Date expectedEnd;
    };
    for (const Case& c : {Case{Unit::day, local(2026, 12, 21, 9)}, Case{Unit::week, local(2026, 12, 26, 9)},
                          Case{Unit::month, local(2027, 1, 19, 9)}, Case{Unit::year, local(2027, 12, 19, 9)}}) {
        // rawValue gives the unit's name so that a failing iteration is labelled with it.
        SCOPED_TRACE(std::string(rawValue(c.unit)));
        at(2026, 12, 16, 8);
        event = CalEvent{};
        event.foundDate = event.foundEndDate = true;
        event.repeatUnit = c.unit;
        event.repeatInterval = 1;
        state.dateComps.day = 20;     // start on the 20th
        state.tilDateComps.day = 18;  // end on the 18th
        resolveEvent(timeOf(9, 0));
        ASSERT_TRUE(event.endDate);
        EXPECT_EQ(*event.endDate, c.expectedEnd);
    }

    // With a count of two the end stands as typed.
    at(2026, 12, 16, 8);
    event = CalEvent{};
    event.foundDate = event.foundEndDate = true;
    // With repeatTimes set to 2, the end on the 18th is kept even though it comes before the
    // start.
    event.repeatUnit = Unit::day, event.repeatInterval = 1, event.repeatTimes = 2;
    state.dateComps.day = 20, state.tilDateComps.day = 18;
    resolveEvent(timeOf(9, 0));
    EXPECT_EQ(event.endDate, local(2026, 12, 18, 9));
}

// An all-day end is the last second of its day: 23:59:59 on the 18th.
TEST_F(DateResolutionTest, EndDatesOfAllDayAndSeveralStarts) {
    at(2026, 12, 16, 8);
    event.isAllDay = true;
    event.foundDate = event.foundEndDate = true;
    state.tilDateComps.day = 18;
    resolveEvent(timeOf(9, 0));
    EXPECT_EQ(event.endDate, local(2026, 12, 18, 23, 59, 59));

    // A second start replaces the end only with a later one.
    at(2026, 12, 16, 8);
    event = CalEvent{};
    event.foundDate = event.foundEndDate = true;
    state.tilDateComps.day = 18;
    // Emptying tilTimeCompsArray leaves the explicit end hour and minute given to each call as the
    // only end time.
    state.tilTimeCompsArray.clear();
    // Each call appends one start. The end becomes 17:00, stays there when 12:00 is given because
    // that is earlier, and moves to 19:00.
    resolveEventDates(state, event, timeOf(9, 0), 17, 0, true, fnd::Calendar::current());
    EXPECT_EQ(event.endDate, local(2026, 12, 18, 17));
    resolveEventDates(state, event, timeOf(10, 0), 12, 0, true, fnd::Calendar::current());
    EXPECT_EQ(event.endDate, local(2026, 12, 18, 17));
    resolveEventDates(state, event, timeOf(11, 0), 19, 0, true, fnd::Calendar::current());
    EXPECT_EQ(event.endDate, local(2026, 12, 18, 19));
    EXPECT_EQ(event.dates.size(), 3u);

    // An end date already in the past of the clock is never replaced.
    at(2026, 12, 16, 8);
    event = CalEvent{};
    // A preset end on the 10th is already behind the clock's December 16, so the typed end day 18
    // does not replace it.
    event.foundEndDate = true;
    event.endDate = local(2026, 12, 10, 9);
    state.tilDateComps.day = 18;
    resolveEvent(timeOf(9, 0));
    EXPECT_EQ(event.endDate, local(2026, 12, 10, 9));
}

}  // namespace
}  // namespace zendle
