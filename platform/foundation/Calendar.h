// Time zones, date components and the Gregorian calendar (ICU underneath).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"

namespace fnd {

class TimeZone {
public:
    // The device zone: $TZ (an Olson name, or ":name"), else /etc/localtime's name, else UTC;
    // a test override replaces it.
    static TimeZone current();
    static void setCurrentForTesting(std::optional<std::string> identifier);
    // Nullopt when ICU does not know the name.
    static std::optional<TimeZone> named(const std::string& identifier);
    // "UTC", "GMT", and the common abbreviations ("PST", "CET", ...); nullopt when unknown.
    static std::optional<TimeZone> withAbbreviation(const std::string& abbreviation);
    static TimeZone fromSecondsFromGMT(int seconds);  // "GMT+0100" style identifiers
    static TimeZone utc();

    const std::string& identifier() const { return identifier_; }
    int secondsFromGMT(Date at) const;
    int secondsFromGMT() const { return secondsFromGMT(Date::now()); }
    bool isDaylightSavingTime(Date at) const;
    bool operator==(const TimeZone&) const = default;

private:
    explicit TimeZone(std::string identifier) : identifier_(std::move(identifier)) {}
    std::string identifier_;
};

// Calendar units, combinable with |.
enum CalendarUnit : unsigned {
    UnitEra = 1u << 1,
    UnitYear = 1u << 2,
    UnitMonth = 1u << 3,
    UnitDay = 1u << 4,
    UnitHour = 1u << 5,
    UnitMinute = 1u << 6,
    UnitSecond = 1u << 7,
    UnitWeekday = 1u << 9,
    UnitWeekdayOrdinal = 1u << 10,
    UnitWeekOfMonth = 1u << 12,
    UnitWeekOfYear = 1u << 13,
    UnitYearForWeekOfYear = 1u << 14,
    UnitNanosecond = 1u << 15,
    UnitTimeZone = 1u << 21,
};

// Absent fields are nullopt. weekday: 1 = Sunday ... 7 = Saturday.
struct DateComponents {
    std::optional<int> era, year, month, day, hour, minute, second, nanosecond;
    std::optional<int> weekday, weekdayOrdinal, weekOfMonth, weekOfYear, yearForWeekOfYear;
    std::optional<TimeZone> timeZone;
    bool operator==(const DateComponents&) const = default;
};

class Calendar {
public:
    // The user's calendar, read anew at each call: Gregorian, TimeZone::current(),
    // Locale::current(), the locale's first weekday (1 = Sunday; overridable for tests) and the
    // locale's minimum days in the first week (CLDR week data: en_US 1/1, en_GB and de_DE 2/4,
    // zh_CN 2/1).
    static Calendar current();
    static void setFirstWeekdayForTesting(std::optional<int> firstWeekday);
    // A Gregorian calendar with the default settings: the current zone and locale, first weekday
    // 1, minimum days in first week 1 (what a calendar made by identifier has).
    static Calendar gregorian();
    // A Gregorian calendar with ISO-8601 weeks (Monday first, 4 days in the first week), the
    // current zone and the "en_US_POSIX" locale: what fixed-format texts use.
    static Calendar iso8601();
    // The first weekday (1 = Sunday) of a locale by CLDR week data ("en_US" 1, "en_GB" 2).
    static int firstWeekdayOfLocale(const Locale& locale);

    std::string identifier() const { return "gregorian"; }
    const TimeZone& timeZone() const { return timeZone_; }
    void setTimeZone(TimeZone tz) { timeZone_ = std::move(tz); }
    const Locale& locale() const { return locale_; }
    void setLocale(Locale l) { locale_ = std::move(l); }
    int firstWeekday() const { return firstWeekday_; }
    void setFirstWeekday(int w) { firstWeekday_ = w; }
    int minimumDaysInFirstWeek() const { return minimumDaysInFirstWeek_; }
    void setMinimumDaysInFirstWeek(int d) { minimumDaysInFirstWeek_ = d; }

    Date startOfDay(Date d) const;
    bool isDateInToday(Date d) const;
    bool isDateInTomorrow(Date d) const;
    bool isDateInYesterday(Date d) const;
    bool isDate(Date a, Date inSameDayAs) const;
    bool isDateInWeekend(Date d) const;

    DateComponents components(unsigned units, Date d) const;
    std::optional<int> component(CalendarUnit unit, Date d) const;
    // Differences between two dates in the given units (largest first).
    DateComponents components(unsigned units, Date from, Date to) const;

    // Builds a date from components, leniently: overflow carries (hour 24 -> 00 next day,
    // minute 135 -> +2 h 15, month 13 -> January next year, day 0 -> last day of the month
    // before); missing fields take their lowest value; a weekday field is ignored when year,
    // month and day are given. The zone is the components' own when set.
    std::optional<Date> date(const DateComponents& comps) const;
    // Adds the components (negatives allowed), larger units first, a month step pinned to the
    // end of a shorter month (31 Jan + 1 month = 28/29 Feb). wrapping: only the given units
    // change, without carrying into larger ones.
    std::optional<Date> dateByAdding(const DateComponents& comps, Date d, bool wrappingComponents = false) const;
    std::optional<Date> dateByAdding(CalendarUnit unit, int value, Date d, bool wrappingComponents = false) const;

    // The interval of the unit (UnitDay, UnitWeekOfYear, UnitMonth, UnitYear) containing d:
    // its start and its length in seconds.
    std::optional<std::pair<Date, double>> dateInterval(CalendarUnit unit, Date d) const;
    // The number of days in the month containing d.
    std::optional<int> daysInMonth(Date d) const;

    bool operator==(const Calendar&) const = default;

    Calendar(TimeZone tz, Locale locale, int firstWeekday, int minimumDaysInFirstWeek)
        : timeZone_(std::move(tz)), locale_(std::move(locale)), firstWeekday_(firstWeekday),
          minimumDaysInFirstWeek_(minimumDaysInFirstWeek) {}

private:
    TimeZone timeZone_;
    Locale locale_;
    int firstWeekday_ = 1;
    int minimumDaysInFirstWeek_ = 1;
};

}  // namespace fnd
