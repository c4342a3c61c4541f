#include "Zendle/Ext/Calendar+.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <string>

#include "Zendle/Utils/Report.h"
#include "platform/foundation/Text.h"

namespace zendle {
namespace {

constexpr double kDay = 86400;

std::atomic<double>& todayStartStore() {
    static std::atomic<double> value{startOfDay(fnd::Date::now()).secondsSince1970};
    return value;
}

std::int64_t wholeSeconds(fnd::Date d) {
    // Truncated toward zero; the dates of this application lie far inside the 64-bit range.
    constexpr double limit = 9.2e18;
    double s = std::trunc(d.secondsSince1970);
    if (!(s < limit)) return std::numeric_limits<std::int64_t>::max();
    if (!(s > -limit)) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(s);
}

std::atomic<std::int64_t>& todayStartTimestampStore() {
    static std::atomic<std::int64_t> value{wholeSeconds(todayStart())};
    return value;
}

// The first moment of the month containing `base`.
std::optional<fnd::Date> firstOfMonth(const fnd::Calendar& calendar, fnd::Date base) {
    auto comps = calendar.components(fnd::UnitYear | fnd::UnitMonth, base);
    if (!comps.year || !comps.month) return std::nullopt;
    fnd::DateComponents first;
    first.year = comps.year;
    first.month = comps.month;
    return calendar.date(first);
}

}  // namespace

fnd::Calendar cal() { return fnd::Calendar::current(); }

// ---- Shared values ----

fnd::Date todayStart() { return fnd::Date{todayStartStore().load()}; }

void setTodayStart(fnd::Date start) { todayStartStore().store(start.secondsSince1970); }

std::int64_t todayStartTimestamp() { return todayStartTimestampStore().load(); }

void setTodayStartTimestamp(std::int64_t seconds) { todayStartTimestampStore().store(seconds); }

void setTodayStartAndTimestamp(fnd::Date start) {
    setTodayStart(start);
    setTodayStartTimestamp(wholeSeconds(start));
}

bool isDayFirst() {
    static const bool value = [] {
        auto pattern = fnd::DateFormatter::dateFormatFromTemplate("MMMMd", fnd::Locale::current());
        return pattern && !pattern->empty() && pattern->front() == 'd';
    }();
    return value;
}

namespace detail {

std::mutex& dateFormatterMutex() {
    static std::mutex mutex;
    return mutex;
}

fnd::DateFormatter& dateFormatterUnlocked() {
    static fnd::DateFormatter formatter;
    return formatter;
}

}  // namespace detail

// ---- Operations on a date ----

fnd::Date startOfDay(fnd::Date date, const std::optional<fnd::TimeZone>& timeZone, double dayOffset,
                     double seconds) {
    fnd::Calendar calendar = cal();
    if (timeZone) {
        calendar = fnd::Calendar::gregorian();
        calendar.setTimeZone(*timeZone);
    }
    fnd::Date start = calendar.startOfDay(date);
    if (dayOffset == 0 && seconds == 0) return start;
    return start.addingSeconds(dayOffset * kDay + seconds);
}

std::optional<fnd::Date> nextDayStart(fnd::Date date) {
    fnd::Calendar calendar = cal();
    auto next = calendar.dateByAdding(fnd::UnitDay, 1, calendar.startOfDay(date));
    if (!next) return std::nullopt;
    return calendar.startOfDay(*next);
}

fnd::Date endOfDay(fnd::Date date) {
    if (auto next = nextDayStart(date)) return next->addingSeconds(-1);
    return startOfDay(date, std::nullopt, 1, -1);
}

bool isToday(fnd::Date date, const std::optional<fnd::Date>& relativeTo) {
    if (!relativeTo) return cal().isDateInToday(date);
    // The calendar day's own bounds: a 23- or 25-hour day keeps all of its moments, and so
    // does the fraction of a second after the day's last whole second.
    fnd::Date start = startOfDay(*relativeTo);
    if (date < start) return false;
    if (auto next = nextDayStart(*relativeTo)) return date < *next;
    return date <= startOfDay(*relativeTo, std::nullopt, 1, -1);
}

fnd::DateComponents components(fnd::Date date) {
    return cal().components(fnd::UnitYear | fnd::UnitMonth | fnd::UnitDay | fnd::UnitWeekOfYear |
                                fnd::UnitWeekday | fnd::UnitHour | fnd::UnitMinute | fnd::UnitSecond,
                            date);
}

std::int64_t daysFromToday(fnd::Date date, const std::optional<fnd::Date>& relativeTo) {
    std::int64_t base = relativeTo ? wholeSeconds(startOfDay(*relativeTo)) : todayStartTimestamp();
    if (wholeSeconds(date) < base) return -1;
    // Calendar days between the base day and the date's day. Day starts lie whole days apart
    // give or take a daylight-saving shift, so rounding the distance counts calendar days.
    double apart = startOfDay(date).secondsSince1970 - static_cast<double>(base);
    auto days = static_cast<std::int64_t>(std::llround(apart / kDay));
    return days < 0 ? 0 : days;
}

fnd::Date dateByAddingDays(fnd::Date date, int days) {
    if (auto d = cal().dateByAdding(fnd::UnitDay, days, date, false)) return *d;
    er("Cant create date");
    return date;
}

fnd::Date dateByAddingMonths(fnd::Date date, int months) {
    if (auto d = cal().dateByAdding(fnd::UnitMonth, months, date, false)) return *d;
    er("Cant create date");
    return date;
}

std::optional<std::pair<fnd::Date, fnd::Date>> weekInterval(fnd::Date date, int weekOffset, bool startsOnMonday) {
    fnd::Calendar calendar = cal();
    auto interval = calendar.dateInterval(fnd::UnitWeekOfYear, date);
    if (!interval) return std::nullopt;
    auto [start, length] = *interval;
    int offset = weekOffset;
    // Steps go through the calendar's day arithmetic, so a week that holds a daylight-saving
    // change still starts at its Monday's midnight and ends at its last second.
    auto addDays = [&](fnd::Date from, int days, double fallbackSeconds) {
        auto moved = calendar.dateByAdding(fnd::UnitDay, days, from);
        return moved ? *moved : from.addingSeconds(fallbackSeconds);
    };
    if (startsOnMonday && calendar.firstWeekday() == 1) {
        start = addDays(start, 1, kDay);
        // A Sunday closes the Monday-started week that began six days earlier.
        if (calendar.component(fnd::UnitWeekday, date) == 1) offset -= 1;
    }
    if (offset != 0) start = addDays(start, 7 * offset, length * offset);
    fnd::Date end = addDays(start, 7, length).addingSeconds(-1);
    return std::make_pair(start, end);
}

fnd::Date startOfWeek(fnd::Date date, int weekOffset, bool startsOnMonday) {
    if (auto interval = weekInterval(date, weekOffset, startsOnMonday)) return interval->first;
    er("Cant create date");
    return date;
}

fnd::Date endOfWeek(fnd::Date date, int weekOffset, bool startsOnMonday) {
    if (auto interval = weekInterval(date, weekOffset, startsOnMonday)) return interval->second;
    er("Cant create date");
    return date;
}

fnd::Date startOfMonth(fnd::Date date, int monthOffset) {
    fnd::Date base = monthOffset == 0 ? date : dateByAddingMonths(date, monthOffset);
    if (auto first = firstOfMonth(cal(), base)) return *first;
    er("Cant create date");
    return date;
}

fnd::Date endOfMonth(fnd::Date date, int monthOffset) {
    fnd::Date base = dateByAddingMonths(date, monthOffset + 1);
    if (auto first = firstOfMonth(cal(), base)) return first->addingSeconds(-1);
    er("Cant create date");
    return date;
}

fnd::Date endOfYear(fnd::Date date, int yearOffset) {
    fnd::Calendar calendar = cal();
    auto year = calendar.component(fnd::UnitYear, date);
    if (year) {
        fnd::DateComponents last;
        last.year = *year + yearOffset;
        last.month = 12;
        last.day = 31;
        last.hour = 23;
        last.minute = 59;
        last.second = 59;
        if (auto d = calendar.date(last)) return *d;
    }
    er("Cant create date");
    return date;
}

// ---- Free operations ----

std::optional<fnd::Date> calDateByAdding(const fnd::Calendar& calendar, const DateOffsetTuple& tuple,
                                         fnd::Date date) {
    fnd::DateComponents comps;
    comps.year = tuple.year;
    comps.month = tuple.month;
    comps.day = tuple.day;
    comps.hour = tuple.hour;
    comps.minute = tuple.minute;
    return calendar.dateByAdding(comps, date, false);
}

namespace {

// Reads "<year><suffix>" with the shared formatter set to "yyyy/MM/dd HH:mm" in the current
// time zone (the formatter's locale stays as it is).
std::optional<fnd::Date> parseYearText(std::int64_t year, const char16_t* suffix) {
    std::u16string text = fnd::u16(std::to_string(year)) + suffix;
    return withDateFormatter([&](fnd::DateFormatter& f) {
        fnd::TimeZone zone = fnd::TimeZone::current();
        if (!(f.timeZone() == zone)) f.setTimeZone(zone);
        if (f.dateStyle() != fnd::DateFormatter::Style::none) f.setDateStyle(fnd::DateFormatter::Style::none);
        if (f.timeStyle() != fnd::DateFormatter::Style::none) f.setTimeStyle(fnd::DateFormatter::Style::none);
        f.setDateFormat("yyyy/MM/dd HH:mm");
        return f.date(text);
    });
}

}  // namespace

std::optional<fnd::Date> yearStart(std::int64_t year) { return parseYearText(year, u"/01/01 00:00"); }

std::optional<fnd::Date> yearEnd(std::int64_t year) {
    // The pattern has no seconds: the year's last minute is read at its start and completed,
    // so that a range ending here keeps the notes of 23:59:00 to 23:59:59.
    auto lastMinute = parseYearText(year, u"/12/31 23:59");
    if (!lastMinute) return std::nullopt;
    return lastMinute->addingSeconds(59);
}

bool isAllDaySpan(fnd::Date start, const std::optional<fnd::Date>& endDate,
                  std::optional<std::u16string_view> meta) {
    if (meta && meta->find(u"allDay") != std::u16string_view::npos) return true;
    if (!endDate) return false;
    fnd::Date dayStart = startOfDay(start);
    if (std::fabs(start.timeIntervalSince(dayStart)) > 1) return false;
    double duration = endDate->timeIntervalSince(start);
    // Measure in days of the calendar: a span filling a 23-hour (or 25-hour) day counts as
    // that day's 86,400 seconds.
    if (auto next = nextDayStart(start)) duration += kDay - next->timeIntervalSince(dayStart);
    return isAllDayDuration(meta, duration);
}

bool isAllDayDuration(std::optional<std::u16string_view> meta, double duration) {
    if (meta && meta->find(u"allDay") != std::u16string_view::npos) return true;
    if (duration >= 30 * kDay) return false;
    double whole = std::trunc(duration);
    if (whole >= kDay) return true;
    return whole > kDay - 3;
}

}  // namespace zendle
