/*
 * Tests parseDate, which reads date phrases out of a text and removes what it reads in place. It
 * reports what it found in a DateFound, writes repeat unit, interval, count and day lists into a
 * CalEvent, and leaves start and end components and offsets in CalParserState. parseAt sets the
 * dispatch clock, resets the state to a fixed local reference moment and can seed an event start
 * time, as the time steps would. expectRows renders each result as short strings and compares them
 * row by row: days as YYYY-MM-DD, the repeat as unit/interval with an optional xcount, day lists
 * joined by commas, and the trimmed leftover text. The reference days lie in mid-December 2026, so
 * many phrases roll into 2027.
 */
#include "Zendle/Parsers/CalParser/DatePhraseParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Parsers/CalParser/CalParserState.h"
#include "Zendle/Utils/String+.h"
#include "platform/dispatch/Dispatch.h"
#include "tests/Zendle/Parsers/PhraseTestSupport.h"

namespace zendle {
namespace {

using zendle_test::PhraseTest;

// "2026-12-21" for the day of `comps` plus the offset's years, months and days, formed
// leniently (day 0 is the last day of the month before, month 13 January of the next year).
std::string dayText(const fnd::DateComponents& comps, const DateOffsetTuple& offset) {
    // The date is built at 12:00 from the year, month and day only, and any other fields of
    // `comps` are ignored.
    fnd::DateComponents c;
    c.year = comps.year, c.month = comps.month, c.day = comps.day, c.hour = 12;
    const fnd::Calendar calendar = fnd::Calendar::current();
    const auto built = calendar.date(c);
    // Returns "?" when the calendar cannot build the date, so the row fails on the comparison
    // instead of reading an empty optional.
    if (!built) return "?";
    DateOffsetTuple days = offset;
    // Hours and minutes are dropped so that only years, months and days move the printed day. An
    // offset that carries extra hours, as half a day does, leaves the day unchanged.
    days.hour = days.minute = 0;
    const auto date = calDateByAdding(calendar, days, *built);
    if (!date) return "?";
    const auto d = calendar.components(fnd::UnitYear | fnd::UnitMonth | fnd::UnitDay, *date);
    char buf[16];
    // Example: the 16 December 2026 components with an offset of 5 days give "2026-12-21". Sixteen
    // bytes hold the ten characters and the terminator.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", *d.year, *d.month, *d.day);
    return buf;
}

// Example: unit week, interval 2, count 5 gives "week/2x5". A count of 0 is left out ("week/2"),
// and no unit gives "-".
std::string unitText(const CalEvent& e) {
    if (!e.repeatUnit) return "-";
    return std::string(rawValue(*e.repeatUnit)) + "/" + std::to_string(e.repeatInterval) +
           (e.repeatTimes ? "x" + std::to_string(e.repeatTimes) : "");
}

// Example: {2, 4, 6} gives "2,4,6", and an empty list gives "".
std::string listText(const std::vector<int>& v) {
    std::string s;
    for (int x : v) s += (s.empty() ? "" : ",") + std::to_string(x);
    return s;
}

class DatePhraseParserTest : public PhraseTest {
protected:
    // start() and end() print "-" unless `found` reports a date or an end date. Components left in
    // the state by a reset are therefore never reported as a result.
    struct Parsed {
        DateFound found;
        CalEvent event;
        CalParserState state;
        std::u16string text;
        std::string start() const { return found.date ? dayText(state.dateComps, state.dateOffset) : "-"; }
        std::string end() const { return found.endDate ? dayText(state.tilDateComps, state.tilDateOffset) : "-"; }
    };

    // Parses `text` with the reference moment (and the clock) at the given local time; with a
    // start time, as if the time steps had found it.
    Parsed parseAt(const std::u16string& text, fnd::Date reference,
                   std::optional<std::pair<int, int>> startTime = std::nullopt) {
        // The clock is set to the reference before the parse, so any reading of the current time
        // during the parse agrees with the state's reference moment.
        dispatch::Clock::setDate(reference.secondsSince1970);
        Parsed p;
        p.state.reset(reference);
        if (startTime) {
            fnd::DateComponents t;
            t.hour = startTime->first, t.minute = startTime->second;
            // The seeded time goes where the time steps would leave it. The date step compares it
            // with the reference time to decide whether a day that falls today has already passed.
            p.state.timeCompsArray.push_back(t);
        }
        p.text = text;
        // parseDate rewrites p.text, so the copy kept in Parsed is what remains after parsing.
        p.found = parseDate(p.text, p.event, p.state);
        return p;
    }

