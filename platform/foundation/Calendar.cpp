/*
 * Provides time zones and calendar arithmetic on top of ICU. A TimeZone carries only an
 * identifier; each query resolves it to a shared cached ICU zone, using GMT when the identifier is
 * unknown. Calendar methods borrow a per-thread, per-zone lenient Gregorian calendar from
 * workCalendar, which resets its week rules to the Calendar's, and then set the time and read or
 * compute fields. Dates are seconds since 1970 as a double. toMillis splits a date into whole ICU
 * milliseconds and a sub-millisecond remainder that bypasses ICU, and fromMillis adds that
 * remainder back. Device zone, locale week rules and the first-weekday test override are
 * process-wide state, each under its own mutex.
 */
#include "platform/foundation/Calendar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <unordered_map>

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace fnd {

namespace {

// ---- ICU zones, one shared prototype per identifier ----

// The ICU zone of an identifier, or null when ICU does not know it. The zones are shared and
// only read (offset queries are const and safe from several threads).
std::shared_ptr<const icu::TimeZone> icuZone(const std::string& identifier) {
    // Lookups are cached by the exact identifier string. Unknown identifiers are never inserted,
    // so each lookup of a bad name builds a zone again.
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const icu::TimeZone>> zones;
    {
        std::lock_guard lock(mutex);
        if (auto it = zones.find(identifier); it != zones.end()) return it->second;
    }
    if (identifier.empty()) return nullptr;
    // ICU answers an unrecognised identifier with its unknown zone rather than null, which is why
    // the resulting ID is compared below.
    std::shared_ptr<const icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(identifier)));
    icu::UnicodeString id;
    if (!zone || zone->getID(id) == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID)) return nullptr;
    std::lock_guard lock(mutex);
    // Clearing drops every entry; zones already handed out stay alive through their shared_ptrs.
    if (zones.size() > 1024) zones.clear();  // custom offset names could otherwise pile up
    return zones.emplace(identifier, std::move(zone)).first->second;
}

// Every offset and calendar query goes through this, so an unknown identifier behaves as GMT
// (offset 0).
std::shared_ptr<const icu::TimeZone> icuZoneOrGMT(const std::string& identifier) {
    if (auto z = icuZone(identifier)) return z;
    return icuZone("GMT");
}

// The zone name inside a tz database path ("/usr/share/zoneinfo/Europe/Berlin" -> "Europe/Berlin").
std::string zoneNameFromPath(const std::string& path) {
    // "/usr/share/zoneinfo/posix/Europe/Berlin" gives "Europe/Berlin". The 9 is the length of
    // "zoneinfo/".
    auto at = path.find("zoneinfo/");
    if (at == std::string::npos) return {};
    std::string name = path.substr(at + 9);
    for (const char* prefix : {"posix/", "right/"})
        if (name.starts_with(prefix)) name.erase(0, std::string(prefix).size());
    return name;
}

// The device zone's identifier for a value of $TZ (nullopt: unset).
std::string detectDeviceZone(const std::optional<std::string>& tzVariable) {
    if (tzVariable) {
        std::string name = *tzVariable;
        if (name.starts_with(":")) name.erase(0, 1);
        if (name.starts_with("/")) {
            std::string fromPath = zoneNameFromPath(name);
            if (fromPath.empty() && name == "/etc/localtime") return detectDeviceZone(std::nullopt);
            name = fromPath;
        }
        return icuZone(name) ? name : "UTC";  // the C library also falls back to UTC
    }
    char buf[4096];
    // readlink does not NUL-terminate, so only the returned n bytes are used. A relative target
    // such as "../usr/share/zoneinfo/Europe/Berlin" still contains "zoneinfo/".
    ssize_t n = readlink("/etc/localtime", buf, sizeof buf - 1);
    if (n > 0) {
        std::string name = zoneNameFromPath(std::string(buf, static_cast<std::size_t>(n)));
        if (!name.empty() && icuZone(name)) return name;
    }
    // A single-line zone name file. Trailing newlines, carriage returns and spaces are stripped
    // before the name is checked with ICU.
    if (FILE* f = std::fopen("/etc/timezone", "r")) {
        char line[256] = {};
        bool read = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        if (read) {
            std::string name(line);
            while (!name.empty() && (name.back() == '\n' || name.back() == ' ' || name.back() == '\r')) name.pop_back();
            if (!name.empty() && icuZone(name)) return name;
        }
    }
    return "UTC";
}

