/*
 * Checks fnd::Calendar and TimeZone against instants computed independently with timegm. It covers
 * the start and length of days, weeks, months, years and hours across daylight-saving changes, and
 * component extraction under US and ISO week rules. It also covers building dates from overflowing
 * components, adding, wrapping and differencing components, the current calendar derived from
 * locale, zone and a first-weekday override, zone lookup by name, abbreviation, offset and TZ, and
 * agreement across threads. The fixture runs on ManualClockTest's manual clock, fixes the device
 * zone and locale, and undoes every override in reverse order on teardown.
 */
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Calendar.h"
#include "tests/support/TestSupport.h"

using fnd::Calendar;
using fnd::Date;
using fnd::DateComponents;
using fnd::Locale;
using fnd::TimeZone;

namespace {

// A UTC wall time as a date, computed by the C library (independent of the code under test).
Date utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    // Value-initialised so fields left unset, such as tm_isdst, are zero; timegm reads the fields
    // as UTC, so the machine's zone never leaks in.
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return {static_cast<double>(timegm(&tm))};
}

// Dereferences the optional unchecked, so only known zone names may be passed.
TimeZone zone(const std::string& id) { return *TimeZone::named(id); }

// The defaults 1 and 1 are the US rules, with Sunday weeks and week 1 holding 1 January; 2 and 4
// give ISO weeks.
Calendar calendarIn(const std::string& zoneId, int firstWeekday = 1, int minimumDays = 1) {
    return Calendar(zone(zoneId), Locale("en_US"), firstWeekday, minimumDays);
}

// The manual clock, a fixed device zone (New York) and locale (en_US), all restored afterwards.
class CalendarTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        // The base clock is set up before the overrides and torn down after them.
        ManualClockTest::SetUp();
        TimeZone::setCurrentForTesting("America/New_York");
        Locale::setCurrentForTesting("en_US", std::nullopt);
        // Clears any first-weekday override so the locale alone decides.
        Calendar::setFirstWeekdayForTesting(std::nullopt);
    }
    void TearDown() override {
        Calendar::setFirstWeekdayForTesting(std::nullopt);
        Locale::setCurrentForTesting(std::nullopt, std::nullopt);
        TimeZone::setCurrentForTesting(std::nullopt);
        ManualClockTest::TearDown();
    }
};

}  // namespace

TEST_F(CalendarTest, StartOfDayAndDayLengthAcrossClockChanges) {
    struct Row {
        const char* zone;
        Date at;
        Date start;
        double length;
    };
    // Each start is local midnight as a UTC instant: 00:00 EST is 05:00 UTC and 00:00 EDT is 04:00
    // UTC, and the length runs to the next day's start.
    const Row rows[] = {
        // Spring forward: the day starts at 00:00 EST and lasts 23 hours.
        {"America/New_York", utc(2024, 3, 10, 19), utc(2024, 3, 10, 5), 23 * 3600},
        // Fall back: the day starts at 00:00 EDT and lasts 25 hours.
        {"America/New_York", utc(2024, 11, 3, 20), utc(2024, 11, 3, 4), 25 * 3600},
        // Late evening local time is already the next day in UTC.
        {"America/New_York", utc(2024, 6, 2, 3, 30), utc(2024, 6, 1, 4), 86400},
        // Midnight itself is the start.
        {"America/New_York", utc(2024, 6, 1, 4), utc(2024, 6, 1, 4), 86400},
        // Midnight does not exist on this day: the day starts at 01:00 (-03).
        {"America/Santiago", utc(2024, 9, 8, 15), utc(2024, 9, 8, 4), 23 * 3600},
        {"Asia/Shanghai", utc(2024, 3, 5, 17), utc(2024, 3, 5, 16), 86400},
    };
    for (const auto& r : rows) {
        Calendar cal = calendarIn(r.zone);
        EXPECT_EQ(cal.startOfDay(r.at), r.start) << r.zone << " " << r.at.description();
        // dateInterval yields an optional pair of start instant and length in seconds.
        auto day = cal.dateInterval(fnd::UnitDay, r.at);
        ASSERT_TRUE(day);
        EXPECT_EQ(day->first, r.start) << r.zone << " " << r.at.description();
        EXPECT_EQ(day->second, r.length) << r.zone << " " << r.at.description();
    }
}