    // The reference moments of the tables: a Wednesday morning, a Saturday, a Sunday, a Friday.
    static fnd::Date wed() { return local(2026, 12, 16, 9, 0); }
    // Together with wed() (16 December, a Wednesday), these give Saturday the 19th and Sunday the
    // 20th, all at 09:00 local time.
    static fnd::Date sat() { return local(2026, 12, 19, 9, 0); }
    static fnd::Date sun() { return local(2026, 12, 20, 9, 0); }

    // `rest` defaults to empty, so most rows leave it out. The day-of-month rows pass "the"
    // because that word stays in the text.
    struct Row {
        const char16_t* text;
        fnd::Date reference;
        std::string start;      // the start day, "-" when none was found
        std::string end;        // the end day, "-" when none was found
        std::string repeat;     // "week/2x5": unit, interval, count; "-" without a unit
        std::string daysOfWeek; // "2,4,6"
        std::string daysOfMonth;
        std::string rest = "";  // what remains of the text, trimmed
    };

    // EXPECT_EQ keeps going after a mismatch, so a row reports every differing column. The trace
    // names the row by its text.
    void expectRows(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            const Parsed p = parseAt(row.text, row.reference);
            SCOPED_TRACE(fnd::u8(row.text));
            EXPECT_EQ(p.start(), row.start);
            EXPECT_EQ(p.end(), row.end);
            EXPECT_EQ(unitText(p.event), row.repeat);
            EXPECT_EQ(listText(p.event.daysOfWeek), row.daysOfWeek);
            EXPECT_EQ(listText(p.event.daysOfMonth), row.daysOfMonth);
            EXPECT_EQ(fnd::u8(trimmed(p.text)), row.rest);
        }
    }
};


// With nothing to read, the result equals a default DateFound, no repeat is set, and the offset
// the reset left stays as it was.
TEST_F(DatePhraseParserTest, EmptyTextFindsNothingAndLeavesTheEventAlone) {
    const Parsed p = parseAt(u"", wed());
    EXPECT_EQ(p.found, DateFound{});
    EXPECT_FALSE(p.event.repeatUnit);
    EXPECT_EQ(p.event.repeatInterval, 0);
    EXPECT_EQ(p.state.dateOffset, DateOffsetTuple{});
}

// Weekday numbers run from 1 for Sunday to 7 for Saturday, as "2,3,4,5,6" for weekdays and "7,1"
// for the weekend show. 每隔两天 means skip two days, so day/3. From Wednesday the 16th, "5/3" has
// passed this year and lands in 2027, while "12/20" stays in 2026. "5/3 to 5/1" puts the end in
// 2028, the year after its 2027 start. "every Fri to Mon" starts Friday the 18th but keeps only 6
// in its list.
TEST_F(DatePhraseParserTest, RepeatWordsListsNumericDatesAndWeekends) {
    expectRows({
        {u"daily", wed(), "-", "-", "day/1", "", ""},
        {u"biweekly", wed(), "-", "-", "week/2", "", ""},
        {u"bi-monthly", wed(), "-", "-", "month/2", "", ""},
        {u"yearly", wed(), "-", "-", "year/1", "", ""},
        {u"每两周", wed(), "-", "-", "week/2", "", ""},
        {u"每天", wed(), "-", "-", "day/1", "", ""},
        {u"每月底", wed(), "2026-12-31", "-", "month/1", "", ""},
        {u"每月初", wed(), "2027-01-01", "-", "month/1", "", ""},
        {u"每周一", wed(), "2026-12-21", "-", "week/1", "", ""},
        {u"every other week", wed(), "-", "-", "week/2", "", ""},
        {u"every 3rd month", wed(), "-", "-", "month/3", "", ""},
        {u"每隔两天", wed(), "-", "-", "day/3", "", ""},
        {u"on weekdays", wed(), "-", "-", "week/1", "2,3,4,5,6", ""},
        {u"every weekend", wed(), "-", "-", "week/1", "7,1", ""},
        {u"逢周末", wed(), "-", "-", "week/1", "7,1", ""},
        // Lists of weekdays and of days of the month.
        {u"Mon, Wed and Fri", wed(), "2026-12-21", "-", "week/1x1", "2,4,6", ""},
        {u"every Mon to Wed", wed(), "2026-12-21", "-", "week/1", "2,3,4", ""},
        {u"every Fri to Mon", wed(), "2026-12-18", "-", "week/1", "6", ""},
        {u"every 2 weeks on Mon and Thu", wed(), "2026-12-21", "-", "week/2", "2,5", ""},
        {u"每周一、三和五", wed(), "2026-12-21", "-", "week/1", "2,4,6", ""},
        {u"the 20th, 25th and 28th", wed(), "2026-12-20", "-", "month/1x1", "", "20,25,28", "the"},
        {u"the 5th, 10th and 20th", wed(), "2027-01-05", "-", "month/1x1", "", "5,10,20", "the"},
        // Numeric dates: a date a month or more behind means next year; an end before its start
        // lies in the year after the start.
        {u"5/3", wed(), "2027-05-03", "-", "-", "", ""},
        {u"12/20", wed(), "2026-12-20", "-", "-", "", ""},
        {u"5/3/2024", wed(), "2024-05-03", "-", "-", "", ""},
        {u"2027-2-1", wed(), "2027-02-01", "-", "-", "", ""},
        {u"2027年2月1日", wed(), "2027-02-01", "-", "-", "", ""},
        {u"12/20 to 1/5", wed(), "2026-12-20", "2027-01-05", "day/1", "", ""},
        {u"12/20 to 12/22", wed(), "2026-12-20", "2026-12-22", "day/1", "", ""},
        {u"5/3 to 5/1", wed(), "2027-05-03", "2028-05-01", "day/1", "", ""},
        {u"5月3日到5月8日", wed(), "2027-05-03", "2027-05-08", "day/1", "", ""},
        {u"till 5/3", wed(), "-", "2027-05-03", "-", "", ""},
        // Weekends.
        {u"this weekend", wed(), "2026-12-19", "-", "-", "", ""},
        {u"next weekend", wed(), "2026-12-26", "-", "-", "", ""},
        {u"下周末", wed(), "2026-12-26", "-", "-", "", ""},
        {u"this weekend", sat(), "2026-12-20", "-", "-", "", ""},
        {u"till next weekend", wed(), "-", "2026-12-26", "-", "", ""},
    });
}

// Worked numbers from Wednesday the 16th: "the 5th" has passed, so 2027-01-05. "in half month"
// adds 15 days to reach the 31st. "for 3 weeks" ends 21 days on, at 2027-01-06. "Monday repeat 5
// times" ends five weeks after the 21st, at 2027-01-25. Weekday ranges print their end one day
// past the named last day (Friday 12-25 gives 12-26), unlike numeric ranges.
TEST_F(DatePhraseParserTest, MonthsWeekdaysRelativeDaysCountsAndYears) {
    expectRows({
        // Month phrases.
        {u"the 20th", wed(), "2026-12-20", "-", "-", "", ""},
        {u"the 5th", wed(), "2027-01-05", "-", "-", "", ""},
        {u"May", wed(), "2027-05-01", "-", "-", "", ""},
        {u"3rd May", wed(), "2027-05-03", "-", "-", "", ""},
        {u"五月底", wed(), "2027-05-31", "-", "-", "", ""},
        {u"end of this month", wed(), "2026-12-31", "-", "-", "", ""},
        {u"月底", wed(), "2026-12-31", "-", "-", "", ""},
        {u"年底", wed(), "2026-12-31", "-", "-", "", ""},
        {u"明年初", wed(), "2027-01-01", "-", "-", "", ""},
        {u"next month the 3rd", wed(), "2027-01-03", "-", "-", "", ""},
        {u"下个月3号", wed(), "2027-01-03", "-", "-", "", ""},
        {u"下个月底", wed(), "2027-01-31", "-", "-", "", ""},
        {u"the 18th to 22nd", wed(), "2026-12-18", "2026-12-22", "day/1", "", ""},
        // Weekday phrases (the reference day is a Wednesday unless said).
        {u"next Monday", wed(), "2026-12-21", "-", "-", "", ""},
        {u"next Friday", wed(), "2026-12-25", "-", "-", "", ""},
        {u"next Sunday", wed(), "2026-12-27", "-", "-", "", ""},
        {u"next Monday", sun(), "2026-12-21", "-", "-", "", ""},
        {u"Friday", wed(), "2026-12-18", "-", "-", "", ""},
        {u"Monday", wed(), "2026-12-21", "-", "-", "", ""},
        {u"下周三", wed(), "2026-12-23", "-", "-", "", ""},
        {u"下下周一", wed(), "2027-01-04", "-", "-", "", ""},
        {u"next week", wed(), "2026-12-21", "-", "-", "", ""},
        {u"next next week", wed(), "2026-12-28", "-", "-", "", ""},
        {u"Mondays", wed(), "2026-12-21", "-", "week/1", "", ""},
        {u"Mon to Fri", wed(), "2026-12-21", "2026-12-26", "day/1", "", ""},
        {u"周一到周五", wed(), "2026-12-21", "2026-12-26", "day/1", "", ""},
        // Relative days (09:00: the day has begun).
        {u"today", wed(), "2026-12-16", "-", "-", "", ""},
        {u"tomorrow", wed(), "2026-12-17", "-", "-", "", ""},
        {u"the day after tomorrow", wed(), "2026-12-18", "-", "-", "", ""},
        {u"后天", wed(), "2026-12-18", "-", "-", "", ""},
        {u"大后天", wed(), "2026-12-19", "-", "-", "", ""},
        {u"yesterday", wed(), "2026-12-15", "-", "-", "", ""},
        {u"前天", wed(), "2026-12-14", "-", "-", "", ""},
        {u"今天到后天", wed(), "2026-12-16", "2026-12-18", "day/1", "", ""},
        {u"tomorrow till Friday", wed(), "2026-12-17", "2026-12-19", "-", "", ""},
        // In-N and N-later.
        {u"in 3 days", wed(), "2026-12-19", "-", "-", "", ""},
        {u"in 2 weeks", wed(), "2026-12-30", "-", "-", "", ""},
        {u"in half month", wed(), "2026-12-31", "-", "-", "", ""},
        {u"in half year", wed(), "2027-06-16", "-", "-", "", ""},
        {u"3 days later", wed(), "2026-12-19", "-", "-", "", ""},
        {u"三天后", wed(), "2026-12-19", "-", "-", "", ""},
        {u"两个月内", wed(), "2027-02-16", "-", "-", "", ""},
        {u"半个月后", wed(), "2026-12-31", "-", "-", "", ""},
        // Repeat counts.
        {u"Monday repeat 5 times", wed(), "2026-12-21", "2027-01-25", "week/1x5", "", ""},
        {u"repeat 5 times", wed(), "-", "2026-12-21", "day/1x5", "", ""},
        {u"重复5次", wed(), "-", "2026-12-21", "day/1x5", "", ""},
        {u"for 3 weeks", wed(), "-", "2027-01-06", "day/1", "", ""},
        {u"持续三天", wed(), "-", "2026-12-19", "day/1x3", "", ""},
        // Years.
        {u"this year", wed(), "2026-12-31", "-", "-", "", ""},
        {u"next year", wed(), "2027-01-01", "-", "-", "", ""},
        {u"明年", wed(), "2027-01-01", "-", "-", "", ""},
        {u"end of next year", wed(), "2027-12-31", "-", "-", "", ""},
        {u"year 2028", wed(), "2028-01-01", "-", "-", "", ""},
        {u"5/3 next year", wed(), "2027-05-03", "-", "-", "", ""},
    });
}

// 周三 is left for its own step, so the start is today's Wednesday: at 09:00 the default 10:00 event
// time has not passed. 每周三 leaves a space where it stood, while a lone 每周 leaves none.
TEST_F(DatePhraseParserTest, WeekWordsLeaveTheWeekdayForItsOwnStep) {
    Parsed p = parseAt(u"每周三开会", wed());
    EXPECT_EQ(p.start(), "2026-12-16");  // 周三 taken as today's Wednesday (10:00 not yet passed)
    EXPECT_EQ(fnd::u8(p.text), " 开会");
    p = parseAt(u"每周开会", wed());
    EXPECT_EQ(fnd::u8(p.text), "开会");  // a lone 每周 leaves no trace
    EXPECT_EQ(unitText(p.event), "week/1");
}

// The start offset moves to the next matching day. Weekdays from Saturday move +2 to Monday, and
// from Sunday +1. The weekend from Wednesday moves +3 to Saturday. A reference that already
// matches keeps 0.
TEST_F(DatePhraseParserTest, RepeatPhrasesShiftTheStartToTheComingWeekdayOrWeekend) {
    struct Case { const char16_t* text; fnd::Date reference; int startOffset; };
    for (const Case& c : {Case{u"on weekdays", sat(), 2}, Case{u"on weekdays", sun(), 1},
                          Case{u"on weekdays", wed(), 0}, Case{u"every weekend", wed(), 3},
                          Case{u"every weekend", sun(), 0}, Case{u"每个工作日", sat(), 2}}) {
        const Parsed p = parseAt(c.text, c.reference);
        SCOPED_TRACE(fnd::u8(c.text));
        EXPECT_EQ(p.state.dateOffset.day, c.startOffset);
    }
}

// The reference is Friday the 18th at 15:00. A 09:00 event has passed, so "Friday" means the 25th;
// a 17:00 event is still ahead, so it means today. When the event time equals the reference time,
// 10:00 still keeps today but 11:00 moves a week on.
TEST_F(DatePhraseParserTest, TodaysWeekdayCountsFromTheEventTime) {
    const fnd::Date friday = local(2026, 12, 18, 15, 0);
    EXPECT_EQ(parseAt(u"Friday", friday, std::pair{9, 0}).start(), "2026-12-25");   // passed: a week on
    EXPECT_EQ(parseAt(u"Friday", friday, std::pair{17, 0}).start(), "2026-12-18");  // still ahead: today
    EXPECT_EQ(parseAt(u"Fri, Sat", friday, std::pair{9, 0}).start(), "2026-12-25");
    EXPECT_EQ(parseAt(u"Fri, Sat", friday, std::pair{17, 0}).start(), "2026-12-18");
    // At exactly the reference time an event at 10:00 or earlier keeps today.
    EXPECT_EQ(parseAt(u"Fri, Sat", local(2026, 12, 18, 10, 0), std::pair{10, 0}).start(), "2026-12-18");
    EXPECT_EQ(parseAt(u"Fri, Sat", local(2026, 12, 18, 11, 0), std::pair{11, 0}).start(), "2026-12-25");
}

// At noon on the 16th, a list that includes the 16th keeps today for an 18:00 event. For a 09:00
// event it moves to the 16th of next month.
TEST_F(DatePhraseParserTest, DayListOfTodayRollsOnlyWhenTheEventTimeHasPassed) {
    const fnd::Date noon = local(2026, 12, 16, 12, 0);
    EXPECT_EQ(parseAt(u"the 16th and 20th", noon, std::pair{18, 0}).start(), "2026-12-16");
    EXPECT_EQ(parseAt(u"the 16th and 20th", noon, std::pair{9, 0}).start(), "2027-01-16");
}

// At 02:30 the day still counts as the 15th, so "tomorrow" gives the 16th and 后天 the 17th. At
// 10:00 大后天 is three days on, the 19th.
TEST_F(DatePhraseParserTest, ADayStartsAtFourInTheMorning) {
    const fnd::Date early = local(2026, 12, 16, 2, 30);
    struct Case { const char16_t* text; std::string start; };
    for (const Case& c : {Case{u"tomorrow", "2026-12-16"}, Case{u"yesterday", "2026-12-16"},
                          Case{u"后天", "2026-12-17"}, Case{u"大后天", "2026-12-18"}}) {
        SCOPED_TRACE(fnd::u8(c.text));
        EXPECT_EQ(parseAt(c.text, early).start(), c.start);
    }
    EXPECT_EQ(parseAt(u"大后天", local(2026, 12, 16, 10, 0)).start(), "2026-12-19");
}

// A month named within that same month gives today's date, while any other month gives its first
// day, as "June" shows.
TEST_F(DatePhraseParserTest, AMonthAloneInItsOwnMonthMeansToday) {
    // Also in the afternoon, when the default event time (10:00) has passed: the month is not
    // pushed into next year.
    EXPECT_EQ(parseAt(u"May", local(2026, 5, 10, 9, 0)).start(), "2026-05-10");
    EXPECT_EQ(parseAt(u"May", local(2026, 5, 10, 15, 0)).start(), "2026-05-10");
    EXPECT_EQ(parseAt(u"五月", local(2026, 5, 10, 15, 0)).start(), "2026-05-10");
    EXPECT_EQ(parseAt(u"June", local(2026, 5, 10, 15, 0)).start(), "2026-06-01");
}

// A street word after a day number means the parser finds no date and leaves the text untouched.
TEST_F(DatePhraseParserTest, AStreetWordAfterADayIsAnAddress) {
    const Parsed p = parseAt(u"the 5th Ave", wed());
    EXPECT_FALSE(p.found.date);
    EXPECT_EQ(fnd::u8(p.text), "the 5th Ave");
}

// Half a day adds 12 hours to the seeded start time: 09:30 becomes 21:00 on the same day, and
// 15:00 becomes 27, an hour past 24 left for date resolution.
TEST_F(DatePhraseParserTest, HalfADayMovesTheEventTime) {
    Parsed p = parseAt(u"in half day", wed(), std::pair{9, 30});
    EXPECT_EQ(p.state.timeCompsArray.front().hour, 21);
    EXPECT_EQ(p.start(), "2026-12-16");
    p = parseAt(u"半天后", wed(), std::pair{15, 0});
    EXPECT_EQ(p.state.timeCompsArray.front().hour, 27);  // the date resolution carries it into tomorrow
}

TEST_F(DatePhraseParserTest, AnEndDateWithAnAfternoonEndTimeTakesItsMorningReading) {
    // «9 till 5/3 11»: the one end time was read as 23:00 beside a start at 9:00.
    Parsed p;
    // The state is built by hand rather than through parseAt, because the end-time arrays must be
    // filled. The clock is still set before the reset, in the same order as parseAt.
    dispatch::Clock::setDate(wed().secondsSince1970);
    p.state.reset(wed());
    fnd::DateComponents start, end;
    start.hour = 9, start.minute = 0, end.hour = 23, end.minute = 0;
    p.state.timeCompsArray = {start};
    p.state.tilTimeCompsArray = {end};
    p.state.tilTimeFlagsArray = {true};
    p.text = u"12/20 till 12/22";
    p.found = parseDate(p.text, p.event, p.state);
    EXPECT_EQ(p.end(), "2026-12-22");
    // With the end date found, the 23:00 end time reads back as 11, twelve hours earlier.
    EXPECT_EQ(p.state.tilTimeCompsArray.front()->hour, 11);
}

TEST_F(DatePhraseParserTest, ParsesKeepTheirOwnState) {
    // Two parses at different reference moments on different threads never see each other.
    Parsed a, b;
    // This thread leaves the clock alone and works on its own Parsed. Its result depends only on
    // its state's reference: from Monday 2 March, "next Friday" is 13 March.
    std::thread t([&] {
        b.state.reset(local(2026, 3, 2, 9, 0));  // a Monday
        b.text = u"next Friday";
        b.found = parseDate(b.text, b.event, b.state);
    });
    a.state.reset(wed());
    a.text = u"next Friday";
    a.found = parseDate(a.text, a.event, a.state);
    // The join comes before any result is read, so b is complete when it is checked.
    t.join();
    EXPECT_EQ(a.start(), "2026-12-25");
    EXPECT_EQ(b.start(), "2026-03-13");
}

}  // namespace
}  // namespace zendle