// The override wins. The detected device zone is cached together with the $TZ value it was made
// for, so the next current() call detects again after $TZ changes.
struct ZoneState {
    std::mutex mutex;
    std::optional<std::string> override;
    bool detected = false;
    std::optional<std::string> tzVariable;  // the $TZ the detection was made for
    std::string device;
};

ZoneState& zoneState() {
    static ZoneState s;
    return s;
}

// ---- Locale week data ----

struct WeekRules {
    // Weekdays use ICU numbering, 1 = Sunday to 7 = Saturday; weekend[0] is unused.
    int firstWeekday = 1;
    int minimumDays = 1;
    std::array<bool, 8> weekend{};  // indexed by weekday 1..7
};

// Setting the calendar keyword to gregorian makes ICU return Gregorian week data whatever the
// locale's default calendar is. The status is reset so that a keyword failure does not block
// calendar creation. If creation fails, the defaults apply: Sunday first, minimum 1 day, and a
// Saturday and Sunday weekend.
WeekRules weekRules(const std::string& localeId) {
    static std::mutex mutex;
    static std::unordered_map<std::string, WeekRules> cache;
    {
        std::lock_guard lock(mutex);
        if (auto it = cache.find(localeId); it != cache.end()) return it->second;
    }
    WeekRules rules;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale(localeId.c_str());
    locale.setKeywordValue("calendar", "gregorian", status);
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(locale, status));
    if (U_SUCCESS(status) && cal) {
        rules.firstWeekday = cal->getFirstDayOfWeek(status);
        rules.minimumDays = cal->getMinimalDaysInFirstWeek();
        for (int day = UCAL_SUNDAY; day <= UCAL_SATURDAY; ++day) {
            UErrorCode s = U_ZERO_ERROR;
            UCalendarWeekdayType type = cal->getDayOfWeekType(static_cast<UCalendarDaysOfWeek>(day), s);
            // Any type other than UCAL_WEEKDAY, including the days a weekend starts or ends,
            // counts as weekend. A failed query counts as a weekday.
            rules.weekend[static_cast<std::size_t>(day)] = U_SUCCESS(s) && type != UCAL_WEEKDAY;
        }
    } else {
        rules.weekend[UCAL_SUNDAY] = rules.weekend[UCAL_SATURDAY] = true;
    }
    std::lock_guard lock(mutex);
    // The lock is released between lookup and insert, so two threads may compute the same locale;
    // both store identical rules.
    if (cache.size() > 256) cache.clear();
    cache[localeId] = rules;
    return rules;
}

// Affects only Calendar::current's first weekday; the minimum days still come from the locale.
struct FirstWeekdayOverride {
    std::mutex mutex;
    std::optional<int> value;
};

FirstWeekdayOverride& firstWeekdayOverride() {
    static FirstWeekdayOverride o;
    return o;
}

// ---- Per-thread working calendars ----

// A lenient Gregorian calendar per zone and thread, set to the caller's week rules before each
// use. Reused because building one (zone rules, week data) costs far more than the arithmetic.
icu::Calendar& workCalendar(const std::string& zoneId, int firstWeekday, int minimumDays) {
    // thread_local, so it needs no lock. At most 16 zones are kept per thread; the 17th zone
    // clears them all. The shared ICU zone is cloned because the calendar takes ownership of its
    // zone, which keeps the cached prototype untouched. The root locale is used because the week
    // rules are set explicitly below.
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::GregorianCalendar>> calendars;
    auto it = calendars.find(zoneId);
    if (it == calendars.end()) {
        if (calendars.size() >= 16) calendars.clear();
        UErrorCode status = U_ZERO_ERROR;
        auto cal = std::make_unique<icu::GregorianCalendar>(icuZoneOrGMT(zoneId)->clone(), icu::Locale::getRoot(),
                                                            status);
        cal->setLenient(true);
        it = calendars.emplace(zoneId, std::move(cal)).first;
    }
    icu::Calendar& cal = *it->second;
    // Out-of-range week rules fall back to 1 (Sunday first, or one day minimum).
    if (firstWeekday < 1 || firstWeekday > 7) firstWeekday = 1;
    if (minimumDays < 1 || minimumDays > 7) minimumDays = 1;
    if (cal.getFirstDayOfWeek() != firstWeekday)
        cal.setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(firstWeekday));
    if (cal.getMinimalDaysInFirstWeek() != minimumDays)
        cal.setMinimalDaysInFirstWeek(static_cast<uint8_t>(minimumDays));
    return cal;
}

