// Day, week, month and year arithmetic in the user's calendar, the cached start of today,
// and the one shared date formatter.
//
// Every operation works in the current calendar (fnd::Calendar::current(), read anew at each
// call) unless a time zone is handed in. Operations that return a plain date report
// "Cant create date" and return the date they were called on when the calendar fails; those
// that return an optional date answer nothing and report nothing.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"

namespace zendle {

// The current calendar (computed on every call).
fnd::Calendar cal();

// Amounts to add to a date, field by field (read by calDateByAdding).
struct DateOffsetTuple {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    bool operator==(const DateOffsetTuple&) const = default;
};

// ---- Shared values ----

// The start of the current day at first read; afterwards whatever the session's day refresh
// wrote. Reads and writes are atomic.
fnd::Date todayStart();
void setTodayStart(fnd::Date start);
// Whole seconds since 1970 (truncated) of todayStart, computed at its own first read from
// the todayStart of that moment; afterwards written by the day refresh together with it.
std::int64_t todayStartTimestamp();
void setTodayStartTimestamp(std::int64_t seconds);
// Writes both values from one day start (the day refresh's call).
void setTodayStartAndTimestamp(fnd::Date start);

// Whether the current locale's pattern for "MMMMd" begins with the day; computed once (false
// when there is no pattern).
bool isDayFirst();

namespace detail {
std::mutex& dateFormatterMutex();
fnd::DateFormatter& dateFormatterUnlocked();
}  // namespace detail

// Runs `use` with the one shared date formatter while holding its lock: each
// configure-and-use of the formatter is one such call, so callers on different threads never
// interleave. The formatter keeps whatever configuration its last user left.
template <class F>
decltype(auto) withDateFormatter(F&& use) {
    std::lock_guard<std::mutex> lock(detail::dateFormatterMutex());
    return use(detail::dateFormatterUnlocked());
}

// ---- Operations on a date ----

// The start of the day containing `date` in the current calendar, or in a Gregorian calendar
// of `timeZone` when given, plus dayOffset x 86,400 + seconds plain seconds (on a day with a
// daylight-saving change such an offset lands off the calendar day's bounds by the change).
fnd::Date startOfDay(fnd::Date date, const std::optional<fnd::TimeZone>& timeZone = std::nullopt,
                     double dayOffset = 0, double seconds = 0);
// The first moment of the calendar day after the day containing `date`: the day's exclusive
// upper bound, also across a daylight-saving change. Nullopt when the calendar fails.
std::optional<fnd::Date> nextDayStart(fnd::Date date);
// The last second of the calendar day containing `date` (nextDayStart - 1 s; the fixed
// 86,400-second bound when the calendar fails).
fnd::Date endOfDay(fnd::Date date);

// Without relativeTo: whether `date` lies in the current day. With it: whether it lies in
// relativeTo's calendar day, both the day's start and its last second included.
bool isToday(fnd::Date date, const std::optional<fnd::Date>& relativeTo = std::nullopt);

// Year, month, day, week of year, weekday (1 = Sunday), hour, minute and second.
fnd::DateComponents components(fnd::Date date);

// Calendar days from the base day (todayStartTimestamp, or relativeTo's day) to `date`'s day:
// 0 for any moment of the base day, 1 for the next day, ...; -1 for any earlier moment.
std::int64_t daysFromToday(fnd::Date date, const std::optional<fnd::Date>& relativeTo = std::nullopt);

fnd::Date dateByAddingDays(fnd::Date date, int days);
fnd::Date dateByAddingMonths(fnd::Date date, int months);

// The week containing `date` (the calendar's own weeks; with startsOnMonday, Monday-started
// weeks also where the calendar starts them on Sunday), moved by weekOffset weeks: its first
// moment and its last second. Nullopt when the calendar gives no week.
std::optional<std::pair<fnd::Date, fnd::Date>> weekInterval(fnd::Date date, int weekOffset = 0,
                                                            bool startsOnMonday = false);
fnd::Date startOfWeek(fnd::Date date, int weekOffset = 0, bool startsOnMonday = false);
fnd::Date endOfWeek(fnd::Date date, int weekOffset = 0, bool startsOnMonday = false);
// The first moment / last second of the month monthOffset months from the date's month.
fnd::Date startOfMonth(fnd::Date date, int monthOffset = 0);
fnd::Date endOfMonth(fnd::Date date, int monthOffset = 0);
// 31 December 23:59:59 of the date's year + yearOffset.
fnd::Date endOfYear(fnd::Date date, int yearOffset = 0);

// ---- Free operations ----

// The date plus the tuple's year, month, day, hour and minute in `calendar`, without
// wrapping; nullopt when the calendar gives none.
std::optional<fnd::Date> calDateByAdding(const fnd::Calendar& calendar, const DateOffsetTuple& tuple,
                                         fnd::Date date);

// 1 January 00:00:00 and 31 December 23:59:59 of `year`, read through the shared formatter
// (its pattern stays "yyyy/MM/dd HH:mm" afterwards); nullopt when the text does not parse.
std::optional<fnd::Date> yearStart(std::int64_t year);
std::optional<fnd::Date> yearEnd(std::int64_t year);

// Whether the span from `start` to `endDate` is all-day: meta holding "allDay", or a start
// within 1 s of its day's start and an all-day duration (whole days measured on the calendar
// of the start's day).
bool isAllDaySpan(fnd::Date start, const std::optional<fnd::Date>& endDate,
                  std::optional<std::u16string_view> meta = std::nullopt);
// meta holding "allDay", else a duration under 30 days that is at least 86,398 s.
bool isAllDayDuration(std::optional<std::u16string_view> meta, double duration);

}  // namespace zendle
