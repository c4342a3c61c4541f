/*
 * Checks DateFormatter against ICU. Template look-ups must equal ICU's DateTimePatternGenerator
 * answers, formatting and parsing follow the pattern, styles, locale, zone and calendar, and the
 * ISO8601 helpers accept and reject fixed texts. The fixture pins the current zone to
 * America/New_York and the locale to en_US on top of a manual clock, and restores both in
 * TearDown. That way expectations such as 09:30 for the sample instant hold on any machine.
 * Helpers build UTC instants through an en_US Calendar and ask ICU directly for the expected best
 * pattern.
 */
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Text.h"
#include "tests/support/TestSupport.h"

using fnd::Calendar;
using fnd::Date;
using fnd::DateFormatter;
using fnd::ISO8601;
using fnd::Locale;
using fnd::TimeZone;
using Style = fnd::DateFormatter::Style;

namespace {

// A UTC wall time (the calendar's own arithmetic is tested in CalendarTest).
Date utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    // Builds the instant from fields in a UTC calendar, so the result does not depend on the zone
    // the fixture pins.
    return *Calendar(TimeZone::utc(), Locale("en_US"), 1, 1)
                .date({.year = y, .month = mo, .day = d, .hour = h, .minute = mi, .second = s});
}

// What ICU's own pattern generator answers, with U+202F written as a plain space.
std::string icuBestPattern(const char* locale, const char* skeleton) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> g(
        icu::DateTimePatternGenerator::createInstance(icu::Locale(locale), status));
    EXPECT_TRUE(U_SUCCESS(status)) << locale;
    icu::UnicodeString p = g->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
    // The formatter writes a plain space where ICU data may put U+202F, so the expected text is
    // normalised the same way.
    p.findAndReplace(icu::UnicodeString(u'\u202F'), u" ");
    std::string out;
    p.toUTF8String(out);
    return out;
}

// 2024-03-05 14:30:00 UTC: 09:30 in New York, 22:30 in Shanghai.
const Date kSample = utc(2024, 3, 5, 14, 30);

class DateFormatterTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, with zone and locale pinned and
        // restored inside that span.
        ManualClockTest::SetUp();
        TimeZone::setCurrentForTesting("America/New_York");
        Locale::setCurrentForTesting("en_US", std::nullopt);
    }
    void TearDown() override {
        Locale::setCurrentForTesting(std::nullopt, std::nullopt);
        TimeZone::setCurrentForTesting(std::nullopt);
        ManualClockTest::TearDown();
    }
};

}  // namespace

TEST_F(DateFormatterTest, TemplatesGiveTheGeneratorsPatterns) {
    const char* templates[] = {"MMMMd", "M d yyyy", "E M d", "M d",     "H:m",   "h:m a",
                               "E M d yy H:m", "yyyy M d HH:mm", "MMM d", "MMM d y", "EEE, MMM d y @ h:mm a"};
    // Each locale and template pair must match ICU exactly. The second look-up must give the same
    // text, whether or not it comes from a cache.
    for (const char* locale : {"en_US", "zh-Hans", "zh-Hant", "en_GB"}) {
        for (const char* t : templates) {
            auto p = DateFormatter::dateFormatFromTemplate(t, Locale(locale));
            ASSERT_TRUE(p) << locale << " " << t;
            EXPECT_EQ(*p, icuBestPattern(locale, t)) << locale << " " << t;
            // Repeated look-ups answer from the cache with the same text.
            EXPECT_EQ(DateFormatter::dateFormatFromTemplate(t, Locale(locale)), p);
        }
    }
    // Fixed points the callers rely on.
    EXPECT_EQ(DateFormatter::dateFormatFromTemplate("yyyy M d HH:mm", Locale("en_US")), "M/d/yyyy, HH:mm");
    EXPECT_EQ(DateFormatter::dateFormatFromTemplate("h:m a", Locale("en_US")), "h:mm a");
    // en_GB puts the day first for MMMMd, while en_US puts the month first.
    EXPECT_TRUE(DateFormatter::dateFormatFromTemplate("MMMMd", Locale("en_GB"))->starts_with("d"));
    EXPECT_FALSE(DateFormatter::dateFormatFromTemplate("MMMMd", Locale("en_US"))->starts_with("d"));
    // An empty template yields no pattern at all.
    EXPECT_FALSE(DateFormatter::dateFormatFromTemplate("", Locale("en_US")));
}

