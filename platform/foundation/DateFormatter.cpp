/*
 * Formats and parses dates through ICU's SimpleDateFormat, derives patterns from date and time
 * styles and from skeleton templates, and reads and writes ISO-8601 texts by hand. Each
 * DateFormatter keeps its settings in Impl and builds its ICU formatter lazily. Setters only
 * record values and re-derive the style pattern. ready(), which every formatting, parsing and
 * symbol method calls, rebuilds or patches the ICU object for whatever changed since its last use.
 * Style patterns and template results live in process-wide caches behind mutexes. The ISO-8601
 * code uses no ICU and converts between days since 1970 and proleptic Gregorian dates with integer
 * arithmetic.
 */
#include "platform/foundation/DateFormatter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <tuple>
#include <unordered_map>

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace fnd {

namespace {

constexpr char16_t kNarrowNoBreakSpace = u'\u202F';

// A locale identifier ("en_US", "zh-Hans", "en_US_POSIX") as an ICU locale that formats with
// the Gregorian calendar whatever the locale's own calendar is.
icu::Locale gregorianLocale(const std::string& identifier) {
    icu::Locale locale(identifier.c_str());
    UErrorCode status = U_ZERO_ERROR;
    // Setting the calendar keyword keeps years, months and days in Gregorian terms for locales
    // whose own calendar differs.
    locale.setKeywordValue("calendar", "gregorian", status);
    return locale;
}

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// ICU already stores UTF-16, so the code units are copied as they are, with no conversion.
std::u16string toU16(const icu::UnicodeString& s) { return std::u16string(s.getBuffer(), static_cast<std::size_t>(s.length())); }

// Patterns and texts with a plain space where ICU writes U+202F.
void plainSpaces(icu::UnicodeString& s) {
    if (s.indexOf(kNarrowNoBreakSpace) >= 0) s.findAndReplace(icu::UnicodeString(kNarrowNoBreakSpace), u" ");
}

// ICU milliseconds of a date: whole milliseconds, float noise of a decimal fraction snapped.
UDate icuMillis(Date d) { return std::floor(d.secondsSince1970 * 1000.0 + 1e-4); }

icu::DateFormat::EStyle icuStyle(DateFormatter::Style s) {
    switch (s) {
        case DateFormatter::Style::shortStyle: return icu::DateFormat::kShort;
        case DateFormatter::Style::mediumStyle: return icu::DateFormat::kMedium;
        case DateFormatter::Style::longStyle: return icu::DateFormat::kLong;
        case DateFormatter::Style::fullStyle: return icu::DateFormat::kFull;
        case DateFormatter::Style::none: break;
    }
    // A style of none maps to kNone, so a single style gives a date-only or time-only pattern.
    return icu::DateFormat::kNone;
}

// The locale's pattern for a pair of styles ("" for none and none), cached.
std::string stylePattern(const std::string& localeId, DateFormatter::Style date, DateFormatter::Style time) {
    // Two none styles return the empty pattern without touching ICU or the cache; string() and
    // date() treat that pattern as nothing to format.
    if (date == DateFormatter::Style::none && time == DateFormatter::Style::none) return {};
    using Key = std::tuple<std::string, int, int>;
    static std::mutex mutex;
    static std::map<Key, std::string> cache;
    // Styles enter the key as enum values, so each locale holds at most 24 entries (5 × 5 pairs
    // minus none/none).
    Key key{localeId, static_cast<int>(date), static_cast<int>(time)};
    {
        std::lock_guard lock(mutex);
        // The lock is released before ICU builds a formatter, so slow builds for different keys
        // don't block each other. Two threads that miss the same key both compute it, and the
        // later emplace leaves the first entry in place.
        if (auto it = cache.find(key); it != cache.end()) return it->second;
    }
    std::unique_ptr<icu::DateFormat> f(
        icu::DateFormat::createDateTimeInstance(icuStyle(date), icuStyle(time), gregorianLocale(localeId)));
    icu::UnicodeString pattern;
    // If ICU's formatter is not a SimpleDateFormat, the pattern stays empty and that empty result
    // is cached.
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(f.get())) simple->toPattern(pattern);
    plainSpaces(pattern);
    std::string out = utf8(pattern);
    std::lock_guard lock(mutex);
    // Clearing the whole map once it passes 512 entries bounds its size without tracking which
    // entries are in use.
    if (cache.size() > 512) cache.clear();
    cache.emplace(std::move(key), out);
    return out;
}

}  // namespace

