/*
 * Tests CalEvent as a record: its empty starting state, normalizeAllDayDates and the mapping
 * between RepeatUnit and its raw text and frequency number. normalizeAllDayDates leaves timed
 * events untouched. For all-day events it moves each date to the start of its day and sets the end
 * to the end of the last day, reckoned in the event's own time zone when one is set. Dates come
 * from the local helper of PhraseTest.
 */
#include "Zendle/Parsers/CalEventRecord.h"

#include <gtest/gtest.h>

#include "tests/Zendle/Parsers/PhraseTestSupport.h"

namespace zendle {
namespace {

using zendle_test::PhraseTest;

class CalEventRecordTest : public PhraseTest {};

TEST_F(CalEventRecordTest, ANewRecordIsEmpty) {
    const CalEvent e;
    EXPECT_FALSE(e.foundWeekday || e.foundTime || e.foundDate || e.foundEndDate || e.isAllDay);
    EXPECT_FALSE(e.desc || e.address || e.url || e.tags || e.original || e.timezone || e.notes || e.endDate ||
                 e.repeatUnit);
    EXPECT_TRUE(e.dates.empty() && e.durationInSecs.empty() && e.daysOfWeek.empty() && e.daysOfMonth.empty());
    EXPECT_EQ(e.repeatInterval, 0);
    EXPECT_EQ(e.repeatTimes, 0);
}

TEST_F(CalEventRecordTest, ATimedEventIsLeftAsItIs) {
    CalEvent e;
    e.dates = {local(2026, 5, 3, 14, 30)};
    // This end lies before the start, yet without isAllDay neither the dates nor the end are
    // changed.
    e.endDate = local(2026, 5, 2);
    const CalEvent before = e;
    e.normalizeAllDayDates();
    EXPECT_EQ(e.dates, before.dates);
    EXPECT_EQ(e.endDate, before.endDate);
}

TEST_F(CalEventRecordTest, AnAllDayEventWithoutDatesKeepsItsEnd) {
    CalEvent e;
    e.isAllDay = true;
    e.endDate = local(2026, 5, 2, 10);
    // With no dates there is no day to snap to, so the end keeps its 10:00 time.
    e.normalizeAllDayDates();
    EXPECT_TRUE(e.dates.empty());
    EXPECT_EQ(e.endDate, local(2026, 5, 2, 10));
}

TEST_F(CalEventRecordTest, AnAllDayEventSpansAtLeastItsLastDay) {
    struct Case {
        const char* name;
        std::optional<fnd::Date> end;
        fnd::Date expectedEnd;
    };
    // The last date is 3 May 14:30, so the minimum end is 3 May 23:59:59. A missing end and the
    // earlier 2 May end both become that time, while the later 5 May end is kept.
    const Case cases[] = {
        {"no end", std::nullopt, local(2026, 5, 3, 23, 59, 59)},
        {"a later end stays", local(2026, 5, 5, 10), local(2026, 5, 5, 10)},
        {"an earlier end moves", local(2026, 5, 2), local(2026, 5, 3, 23, 59, 59)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalEvent e;
        e.isAllDay = true;
        e.dates = {local(2026, 5, 1, 9), local(2026, 5, 3, 14, 30)};
        e.endDate = c.end;
        e.normalizeAllDayDates();
        // Each date loses its time of day: 9:00 and 14:30 both become midnight of the same day.
        EXPECT_EQ(e.dates, (std::vector<fnd::Date>{local(2026, 5, 1), local(2026, 5, 3)}));
        EXPECT_EQ(e.endDate, c.expectedEnd);
    }
}

TEST_F(CalEventRecordTest, ARepeatEndsAtTheEndOfItsOwnLastDay) {
    CalEvent e;
    e.isAllDay = true;
    e.repeatInterval = 1;
    e.dates = {local(2026, 5, 3, 14, 30)};
    e.endDate = local(2026, 6, 30, 8);
    e.normalizeAllDayDates();
    // With repeatInterval set, the end keeps its own day, 30 June, and only moves to that day's
    // last second: 08:00 becomes 23:59:59.
    EXPECT_EQ(e.endDate, local(2026, 6, 30, 23, 59, 59)) << "not moved to the dates' day";

    CalEvent open;
    open.isAllDay = true;
    open.repeatInterval = 2;
    open.dates = {local(2026, 5, 3, 14, 30)};
    open.normalizeAllDayDates();
    // An open repeat, with no end given, is given no end, even though the dates are still snapped
    // to midnight.
    EXPECT_FALSE(open.endDate);
    EXPECT_EQ(open.dates.front(), local(2026, 5, 3));
}

TEST_F(CalEventRecordTest, TheEventsOwnZoneSetsTheDayBounds) {
    CalEvent e;
    e.isAllDay = true;
    e.timezone = fnd::TimeZone::named("Asia/Shanghai");
    e.dates = {local(2026, 5, 3, 14, 30)};  // 3 May 18:30 UTC = 4 May 02:30 in Shanghai
    e.normalizeAllDayDates();
    const fnd::Date shanghaiDayStart{1777824000.0};  // 2026-05-04 00:00 +08:00
    EXPECT_EQ(e.dates.front(), shanghaiDayStart);
    // The end is the Shanghai day's start plus 86399 seconds, one second short of a fixed 24
    // hours.
    EXPECT_EQ(e.endDate, shanghaiDayStart.addingSeconds(86399));
}

TEST_F(CalEventRecordTest, OnAClockChangeDayTheEndIsAFixedDayLessASecond) {
    CalEvent e;
    e.isAllDay = true;
    e.dates = {local(2026, 3, 8, 12)};  // New York springs forward that night
    e.normalizeAllDayDates();
    EXPECT_EQ(e.dates.front(), local(2026, 3, 8));
    // The end is computed as the day's start plus 86399 seconds, not as the calendar day's last
    // second. On this 23-hour day it therefore lands at 00:59:59 the next morning.
    EXPECT_EQ(e.endDate, local(2026, 3, 8).addingSeconds(86399));
    EXPECT_EQ(e.endDate, local(2026, 3, 9, 0, 59, 59)) << "an hour past the calendar day's last second";
}

TEST_F(CalEventRecordTest, RepeatUnitsComeOnlyFromTheirExactRawText) {
    EXPECT_EQ(repeatUnitFromRaw("week"), CalEvent::RepeatUnit::week);
    EXPECT_EQ(repeatUnitFromRaw("year"), CalEvent::RepeatUnit::year);
    // The match is exact and case-sensitive: "Week", "weekly", the empty string and the plural
    // "days" all give no unit.
    for (const char* raw : {"Week", "weekly", "", "days"}) EXPECT_FALSE(repeatUnitFromRaw(raw)) << raw;
    EXPECT_EQ(rawValue(CalEvent::RepeatUnit::month), "month");
    // The four units map to 0 through 3, in the order day, week, month, year.
    EXPECT_EQ(recurrenceFrequency(CalEvent::RepeatUnit::day), 0);
    EXPECT_EQ(recurrenceFrequency(CalEvent::RepeatUnit::week), 1);
    EXPECT_EQ(recurrenceFrequency(CalEvent::RepeatUnit::month), 2);
    EXPECT_EQ(recurrenceFrequency(CalEvent::RepeatUnit::year), 3);
}

}  // namespace
}  // namespace zendle