TEST_F(CalendarTest, TodayTomorrowYesterdayFollowTheClockAndTheZone) {
    // 23:30 on 5 March in New York, already 6 March in UTC.
    dispatch::Clock::setDate(utc(2024, 3, 6, 4, 30).secondsSince1970);
    Calendar cal = Calendar::current();
    EXPECT_TRUE(cal.isDateInToday(utc(2024, 3, 5, 5)));          // 00:00 local
    EXPECT_TRUE(cal.isDateInToday(utc(2024, 3, 6, 4, 59, 59)));  // 23:59:59 local
    EXPECT_FALSE(cal.isDateInToday(utc(2024, 3, 6, 5)));         // next local midnight
    EXPECT_FALSE(cal.isDateInToday(utc(2024, 3, 5, 4, 59, 59)));
    EXPECT_TRUE(cal.isDateInTomorrow(utc(2024, 3, 6, 12)));
    EXPECT_TRUE(cal.isDateInYesterday(utc(2024, 3, 4, 12)));
    // That instant is on 5 March in New York, but a UTC calendar's today is already 6 March.
    EXPECT_FALSE(calendarIn("UTC").isDateInToday(utc(2024, 3, 5, 12)));

    // cal was built before the advance and still follows the clock, so each check compares against
    // the current time.
    dispatch::Clock::advance(3600);  // 00:30 on 6 March local
    EXPECT_FALSE(cal.isDateInToday(utc(2024, 3, 5, 12)));
    EXPECT_TRUE(cal.isDateInYesterday(utc(2024, 3, 5, 12)));
    EXPECT_TRUE(cal.isDateInToday(utc(2024, 3, 6, 12)));
}

TEST_F(CalendarTest, ComponentsWithWeekdayAndWeekOfYear) {
    struct Row {
        Date at;
        int firstWeekday, minimumDays;
        int year, month, day, hour, minute, second, weekday, weekOfYear, yearForWeekOfYear;
    };
    // The expected value leaves every other field empty, so components must fill only the
    // requested units.
    const unsigned units = fnd::UnitYear | fnd::UnitMonth | fnd::UnitDay | fnd::UnitHour | fnd::UnitMinute |
                           fnd::UnitSecond | fnd::UnitWeekday | fnd::UnitWeekOfYear | fnd::UnitYearForWeekOfYear;
    // Weekday numbering keeps Sunday as 1 whatever firstWeekday is, so Tuesday is 3 and Friday 6;
    // 17:00 UTC is 12:00 EST.
    const Row rows[] = {
        // Tuesday 5 March 2024, 09:30:15 in New York.
        {utc(2024, 3, 5, 14, 30, 15), 1, 1, 2024, 3, 5, 9, 30, 15, 3, 10, 2024},
        {utc(2024, 3, 5, 14, 30, 15), 2, 4, 2024, 3, 5, 9, 30, 15, 3, 10, 2024},
        // Friday 1 January 2021: week 1 in US rules, ISO week 53 of 2020.
        {utc(2021, 1, 1, 17), 1, 1, 2021, 1, 1, 12, 0, 0, 6, 1, 2021},
        {utc(2021, 1, 1, 17), 2, 4, 2021, 1, 1, 12, 0, 0, 6, 53, 2020},
        // Sunday 29 December 2024: week 1 of 2025 in US rules, ISO week 52; Sunday stays 1.
        {utc(2024, 12, 29, 17), 1, 1, 2024, 12, 29, 12, 0, 0, 1, 1, 2025},
        {utc(2024, 12, 29, 17), 2, 4, 2024, 12, 29, 12, 0, 0, 1, 52, 2024},
    };
    for (const auto& r : rows) {
        Calendar cal = calendarIn("America/New_York", r.firstWeekday, r.minimumDays);
        DateComponents c = cal.components(units, r.at);
        DateComponents want{.year = r.year, .month = r.month, .day = r.day, .hour = r.hour, .minute = r.minute,
                            .second = r.second, .weekday = r.weekday, .weekOfYear = r.weekOfYear,
                            .yearForWeekOfYear = r.yearForWeekOfYear};
        EXPECT_EQ(c, want) << r.at.description() << " fw " << r.firstWeekday;
        // component() returns one unit as an optional int and must agree with the full extraction.
        EXPECT_EQ(cal.component(fnd::UnitWeekday, r.at), r.weekday);
    }
    Calendar us = calendarIn("America/New_York");
    EXPECT_TRUE(us.isDateInWeekend(utc(2024, 3, 9, 17)));    // Saturday
    EXPECT_TRUE(us.isDateInWeekend(utc(2024, 3, 10, 17)));   // Sunday
    EXPECT_FALSE(us.isDateInWeekend(utc(2024, 3, 11, 17)));  // Monday
    // Fractional seconds reach the nanosecond field: 0.25 s gives 250000000.
    EXPECT_EQ(us.components(fnd::UnitNanosecond, Date{utc(2024, 3, 5).secondsSince1970 + 0.25}).nanosecond,
              250000000);
}