// A date as ICU milliseconds: the whole milliseconds (float noise of a decimal fraction
// snapped away) and the seconds below them, which ICU cannot hold and which we carry over.
struct Millis {
    double whole = 0;
    double rest = 0;  // seconds
};

// Example: 1.0000005 s gives 1000.0005 ms. It is not within 1e-4 of 1000, so whole is 1000 and
// rest is about 0.0000005 s. For -0.0005 s, ms is -0.5, floor gives -1, and rest is 0.0005 s; rest
// comes out non-negative and below one millisecond, up to float error.
Millis toMillis(Date d) {
    double ms = d.secondsSince1970 * 1000.0;
    double nearest = std::round(ms);
    if (std::fabs(ms - nearest) < 1e-4) ms = nearest;
    double whole = std::floor(ms);
    return {whole, d.secondsSince1970 - whole / 1000.0};
}

// Adds the carried remainder back, so toMillis and then fromMillis returns the original value up
// to float error.
Date fromMillis(UDate ms, double rest = 0) { return {ms / 1000.0 + rest}; }

// Sets the calendar's time of day to its day's first moment (a skipped midnight gives the
// first moment after the gap; a repeated one, its first occurrence).
void floorToDay(icu::Calendar& cal) {
    cal.set(UCAL_HOUR_OF_DAY, 0);
    cal.set(UCAL_MINUTE, 0);
    cal.set(UCAL_SECOND, 0);
    cal.set(UCAL_MILLISECOND, 0);
}

int nanosecondOf(Date d) {
    double frac = d.secondsSince1970 - std::floor(d.secondsSince1970);
    long long ns = std::llround(frac * 1e9);
    if (ns >= 1000000000LL) ns = 999999999LL;
    return static_cast<int>(ns);
}

bool finite(UDate ms) { return std::isfinite(ms); }

// The addition order of the calendar units, largest first.
struct UnitField {
    CalendarUnit unit;
    UCalendarDateFields field;
};
// Largest first, so clamping happens before smaller steps: Jan 31 plus 1 month and 1 day is first
// Feb 28 (in a non-leap year), then Mar 1. YearForWeekOfYear and Nanosecond are absent;
// dateByAdding handles the nanosecond separately.
constexpr UnitField kAddOrder[] = {
    {UnitEra, UCAL_ERA},
    {UnitYear, UCAL_YEAR},
    {UnitMonth, UCAL_MONTH},
    {UnitWeekOfYear, UCAL_WEEK_OF_YEAR},
    {UnitWeekOfMonth, UCAL_WEEK_OF_MONTH},
    {UnitWeekdayOrdinal, UCAL_DAY_OF_WEEK_IN_MONTH},
    {UnitDay, UCAL_DATE},
    {UnitWeekday, UCAL_DAY_OF_WEEK},
    {UnitHour, UCAL_HOUR_OF_DAY},
    {UnitMinute, UCAL_MINUTE},
    {UnitSecond, UCAL_SECOND},
};

// The member of the components that holds a unit (null for UnitTimeZone).
std::optional<int> DateComponents::*memberOf(CalendarUnit unit) {
    switch (unit) {
        case UnitEra: return &DateComponents::era;
        case UnitYear: return &DateComponents::year;
        case UnitMonth: return &DateComponents::month;
        case UnitDay: return &DateComponents::day;
        case UnitHour: return &DateComponents::hour;
        case UnitMinute: return &DateComponents::minute;
        case UnitSecond: return &DateComponents::second;
        case UnitWeekday: return &DateComponents::weekday;
        case UnitWeekdayOrdinal: return &DateComponents::weekdayOrdinal;
        case UnitWeekOfMonth: return &DateComponents::weekOfMonth;
        case UnitWeekOfYear: return &DateComponents::weekOfYear;
        case UnitYearForWeekOfYear: return &DateComponents::yearForWeekOfYear;
        case UnitNanosecond: return &DateComponents::nanosecond;
        default: return nullptr;
    }
}

std::optional<int> valueOf(const DateComponents& c, CalendarUnit unit) {
    auto member = memberOf(unit);
    // A unit without a member, such as UnitTimeZone, always reads as nullopt.
    return member ? c.*member : std::nullopt;
}

}  // namespace

// ---- TimeZone ----