// Holds the settings a DateFormatter exposes beside the ICU formatter they were last applied to;
// ready() compares each setting with its built* mirror and reapplies only those that differ.
struct DateFormatter::Impl {
    // The settings.
    std::string pattern;  // in force: set by setDateFormat, or derived from the styles
    // True after setDateStyle or setTimeStyle, false after setDateFormat; derivePattern overwrites
    // pattern only while it is true.
    bool patternFromStyles = false;
    Style dateStyle = Style::none;
    Style timeStyle = Style::none;
    Locale locale = Locale::current();
    TimeZone zone = TimeZone::current();
    // Weekdays use ICU numbering, 1 = Sunday through 7 = Saturday; the constructor replaces both
    // defaults with the current calendar's values.
    int firstWeekday = 1;
    int minimumDays = 1;
    bool lenient = false;

    // The ICU formatter and the settings it was built for; brought up to date on use, so that a
    // formatter configured the same way call after call is never rebuilt.
    std::unique_ptr<icu::SimpleDateFormat> icu;
    std::string builtLocale;
    // nullopt means no pattern has been applied yet, so even an empty pattern counts as a change.
    std::optional<std::string> builtPattern;
    std::string builtZone;
    int builtFirstWeekday = 0;
    int builtMinimumDays = 0;
    bool builtLenient = true;

    Impl() {
        Calendar cal = Calendar::current();
        firstWeekday = cal.firstWeekday();
        minimumDays = cal.minimumDaysInFirstWeek();
    }

    // The ICU formatter is cloned rather than shared, so the copy can be configured and used on
    // its own; the built* values travel with the clone, so it needs no rebuild on first use.
    Impl(const Impl& o)
        : pattern(o.pattern), patternFromStyles(o.patternFromStyles), dateStyle(o.dateStyle), timeStyle(o.timeStyle),
          locale(o.locale), zone(o.zone), firstWeekday(o.firstWeekday), minimumDays(o.minimumDays),
          lenient(o.lenient), icu(o.icu ? o.icu->clone() : nullptr), builtLocale(o.builtLocale),
          builtPattern(o.builtPattern), builtZone(o.builtZone), builtFirstWeekday(o.builtFirstWeekday),
          builtMinimumDays(o.builtMinimumDays), builtLenient(o.builtLenient) {}

    void derivePattern() {
        // A pattern set by setDateFormat survives here, because patternFromStyles is false then.
        if (patternFromStyles) pattern = stylePattern(locale.identifier(), dateStyle, timeStyle);
    }

    icu::SimpleDateFormat& ready() {
        UErrorCode status = U_ZERO_ERROR;
        // Only a new locale requires a new ICU object; every other setting below is patched into
        // the existing one.
        if (!icu || builtLocale != locale.identifier()) {
            icu::Locale loc = gregorianLocale(locale.identifier());
            icu = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(), loc, status);
            // If ICU rejects the locale, the root locale takes its place so the formatter still
            // exists.
            if (U_FAILURE(status)) {
                status = U_ZERO_ERROR;
                icu = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(), icu::Locale::getRoot(), status);
            }
            // The formatter's own calendar is replaced with a Gregorian one for the locale, so the
            // week rules set below act on it.
            icu->adoptCalendar(new icu::GregorianCalendar(loc, status));
            builtLocale = locale.identifier();
            // Resetting the built* values forces each step below to reapply its setting to the
            // fresh object: nullopt never equals a pattern, 0 lies outside 1…7, and !lenient
            // always differs from lenient.
            builtPattern.reset();
            builtZone.clear();
            builtFirstWeekday = builtMinimumDays = 0;
            builtLenient = !lenient;
        }
        if (builtPattern != pattern) {
            icu->applyPattern(icu::UnicodeString::fromUTF8(pattern));
            builtPattern = pattern;
        }
        // The zone is compared by identifier; adoptTimeZone hands ownership of the new ICU zone to
        // the formatter.
        if (builtZone != zone.identifier()) {
            icu->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.identifier())));
            builtZone = zone.identifier();
        }
        if (builtFirstWeekday != firstWeekday || builtMinimumDays != minimumDays) {
            // The calendar is changed in place so that the formatter's week fields follow the new
            // rules.
            auto* cal = const_cast<icu::Calendar*>(icu->getCalendar());
            // Values outside 1…7 are skipped but still recorded as built, so they are not retried
            // on every call.
            if (firstWeekday >= 1 && firstWeekday <= 7)
                cal->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(firstWeekday));
            if (minimumDays >= 1 && minimumDays <= 7) cal->setMinimalDaysInFirstWeek(static_cast<uint8_t>(minimumDays));
            builtFirstWeekday = firstWeekday;
            builtMinimumDays = minimumDays;
        }
        if (builtLenient != lenient) {
            icu->setLenient(lenient);
            builtLenient = lenient;
        }
        return *icu;
    }
};