TEST_F(CalendarTest, DateFromComponentsCarriesOverflow) {
    struct Row {
        const char* what;
        DateComponents comps;
        std::optional<Date> want;
    };
    // Unset hour and minute count as zero.
    auto ymd = [](int y, int mo, int d, std::optional<int> h = std::nullopt, std::optional<int> mi = std::nullopt) {
        return DateComponents{.year = y, .month = mo, .day = d, .hour = h, .minute = mi};
    };
    DateComponents withWeekday = ymd(2024, 3, 5);
    withWeekday.weekday = 1;  // a Sunday that does not match 5 March
    DateComponents yearMonth{.year = 2024, .month = 2};
    DateComponents inNewYork = ymd(2024, 3, 5, 9, 30);
    // A zone inside the components overrides the calendar's UTC: 09:30 EST is 14:30 UTC.
    inNewYork.timeZone = zone("America/New_York");
    // Week-based fields alone: Friday of ISO week 53 of 2020, resolved with the calendar's Monday
    // weeks and four-day minimum.
    DateComponents weekBased{.weekday = 6, .weekOfYear = 53, .yearForWeekOfYear = 2020};
    // Out-of-range fields carry into larger units: minute 135 after 10:00 is 12:15, and day 0 is
    // the last day of the previous month.
    const Row rows[] = {
        {"hour 24", ymd(2024, 3, 5, 24, 0), utc(2024, 3, 6)},
        {"minute 135", ymd(2024, 3, 5, 10, 135), utc(2024, 3, 5, 12, 15)},
        {"month 13", ymd(2024, 13, 1), utc(2025, 1, 1)},
        {"day 0 (leap)", ymd(2024, 3, 0), utc(2024, 2, 29)},
        {"day 0", ymd(2023, 3, 0), utc(2023, 2, 28)},
        {"month 0", ymd(2024, 0, 15), utc(2023, 12, 15)},
        {"missing time", ymd(2024, 3, 5), utc(2024, 3, 5)},
        {"weekday ignored", withWeekday, utc(2024, 3, 5)},
        {"year and month", yearMonth, utc(2024, 2, 1)},
        {"own zone", inNewYork, utc(2024, 3, 5, 14, 30)},
        {"ISO week (Friday of week 53)", weekBased, utc(2021, 1, 1)},
    };
    // UTC with ISO week rules, so plain rows need no offset and the week-based row resolves as
    // ISO.
    Calendar cal = calendarIn("UTC", 2, 4);
    for (const auto& r : rows) EXPECT_EQ(cal.date(r.comps), r.want) << r.what;

    // A wall time inside the spring-forward gap moves on by the gap.
    EXPECT_EQ(calendarIn("America/New_York").date(ymd(2024, 3, 10, 2, 30)), utc(2024, 3, 10, 7, 30));
}