TimeZone TimeZone::current() {
    // $TZ is read on every call, before the lock, but an override ignores it.
    auto& s = zoneState();
    const char* tz = std::getenv("TZ");
    std::optional<std::string> variable = tz ? std::optional<std::string>(tz) : std::nullopt;
    std::lock_guard lock(s.mutex);
    if (s.override) return TimeZone(*s.override);
    // Detects again whenever the $TZ value differs from the last detection, including a change
    // from set to unset.
    if (!s.detected || s.tzVariable != variable) {
        s.device = detectDeviceZone(variable);
        s.tzVariable = variable;
        s.detected = true;
    }
    return TimeZone(s.device);
}

void TimeZone::setCurrentForTesting(std::optional<std::string> identifier) {
    auto& s = zoneState();
    std::lock_guard lock(s.mutex);
    s.override = std::move(identifier);
}

// Checked against ICU, but the identifier is stored exactly as given.
std::optional<TimeZone> TimeZone::named(const std::string& identifier) {
    if (!icuZone(identifier)) return std::nullopt;
    return TimeZone(identifier);
}

std::optional<TimeZone> TimeZone::withAbbreviation(const std::string& abbreviation) {
    // Common abbreviations and the zone each stands for.
    static const std::map<std::string, std::string> table = {
        {"UTC", "UTC"},
        {"GMT", "GMT"},
        {"BST", "Europe/London"},
        {"WET", "Europe/Lisbon"},
        {"WEST", "Europe/Lisbon"},
        {"CET", "Europe/Paris"},
        {"CEST", "Europe/Paris"},
        {"EET", "Europe/Athens"},
        {"EEST", "Europe/Athens"},
        {"MSK", "Europe/Moscow"},
        {"IST", "Asia/Kolkata"},
        {"PKT", "Asia/Karachi"},
        {"ICT", "Asia/Bangkok"},
        {"WIB", "Asia/Jakarta"},
        {"SGT", "Asia/Singapore"},
        {"HKT", "Asia/Hong_Kong"},
        {"PHT", "Asia/Manila"},
        {"KST", "Asia/Seoul"},
        {"JST", "Asia/Tokyo"},
        {"AEST", "Australia/Sydney"},
        {"AEDT", "Australia/Sydney"},
        {"NZST", "Pacific/Auckland"},
        {"NZDT", "Pacific/Auckland"},
        {"HST", "Pacific/Honolulu"},
        {"AKST", "America/Anchorage"},
        {"AKDT", "America/Anchorage"},
        {"PST", "America/Los_Angeles"},
        {"PDT", "America/Los_Angeles"},
        {"MST", "America/Denver"},
        {"MDT", "America/Denver"},
        {"CST", "America/Chicago"},
        {"CDT", "America/Chicago"},
        {"EST", "America/New_York"},
        {"EDT", "America/New_York"},
        {"AST", "America/Halifax"},
        {"ADT", "America/Halifax"},
        {"NST", "America/St_Johns"},
        {"NDT", "America/St_Johns"},
        {"BRT", "America/Sao_Paulo"},
        {"ART", "America/Argentina/Buenos_Aires"},
        {"WAT", "Africa/Lagos"},
        {"CAT", "Africa/Harare"},
        {"EAT", "Africa/Nairobi"},
        {"SAST", "Africa/Johannesburg"},
    };
    // An exact, case-sensitive lookup, so "est" is not found. named() can still fail if ICU lacks
    // the mapped zone.
    auto it = table.find(abbreviation);
    if (it == table.end()) return std::nullopt;
    return named(it->second);
}

// Clamped to ±64800 s. -19800 gives "GMT-0530", 3661 gives "GMT+010101", and 0 gives "GMT". These
// names are what icuZone later resolves.
TimeZone TimeZone::fromSecondsFromGMT(int seconds) {
    constexpr int kLimit = 18 * 3600;  // the widest offset in use is 14 h; ICU takes up to 23:59:59
    seconds = std::clamp(seconds, -kLimit, kLimit);
    if (seconds == 0) return TimeZone("GMT");
    int a = std::abs(seconds);
    char buf[32];
    if (a % 60 == 0)
        std::snprintf(buf, sizeof buf, "GMT%c%02d%02d", seconds < 0 ? '-' : '+', a / 3600, a / 60 % 60);
    else
        std::snprintf(buf, sizeof buf, "GMT%c%02d%02d%02d", seconds < 0 ? '-' : '+', a / 3600, a / 60 % 60, a % 60);
    return TimeZone(buf);
}