DateFormatter::DateFormatter() : impl_(std::make_unique<Impl>()) {}
DateFormatter::~DateFormatter() = default;
// Copy construction and assignment both build a complete new Impl, including a cloned ICU
// formatter, before the old one is released.
DateFormatter::DateFormatter(const DateFormatter& o) : impl_(std::make_unique<Impl>(*o.impl_)) {}
DateFormatter& DateFormatter::operator=(const DateFormatter& o) {
    if (this != &o) impl_ = std::make_unique<Impl>(*o.impl_);
    return *this;
}

// dateStyle and timeStyle keep their values; only the flag stops them from driving the pattern.
void DateFormatter::setDateFormat(const std::string& pattern) {
    impl_->pattern = pattern;
    impl_->patternFromStyles = false;
}

std::string DateFormatter::dateFormat() const { return impl_->pattern; }

// The pattern is re-derived from both styles, so setting date medium and then time short gives a
// combined date-and-time pattern.
void DateFormatter::setDateStyle(Style s) {
    impl_->dateStyle = s;
    impl_->patternFromStyles = true;
    impl_->derivePattern();
}

void DateFormatter::setTimeStyle(Style s) {
    impl_->timeStyle = s;
    impl_->patternFromStyles = true;
    impl_->derivePattern();
}

DateFormatter::Style DateFormatter::dateStyle() const { return impl_->dateStyle; }
DateFormatter::Style DateFormatter::timeStyle() const { return impl_->timeStyle; }

void DateFormatter::setLocale(const Locale& locale) {
    // An unchanged locale returns early and the pattern is not re-derived.
    if (impl_->locale == locale) return;
    impl_->locale = locale;
    impl_->derivePattern();
}

const Locale& DateFormatter::locale() const { return impl_->locale; }

// The ICU zone is swapped lazily, by ready() on the formatter's next use.
void DateFormatter::setTimeZone(const TimeZone& tz) { impl_->zone = tz; }

const TimeZone& DateFormatter::timeZone() const { return impl_->zone; }

// Only the zone and the week rules are taken; formatting stays Gregorian because ready() always
// installs a GregorianCalendar.
void DateFormatter::setCalendar(const Calendar& cal) {
    impl_->zone = cal.timeZone();
    impl_->firstWeekday = cal.firstWeekday();
    impl_->minimumDays = cal.minimumDaysInFirstWeek();
}

void DateFormatter::setLenient(bool lenient) { impl_->lenient = lenient; }

std::u16string DateFormatter::string(Date d) const {
    // An empty pattern returns before ready(), so no ICU object is built.
    if (impl_->pattern.empty()) return {};
    icu::UnicodeString out;
    // icuMillis adds 1e-4 before flooring, so 1.234 s, held as 1233.9999… ms, formats as 1234 ms
    // and not 1233.
    impl_->ready().format(icuMillis(d), out);
    plainSpaces(out);
    return toU16(out);
}

std::optional<Date> DateFormatter::date(std::u16string_view text) const {
    // An empty text or an empty pattern fails without building ICU state.
    if (impl_->pattern.empty() || text.empty()) return std::nullopt;
    icu::UnicodeString in(text.data(), static_cast<int32_t>(text.size()));
    icu::ParsePosition pos(0);
    UDate ms = impl_->ready().parse(in, pos);
    // Text left over after the parse counts as failure: with pattern "yyyy-MM-dd", "2024-03-05x"
    // stops at index 10 of 11 and gives nullopt.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != in.length()) return std::nullopt;
    // ICU's milliseconds become seconds, and any fraction is kept.
    return Date{ms / 1000.0};
}