TEST_F(DateFormatterTest, TemplateTextsPadMinutes) {
    struct Row {
        const char* locale;
        const char* tmpl;
        std::u16string want;
    };
    Date nineOhFive = utc(2024, 3, 5, 14, 5);  // 09:05 in New York
    const Row rows[] = {
        {"en_US", "h:m a", u"9:05 AM"},
        {"en_US", "H:m", u"09:05"},
        {"zh-Hans", "h:m a", u"上午9:05"},
        {"en_US", "E M d yy H:m", u"Tue, 3/5/24, 09:05"},
        {"zh-Hans", "E M d", u"3/5周二"},
        {"zh-Hant", "E M d", u"3/5（週二）"},
        {"en_US", "yyyy M d HH:mm", u"3/5/2024, 09:05"},
    };
    // One formatter is reused. An explicitly set pattern survives setLocale, so each row's locale
    // changes only the locale's names, such as 周二 or 上午.
    DateFormatter f;
    for (const auto& r : rows) {
        f.setDateFormat(*DateFormatter::dateFormatFromTemplate(r.tmpl, Locale(r.locale)));
        f.setLocale(Locale(r.locale));
        EXPECT_EQ(f.string(nineOhFive), r.want) << r.locale << " " << r.tmpl;
    }
}

// Rows pair the expected output with the pattern the styles produce. Both styles none gives an
// empty pattern and empty text.
TEST_F(DateFormatterTest, ShortStylesWithPlainSpaceBeforeAmPm) {
    struct Row {
        Style date, time;
        std::u16string want;
        std::string pattern;
    };
    const Row rows[] = {
        {Style::shortStyle, Style::none, u"3/5/24", "M/d/yy"},
        {Style::none, Style::shortStyle, u"9:30 AM", "h:mm a"},
        {Style::shortStyle, Style::shortStyle, u"3/5/24, 9:30 AM", "M/d/yy, h:mm a"},
        {Style::none, Style::none, u"", ""},
    };
    for (const auto& r : rows) {
        DateFormatter f;
        f.setDateStyle(r.date);
        f.setTimeStyle(r.time);
        EXPECT_EQ(f.string(kSample), r.want);
        EXPECT_EQ(f.dateFormat(), r.pattern);
        EXPECT_EQ(f.dateStyle(), r.date);
        EXPECT_EQ(f.timeStyle(), r.time);
    }
    DateFormatter pm;
    pm.setTimeStyle(Style::shortStyle);
    EXPECT_EQ(pm.string(utc(2024, 3, 5, 19, 30)), u"2:30 PM");
    // An explicit pattern holding U+202F still formats with a plain space.
    pm.setDateFormat("h:mm\u202Fa");
    EXPECT_EQ(pm.string(utc(2024, 3, 5, 19, 30)), u"2:30 PM");
    EXPECT_EQ(DateFormatter().string(kSample), u"");  // no pattern, no styles
}

TEST_F(DateFormatterTest, PatternStylesAndLocaleInteract) {
    DateFormatter f;
    f.setDateStyle(Style::shortStyle);
    EXPECT_EQ(f.string(kSample), u"3/5/24");
    // While the pattern is the styles', a new locale derives it again.
    f.setLocale(Locale("de_DE"));
    EXPECT_EQ(f.string(kSample), u"05.03.24");
    // A set pattern replaces the styles' and survives locale changes.
    f.setDateFormat("MMMM d");
    EXPECT_EQ(f.string(kSample), u"März 5");
    f.setLocale(Locale("en_US"));
    EXPECT_EQ(f.dateFormat(), "MMMM d");
    EXPECT_EQ(f.string(kSample), u"March 5");
    // Setting a style again takes the styles' pattern in the locale in force.
    f.setLocale(Locale("zh-Hans"));
    // Setting a style discards the explicit pattern and derives one in the locale now in force,
    // here zh-Hans.
    f.setDateStyle(Style::shortStyle);
    EXPECT_EQ(f.string(kSample), u"2024/3/5");
}