TEST_F(CalendarTest, AddingComponentsLargestFirstWithMonthPinning) {
    struct Row {
        const char* what;
        Date from;
        int years, months, days, hours, minutes;
        Date want;
    };
    // Units apply largest first, and a day past the end of the target month is pinned to its last
    // day. For example, 31 March 2024 00:30 minus one year is 31 March 2023, minus one month pins
    // to 28 February, then 27 February, 26 February 23:30, 23:29.
    const Row rows[] = {
        {"31 Jan + 1 month (leap)", utc(2024, 1, 31, 10), 0, 1, 0, 0, 0, utc(2024, 2, 29, 10)},
        {"31 Jan + 1 month", utc(2023, 1, 31, 10), 0, 1, 0, 0, 0, utc(2023, 2, 28, 10)},
        {"31 Mar - 1 month", utc(2024, 3, 31), 0, -1, 0, 0, 0, utc(2024, 2, 29)},
        {"29 Feb + 1 year", utc(2024, 2, 29), 1, 0, 0, 0, 0, utc(2025, 2, 28)},
        {"31 Dec + 1 day", utc(2024, 12, 31, 23), 0, 0, 1, 0, 0, utc(2025, 1, 1, 23)},
        {"1 Mar - 1 day", utc(2024, 3, 1), 0, 0, -1, 0, 0, utc(2024, 2, 29)},
        {"hours carry", utc(2024, 3, 5, 20), 0, 0, 0, 25, 0, utc(2024, 3, 6, 21)},
        {"minutes back", utc(2024, 3, 5, 0, 30), 0, 0, 0, 0, -90, utc(2024, 3, 4, 23)},
        // Year first (31 Jan 2025), then the month pins to 28 Feb, then the day, hour, minute.
        {"all at once", utc(2024, 1, 31, 10), 1, 1, 1, 1, 1, utc(2025, 3, 1, 11, 1)},
        {"all negative", utc(2024, 3, 31, 0, 30), -1, -1, -1, -1, -1, utc(2023, 2, 26, 23, 29)},
    };
    Calendar cal = calendarIn("UTC");
    for (const auto& r : rows) {
        DateComponents c{.year = r.years, .month = r.months, .day = r.days, .hour = r.hours, .minute = r.minutes};
        EXPECT_EQ(cal.dateByAdding(c, r.from), r.want) << r.what;
    }

    // A day keeps the wall time across a clock change; 24 hours do not.
    Calendar ny = calendarIn("America/New_York");
    Date saturdayNoon = utc(2024, 3, 9, 17);
    // One day keeps noon local: 12:00 EDT is 16:00 UTC, while 24 hours land at 13:00 EDT.
    EXPECT_EQ(ny.dateByAdding(fnd::UnitDay, 1, saturdayNoon), utc(2024, 3, 10, 16));
    EXPECT_EQ(ny.dateByAdding(fnd::UnitHour, 24, saturdayNoon), utc(2024, 3, 10, 17));
    // Fractions of a second survive.
    Date fractional{utc(2024, 3, 5).secondsSince1970 + 0.25};
    // A quarter second survives the add unchanged.
    EXPECT_EQ(cal.dateByAdding(fnd::UnitDay, 1, fractional), Date{utc(2024, 3, 6).secondsSince1970 + 0.25});
}

TEST_F(CalendarTest, WrappingChangesOnlyTheGivenUnit) {
    Calendar cal = calendarIn("UTC");
    struct Row {
        fnd::CalendarUnit unit;
        int value;
        Date from, wrapped, carried;
    };
    const Row rows[] = {
        {fnd::UnitDay, 1, utc(2024, 12, 31, 10), utc(2024, 12, 1, 10), utc(2025, 1, 1, 10)},
        {fnd::UnitMonth, 1, utc(2024, 12, 15), utc(2024, 1, 15), utc(2025, 1, 15)},
        {fnd::UnitMinute, 2, utc(2024, 3, 5, 10, 59), utc(2024, 3, 5, 10, 1), utc(2024, 3, 5, 11, 1)},
        {fnd::UnitHour, -1, utc(2024, 3, 5, 0, 30), utc(2024, 3, 5, 23, 30), utc(2024, 3, 4, 23, 30)},
    };
    for (const auto& r : rows) {
        // With true the unit wraps within its range and larger units stay put, so minute 59 plus 2
        // is 01 in the same hour; with false it carries into the hour.
        EXPECT_EQ(cal.dateByAdding(r.unit, r.value, r.from, true), r.wrapped) << r.from.description();
        EXPECT_EQ(cal.dateByAdding(r.unit, r.value, r.from, false), r.carried) << r.from.description();
    }
}