// Results are cached per locale identifier and template, nullopt results included, so a repeated
// lookup skips the generator entirely.
std::optional<std::string> DateFormatter::dateFormatFromTemplate(const std::string& tmpl, const Locale& locale) {
    using Key = std::pair<std::string, std::string>;
    static std::shared_mutex resultsMutex;
    static std::map<Key, std::optional<std::string>> results;
    Key key{locale.identifier(), tmpl};
    {
        // A shared lock lets many readers probe the cache at once; only the insertion below takes
        // it exclusively.
        std::shared_lock lock(resultsMutex);
        if (auto it = results.find(key); it != results.end()) return it->second;
    }

    // One generator per locale; ICU's generator is not safe for concurrent use, hence the lock.
    static std::mutex generatorsMutex;
    static std::unordered_map<std::string, std::unique_ptr<icu::DateTimePatternGenerator>> generators;
    std::optional<std::string> result;
    {
        std::lock_guard lock(generatorsMutex);
        // operator[] adds an empty slot for a new locale. A locale whose generator fails to build
        // keeps the empty slot and is tried again on the next cache miss.
        auto& generator = generators[locale.identifier()];
        UErrorCode status = U_ZERO_ERROR;
        if (!generator) {
            generator.reset(icu::DateTimePatternGenerator::createInstance(gregorianLocale(locale.identifier()), status));
            if (U_FAILURE(status)) generator.reset();
        }
        if (generator) {
            status = U_ZERO_ERROR;
            icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString::fromUTF8(tmpl), status);
            // An empty best pattern counts as no answer, and the nullopt is cached like any other
            // result.
            if (U_SUCCESS(status) && !pattern.isEmpty()) {
                plainSpaces(pattern);
                result = utf8(pattern);
            }
        }
    }
    std::unique_lock lock(resultsMutex);
    // The map is cleared wholesale past 4096 entries; emplace keeps any entry another thread
    // inserted meanwhile.
    if (results.size() > 4096) results.clear();
    results.emplace(std::move(key), result);
    return result;
}

namespace {

// Copies entries from index from up to count; from = 1 drops the leading unused weekday slot.
std::vector<std::u16string> symbolList(const icu::UnicodeString* list, int32_t count, int32_t from) {
    std::vector<std::u16string> out;
    for (int32_t i = from; i < count; ++i) out.push_back(toU16(list[i]));
    return out;
}

}  // namespace

// ICU's weekday lists start with an unused slot, then Sunday.
std::vector<std::u16string> DateFormatter::shortWeekdaySymbols() const {
    int32_t count = 0;
    const auto* list = impl_->ready().getDateFormatSymbols()->getShortWeekdays(count);
    return symbolList(list, count, 1);
}

std::vector<std::u16string> DateFormatter::weekdaySymbols() const {
    int32_t count = 0;
    const auto* list = impl_->ready().getDateFormatSymbols()->getWeekdays(count);
    return symbolList(list, count, 1);
}

std::vector<std::u16string> DateFormatter::monthSymbols() const {
    int32_t count = 0;
    const auto* list = impl_->ready().getDateFormatSymbols()->getMonths(count);
    // At most the first twelve month names are returned.
    return symbolList(list, std::min<int32_t>(count, 12), 0);
}

std::vector<std::u16string> DateFormatter::shortMonthSymbols() const {
    int32_t count = 0;
    const auto* list = impl_->ready().getDateFormatSymbols()->getShortMonths(count);
    return symbolList(list, std::min<int32_t>(count, 12), 0);
}

std::u16string DateFormatter::amSymbol() const {
    int32_t count = 0;
    const auto* list = impl_->ready().getDateFormatSymbols()->getAmPmStrings(count);
    // Falls back to "AM" when ICU supplies no AM/PM strings, and pmSymbol likewise falls back to
    // "PM".
    return count > 0 ? toU16(list[0]) : u"AM";
}

std::u16string DateFormatter::pmSymbol() const {
    int32_t count = 0;
    const auto* list = impl_->ready().getDateFormatSymbols()->getAmPmStrings(count);
    return count > 1 ? toU16(list[1]) : u"PM";
}