TEST_F(DateFormatterTest, ZoneAndCalendarChangesTakeEffect) {
    DateFormatter f;
    EXPECT_EQ(f.timeZone().identifier(), "America/New_York");
    EXPECT_EQ(f.locale(), Locale("en_US"));
    f.setDateFormat("HH:mm");
    EXPECT_EQ(f.string(kSample), u"09:30");
    f.setTimeZone(*TimeZone::named("Asia/Shanghai"));
    EXPECT_EQ(f.string(kSample), u"22:30");
    // setCalendar also takes the calendar's zone (UTC), replacing the Shanghai zone set just
    // before.
    f.setCalendar(Calendar(TimeZone::utc(), Locale("en_US"), 1, 1));
    EXPECT_EQ(f.timeZone(), TimeZone::utc());
    EXPECT_EQ(f.string(kSample), u"14:30");
    // Week numbers follow the calendar's week rules: Friday 1 January 2021.
    f.setDateFormat("w");
    EXPECT_EQ(f.string(utc(2021, 1, 1, 12)), u"1");
    // The same Friday is week 1 with the calendar built from 1,1 and week 53 with 2,4. The last
    // two constructor arguments change the week numbering.
    f.setCalendar(Calendar(TimeZone::utc(), Locale("en_US"), 2, 4));
    EXPECT_EQ(f.string(utc(2021, 1, 1, 12)), u"53");
}

TEST_F(DateFormatterTest, ParsesWholeTextsOnly) {
    DateFormatter f;
    f.setDateFormat("yyyy/MM/dd HH:mm");
    struct Row {
        const char* zone;
        std::u16string text;
        std::optional<Date> want;
    };
    // New York is UTC-5 in winter, so 23:59 on 31 December is 04:59 UTC the next day. Shanghai is
    // UTC+8, so its midnight is 16:00 UTC the day before. Missing fields, trailing text, 30
    // February, empty and non-date texts are all rejected.
    const Row rows[] = {
        {"America/New_York", u"2024/12/31 23:59", utc(2025, 1, 1, 4, 59)},
        {"Asia/Shanghai", u"2024/12/31 23:59", utc(2024, 12, 31, 15, 59)},
        {"Asia/Shanghai", u"2024/01/01 00:00", utc(2023, 12, 31, 16)},
        {"UTC", u"2024/12/31", std::nullopt},
        {"UTC", u"2024/12/31 23:59 extra", std::nullopt},
        {"UTC", u"2024/02/30 10:00", std::nullopt},
        {"UTC", u"", std::nullopt},
        {"UTC", u"not a date", std::nullopt},
    };
    for (const auto& r : rows) {
        f.setTimeZone(*TimeZone::named(r.zone));
        EXPECT_EQ(f.date(r.text), r.want) << r.zone << " " << fnd::u8(r.text);
    }
    // A lenient formatter carries the overflow.
    f.setLenient(true);
    // 2024 is a leap year, so 30 February is one day past the 29th and becomes 1 March.
    EXPECT_EQ(f.date(u"2024/02/30 10:00"), utc(2024, 3, 1, 10));
    // Fields the pattern lacks take their 1970-01-01 00:00:00 values in the formatter's zone.
    f.setLenient(false);
    f.setDateFormat("HH:mm");
    f.setTimeZone(*TimeZone::named("Asia/Shanghai"));
    // Year, month and day default to 1970-01-01 in Shanghai, so 09:30 there is 01:30 UTC.
    EXPECT_EQ(f.date(u"09:30"), utc(1970, 1, 1, 1, 30));
    // Round trip through the same formatter.
    f.setDateFormat("yyyy/MM/dd HH:mm");
    f.setTimeZone(*TimeZone::named("America/New_York"));
    EXPECT_EQ(f.date(f.string(kSample)), kSample);
}

TEST_F(DateFormatterTest, SymbolsOfTheLocale) {
    DateFormatter f;
    auto weekdays = f.shortWeekdaySymbols();
    ASSERT_EQ(weekdays.size(), 7u);
    EXPECT_EQ(weekdays.front(), u"Sun");
    EXPECT_EQ(weekdays.back(), u"Sat");
    EXPECT_EQ(f.weekdaySymbols().front(), u"Sunday");
    auto months = f.monthSymbols();
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months.front(), u"January");
    EXPECT_EQ(f.shortMonthSymbols().back(), u"Dec");
    EXPECT_EQ(f.amSymbol(), u"AM");
    EXPECT_EQ(f.pmSymbol(), u"PM");

    f.setLocale(Locale("zh-Hans"));
    EXPECT_EQ(f.shortWeekdaySymbols().front(), u"周日");
    EXPECT_EQ(f.monthSymbols().front(), u"一月");
    EXPECT_EQ(f.amSymbol(), u"上午");
    f.setLocale(Locale("zh-Hant"));
    EXPECT_EQ(f.shortWeekdaySymbols().front(), u"週日");
}