TimeZone TimeZone::utc() { return TimeZone("UTC"); }

// false tells ICU that the time is UTC, not local wall time. The offset is the raw offset plus
// DST, converted from ms to seconds: 3600000 + 3600000 gives 7200. Failure gives 0.
int TimeZone::secondsFromGMT(Date at) const {
    auto zone = icuZoneOrGMT(identifier_);
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(toMillis(at).whole, false, raw, dst, status);
    if (U_FAILURE(status)) return 0;
    return (raw + dst) / 1000;
}

// True only when ICU reports a non-zero daylight component at that instant.
bool TimeZone::isDaylightSavingTime(Date at) const {
    auto zone = icuZoneOrGMT(identifier_);
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(toMillis(at).whole, false, raw, dst, status);
    return U_SUCCESS(status) && dst != 0;
}

// ---- Calendar ----

Calendar Calendar::current() {
    // The first weekday and minimum days come from the locale's week rules; the test override
    // replaces only the first weekday.
    Locale locale = Locale::current();
    WeekRules rules = weekRules(locale.identifier());
    int firstWeekday = rules.firstWeekday;
    {
        auto& o = firstWeekdayOverride();
        std::lock_guard lock(o.mutex);
        if (o.value) firstWeekday = *o.value;
    }
    return Calendar(TimeZone::current(), std::move(locale), firstWeekday, rules.minimumDays);
}

void Calendar::setFirstWeekdayForTesting(std::optional<int> firstWeekday) {
    auto& o = firstWeekdayOverride();
    std::lock_guard lock(o.mutex);
    o.value = firstWeekday;
}

// Sunday first and a one-day minimum whatever the locale, while the zone and locale stay current.
Calendar Calendar::gregorian() { return Calendar(TimeZone::current(), Locale::current(), 1, 1); }

// Monday first (2) with a four-day minimum, which is the ISO week-numbering rule.
Calendar Calendar::iso8601() { return Calendar(TimeZone::current(), Locale("en_US_POSIX"), 2, 4); }

int Calendar::firstWeekdayOfLocale(const Locale& locale) { return weekRules(locale.identifier()).firstWeekday; }

// The result is always whole milliseconds, so the sub-millisecond rest is dropped. On failure the
// input date is returned unchanged.
Date Calendar::startOfDay(Date d) const {
    icu::Calendar& cal = workCalendar(timeZone_.identifier(), firstWeekday_, minimumDaysInFirstWeek_);
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(toMillis(d).whole, status);
    floorToDay(cal);
    UDate start = cal.getTime(status);
    if (U_FAILURE(status) || !finite(start)) return d;
    return fromMillis(start);
}

// Same local day in this calendar's zone and week settings.
bool Calendar::isDate(Date a, Date inSameDayAs) const { return startOfDay(a) == startOfDay(inSameDayAs); }

bool Calendar::isDateInToday(Date d) const { return isDate(d, Date::now()); }

// Adds one day to now, keeping the wall time, then compares local days.
bool Calendar::isDateInTomorrow(Date d) const {
    auto tomorrow = dateByAdding(UnitDay, 1, Date::now());
    return tomorrow && isDate(d, *tomorrow);
}

bool Calendar::isDateInYesterday(Date d) const {
    auto yesterday = dateByAdding(UnitDay, -1, Date::now());
    return yesterday && isDate(d, *yesterday);
}

// Weekend days come from the locale even when the first weekday was overridden.
bool Calendar::isDateInWeekend(Date d) const {
    auto weekday = component(UnitWeekday, d);
    if (!weekday || *weekday < 1 || *weekday > 7) return false;
    return weekRules(locale_.identifier()).weekend[static_cast<std::size_t>(*weekday)];
}