// ---- ISO 8601 ----

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long long daysFromCivil(long long y, int m, int d) {
    // Years are counted from March, which puts the leap day at the end of each year; January and
    // February therefore belong to the previous year.
    y -= m <= 2;
    // era is the 400-year cycle of 146097 days, found by floor division so negative years round
    // down; yoe is the year within it, 0…399.
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    // doy counts days from March 1: March starts at (153·0+2)/5 = 0 and April at (153·1+2)/5 = 31.
    long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306, doe = 135080, and 4·146097 + 135080
    // − 719468 = 0.
    return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil: moves day 0 to the same March-based count, splits off whole eras, then
// recovers the year, the March-based month and the day.
void civilFromDays(long long z, long long& y, int& m, int& d) {
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    // Subtracting the 4-, 100- and 400-year leap-day terms lets a single division by 365 give the
    // year within the era.
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March, so the values 10 and 11 become January and February of the next
    // year, hence the + (m <= 2) below.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

bool isLeap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int monthLength(long long y, int m) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1…12; the caller validates it first.
    return m == 2 && isLeap(y) ? 29 : lengths[m - 1];
}

// Reads exactly n ASCII digits at text[at].
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t n) {
    // Fails when the text is too short or any of the n characters is not a digit; signs are not
    // accepted.
    if (at + n > text.size()) return std::nullopt;
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

}  // namespace

// Rounds down to the whole second after a 1e-6 nudge: 99.9999999 prints as 100, but 99.5 prints as
// 99.
std::string ISO8601::string(Date d) {
    double whole = std::floor(d.secondsSince1970 + 1e-6);
    // NaN and infinities give an empty text.
    if (!std::isfinite(whole)) return {};
    auto secs = static_cast<long long>(whole);
    // Floor division keeps inDay within 0…86399 before 1970: secs = −1 gives days = −1 and inDay =
    // 86399, printed as 1969-12-31T23:59:59Z.
    long long days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    long long inDay = secs - days * 86400;
    long long y = 0;
    int m = 0, day = 0;
    civilFromDays(days, y, m, day);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02lld:%02lld:%02lldZ", y, m, day, inDay / 3600, inDay / 60 % 60,
                  inDay % 60);
    return buf;
}

// The fields sit at fixed positions 0…18 and the zone starts at 19, so at least one zone character
// is required.
std::optional<Date> ISO8601::date(std::string_view text) {
    // yyyy-MM-ddTHH:mm:ss
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    auto y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    auto h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
    if (!y || !mo || !d || !h || !mi || !s) return std::nullopt;
    // Days are checked against the real month length, so 2023-02-29 fails and 2024-02-29 passes; a
    // second of 60 is rejected.
    if (*mo < 1 || *mo > 12 || *d < 1 || *d > monthLength(*y, *mo) || *h > 23 || *mi > 59 || *s > 59)
        return std::nullopt;
    // "Z" alone means UTC. A fraction such as ".5Z" fails below, because any other zone must start
    // with a sign.
    std::string_view zone = text.substr(19);
    int offset = 0;
    if (zone != "Z") {
        if (zone.size() < 3 || (zone[0] != '+' && zone[0] != '-')) return std::nullopt;
        auto oh = digits(zone, 1, 2);
        std::optional<int> om = 0;
        // Three offset lengths are accepted: "+01" (3), "+0100" (5) and "+01:00" (6); any other
        // length fails.
        if (zone.size() == 6 && zone[3] == ':')
            om = digits(zone, 4, 2);
        else if (zone.size() == 5)
            om = digits(zone, 3, 2);
        else if (zone.size() != 3)
            return std::nullopt;
        if (!oh || !om || *oh > 23 || *om > 59) return std::nullopt;
        offset = (*oh * 3600 + *om * 60) * (zone[0] == '-' ? -1 : 1);
    }
    // Subtracting the offset turns local time into UTC: 2024-03-05T14:30:00+01:00 becomes 13:30:00
    // UTC.
    long long secs = daysFromCivil(*y, *mo, *d) * 86400 + *h * 3600 + *mi * 60 + *s - offset;
    // The result is always a whole second.
    return Date{static_cast<double>(secs)};
}

}  // namespace fnd
