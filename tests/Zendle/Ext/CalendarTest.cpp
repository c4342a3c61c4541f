/*
 * Tests the calendar helpers of Calendar+.h against a fixture that pins the clock, time zone,
 * locale and first weekday, so every expected value is a New York local time built by at(). Each
 * test sends fixed dates through one family of helpers (day bounds, today checks, day counts,
 * steps, weeks, month and year bounds, all-day spans) and compares the results with dates built by
 * hand. Many cases sit on 10 March and 3 November 2024, the 23- and 25-hour days, where calendar
 * days and 24-hour offsets differ. The stored today-start is shared state: tests set it before
 * calling daysFromToday, and the last test writes it while several threads read it.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Ext/Calendar+.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "tests/support/LocalDate.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace datetest {

// A local time in the current zone (the date texts' cases use it too).
fnd::Date at(int y, int mo, int d, int h, int mi, int s) { return zendle_test::localDate(y, mo, d, h, mi, s); }

}  // namespace datetest

namespace {

// Seconds in a 24-hour day. Instants built with it are plain offsets rather than calendar steps,
// which is what tells the two apart on daylight-saving days.
constexpr double kDay = 86400;

// Time fields default to zero, so at(2024, 5, 8) is local midnight in whatever zone SetUp
// installed.
fnd::Date at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return datetest::at(y, mo, d, h, mi, s); }

// Each test runs on a manual clock with a fixed zone, locale and week start, so results do not
// depend on the machine running them.
class CalendarExtTest : public zendle_test::ManualClockTest {
protected:
    // The zone is set before the clock because at() reads the current zone. The first weekday is
    // set to 1, Sunday. The clock then stands at 09:00 on Wednesday 8 May 2024, local time.
    void SetUp() override {
        ManualClockTest::SetUp();
        fnd::TimeZone::setCurrentForTesting("America/New_York");
        fnd::Locale::setCurrentForTesting("en_US", std::vector<std::string>{"en-US"});
        fnd::Calendar::setFirstWeekdayForTesting(1);
        dispatch::Clock::setDate(at(2024, 5, 8, 9).secondsSince1970);
    }
    // Clears each override with nullopt, in the reverse order of SetUp, so no setting leaks into
    // other tests.
    void TearDown() override {
        fnd::Calendar::setFirstWeekdayForTesting(std::nullopt);
        fnd::Locale::setCurrentForTesting(std::nullopt, std::nullopt);
        fnd::TimeZone::setCurrentForTesting(std::nullopt);
        ManualClockTest::TearDown();
    }
};

// startOfDay's third and fourth arguments are a day shift and an extra offset in seconds. Shift 1
// with offset -1 reaches the next midnight and steps back one second, giving 23:59:59. Shift -2
// gives midnight two calendar days back.
TEST_F(CalendarExtTest, StartOfDayWithZoneAndPlainOffsets) {
    const fnd::Date d = at(2024, 5, 8, 22, 30);  // 02:30 UTC on the 9th
    EXPECT_EQ(startOfDay(d), at(2024, 5, 8));
    EXPECT_EQ(startOfDay(d, std::nullopt, 1, -1), at(2024, 5, 8, 23, 59, 59));
    EXPECT_EQ(startOfDay(d, std::nullopt, -2), at(2024, 5, 6));
    // In Shanghai it is already the 9th; its day started at 16:00 UTC on the 8th.
    const auto shanghai = fnd::TimeZone::named("Asia/Shanghai");
    ASSERT_TRUE(shanghai);
    EXPECT_EQ(startOfDay(d, shanghai), fnd::Date{1715184000});
    // In UTC the instant is 02:30 on the 9th, so that day starts at 1715212800. The 3600-second
    // offset adds one hour, giving 1715216400.
    EXPECT_EQ(startOfDay(d, fnd::TimeZone::utc(), 0, 3600), fnd::Date{1715216400});
    // Offsets are plain seconds: on 10 March 2024 (23 hours) "day end" lands an hour past the
    // calendar day's last second.
    EXPECT_EQ(startOfDay(at(2024, 3, 10, 12), std::nullopt, 1, -1), at(2024, 3, 11, 0, 59, 59));
    // Unlike the plain offset above, endOfDay lands on 23:59:59 of the same calendar day on both
    // the 23-hour and the 25-hour day.
    EXPECT_EQ(endOfDay(at(2024, 3, 10, 12)), at(2024, 3, 10, 23, 59, 59));
    EXPECT_EQ(endOfDay(at(2024, 11, 3, 12)), at(2024, 11, 3, 23, 59, 59));
    // From 23:30 on the 25-hour day, the next midnight is 25 hours after that day's start, not 24.
    EXPECT_EQ(nextDayStart(at(2024, 11, 3, 23, 30)), at(2024, 11, 4));
}

// Each case gives its own reference instant. The daylight-saving cases use a morning on the
// changing day, so membership follows that day's real calendar bounds and not midnight plus 24
// hours.
TEST_F(CalendarExtTest, IsTodayKeepsTheWholeCalendarDay) {
    struct Case {
        const char* name;
        fnd::Date date;
        fnd::Date relativeTo;
        bool expected;
    };
    // Noon is used as the reference so that both ends of the day are tested from the middle.
    const fnd::Date may8 = at(2024, 5, 8, 12);
    const std::vector<Case> cases = {
        {"day start", at(2024, 5, 8), may8, true},
        {"last second", at(2024, 5, 8).addingSeconds(kDay - 1), may8, true},
        {"fraction after the last second", at(2024, 5, 8).addingSeconds(kDay - 0.5), may8, true},
        {"next day start", at(2024, 5, 9), may8, false},
        {"second before", at(2024, 5, 8).addingSeconds(-1), may8, false},
        // 25-hour day: its last hour is still that day.
        {"fall-back 23:30", at(2024, 11, 3, 23, 30), at(2024, 11, 3, 8), true},
        {"fall-back next day", at(2024, 11, 4), at(2024, 11, 3, 8), false},
        // 23-hour day: half past midnight is the next day.
        {"spring-forward next day 00:30", at(2024, 3, 11, 0, 30), at(2024, 3, 10, 8), false},
        {"spring-forward 23:59", at(2024, 3, 10, 23, 59), at(2024, 3, 10, 8), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isToday(c.date, c.relativeTo), c.expected);
    }
    // Without a reference: the clock's day.
    EXPECT_TRUE(isToday(at(2024, 5, 8, 23, 59, 59)));
    // With no reference, the clock's day (8 May in SetUp) is the base, so the next midnight falls
    // outside it.
    EXPECT_FALSE(isToday(at(2024, 5, 9)));
}

// A date counts as day 0 from the stored day start to that day's last second. Any earlier instant
// gives -1, whether one second or years before. Later instants count whole calendar days; 5
// October is 150 days on, since 8 May to 8 October is 153.
TEST_F(CalendarExtTest, DaysFromTodayCountsCalendarDays) {
    // The one-argument daysFromToday reads the stored day start, so it is set first.
    // setTodayStartAndTimestamp fills both the date and its whole-second timestamp.
    setTodayStartAndTimestamp(at(2024, 5, 8));
    EXPECT_EQ(todayStart(), at(2024, 5, 8));
    EXPECT_EQ(todayStartTimestamp(), static_cast<std::int64_t>(at(2024, 5, 8).secondsSince1970));
    struct Case {
        const char* name;
        fnd::Date date;
        std::int64_t days;
    };
    const std::vector<Case> cases = {
        {"second before", at(2024, 5, 8).addingSeconds(-1), -1},
        {"years before", at(2019, 1, 1), -1},
        {"base start", at(2024, 5, 8), 0},
        {"base last second", at(2024, 5, 8, 23, 59, 59), 0},
        {"next day", at(2024, 5, 9), 1},
        {"two days", at(2024, 5, 10, 18), 2},
        {"150 days", at(2024, 10, 5, 1), 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(daysFromToday(c.date), c.days);
        // A reference of 17:00 on the base day gives the same counts, so the reference's time of
        // day does not move the result.
        EXPECT_EQ(daysFromToday(c.date, at(2024, 5, 8, 17)), c.days);
    }
    // Across daylight-saving days the count stays with the calendar.
    const fnd::Date fallBack = at(2024, 11, 3, 9);
    EXPECT_EQ(daysFromToday(at(2024, 11, 3, 23, 30), fallBack), 0);
    EXPECT_EQ(daysFromToday(at(2024, 11, 4, 0, 10), fallBack), 1);
    const fnd::Date springForward = at(2024, 3, 10, 9);
    // From the 23-hour day of 10 March, 00:10 on 11 March is 1 and 00:10 on 20 March is 10. A
    // count by 24-hour blocks would not match these.
    EXPECT_EQ(daysFromToday(at(2024, 3, 11, 0, 10), springForward), 1);
    EXPECT_EQ(daysFromToday(at(2024, 3, 20, 0, 10), springForward), 10);
    // The stored value, not the clock, is the base.
    dispatch::Clock::setDate(at(2024, 5, 12, 9).secondsSince1970);
    EXPECT_EQ(daysFromToday(at(2024, 5, 12, 9)), 4);
    setTodayStartTimestamp(static_cast<std::int64_t>(at(2024, 5, 12).secondsSince1970));
    EXPECT_EQ(daysFromToday(at(2024, 5, 12, 9)), 0);
}

TEST_F(CalendarExtTest, DayAndMonthSteps) {
    EXPECT_EQ(dateByAddingDays(at(2024, 3, 9, 10), 2), at(2024, 3, 11, 10));  // across the change
    EXPECT_EQ(dateByAddingDays(at(2024, 3, 1, 10), -1), at(2024, 2, 29, 10));
    // Month steps clamp to the end of a shorter month. 31 January plus one month is 29 February in
    // a leap year; 31 March minus 13 months is 28 February 2023.
    EXPECT_EQ(dateByAddingMonths(at(2024, 1, 31, 8), 1), at(2024, 2, 29, 8));
    EXPECT_EQ(dateByAddingMonths(at(2024, 3, 31, 8), -13), at(2023, 2, 28, 8));
    const fnd::Calendar calendar = cal();
    // All fields are applied. The expected result, 1 March 2025 at 11:01, lies one day after 28
    // February, the last day of February 2025.
    EXPECT_EQ(calDateByAdding(calendar, {.year = 1, .month = 1, .day = 1, .hour = 1, .minute = 1}, at(2024, 1, 31, 10)),
              at(2025, 3, 1, 11, 1));
    // Negative fields subtract. 8 May at midnight minus one day is 7 May at 00:00, and 30 minutes
    // less is 23:30 on the 6th.
    EXPECT_EQ(calDateByAdding(calendar, {.day = -1, .minute = -30}, at(2024, 5, 8)), at(2024, 5, 6, 23, 30));
    // Empty components return the date unchanged.
    EXPECT_EQ(calDateByAdding(calendar, {}, at(2024, 5, 8, 7)), at(2024, 5, 8, 7));
}

// monday selects Monday-to-Sunday weeks instead of Sunday-to-Saturday, and offset moves whole
// weeks. For each case, startOfWeek and endOfWeek must agree with the pair returned by
// weekInterval.
TEST_F(CalendarExtTest, WeekIntervals) {
    struct Case {
        const char* name;
        fnd::Date date;
        int offset;
        bool monday;
        fnd::Date start;
        fnd::Date end;
    };
    const fnd::Date sunday = at(2024, 5, 12, 15);
    const std::vector<Case> cases = {
        {"Sunday, Sunday weeks", sunday, 0, false, at(2024, 5, 12), at(2024, 5, 18, 23, 59, 59)},
        {"Sunday closes the Monday week", sunday, 0, true, at(2024, 5, 6), at(2024, 5, 12, 23, 59, 59)},
        {"Sunday, next Monday week", sunday, 1, true, at(2024, 5, 13), at(2024, 5, 19, 23, 59, 59)},
        {"Wednesday, Monday week", at(2024, 5, 8, 9), 0, true, at(2024, 5, 6), at(2024, 5, 12, 23, 59, 59)},
        {"Wednesday, next Monday week", at(2024, 5, 8, 9), 1, true, at(2024, 5, 13), at(2024, 5, 19, 23, 59, 59)},
        {"Wednesday, last Sunday week", at(2024, 5, 8, 9), -1, false, at(2024, 4, 28), at(2024, 5, 4, 23, 59, 59)},
        // Weeks holding a daylight-saving change still start at midnight and end at 23:59:59.
        {"spring-forward Monday week", at(2024, 3, 13, 9), 0, true, at(2024, 3, 11), at(2024, 3, 17, 23, 59, 59)},
        {"spring-forward Sunday week", at(2024, 3, 13, 9), 0, false, at(2024, 3, 10), at(2024, 3, 16, 23, 59, 59)},
        {"into the fall-back week", at(2024, 10, 30, 9), 1, true, at(2024, 11, 4), at(2024, 11, 10, 23, 59, 59)},
        {"out of the fall-back week", at(2024, 11, 3, 9), 1, false, at(2024, 11, 10), at(2024, 11, 16, 23, 59, 59)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto interval = weekInterval(c.date, c.offset, c.monday);
        // weekInterval returns an optional pair; ASSERT stops this case before an empty result is
        // dereferenced.
        ASSERT_TRUE(interval);
        EXPECT_EQ(interval->first, c.start);
        EXPECT_EQ(interval->second, c.end);
        EXPECT_EQ(startOfWeek(c.date, c.offset, c.monday), c.start);
        EXPECT_EQ(endOfWeek(c.date, c.offset, c.monday), c.end);
    }
    // A calendar whose weeks start on Monday: its own weeks, Sunday included at their end.
    fnd::Calendar::setFirstWeekdayForTesting(2);
    EXPECT_EQ(startOfWeek(sunday, 0, true), at(2024, 5, 6));
    EXPECT_EQ(startOfWeek(sunday, 0, false), at(2024, 5, 6));
    EXPECT_EQ(endOfWeek(sunday, 1, true), at(2024, 5, 19, 23, 59, 59));
}

TEST_F(CalendarExtTest, MonthAndYearBounds) {
    EXPECT_EQ(startOfMonth(at(2024, 5, 8, 9)), at(2024, 5, 1));
    // 31 March stepped back one month gives 1 February; no day of the month is carried over.
    EXPECT_EQ(startOfMonth(at(2024, 3, 31, 9), -1), at(2024, 2, 1));
    EXPECT_EQ(startOfMonth(at(2024, 12, 15), 1), at(2025, 1, 1));
    for (int day : {1, 15, 29}) EXPECT_EQ(endOfMonth(at(2024, 2, day, 12)), at(2024, 2, 29, 23, 59, 59));
    EXPECT_EQ(endOfMonth(at(2023, 2, 10)), at(2023, 2, 28, 23, 59, 59));
    // An offset of 1 from 31 January ends on the last second of February, 29 February in 2024.
    EXPECT_EQ(endOfMonth(at(2024, 1, 31), 1), at(2024, 2, 29, 23, 59, 59));
    EXPECT_EQ(endOfMonth(at(2024, 11, 3, 12), -1), at(2024, 10, 31, 23, 59, 59));
    EXPECT_EQ(endOfYear(at(2024, 5, 8)), at(2024, 12, 31, 23, 59, 59));
    // Negative offsets step back whole years: -3 from 2024 ends 2021.
    EXPECT_EQ(endOfYear(at(2024, 5, 8), -3), at(2021, 12, 31, 23, 59, 59));
}

TEST_F(CalendarExtTest, YearRangeHoldsTheYearsLastMinute) {
    EXPECT_EQ(yearStart(2024), at(2024, 1, 1));
    EXPECT_EQ(yearEnd(2024), at(2024, 12, 31, 23, 59, 59));
    EXPECT_EQ(yearStart(1900), at(1900, 1, 1));
    EXPECT_EQ(yearEnd(2100), at(2100, 12, 31, 23, 59, 59));
    // A note written at 23:59:30 on New Year's Eve lies in the year's range.
    const fnd::Date lateNote = at(2024, 12, 31, 23, 59, 30);
    // yearStart and yearEnd return optionals, dereferenced here because the checks above already
    // compared them with real dates.
    EXPECT_LE(*yearStart(2024), lateNote);
    EXPECT_LE(lateNote, *yearEnd(2024));
    // The year's last second plus one is the next year's start, so adjoining year ranges neither
    // overlap nor leave a whole second uncovered.
    EXPECT_EQ(yearEnd(2024)->addingSeconds(1), *yearStart(2025));
    // The shared formatter keeps the pattern.
    EXPECT_EQ(withDateFormatter([](fnd::DateFormatter& f) { return f.dateFormat(); }), "yyyy/MM/dd HH:mm");
}

// A comma-separated meta text containing the exact tag allDay marks a span as all-day, even with
// no end. Otherwise the cases bracket the limits. An end at 23:59:58 still counts but 23:59:57
// does not. A 24-hour span still counts if it starts one second past midnight, but not two. Three
// days counts; thirty does not.
TEST_F(CalendarExtTest, AllDaySpansAndDurations) {
    struct Case {
        const char* name;
        fnd::Date start;
        std::optional<fnd::Date> end;
        std::optional<std::u16string_view> meta;
        bool expected;
    };
    const fnd::Date may8 = at(2024, 5, 8);
    const std::vector<Case> cases = {
        {"meta without end", at(2024, 5, 8, 10), std::nullopt, u"x,allDay,y", true},
        {"meta is case-sensitive", may8, std::nullopt, u"allday", false},
        {"no end", may8, std::nullopt, std::nullopt, false},
        {"a whole day", may8, at(2024, 5, 9), std::nullopt, true},
        {"to 23:59:59", may8, at(2024, 5, 8, 23, 59, 59), std::nullopt, true},
        {"to 23:59:58", may8, at(2024, 5, 8, 23, 59, 58), std::nullopt, true},
        {"to 23:59:57", may8, at(2024, 5, 8, 23, 59, 57), std::nullopt, false},
        {"start 00:00:01, 24 h", may8.addingSeconds(1), may8.addingSeconds(1 + kDay), std::nullopt, true},
        {"start 00:00:02, 24 h", may8.addingSeconds(2), may8.addingSeconds(2 + kDay), std::nullopt, false},
        {"three days", may8, at(2024, 5, 11), std::nullopt, true},
        {"thirty days", may8, at(2024, 6, 7), std::nullopt, false},
        // Days that are not 24 hours long are measured on the calendar.
        {"23-hour day, to 23:59:59", at(2024, 3, 10), at(2024, 3, 10, 23, 59, 59), std::nullopt, true},
        {"25-hour day, to 23:00", at(2024, 11, 3), at(2024, 11, 3, 23), std::nullopt, false},
        {"25-hour day, whole", at(2024, 11, 3), at(2024, 11, 4), std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isAllDaySpan(c.start, c.end, c.meta), c.expected);
    }
    struct Duration {
        double seconds;
        bool expected;
    };
    // Without meta, the lower limit lies between 86397.9 and 86398.9 seconds, and the upper limit
    // between 30 days minus one second and 30 days. A negative length such as -5 does not count.
    for (const auto& d : std::vector<Duration>{{86399, true}, {86398.9, true}, {86397.9, false}, {86397, false},
                                               {3 * kDay, true}, {30 * kDay, false}, {30 * kDay - 1, true}, {-5, false}}) {
        SCOPED_TRACE(d.seconds);
        EXPECT_EQ(isAllDayDuration(std::nullopt, d.seconds), d.expected);
    }
    // The allDay meta overrides the length limits, so 40 days still counts.
    EXPECT_TRUE(isAllDayDuration(u"allDay", 40 * kDay));
}

// A value read by another thread must equal one of the two written values. This holds for both the
// date and the integer timestamp.
TEST_F(CalendarExtTest, SharedValues) {
    // Each value is written and read whole while other threads read it.
    const fnd::Date a = at(2024, 5, 8);
    const fnd::Date b = at(2024, 5, 9);
    setTodayStartAndTimestamp(a);
    std::vector<std::thread> readers;
    // One counter per reader, so the threads never write the same element.
    std::vector<int> torn(4, 0);
    for (int k = 0; k < 4; ++k) {
        readers.emplace_back([&, k] {
            for (int n = 0; n < 2000; ++n) {
                fnd::Date d = todayStart();
                std::int64_t s = todayStartTimestamp();
                if (d != a && d != b) ++torn[k];
                if (s != static_cast<std::int64_t>(a.secondsSince1970) && s != static_cast<std::int64_t>(b.secondsSince1970)) ++torn[k];
            }
        });
    }
    // The main thread alternates the two values 200 times while the readers run, so reads land
    // between many writes.
    for (int n = 0; n < 200; ++n) setTodayStartAndTimestamp(n % 2 ? b : a);
    for (auto& r : readers) r.join();
    EXPECT_EQ(torn, std::vector<int>(4, 0));
    // setTodayStart alone must also be visible to the next todayStart read.
    setTodayStart(at(2024, 6, 1));
    EXPECT_EQ(todayStart(), at(2024, 6, 1));
    // en_US writes the month first.
    EXPECT_FALSE(isDayFirst());
    // cal() must use the zone installed in SetUp.
    EXPECT_EQ(cal().timeZone().identifier(), "America/New_York");
}

}  // namespace
}  // namespace zendle