TEST_F(CalendarTest, WeekMonthAndYearIntervals) {
    struct Row {
        const char* what;
        int firstWeekday;
        Date at;
        Date start;
        double length;
    };
    const double week = 7 * 86400;
    // A week starts at local midnight of the first weekday; a week holding the spring-forward
    // night is 3600 s short and a fall-back week 3600 s long.
    const Row rows[] = {
        {"Wednesday, Sunday weeks", 1, utc(2024, 3, 6, 17), utc(2024, 3, 3, 5), week},
        {"Wednesday, Monday weeks (holding 10 March)", 2, utc(2024, 3, 6, 17), utc(2024, 3, 4, 5), week - 3600},
        // A Sunday opens its week in Sunday weeks and closes it in Monday weeks.
        {"Sunday, Sunday weeks", 1, utc(2024, 3, 17, 17), utc(2024, 3, 17, 4), week},
        {"Sunday, Monday weeks", 2, utc(2024, 3, 17, 17), utc(2024, 3, 11, 4), week},
        // Weeks holding a clock change are an hour shorter or longer.
        {"spring forward, Sunday weeks", 1, utc(2024, 3, 12, 17), utc(2024, 3, 10, 5), week - 3600},
        {"spring forward, Monday weeks", 2, utc(2024, 3, 10, 17), utc(2024, 3, 4, 5), week - 3600},
        {"fall back, Sunday weeks", 1, utc(2024, 11, 5, 17), utc(2024, 11, 3, 4), week + 3600},
    };
    for (const auto& r : rows) {
        auto interval = calendarIn("America/New_York", r.firstWeekday).dateInterval(fnd::UnitWeekOfYear, r.at);
        ASSERT_TRUE(interval) << r.what;
        EXPECT_EQ(interval->first, r.start) << r.what;
        EXPECT_EQ(interval->second, r.length) << r.what;
    }

    Calendar cal = calendarIn("UTC");
    auto month = cal.dateInterval(fnd::UnitMonth, utc(2024, 2, 17, 8));
    ASSERT_TRUE(month);
    EXPECT_EQ(month->first, utc(2024, 2, 1));
    // Lengths are in seconds: February 2024 has 29 days and 2024 has 366.
    EXPECT_EQ(month->second, 29 * 86400);
    auto year = cal.dateInterval(fnd::UnitYear, utc(2024, 7, 1));
    ASSERT_TRUE(year);
    EXPECT_EQ(year->first, utc(2024, 1, 1));
    EXPECT_EQ(year->second, 366 * 86400);
    // An hour is found in absolute time, also in the repeated hour of a fall-back night.
    auto hour = calendarIn("America/New_York").dateInterval(fnd::UnitHour, utc(2024, 11, 3, 6, 40));  // 01:40 EST
    ASSERT_TRUE(hour);
    EXPECT_EQ(hour->first, utc(2024, 11, 3, 6));
    EXPECT_EQ(hour->second, 3600);
}

TEST_F(CalendarTest, DaysInMonth) {
    struct Row {
        Date at;
        int days;
    };
    // 1900 is not a leap year, being divisible by 100, while 2000 is, being divisible by 400.
    const Row rows[] = {
        {utc(2024, 2, 10), 29}, {utc(2023, 2, 10), 28}, {utc(1900, 2, 10), 28},
        {utc(2000, 2, 10), 29}, {utc(2024, 4, 30), 30}, {utc(2024, 12, 31, 23), 31},
    };
    Calendar cal = calendarIn("UTC");
    for (const auto& r : rows) EXPECT_EQ(cal.daysInMonth(r.at), r.days) << r.at.description();
    // 1 March 01:00 UTC is still February in New York.
    EXPECT_EQ(calendarIn("America/New_York").daysInMonth(utc(2023, 3, 1, 1)), 28);
}

