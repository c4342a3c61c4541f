// Date views and texts: numeric views, fixed UTC texts, ISO-8601, and every date text shown
// to the user (formatDate and the texts built on it), plus reading reminder texts as minutes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Date.h"

namespace zendle {

// ---- Numeric views and constructors (fnd::Date already compares with ==, !=, <, <=, >, >=) ----

// Seconds since 1970, the fraction cut off toward zero (1.9 -> 1, -1.9 -> -1).
std::int64_t i(const fnd::Date& date);
// Seconds since 1970 as a graphics float and as a time interval.
double f(const fnd::Date& date);
double t(const fnd::Date& date);
fnd::Date dateFromSeconds(std::int64_t seconds);
fnd::Date dateFromInterval(double seconds);

// The placeholder that means "no date": 1 January 1970 00:00:00 UTC, created once.
const fnd::Date& nilDate();
inline constexpr std::int64_t nilDateInt = 0;

// ---- Fixed texts (UTC) ----

// The platform's default ISO-8601 text: "2024-03-05T14:30:00Z".
std::string iso8601(const fnd::Date& date);
// The text of the shared ISO-8601 formatter with milliseconds and a colon-separated offset:
// "2024-03-05T14:30:00.250Z" (ISO-8601 calendar, en_US_POSIX, GMT).
std::string iso8601Millis(const fnd::Date& date);
// The date the default ISO-8601 formatter reads from `text`, or nothing.
std::optional<fnd::Date> dateFromISO8601(std::string_view text);

// The blank-separated parts of the standard printed form "yyyy-MM-dd HH:mm:ss +0000":
// the first ("2024-03-05") and the second ("14:30:00"), each empty when missing.
std::string dateDesc(const fnd::Date& date);
std::string timeDesc(const fnd::Date& date);
// dateDesc, a blank, timeDesc.
std::string dateTimeDesc(const fnd::Date& date);
// dateTimeDesc with " " -> "__" and ":" -> "_": "2024-03-05__14_30_00".
std::string urlSafeDateTimeDesc(const fnd::Date& date);
// urlSafeDateTimeDesc without the century: "24-03-05__14_30_00".
std::string urlSafeShortDateTimeDesc(const fnd::Date& date);

// ---- Date texts for the user ----

// The flags of formatDate, in their customary order (designated initialisers read well:
// {.format = "E M d", .timeOnly = true}). showEnd and dottedAmPm are on unless switched off.
struct FormatDateOpts {
    bool isAllDay = false;        // the caller knows the item is all-day
    bool withTime = false;        // no template: the short time style after the short date style
    std::optional<std::string> format;  // a date-format template ("E M d", "h:m a", ...)
    bool timeOnly = false;        // inside one day: time only, midnight and all-day words
    bool noDayPeriod = false;     // never the Chinese day-period form
    bool showEnd = true;          // show the end of a span that ends on a later day
    bool alwaysShowDate = false;  // no template: show the date also for today
    bool hourOnly = false;        // drop ":mm" when more text follows the minutes
    bool forceEnglish = false;    // format in en_US
    bool dottedAmPm = true;       // "AM" -> "a.m", "PM" -> "p.m"
    std::optional<fnd::Date> relativeTo;  // the day that counts as today (none: the current day)
};

// Every date text shown on a note, row, event, dialog or export: the start (time of day,
// date, or the day-period form of a Chinese interface), then " - " and the end of a span when
// it is shown. Empty text for no date. Uses the shared formatter under its lock; thread-safe.
std::u16string formatDate(const std::optional<fnd::Date>& date, const std::optional<fnd::Date>& endDate = std::nullopt,
                          const FormatDateOpts& opts = {});

// A date (or span) for a row: the time when it is today, else the date with an optional
// relative-day word ("3 days • May 8") and time.
std::u16string dateTimeText(fnd::Date date, const std::optional<fnd::Date>& endDate = std::nullopt,
                            bool withWeekday = false, bool withTime = false, bool withRelativeDay = false,
                            const std::optional<fnd::Date>& relativeTo = std::nullopt);

// The template for a date: "E M d" (withWeekday) or "M d" within the current year, else
// "M d yyyy"; " HH:mm" appended withTime.
std::string dateFormatString(fnd::Date date, bool withWeekday = false, bool withTime = false);

// The relative-day word of a date (today, tomorrow, the day after, "N days") and its day count
// (0 without a word).
std::pair<std::optional<std::u16string>, std::int64_t> relativeDayText(
    fnd::Date date, bool includeToday = false, bool includeLater = false, bool capitalized = false,
    const std::optional<fnd::Date>& relativeTo = std::nullopt);

// The localised name of weekday 1 (Monday) to 7 (Sunday); nothing for other numbers.
std::optional<std::u16string> weekdayName(int weekday);
// "2024-5-5 Sunday" (year-month-day without leading zeros, a blank, the weekday name).
std::optional<std::u16string> ymdWeekdayText(fnd::Date date);

// formatDate of the date with the template "E M d yy H:m" (withWeekday) or none.
std::u16string stringFromDate(const std::optional<fnd::Date>& date, bool withWeekday = false);
// The first date with `format`, each further date as "h:m a", joined by ", " and, before the
// last, the localised "and" (between blanks in English). Empty text for no dates.
std::u16string stringFromDates(const std::optional<std::vector<fnd::Date>>& dates, bool isAllDay = false,
                               const std::optional<std::string>& format = std::nullopt);

// The minutes of a reminder text ("15 min", "2 hours", "1 天", the "OnTime" text), -1 for the
// "NoReminder"/"None" texts, 0 for no text; never negative otherwise, capped at the 64-bit range.
std::int64_t minutesFromText(const std::optional<std::u16string>& text);

}  // namespace zendle