// Each requested unit that ICU fails to read stays nullopt. Month is shifted from ICU's 0-based
// numbering to 1-based. The nanosecond comes from the Date, not from ICU.
DateComponents Calendar::components(unsigned units, Date d) const {
    DateComponents out;
    icu::Calendar& cal = workCalendar(timeZone_.identifier(), firstWeekday_, minimumDaysInFirstWeek_);
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(toMillis(d).whole, status);
    if (U_FAILURE(status)) return out;
    auto get = [&](UCalendarDateFields field) -> std::optional<int> {
        UErrorCode s = U_ZERO_ERROR;
        int v = cal.get(field, s);
        if (U_FAILURE(s)) return std::nullopt;
        return v;
    };
    if (units & UnitEra) out.era = get(UCAL_ERA);
    if (units & UnitYear) out.year = get(UCAL_YEAR);
    if (units & UnitMonth) {
        if (auto m = get(UCAL_MONTH)) out.month = *m + 1;
    }
    if (units & UnitDay) out.day = get(UCAL_DATE);
    if (units & UnitHour) out.hour = get(UCAL_HOUR_OF_DAY);
    if (units & UnitMinute) out.minute = get(UCAL_MINUTE);
    if (units & UnitSecond) out.second = get(UCAL_SECOND);
    if (units & UnitNanosecond) out.nanosecond = nanosecondOf(d);
    if (units & UnitWeekday) out.weekday = get(UCAL_DAY_OF_WEEK);
    if (units & UnitWeekdayOrdinal) out.weekdayOrdinal = get(UCAL_DAY_OF_WEEK_IN_MONTH);
    if (units & UnitWeekOfMonth) out.weekOfMonth = get(UCAL_WEEK_OF_MONTH);
    if (units & UnitWeekOfYear) out.weekOfYear = get(UCAL_WEEK_OF_YEAR);
    if (units & UnitYearForWeekOfYear) out.yearForWeekOfYear = get(UCAL_YEAR_WOY);
    if (units & UnitTimeZone) out.timeZone = timeZone_;
    return out;
}

// Passes the single unit as the bit mask and reads that unit's member back.
std::optional<int> Calendar::component(CalendarUnit unit, Date d) const {
    return valueOf(components(unit, d), unit);
}

// Only the whole milliseconds of both ends go through ICU; the remainders are used only by the
// nanosecond part.
DateComponents Calendar::components(unsigned units, Date from, Date to) const {
    DateComponents out;
    icu::Calendar& cal = workCalendar(timeZone_.identifier(), firstWeekday_, minimumDaysInFirstWeek_);
    UErrorCode status = U_ZERO_ERROR;
    Millis start = toMillis(from);
    Millis end = toMillis(to);
    cal.setTime(start.whole, status);
    if (U_FAILURE(status)) return out;
    // Each unit takes the whole count that fits, largest first; ICU moves the calendar on by it.
    auto diff = [&](UCalendarDateFields field) -> std::optional<int> {
        UErrorCode s = U_ZERO_ERROR;
        // fieldDifference moves the calendar forward by the count it returns, so each later unit
        // counts only what remains. From Jan 31 to Mar 1 of a non-leap year, with Month and Day: 1
        // month, which reaches Feb 28, then 1 day.
        int v = cal.fieldDifference(end.whole, field, s);
        if (U_FAILURE(s)) return std::nullopt;
        return v;
    };
    if (units & UnitEra) out.era = diff(UCAL_ERA);
    if (units & UnitYear) out.year = diff(UCAL_YEAR);
    if (units & UnitMonth) out.month = diff(UCAL_MONTH);
    if (units & (UnitWeekOfYear | UnitWeekOfMonth)) {
        // Both week units get the same count of whole weeks measured from the same point.
        auto weeks = diff(UCAL_WEEK_OF_YEAR);
        if (units & UnitWeekOfYear) out.weekOfYear = weeks;
        if (units & UnitWeekOfMonth) out.weekOfMonth = weeks;
    }
    if (units & UnitDay) out.day = diff(UCAL_DATE);
    if (units & UnitHour) out.hour = diff(UCAL_HOUR_OF_DAY);
    if (units & UnitMinute) out.minute = diff(UCAL_MINUTE);
    if (units & UnitSecond) out.second = diff(UCAL_SECOND);
    if (units & UnitNanosecond) {
        UErrorCode s = U_ZERO_ERROR;
        UDate reached = cal.getTime(s);
        // The time left after every requested unit, plus the difference of the sub-millisecond
        // rests. Without Second, this can exceed one second.
        double left = (end.whole - reached) / 1000.0 + (end.rest - start.rest);
        out.nanosecond = static_cast<int>(std::llround(left * 1e9));
    }
    if (units & UnitTimeZone) out.timeZone = timeZone_;
    return out;
}