TEST_F(CalendarTest, DifferencesLargestUnitFirst) {
    Calendar cal = calendarIn("UTC");
    // The largest requested unit fills first: 31 January plus one month pins to 29 February, and
    // one more day reaches 1 March; asked for days alone, the same span is 30.
    DateComponents md = cal.components(fnd::UnitMonth | fnd::UnitDay, utc(2024, 1, 31), utc(2024, 3, 1));
    EXPECT_EQ(md.month, 1);
    EXPECT_EQ(md.day, 1);
    EXPECT_EQ(cal.components(fnd::UnitDay, utc(2024, 1, 31), utc(2024, 3, 1)).day, 30);
    // Backward spans give negative values in every requested unit.
    DateComponents back = cal.components(fnd::UnitDay | fnd::UnitHour, utc(2024, 3, 5, 12), utc(2024, 3, 3, 10));
    EXPECT_EQ(back.day, -2);
    EXPECT_EQ(back.hour, -2);
    Calendar ny = calendarIn("America/New_York");
    // Across the spring-forward gap, Saturday 12:00 EST to Sunday 12:00 EDT is 23 hours, yet
    // exactly 1 day and 0 hours when days are requested.
    EXPECT_EQ(ny.components(fnd::UnitHour, utc(2024, 3, 9, 17), utc(2024, 3, 10, 16)).hour, 23);
    DateComponents dh = ny.components(fnd::UnitDay | fnd::UnitHour, utc(2024, 3, 9, 17), utc(2024, 3, 10, 16));
    EXPECT_EQ(dh.day, 1);
    EXPECT_EQ(dh.hour, 0);
}

TEST_F(CalendarTest, CurrentCalendarFollowsLocaleZoneAndOverride) {
    struct Row {
        const char* locale;
        int firstWeekday, minimumDays;
    };
    // The locale decides the week rules: en_US uses Sunday and 1, en_GB and de_DE use ISO, and
    // zh_CN uses Monday and 1; the zh-Hans identifier behaves like zh_CN.
    const Row rows[] = {{"en_US", 1, 1}, {"en_GB", 2, 4}, {"de_DE", 2, 4}, {"zh_CN", 2, 1}, {"zh-Hans", 2, 1}};
    for (const auto& r : rows) {
        Locale::setCurrentForTesting(r.locale, std::nullopt);
        Calendar cal = Calendar::current();
        EXPECT_EQ(cal.firstWeekday(), r.firstWeekday) << r.locale;
        EXPECT_EQ(cal.minimumDaysInFirstWeek(), r.minimumDays) << r.locale;
        EXPECT_EQ(cal.locale(), Locale(r.locale));
        EXPECT_EQ(Calendar::firstWeekdayOfLocale(Locale(r.locale)), r.firstWeekday) << r.locale;
    }
    Locale::setCurrentForTesting("en_US", std::nullopt);
    // The override beats the locale until it is cleared.
    Calendar::setFirstWeekdayForTesting(2);
    EXPECT_EQ(Calendar::current().firstWeekday(), 2);
    Calendar::setFirstWeekdayForTesting(std::nullopt);
    EXPECT_EQ(Calendar::current().firstWeekday(), 1);

    EXPECT_EQ(Calendar::current().timeZone().identifier(), "America/New_York");
    TimeZone::setCurrentForTesting("Asia/Shanghai");
    EXPECT_EQ(Calendar::current().timeZone().identifier(), "Asia/Shanghai");
    // gregorian() keeps week rules of 1 and 1 here under en_US but still follows the current zone.
    Calendar gregorian = Calendar::gregorian();
    EXPECT_EQ(gregorian.firstWeekday(), 1);
    EXPECT_EQ(gregorian.minimumDaysInFirstWeek(), 1);
    EXPECT_EQ(gregorian.timeZone().identifier(), "Asia/Shanghai");
}

