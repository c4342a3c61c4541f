// Date formatters: fixed patterns, date and time styles, templates (ICU's pattern generator),
// and ISO-8601 texts. A formatter is not safe for use from two threads at once; callers that
// share one lock around each configure-and-use.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"

namespace fnd {

class DateFormatter {
public:
    enum class Style { none, shortStyle, mediumStyle, longStyle, fullStyle };

    // The platform's defaults: current locale, current time zone, Gregorian calendar, no styles,
    // empty pattern.
    DateFormatter();
    ~DateFormatter();
    DateFormatter(const DateFormatter&);
    DateFormatter& operator=(const DateFormatter&);

    // Setting a pattern replaces the styles' pattern; setting a style derives the pattern from
    // the styles again, and so does setting the locale while the pattern is the styles' (a
    // pattern set by setDateFormat stays across locale changes), as the platform does.
    // Patterns derived here (styles, templates) write a plain space where ICU's data has a
    // narrow no-break space (U+202F, before AM/PM in English 12-hour times), and formatted
    // texts replace U+202F by a plain space too, as the platform's texts read.
    void setDateFormat(const std::string& pattern);
    std::string dateFormat() const;
    void setDateStyle(Style s);
    void setTimeStyle(Style s);
    Style dateStyle() const;
    Style timeStyle() const;
    void setLocale(const Locale& locale);
    const Locale& locale() const;
    void setTimeZone(const TimeZone& tz);
    const TimeZone& timeZone() const;
    void setCalendar(const Calendar& cal);  // Gregorian only; takes its zone too
    // When set, parsing accepts loose input (the platform's isLenient).
    void setLenient(bool lenient);

    // The text of a date; "" when the pattern is empty (no styles and no pattern set).
    std::u16string string(Date d) const;
    // The date the whole text gives (nullopt when it does not parse or text is left over);
    // fields the pattern lacks take their 1970-01-01 00:00:00 values in the formatter's zone.
    std::optional<Date> date(std::u16string_view text) const;

    // The locale's pattern for a template (skeleton) such as "MMMMd" or "h:m a"; nullopt when
    // ICU gives none. Minutes in the result are padded ("h:m a" shows 9:05).
    static std::optional<std::string> dateFormatFromTemplate(const std::string& tmpl, const Locale& locale);

    // Symbols of the formatter's locale: Sunday first.
    std::vector<std::u16string> shortWeekdaySymbols() const;
    std::vector<std::u16string> weekdaySymbols() const;
    std::vector<std::u16string> monthSymbols() const;
    std::vector<std::u16string> shortMonthSymbols() const;
    std::u16string amSymbol() const;
    std::u16string pmSymbol() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// ISO-8601 texts.
struct ISO8601 {
    // The platform's default ISO formatter: "2024-03-05T14:30:00Z" (UTC, no fraction).
    static std::string string(Date d);
    // Reads "yyyy-MM-ddTHH:mm:ss" followed by "Z" or an offset ("+01:00", "+0100", "+01");
    // nullopt for anything else (a fraction of seconds included, as the platform's default).
    static std::optional<Date> date(std::string_view text);
};

}  // namespace fnd