std::optional<Date> Calendar::date(const DateComponents& comps) const {
    // The components' own zone, when set, replaces the calendar's zone for this build only.
    const std::string& zoneId = comps.timeZone ? comps.timeZone->identifier() : timeZone_.identifier();
    icu::Calendar& cal = workCalendar(zoneId, firstWeekday_, minimumDaysInFirstWeek_);
    // The calendar is shared per thread and zone, so any fields left from earlier use must go
    // first.
    cal.clear();
    // Defaults first, so that the given fields (set later) win ICU's newest-field resolution.
    if (!comps.year && !comps.yearForWeekOfYear) cal.set(UCAL_YEAR, 1);
    if (comps.era) cal.set(UCAL_ERA, *comps.era);
    if (comps.year) cal.set(UCAL_YEAR, *comps.year);
    if (comps.month) cal.set(UCAL_MONTH, *comps.month - 1);
    // When a day is given, the week fields are ignored. The calendar is lenient, so day 32 rolls
    // into the next month.
    if (comps.day) {
        cal.set(UCAL_DATE, *comps.day);
    } else {
        // Without a day the week fields place the date.
        if (comps.yearForWeekOfYear) cal.set(UCAL_YEAR_WOY, *comps.yearForWeekOfYear);
        if (comps.weekOfYear) cal.set(UCAL_WEEK_OF_YEAR, *comps.weekOfYear);
        if (comps.weekOfMonth) cal.set(UCAL_WEEK_OF_MONTH, *comps.weekOfMonth);
        if (comps.weekdayOrdinal) cal.set(UCAL_DAY_OF_WEEK_IN_MONTH, *comps.weekdayOrdinal);
        if (comps.weekday) cal.set(UCAL_DAY_OF_WEEK, *comps.weekday);
    }
    // Missing time fields mean midnight; hour 25 is carried into the next day by leniency.
    cal.set(UCAL_HOUR_OF_DAY, comps.hour.value_or(0));
    cal.set(UCAL_MINUTE, comps.minute.value_or(0));
    cal.set(UCAL_SECOND, comps.second.value_or(0));
    int ns = comps.nanosecond.value_or(0);
    // 1500000 ns sets 1 ms, and the remaining 500000 ns travels as 0.0005 s of rest.
    cal.set(UCAL_MILLISECOND, ns / 1000000);
    UErrorCode status = U_ZERO_ERROR;
    UDate ms = cal.getTime(status);
    if (U_FAILURE(status) || !finite(ms)) return std::nullopt;
    return fromMillis(ms, (ns % 1000000) / 1e9);
}

// add carries into larger fields, while roll wraps within the field's own range without carrying.
// Missing or zero values are skipped. A non-wrapping nanosecond is added straight to the rest in
// seconds. A wrapping one rolls its milliseconds and adds the remainder to the rest.
std::optional<Date> Calendar::dateByAdding(const DateComponents& comps, Date d, bool wrappingComponents) const {
    icu::Calendar& cal = workCalendar(timeZone_.identifier(), firstWeekday_, minimumDaysInFirstWeek_);
    UErrorCode status = U_ZERO_ERROR;
    Millis start = toMillis(d);
    cal.setTime(start.whole, status);
    for (const auto& [unit, field] : kAddOrder) {
        auto v = valueOf(comps, unit);
        if (!v || *v == 0) continue;
        if (wrappingComponents)
            cal.roll(field, *v, status);
        else
            cal.add(field, *v, status);
        if (U_FAILURE(status)) return std::nullopt;
    }
    double rest = start.rest;
    if (int ns = comps.nanosecond.value_or(0); ns != 0) {
        if (wrappingComponents) {
            cal.roll(UCAL_MILLISECOND, ns / 1000000, status);
            rest += (ns % 1000000) / 1e9;
        } else {
            rest += ns / 1e9;
        }
    }
    UDate ms = cal.getTime(status);
    if (U_FAILURE(status) || !finite(ms)) return std::nullopt;
    return fromMillis(ms, rest);
}

// Builds components holding just this unit. YearForWeekOfYear and units without a member give
// nullopt.
std::optional<Date> Calendar::dateByAdding(CalendarUnit unit, int value, Date d, bool wrappingComponents) const {
    auto member = memberOf(unit);
    if (!member || unit == UnitYearForWeekOfYear) return std::nullopt;
    DateComponents c;
    c.*member = value;
    return dateByAdding(c, d, wrappingComponents);
}

