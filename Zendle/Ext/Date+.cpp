/*
 * Date helpers built around `formatDate`. `formatDate` picks the start text (a midnight word, a
 * Chinese day-period form, or a formatter's output) and may append an end time. The shared
 * formatter is reached through `withDateFormatter`. Inside it, `configureTemplate` or
 * `configureStyles` set the time zone, locale and pattern only where they differ. Two pieces of
 * static state support this: a per-locale template cache and the last style configuration, both
 * touched only inside that callback. Around this sit numeric views of a date, fixed texts cut from
 * the standard printed form, relative-day and weekday words, and `minutesFromText`, which reads
 * reminder texts in any language.
 */
#include "Zendle/Ext/Date+.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <string_view>
#include <tuple>

#include "Zendle/Const/Options.h"
#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Utils/Loc.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Text.h"

namespace zendle {
namespace {

using Style = fnd::DateFormatter::Style;

// The non-empty blank-separated parts of the standard printed form.
std::vector<std::string> descParts(const fnd::Date& date) {
    // The printed form is split on single blanks, and runs of blanks make no empty parts, so "a
    // b" gives "a" and "b".
    std::string printed = date.description();
    std::vector<std::string> parts;
    std::string_view rest = printed;
    while (!rest.empty()) {
        auto blank = rest.find(' ');
        std::string_view part = rest.substr(0, blank);
        if (!part.empty()) parts.emplace_back(part);
        if (blank == std::string_view::npos) break;
        rest.remove_prefix(blank + 1);
    }
    return parts;
}

std::string replaceAllUtf8(std::string s, std::string_view target, std::string_view replacement) {
    // The search resumes after the inserted text, so a replacement that contains the target is
    // never rescanned.
    for (auto pos = s.find(target); pos != std::string::npos; pos = s.find(target, pos + replacement.size())) {
        s.replace(pos, target.size(), replacement);
    }
    return s;
}

std::u16string dotAmPm(std::u16string_view text) {
    // Example: "10:07 AM" becomes "10:07 a.m"; no trailing dot is added.
    return replaceAll(replaceAll(text, u"AM", u"a.m"), u"PM", u"p.m");
}

// ---- The shared formatter's configuration (all under its lock) ----

// Template -> pattern per locale; the pattern generator is costly and its answers never change.
const std::string& patternFor(const std::string& tmpl, const fnd::Locale& locale) {
    static std::map<std::pair<std::string, std::string>, std::string> cache;
    // The whole cache is dropped once it passes 512 entries, which bounds its size. Entries are
    // rebuilt on demand afterwards.
    if (cache.size() > 512) cache.clear();
    auto key = std::make_pair(tmpl, locale.identifier());
    auto it = cache.find(key);
    if (it == cache.end()) {
        // A template the generator cannot turn into a pattern is stored as the empty pattern and
        // not retried.
        it = cache.emplace(key, fnd::DateFormatter::dateFormatFromTemplate(tmpl, locale).value_or("")).first;
    }
    // The reference points into the map and stays valid until a later call clears it.
    // `configureTemplate` uses it at once.
    return it->second;
}

// The pattern that the style path derived last, with the styles and locale it came from: when
// the formatter still shows it, the style configuration is in place and need not be redone.
struct StyleConfig {
    Style date = Style::none;
    Style time = Style::none;
    std::string locale;
    std::string pattern;
    bool valid = false;
};

void setTimeZoneIfChanged(fnd::DateFormatter& f) {
    fnd::TimeZone zone = fnd::TimeZone::current();
    // Compared before setting, so an unchanged zone does not reconfigure the formatter on every
    // call.
    if (!(f.timeZone() == zone)) f.setTimeZone(zone);
}

void configureTemplate(fnd::DateFormatter& f, const std::string& tmpl, const fnd::Locale& locale) {
    setTimeZoneIfChanged(f);
    // Styles off first: with a style set, a locale change would derive the pattern again.
    if (f.dateStyle() != Style::none) f.setDateStyle(Style::none);
    if (f.timeStyle() != Style::none) f.setTimeStyle(Style::none);
    // The locale is set after the styles are cleared and before the pattern, so the pattern set
    // next is not replaced by a style-derived one.
    if (!(f.locale() == locale)) f.setLocale(locale);
    const std::string& pattern = patternFor(tmpl, locale);
    // The pattern is assigned only when it differs from the formatter's current one.
    if (f.dateFormat() != pattern) f.setDateFormat(pattern);
}

void configureStyles(fnd::DateFormatter& f, Style dateStyle, Style timeStyle, const fnd::Locale& locale) {
    static StyleConfig last;
    setTimeZoneIfChanged(f);
    // Skipping requires both halves: the recorded request must match, and the formatter must still
    // show the recorded pattern. `configureTemplate` may have changed the formatter since then.
    if (last.valid && last.date == dateStyle && last.time == timeStyle && last.locale == locale.identifier() &&
        f.dateStyle() == dateStyle && f.timeStyle() == timeStyle && f.locale() == locale &&
        f.dateFormat() == last.pattern) {
        return;
    }
    if (!(f.locale() == locale)) f.setLocale(locale);
    // The styles are applied after the locale, so the formatter derives its pattern for the new
    // locale.
    f.setDateStyle(dateStyle);
    f.setTimeStyle(timeStyle);
    // Records the pattern the formatter derived, for the next call's comparison.
    last = {dateStyle, timeStyle, locale.identifier(), f.dateFormat(), true};
}

// ---- Day periods ----

const char* dayPeriodKey(int hour) {
    // Hours 0-5 are before dawn, 6-9 morning, 10-11 before noon, 12 noon, 13-18 afternoon and
    // 19-23 evening.
    if (hour <= 5) return "BeforeDawn";
    if (hour <= 9) return "Morning";
    if (hour <= 11) return "BeforeNoon";
    if (hour == 12) return "Noon";
    if (hour <= 18) return "Afternoon";
    return "Evening";
}

std::u16string twoDigits(int n) {
    std::string s = std::to_string(n);
    // Pads one digit: 7 gives "07" and 12 stays "12".
    return fnd::u16(s.size() < 2 ? "0" + s : s);
}

// hourOnly: "10:07 AM" -> "10 AM"; a bare "10:07" stays.
void dropMinutes(std::u16string& text) {
    auto colon = text.find(u':');
    // Removes the colon and the two characters after it, but only when at least three more units
    // follow the colon. ":07 AM" qualifies, while a trailing ":07" does not.
    if (colon != std::u16string::npos && text.size() - colon >= 4) text.erase(colon, 3);
}

// Non-ASCII digits are refused. One leading '+' is stripped because `from_chars` does not accept
// it, and "+-5" is refused. Trailing text ("15m") or an out-of-range value gives none, while "-5"
// parses as negative.
std::optional<std::int64_t> parseWholeNumber(std::u16string_view text) {
    std::string ascii;
    for (char16_t c : text) {
        if (c > 0x7f) return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    std::string_view digits = ascii;
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        if (digits.starts_with('-')) return std::nullopt;
    }
    if (digits.empty()) return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

bool startsWithWord(std::u16string_view unit, std::u16string_view word) {
    // An empty localized word would prefix every unit, so it never matches.
    return !word.empty() && unit.starts_with(word);
}

std::int64_t multiplyCapped(std::int64_t number, std::int64_t factor) {
    // Callers pass a positive number and factor, so only the upper bound needs checking. A product
    // above INT64_MAX answers INT64_MAX.
    if (number > std::numeric_limits<std::int64_t>::max() / factor) return std::numeric_limits<std::int64_t>::max();
    return number * factor;
}

}  // namespace

// ---- Numeric views ----

std::int64_t i(const fnd::Date& date) {
    // 9.2e18 lies just inside the int64 range, so the cast cannot overflow. NaN fails both
    // comparisons and answers the maximum.
    constexpr double limit = 9.2e18;
    double s = std::trunc(date.secondsSince1970);
    if (!(s < limit)) return std::numeric_limits<std::int64_t>::max();
    if (!(s > -limit)) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(s);
}

double f(const fnd::Date& date) { return date.secondsSince1970; }

double t(const fnd::Date& date) { return date.secondsSince1970; }

fnd::Date dateFromSeconds(std::int64_t seconds) { return fnd::Date{static_cast<double>(seconds)}; }

fnd::Date dateFromInterval(double seconds) { return fnd::Date{seconds}; }

const fnd::Date& nilDate() {
    // Zero seconds since 1970. `formatDate` treats an end date equal to this as no end date.
    static const fnd::Date date{0};
    return date;
}

// ---- Fixed texts ----

std::string iso8601(const fnd::Date& date) { return fnd::ISO8601::string(date); }

std::string iso8601Millis(const fnd::Date& date) {
    static std::mutex mutex;
    // The locale is fixed to en_US_POSIX and the zone to GMT+0, so the output does not follow the
    // user's settings. Seconds carry three fraction digits and end in the zone offset.
    static fnd::DateFormatter formatter = [] {
        fnd::DateFormatter fmt;
        fnd::Calendar iso = fnd::Calendar::gregorian();
        iso.setFirstWeekday(2);
        iso.setMinimumDaysInFirstWeek(4);
        iso.setTimeZone(fnd::TimeZone::fromSecondsFromGMT(0));
        fmt.setCalendar(iso);
        fmt.setLocale(fnd::Locale("en_US_POSIX"));
        fmt.setTimeZone(fnd::TimeZone::fromSecondsFromGMT(0));
        fmt.setDateFormat("yyyy-MM-dd'T'HH:mm:ss.SSSXXXXX");
        return fmt;
    }();
    // Initialisation of the static is already thread-safe; the lock serialises the `string` calls
    // on the single shared formatter.
    std::lock_guard<std::mutex> lock(mutex);
    return fnd::u8(formatter.string(date));
}

std::optional<fnd::Date> dateFromISO8601(std::string_view text) { return fnd::ISO8601::date(text); }

std::string dateDesc(const fnd::Date& date) {
    auto parts = descParts(date);
    // Empty when the printed form has no parts.
    return parts.empty() ? std::string() : parts[0];
}

std::string timeDesc(const fnd::Date& date) {
    auto parts = descParts(date);
    return parts.size() < 2 ? std::string() : parts[1];
}

std::string dateTimeDesc(const fnd::Date& date) {
    auto parts = descParts(date);
    std::string first = parts.empty() ? std::string() : parts[0];
    std::string second = parts.size() < 2 ? std::string() : parts[1];
    // The blank is always added, so a missing part leaves a leading or trailing space.
    return first + " " + second;
}

std::string urlSafeDateTimeDesc(const fnd::Date& date) {
    // Each blank becomes "__" and each colon "_".
    return replaceAllUtf8(replaceAllUtf8(dateTimeDesc(date), " ", "__"), ":", "_");
}

std::string urlSafeShortDateTimeDesc(const fnd::Date& date) {
    std::string text = urlSafeDateTimeDesc(date);
    // Drops the first two characters; a text shorter than two gives "".
    return text.size() < 2 ? std::string() : text.substr(2);
}

// ---- formatDate ----

std::u16string formatDate(const std::optional<fnd::Date>& date, const std::optional<fnd::Date>& endDate,
                          const FormatDateOpts& o) {
    if (!date) return u"";
    const fnd::Date d = *date;
    // All-day comes either from the option or from the start and end spanning whole days. Only the
    // spanning case suppresses the end text below.
    const bool spanAllDay = isAllDaySpan(d, endDate);
    const bool allDay = o.isAllDay || spanAllDay;
    // With no time to show, an all-day time-only request is answered by the word alone.
    if (allDay && o.timeOnly) return loc("AllDay");

    // One locale for both paths: the style path too follows the interface language instead of
    // keeping whatever locale an earlier template call (an English export) left set.
    fnd::Locale locale = fnd::Locale::current();
    // Forced English wins, then the interface language identifier, then the system locale.
    if (o.forceEnglish) {
        locale = fnd::Locale("en_US");
    } else if (auto id = curLocIdentifier()) {
        locale = fnd::Locale(*id);
    }

    std::optional<bool> todayCache;
    // `isToday` runs at most once, and only when a condition below reaches it through
    // short-circuit evaluation.
    auto today = [&] {
        if (!todayCache) todayCache = isToday(d, o.relativeTo);
        return *todayCache;
    };

    Style dateStyle = Style::shortStyle;
    Style timeStyle = o.withTime ? Style::shortStyle : Style::none;
    // Without a template, and with no date forced, time-only requests and today's dates show the
    // time alone.
    if (!o.format && !o.alwaysShowDate && (o.timeOnly || today())) {
        dateStyle = Style::none;
        timeStyle = Style::shortStyle;
    }

    // Midnight is recognised only in time-only mode, and only for a date exactly at the start of
    // its day.
    const bool midnight = o.timeOnly && d == startOfDay(d);
    // The midnight word is looked up where it is used: a lookup reads the settings store.
    const bool cn = isCnLang();

    // Which start text: the midnight word, the day-period form, or the formatter's text
    // (with its morning/afternoon marker swapped for the finer word when `marked`).
    bool dayPeriodForm = false;
    bool marked = false;
    std::optional<int> hour;
    std::optional<int> minute;
    if (!midnight) {
        const bool periodWanted =
            !o.forceEnglish && !o.alwaysShowDate && !o.noDayPeriod && (o.timeOnly || today()) && cn;
        // Hour and minute are read only for Chinese; elsewhere neither the period form nor
        // `marked` can apply.
        if (cn) {
            auto comps = components(d);
            hour = comps.hour;
            minute = comps.minute;
        }
        if (periodWanted) {
            // The period form also needs both components present, and an all-day date never takes
            // it.
            dayPeriodForm = !allDay && hour && minute;
        } else {
            marked = cn && hour.has_value();
        }
    }

    // An end about one hour after the start is not shown: a difference from 3600 s of at most 1 s
    // drops it. With end = start + 7200 s, the end is formatted.
    const bool endWanted = endDate && *endDate != nilDate() &&
                           std::fabs(endDate->timeIntervalSince(d) - 3600) > 1 && !spanAllDay;

    std::u16string text;
    std::u16string endText;
    // The formatter is entered only if some text still needs it. Start and end are formatted with
    // the same configuration inside one locked call.
    const bool needsFormatter = (!midnight && !dayPeriodForm) || endWanted;
    if (needsFormatter) {
        withDateFormatter([&](fnd::DateFormatter& fmt) {
            if (o.format) {
                configureTemplate(fmt, *o.format, locale);
            } else {
                configureStyles(fmt, dateStyle, timeStyle, locale);
            }
            if (!midnight && !dayPeriodForm) text = fmt.string(d);
            if (endWanted) endText = fmt.string(*endDate);
        });
    }

    if (midnight) {
        text = loc("Midnight");
    } else {
        if (dayPeriodForm) {
            int h = *hour;
            // Example: 15:05 gives the afternoon word followed by "3:05". Hours up to 12 are kept,
            // so 0 shows as "0".
            text = loc(dayPeriodKey(h)) + fnd::u16(std::to_string(h <= 12 ? h : h - 12)) + u":" + twoDigits(*minute);
        } else if (marked) {
            const std::u16string beforeNoon = loc("BeforeNoon");
            const std::u16string afternoon = loc("Afternoon");
            auto holds = [&](const std::u16string& w) { return !w.empty() && text.find(w) != std::u16string::npos; };
            // The formatter's coarse marker is swapped for the finer word of the hour. At 8
            // o'clock the before-noon word becomes the morning word.
            if (holds(beforeNoon) || holds(afternoon)) {
                const std::u16string word = loc(dayPeriodKey(*hour));
                text = replaceAll(text, beforeNoon, word);
                text = replaceAll(text, afternoon, word);
            }
        }
        // Applies to every start text except midnight. The period form "3:05" has only three units
        // from its colon, so it keeps its minutes.
        if (o.hourOnly) dropMinutes(text);
    }

    // An end that formats the same as the start is left off.
    if (endWanted && endText != text) {
        const std::u16string separator = u" - ";
        auto next = nextDayStart(d);
        // When no next-day start can be computed, the code compares against `startOfDay` called
        // with those offset arguments instead.
        const bool sameDay = next ? *endDate < *next : *endDate <= startOfDay(d, std::nullopt, 1, -1);
        // Same day gives "start - end". On a later day in time-only mode, a midnight start becomes
        // the all-day word (plus the end when `showEnd`), and other starts add the end or the
        // midnight word. Otherwise the end appears only with `showEnd`.
        if (sameDay) {
            text += separator + endText;
        } else if (o.timeOnly) {
            if (midnight) {
                text = loc("AllDay");
                if (o.showEnd) text += separator + endText;
            } else {
                text += separator + (o.showEnd ? endText : loc("Midnight"));
            }
        } else if (o.showEnd) {
            text += separator + endText;
        }
    }

    if (o.dottedAmPm) text = dotAmPm(text);
    return text;
}

// ---- Texts built on formatDate ----

std::u16string dateTimeText(fnd::Date date, const std::optional<fnd::Date>& endDate, bool withWeekday, bool withTime,
                            bool withRelativeDay, const std::optional<fnd::Date>& relativeTo) {
    // An option value above 0 selects the 24-hour template. The template still passes through the
    // locale's pattern generator.
    const std::string timeTemplate = valueForOption(std::string("isMilitaryTime")) > 0 ? "H:m" : "h:m a";
    std::u16string text;
    // For today the text is the time with its end. The extra `dotAmPm` finds nothing left to
    // replace.
    if (isToday(date, relativeTo)) {
        text = formatDate(date, endDate, {.format = timeTemplate, .showEnd = true, .dottedAmPm = true, .relativeTo = relativeTo});
        return dotAmPm(text);
    }
    // The date part never carries the end date.
    text = formatDate(date, std::nullopt,
                      {.format = dateFormatString(date, withWeekday, false), .showEnd = true, .dottedAmPm = true,
                       .relativeTo = relativeTo});
    auto appendTime = [&] {
        text += u' ';
        text += formatDate(date, endDate,
                           {.format = timeTemplate, .timeOnly = true, .showEnd = true, .dottedAmPm = true,
                            .relativeTo = relativeTo});
    };
    std::optional<std::u16string> word;
    std::int64_t days = 0;
    if (withRelativeDay) std::tie(word, days) = relativeDayText(date, false, true, true, relativeTo);
    if (word) {
        text = *word + u" \u2022 " + text;
        // Example: a date 3 days ahead reads "<word> • <date> <time>". From 5 days on, the time is
        // left out even when asked for.
        if (withTime && days < 5) appendTime();
    } else if (withTime) {
        appendTime();
    }
    return dotAmPm(text);
}

std::string dateFormatString(fnd::Date date, bool withWeekday, bool withTime) {
    fnd::Calendar calendar = cal();
    bool sameYear = calendar.component(fnd::UnitYear, fnd::Date::now()) == calendar.component(fnd::UnitYear, date);
    // The year is added only when the date falls in another calendar year than now.
    std::string tmpl = sameYear ? (withWeekday ? "E M d" : "M d") : "M d yyyy";
    if (withTime) tmpl += " HH:mm";
    return tmpl;
}

std::pair<std::optional<std::u16string>, std::int64_t> relativeDayText(fnd::Date date, bool includeToday,
                                                                       bool includeLater, bool capitalized,
                                                                       const std::optional<fnd::Date>& relativeTo) {
    const std::int64_t n = daysFromToday(date, relativeTo);
    // Past dates, and today unless `includeToday`, give no word and count 0.
    if (n < (includeToday ? 0 : 1)) return {std::nullopt, 0};
    std::optional<std::u16string> word;
    switch (n) {
        case 0: word = loc(capitalized ? "Tdy" : "tdy"); break;
        case 1: word = loc(capitalized ? "Tmr" : "tmr"); break;
        case 2: word = loc(capitalized ? "DayAfterTmr" : "dayAfterTmr"); break;
        default:
            if (!includeLater) break;
            word = fnd::u16(std::to_string(n));
            // Example: 4 gives "4" plus the day suffix. From 100 days the bare number is used, and
            // with `includeLater` unset 3 or more days gives no word.
            if (n <= 99) *word += loc("daySuffix");
            break;
    }
    if (!word) return {std::nullopt, 0};
    return {word, n};
}

std::optional<std::u16string> weekdayName(int weekday) {
    static constexpr const char* keys[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    if (weekday < 1 || weekday > 7) return std::nullopt;
    // 1 selects "mon" and 7 "sun".
    return loc(keys[weekday - 1]);
}

std::optional<std::u16string> ymdWeekdayText(fnd::Date date) {
    auto comps = components(date);
    if (!comps.year || !comps.month || !comps.day || !comps.weekday) {
        er();
        return std::nullopt;
    }
    // Weekday 1 becomes 7 and every other value drops by one. Weekday 2 therefore gives 1 and the
    // Monday word.
    int mondayFirst = *comps.weekday == 1 ? 7 : *comps.weekday - 1;
    return fnd::u16(std::to_string(*comps.year) + "-" + std::to_string(*comps.month) + "-" +
                    std::to_string(*comps.day) + " ") +
           weekdayName(mondayFirst).value_or(u"");
}

std::u16string stringFromDate(const std::optional<fnd::Date>& date, bool withWeekday) {
    FormatDateOpts opts;
    // Without a weekday the default options apply: the style path, with no time.
    if (withWeekday) opts.format = "E M d yy H:m";
    return formatDate(date, std::nullopt, opts);
}

std::u16string stringFromDates(const std::optional<std::vector<fnd::Date>>& dates, bool isAllDay,
                               const std::optional<std::string>& format) {
    if (!dates || dates->empty()) return u"";
    std::u16string text = formatDate(dates->front(), std::nullopt, {.isAllDay = isAllDay, .format = format});
    const std::u16string andWord = loc("and");
    // English gets " and " with blanks; other languages join with the bare word. Example: three
    // dates give "A, B and C".
    const std::u16string lastSeparator = curLocaleCode() == "en" ? u" " + andWord + u" " : andWord;
    for (std::size_t k = 1; k < dates->size(); ++k) {
        text += k + 1 == dates->size() ? lastSeparator : u", ";
        // Dates after the first are formatted with the "h:m a" template.
        text += formatDate((*dates)[k], std::nullopt, {.isAllDay = isAllDay, .format = "h:m a"});
    }
    return text;
}

std::int64_t minutesFromText(const std::optional<std::u16string>& text) {
    if (!text) return 0;
    const std::u16string trimmedText = trimmed(*text);
    for (const char* key : {"NoReminder", "None", "none"}) {
        // A text that matches one of these keys in any language means no reminder and answers -1.
        if (localizedTextsInAllLangs(key, trimmedText)) return -1;
    }
    if (localizedTextsInAllLangs("OnTime", trimmedText)) return 0;

    std::vector<std::u16string> parts;
    const std::u16string lower = fnd::lowercase(trimmedText);
    std::u16string_view rest = lower;
    while (!rest.empty()) {
        auto blank = rest.find(u' ');
        // A leading blank yields no empty first part. Doubled blanks inside still yield empty
        // parts.
        if (blank != 0) parts.emplace_back(rest.substr(0, blank));
        if (blank == std::u16string_view::npos) break;
        rest.remove_prefix(blank + 1);
    }
    // Only reported: one part falls back to the unit "min", and extra parts are ignored.
    if (parts.size() != 2) er("Wrong text to get minutes from " + fnd::u8(trimmedText));

    const std::int64_t number = parts.empty() ? 0 : parseWholeNumber(parts[0]).value_or(0);
    const std::u16string unit = parts.size() < 2 ? u"min" : parts[1];
    // An unparsable, zero or negative number gives 0.
    if (number <= 0) return 0;
    // English prefixes are tried before the localized word. Seconds are floored to minutes, so 90
    // sec gives 1. A unit matching nothing counts as minutes.
    if (unit.starts_with(u"sec") || startsWithWord(unit, loc("sec"))) return number / 60;
    if (unit.starts_with(u"min") || startsWithWord(unit, loc("min"))) return number;
    if (unit.starts_with(u"hour") || unit.starts_with(u"hr") || startsWithWord(unit, loc("hour"))) {
        return multiplyCapped(number, 60);
    }
    if (unit.starts_with(u"day") || startsWithWord(unit, loc("day"))) return multiplyCapped(number, 1440);
    return number;
}

}  // namespace zendle