TEST_F(CalendarTest, TimeZonesByNameAbbreviationAndOffset) {
    // Unknown and empty names give none; an abbreviation maps to one representative zone, and UTC
    // equals TimeZone::utc().
    EXPECT_FALSE(TimeZone::named("Nowhere/Special"));
    EXPECT_FALSE(TimeZone::named(""));
    EXPECT_FALSE(TimeZone::withAbbreviation("XYZ"));
    auto utcZone = TimeZone::withAbbreviation("UTC");
    ASSERT_TRUE(utcZone);
    EXPECT_EQ(utcZone->identifier(), "UTC");
    EXPECT_EQ(*utcZone, TimeZone::utc());
    EXPECT_EQ(TimeZone::withAbbreviation("PST")->identifier(), "America/Los_Angeles");

    struct Row {
        TimeZone zone;
        Date at;
        int seconds;
        bool dst;
    };
    // Offsets depend on the instant: New York is -5 h in January and -4 h with DST in July;
    // Kolkata is +5:30, or 19800 s; fixed-offset zones report no DST.
    const Row rows[] = {
        {zone("America/New_York"), utc(2024, 1, 15), -5 * 3600, false},
        {zone("America/New_York"), utc(2024, 7, 15), -4 * 3600, true},
        {zone("Asia/Shanghai"), utc(2024, 7, 15), 8 * 3600, false},
        {zone("Asia/Kolkata"), utc(2024, 7, 15), 19800, false},
        {*utcZone, utc(2024, 7, 15), 0, false},
        {TimeZone::fromSecondsFromGMT(3600), utc(2024, 7, 15), 3600, false},
        {TimeZone::fromSecondsFromGMT(-19800), utc(2024, 7, 15), -19800, false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.zone.secondsFromGMT(r.at), r.seconds) << r.zone.identifier();
        EXPECT_EQ(r.zone.isDaylightSavingTime(r.at), r.dst) << r.zone.identifier();
    }
    // Fixed-offset identifiers are GMT with a sign and four digits of hours and minutes: -19800 s
    // is -5:30, giving GMT-0530, and zero gives plain GMT.
    EXPECT_EQ(TimeZone::fromSecondsFromGMT(3600).identifier(), "GMT+0100");
    EXPECT_EQ(TimeZone::fromSecondsFromGMT(-19800).identifier(), "GMT-0530");
    EXPECT_EQ(TimeZone::fromSecondsFromGMT(0).identifier(), "GMT");
    // "Now" comes from the clock: 2026-12-17 is winter in New York.
    EXPECT_EQ(zone("America/New_York").secondsFromGMT(), -5 * 3600);
}

TEST_F(CalendarTest, DeviceZoneFromTheEnvironment) {
    // Clearing the override lets TimeZone::current() read TZ.
    TimeZone::setCurrentForTesting(std::nullopt);
    struct Row {
        const char* tz;
        const char* want;
    };
    // A leading colon or a zoneinfo path prefix is stripped to the zone name, and an unknown name
    // falls back to UTC.
    const Row rows[] = {
        {"Europe/Berlin", "Europe/Berlin"},
        {":Asia/Tokyo", "Asia/Tokyo"},
        {"/usr/share/zoneinfo/America/Chicago", "America/Chicago"},
        {"Bogus/Zone", "UTC"},
    };
    for (const auto& r : rows) {
        zendle_test::ScopedEnv tz("TZ", r.tz);
        EXPECT_EQ(TimeZone::current().identifier(), r.want) << r.tz;
    }
    // The test override wins over the environment.
    zendle_test::ScopedEnv tz("TZ", "Europe/Berlin");
    TimeZone::setCurrentForTesting("Asia/Shanghai");
    EXPECT_EQ(TimeZone::current().identifier(), "Asia/Shanghai");
}

TEST_F(CalendarTest, CalendarsOnSeveralThreadsAgree) {
    // Each thread works on its own ICU calendars; the answers must not depend on the thread.
    std::vector<Date> days;
    // Sixty dates six days apart at 17:00 UTC span about a year, so the daylight-saving changes of
    // all three zones fall inside.
    for (int i = 0; i < 60; ++i) days.push_back(utc(2024, 1, 1, 17).addingSeconds(i * 86400.0 * 6));
    auto work = [&](std::vector<double>& out) {
        for (const char* z : {"America/New_York", "Asia/Shanghai", "Europe/Berlin"}) {
            Calendar cal = calendarIn(z, 2, 4);
            for (Date d : days) {
                out.push_back(cal.startOfDay(d).secondsSince1970);
                out.push_back(cal.dateInterval(fnd::UnitWeekOfYear, d)->second);
                out.push_back(*cal.component(fnd::UnitWeekOfYear, d));
            }
        }
    };
    // The reference is computed on this thread first; each of the four threads then fills only its
    // own vector, and every result must match it exactly.
    std::vector<double> expected;
    work(expected);
    std::vector<std::vector<double>> results(4);
    std::vector<std::thread> threads;
    for (auto& r : results) threads.emplace_back([&work, &r] { work(r); });
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, expected);
}