// Returns the start of the unit containing d and the unit's length in seconds. For 10:17:42.5 and
// UnitHour, below is 17·60000 + 42·1000 + 500 = 1062500 ms, so the start is 10:00:00 and the
// length is 3600.
std::optional<std::pair<Date, double>> Calendar::dateInterval(CalendarUnit unit, Date d) const {
    icu::Calendar& cal = workCalendar(timeZone_.identifier(), firstWeekday_, minimumDaysInFirstWeek_);
    UErrorCode status = U_ZERO_ERROR;
    Millis at = toMillis(d);
    cal.setTime(at.whole, status);
    if (U_FAILURE(status)) return std::nullopt;
    auto field = [&](UCalendarDateFields f) { return cal.get(f, status); };

    // Hours, minutes and seconds are fixed lengths of absolute time (a wall-clock floor could
    // land on the other occurrence of a repeated hour).
    auto fixed = [&](double belowMs, double length) -> std::optional<std::pair<Date, double>> {
        if (U_FAILURE(status)) return std::nullopt;
        return std::make_pair(fromMillis(at.whole - belowMs), length);
    };
    switch (unit) {
        case UnitHour:
            return fixed(field(UCAL_MINUTE) * 60000.0 + field(UCAL_SECOND) * 1000.0 + field(UCAL_MILLISECOND), 3600);
        case UnitMinute: return fixed(field(UCAL_SECOND) * 1000.0 + field(UCAL_MILLISECOND), 60);
        case UnitSecond: return fixed(field(UCAL_MILLISECOND), 1);
        default: break;
    }

    UCalendarDateFields step;
    int stepBy = 1;
    switch (unit) {
        case UnitDay:
        case UnitWeekday:
        case UnitWeekdayOrdinal:
            floorToDay(cal);
            step = UCAL_DATE;
            break;
        case UnitWeekOfYear:
        case UnitWeekOfMonth: {
            floorToDay(cal);
            // Days back to the week's first day: a Wednesday (4) with Monday first (2) gives (4 −
            // 2 + 7) % 7 = 2.
            int back = (field(UCAL_DAY_OF_WEEK) - cal.getFirstDayOfWeek() + 7) % 7;
            cal.add(UCAL_DATE, -back, status);
            floorToDay(cal);
            step = UCAL_DATE;
            stepBy = 7;
            break;
        }
        case UnitMonth:
            cal.set(UCAL_DATE, 1);
            floorToDay(cal);
            step = UCAL_MONTH;
            break;
        case UnitYear:
            cal.set(UCAL_DAY_OF_YEAR, 1);
            floorToDay(cal);
            step = UCAL_YEAR;
            break;
        case UnitYearForWeekOfYear: {
            // From the first day of week 1 of the week-based year to that of the next one.
            int year = field(UCAL_YEAR_WOY);
            // clear() discards the current time, which is why the week-based year is read
            // beforehand.
            auto weekYearStart = [&](int y) {
                cal.clear();
                cal.set(UCAL_YEAR_WOY, y);
                cal.set(UCAL_WEEK_OF_YEAR, 1);
                cal.set(UCAL_DAY_OF_WEEK, cal.getFirstDayOfWeek());
                floorToDay(cal);
                return cal.getTime(status);
            };
            UDate start = weekYearStart(year);
            UDate end = weekYearStart(year + 1);
            if (U_FAILURE(status) || !finite(start) || !finite(end)) return std::nullopt;
            return std::make_pair(fromMillis(start), (end - start) / 1000.0);
        }
        // Era, nanosecond, time zone and any other unit give nullopt.
        default: return std::nullopt;
    }
    // The end is floored again after stepping, so across a DST change the length is the real
    // elapsed time; a spring-forward day gives 82800 s.
    UDate start = cal.getTime(status);
    cal.add(step, stepBy, status);
    floorToDay(cal);
    UDate end = cal.getTime(status);
    if (U_FAILURE(status) || !finite(start) || !finite(end)) return std::nullopt;
    return std::make_pair(fromMillis(start), (end - start) / 1000.0);
}

// The actual last day of d's month in this calendar's zone; a date in Feb 2024 gives 29.
std::optional<int> Calendar::daysInMonth(Date d) const {
    icu::Calendar& cal = workCalendar(timeZone_.identifier(), firstWeekday_, minimumDaysInFirstWeek_);
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(toMillis(d).whole, status);
    int days = cal.getActualMaximum(UCAL_DATE, status);
    if (U_FAILURE(status)) return std::nullopt;
    return days;
}

}  // namespace fnd