TEST_F(DateFormatterTest, Iso8601Texts) {
    EXPECT_EQ(ISO8601::string(kSample), "2024-03-05T14:30:00Z");
    // The 0.75 s fraction is dropped, not rounded up to the next second.
    EXPECT_EQ(ISO8601::string(kSample.addingSeconds(0.75)), "2024-03-05T14:30:00Z");
    EXPECT_EQ(ISO8601::string(utc(1969, 12, 31, 23, 59, 59)), "1969-12-31T23:59:59Z");
    EXPECT_EQ(ISO8601::string(utc(2000, 2, 29, 12)), "2000-02-29T12:00:00Z");

    struct Row {
        const char* text;
        std::optional<Date> want;
    };
    // Offsets as +hh:mm, -hhmm and +hh all resolve to the same instant. Fractional seconds, a
    // space separator, no zone and hour 24 are refused.
    const Row rows[] = {
        {"2024-03-05T14:30:00Z", kSample},
        {"2024-03-05T15:30:00+01:00", kSample},
        {"2024-03-05T09:30:00-0500", kSample},
        {"2024-03-05T22:30:00+08", kSample},
        {"1969-12-31T23:59:59Z", utc(1969, 12, 31, 23, 59, 59)},
        {"2024-03-05T14:30:00.123Z", std::nullopt},
        {"2024-02-30T14:30:00Z", std::nullopt},
        {"2024-03-05 14:30:00Z", std::nullopt},
        {"2024-03-05T14:30:00", std::nullopt},
        {"2024-03-05T24:00:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& r : rows) EXPECT_EQ(ISO8601::date(r.text), r.want) << r.text;

    // The fixed-format formatter: ISO calendar, POSIX locale, GMT, milliseconds and an offset.
    DateFormatter iso;
    iso.setCalendar(Calendar::iso8601());
    iso.setLocale(Locale("en_US_POSIX"));
    iso.setTimeZone(TimeZone::fromSecondsFromGMT(0));
    iso.setDateFormat("yyyy-MM-dd'T'HH:mm:ss.SSSXXXXX");
    Date withMillis = kSample.addingSeconds(0.123);
    EXPECT_EQ(iso.string(withMillis), u"2024-03-05T14:30:00.123Z");
    EXPECT_EQ(iso.date(u"2024-03-05T15:30:00.123+01:00"), withMillis);
    EXPECT_EQ(iso.date(u"2024-03-05T14:30:00.123Z"), withMillis);
    // The pattern requires milliseconds, so a text without them does not parse.
    EXPECT_FALSE(iso.date(u"2024-03-05T14:30:00Z"));
}

TEST_F(DateFormatterTest, CopiesAreIndependent) {
    DateFormatter a;
    a.setDateFormat("yyyy-MM-dd HH:mm");
    EXPECT_EQ(a.string(kSample), u"2024-03-05 09:30");  // builds a's ICU formatter
    // a has already built its ICU formatter, so the copy must keep working without sharing it.
    DateFormatter b = a;
    EXPECT_EQ(b.string(kSample), u"2024-03-05 09:30");
    b.setDateFormat("HH:mm");
    b.setTimeZone(TimeZone::utc());
    EXPECT_EQ(b.string(kSample), u"14:30");
    EXPECT_EQ(a.string(kSample), u"2024-03-05 09:30");
    EXPECT_EQ(a.dateFormat(), "yyyy-MM-dd HH:mm");
    // Assignment copies b's pattern and zone; later changes to a must leave b alone.
    a = b;
    EXPECT_EQ(a.string(kSample), u"14:30");
    a.setLocale(Locale("zh-Hans"));
    a.setDateFormat("MMMM");
    EXPECT_EQ(a.string(kSample), u"三月");
    EXPECT_EQ(b.string(kSample), u"14:30");
}

TEST_F(DateFormatterTest, TemplatesFromSeveralThreads) {
    const char* templates[] = {"MMMMd", "E M d", "h:m a", "yyyy M d HH:mm"};
    const char* locales[] = {"en_US", "zh-Hans", "zh-Hant", "de_DE", "fr_FR", "ja_JP"};
    std::vector<std::string> expected;
    // The expected patterns are computed on this thread first, straight from ICU.
    for (const char* l : locales)
        for (const char* t : templates) expected.push_back(icuBestPattern(l, t));
    std::vector<std::vector<std::string>> results(4);
    std::vector<std::thread> threads;
    for (auto& r : results) {
        // Each thread appends only to its own result vector, so the only shared state is whatever
        // DateFormatter keeps internally.
        threads.emplace_back([&] {
            for (const char* l : locales)
                for (const char* t : templates) r.push_back(DateFormatter::dateFormatFromTemplate(t, Locale(l)).value_or(""));
        });
    }
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, expected);
}
