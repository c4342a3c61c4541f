/*
 * Tests for the date text helpers: formatDate and the texts built on it, relative day words,
 * weekday names, parsing of reminder texts into minutes, and fixed numeric and ISO descriptions.
 * The fixture pins the zone to New York, the locale to en_US and the first weekday to 1. It clears
 * the forced language and the 24-hour option, and sets the manual clock to Wednesday 8 May 2024 at
 * 09:00. Expected texts come from a separate ICU formatter (icuTemplate, icuStyles) and are then
 * adjusted the way the code is meant to adjust them: AM/PM dotted, or Chinese morning/afternoon
 * markers swapped for finer day-period words. The resources the code reads are pointed to a copy
 * that carries the words from words(), so the expectations can look up the same texts.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Zendle/Const/Options.h"
#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Ext/Date+.h"
#include "Zendle/Utils/String+.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace datetest {
// A local time in the current zone (defined with the calendar cases).
fnd::Date at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0);
}  // namespace datetest

namespace {

using Style = fnd::DateFormatter::Style;

// The interface languages every per-language loop runs through; force() selects one of them per
// iteration.
const std::vector<std::string> kLangs = {"en", "zh-Hans", "zh-Hant"};

// The words these texts use, per interface language. The test tables are the shipped tables
// with these merged in, so the cases hold whatever else the shipped tables carry.
const std::map<std::string, std::map<std::string, std::string>>& words() {
    // The table is built once, on first use, and shared by all cases.
    static const std::map<std::string, std::map<std::string, std::string>> table = {
        {"en",
         {{"AllDay", "All day"}, {"Midnight", "Midnight"}, {"BeforeDawn", "Early morning"}, {"Morning", "Morning"},
          {"BeforeNoon", "Late morning"}, {"Noon", "Noon"}, {"Afternoon", "Afternoon"}, {"Evening", "Evening"},
          {"Tdy", "Today"}, {"tdy", "today"}, {"Tmr", "Tomorrow"}, {"tmr", "tomorrow"},
          {"DayAfterTmr", "Day after tomorrow"}, {"dayAfterTmr", "day after tomorrow"}, {"daySuffix", " days"},
          {"mon", "Monday"}, {"tue", "Tuesday"}, {"wed", "Wednesday"}, {"thu", "Thursday"}, {"fri", "Friday"},
          {"sat", "Saturday"}, {"sun", "Sunday"}, {"NoReminder", "No reminder"}, {"None", "None"}, {"none", "none"},
          {"OnTime", "On time"}, {"sec", "sec"}, {"min", "min"}, {"hour", "hour"}, {"day", "day"}, {"and", "and"},
          {"languageCode", "app"}}},
        {"zh-Hans",
         {{"AllDay", "全天"}, {"Midnight", "午夜"}, {"BeforeDawn", "凌晨"}, {"Morning", "早上"}, {"BeforeNoon", "上午"},
          {"Noon", "中午"}, {"Afternoon", "下午"}, {"Evening", "晚上"}, {"Tdy", "今天"}, {"tdy", "今天"},
          {"Tmr", "明天"}, {"tmr", "明天"}, {"DayAfterTmr", "后天"}, {"dayAfterTmr", "后天"}, {"daySuffix", "天后"},
          {"mon", "周一"}, {"tue", "周二"}, {"wed", "周三"}, {"thu", "周四"}, {"fri", "周五"}, {"sat", "周六"},
          {"sun", "周日"}, {"NoReminder", "不提醒"}, {"None", "无"}, {"none", "无"}, {"OnTime", "准时"},
          {"sec", "秒"}, {"min", "分钟"}, {"hour", "小时"}, {"day", "天"}, {"and", "和"}, {"languageCode", "应用"}}},
        {"zh-Hant",
         {{"AllDay", "全天"}, {"Midnight", "午夜"}, {"BeforeDawn", "凌晨"}, {"Morning", "早上"}, {"BeforeNoon", "上午"},
          {"Noon", "中午"}, {"Afternoon", "下午"}, {"Evening", "晚上"}, {"Tdy", "今天"}, {"tdy", "今天"},
          {"Tmr", "明天"}, {"tmr", "明天"}, {"DayAfterTmr", "後天"}, {"dayAfterTmr", "後天"}, {"daySuffix", "天後"},
          {"mon", "週一"}, {"tue", "週二"}, {"wed", "週三"}, {"thu", "週四"}, {"fri", "週五"}, {"sat", "週六"},
          {"sun", "週日"}, {"NoReminder", "不提醒"}, {"None", "無"}, {"none", "無"}, {"OnTime", "準時"},
          {"sec", "秒"}, {"min", "分鐘"}, {"hour", "小時"}, {"day", "天"}, {"and", "和"}, {"languageCode", "應用"}}},
    };
    return table;
}

// map::at throws std::out_of_range for an unknown language or key, so a misspelt key fails the
// case loudly instead of comparing against an empty text.
std::u16string word(const std::string& lang, const std::string& key) { return fnd::u16(words().at(lang).at(key)); }

// A copy of the shipped resources with the words above merged into each table.
const std::string& resourcesWithWords() {
    // The lambda runs once per process. It copies the bundle into the test home and then, for each
    // language, reads that language's Localizable.json (or starts from an empty object when the
    // file is absent), overwrites the keys from words() and writes the file back.
    static const std::string root = [] {
        namespace fs = std::filesystem;
        const std::string shipped = fnd::Bundle::main()->bundlePath();
        fs::path dir = fs::path(zendle_test::testHome()) / "date-resources";
        fs::create_directories(dir);
        // overwrite_existing lets a second run refresh a copy left by an earlier run instead of
        // failing on existing files.
        fs::copy(shipped, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        for (const auto& [lang, table] : words()) {
            fs::path file = dir / (lang + ".lproj") / "Localizable.json";
            fs::create_directories(file.parent_path());
            nlohmann::json json = nlohmann::json::object();
            // With exceptions turned off, a malformed file parses to a discarded value rather than
            // throwing; the next line then replaces anything that is not an object.
            if (std::ifstream in(file); in) json = nlohmann::json::parse(in, nullptr, false);
            if (!json.is_object()) json = nlohmann::json::object();
            // Keys from words() replace shipped keys of the same name; every other shipped key is
            // kept.
            for (const auto& [key, text] : table) json[key] = text;
            std::ofstream(file) << json.dump();
        }
        return dir.string();
    }();
    return root;
}

using datetest::at;

// ICU's own text for a template / for styles in a locale (the expected formatter parts).
std::u16string icuTemplate(const std::string& tmpl, const std::string& locale, fnd::Date d) {
    fnd::DateFormatter f;
    f.setLocale(fnd::Locale(locale));
    // Uses the zone the fixture set, so the expected and actual texts are computed in the same
    // zone.
    f.setTimeZone(fnd::TimeZone::current());
    // value() throws if no pattern comes back for this template and locale, which ends the case.
    f.setDateFormat(fnd::DateFormatter::dateFormatFromTemplate(tmpl, fnd::Locale(locale)).value());
    return f.string(d);
}

std::u16string icuStyles(Style dateStyle, Style timeStyle, const std::string& locale, fnd::Date d) {
    fnd::DateFormatter f;
    f.setLocale(fnd::Locale(locale));
    f.setTimeZone(fnd::TimeZone::current());
    f.setDateStyle(dateStyle);
    f.setTimeStyle(timeStyle);
    return f.string(d);
}

// Replaces "AM" with "a.m" and "PM" with "p.m", with no trailing dot; for example "10:07 AM"
// becomes "10:07 a.m". Chinese texts have neither marker and pass through unchanged.
std::u16string dotted(std::u16string_view s) { return replaceAll(replaceAll(s, u"AM", u"a.m"), u"PM", u"p.m"); }

// ICU's zh text with any morning/afternoon marker swapped for the finer word (a 24-hour text
// has none).
std::u16string swapMarker(const std::u16string& text, const std::u16string& finer) {
    // Both markers become the same finer word, because the caller picks that word from the hour.
    return replaceAll(replaceAll(text, u"上午", finer), u"下午", finer);
}

// ICU's zh text with its morning/afternoon marker swapped for the finer word.
std::u16string marked(std::u16string text, const std::u16string& finer) {
    // The check makes a case fail if ICU produced no marker at all, for example a 24-hour text,
    // since the swap would then silently do nothing.
    EXPECT_TRUE(text.find(u"上午") != std::u16string::npos || text.find(u"下午") != std::u16string::npos)
        << fnd::u8(text);
    return swapMarker(text, finer);
}

class DateTextTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // Held in an optional so the environment override starts in SetUp and ends at reset() in
        // TearDown, before the base class tears down.
        resources_.emplace("ZENDLE_RESOURCES", resourcesWithWords());
        fnd::TimeZone::setCurrentForTesting("America/New_York");
        fnd::Locale::setCurrentForTesting("en_US", std::vector<std::string>{"en-US"});
        // Fixed so that weekday handling does not depend on the machine's locale settings.
        fnd::Calendar::setFirstWeekdayForTesting(1);
        fnd::UserDefaults::standard()->remove(forceLocKey);
        fnd::UserDefaults::standard()->remove("isMilitaryTime");
        // "Now": Wednesday 8 May 2024, 09:00 in New York.
        dispatch::Clock::setDate(at(2024, 5, 8, 9).secondsSince1970);
    }
    void TearDown() override {
        fnd::UserDefaults::standard()->remove(forceLocKey);
        fnd::UserDefaults::standard()->remove("isMilitaryTime");
        // nullopt clears each test override that SetUp installed.
        fnd::Calendar::setFirstWeekdayForTesting(std::nullopt);
        fnd::Locale::setCurrentForTesting(std::nullopt, std::nullopt);
        fnd::TimeZone::setCurrentForTesting(std::nullopt);
        resources_.reset();
        ManualClockTest::TearDown();
    }
    // Stores the interface language under forceLocKey; TearDown removes it again.
    static void force(const std::string& lang) { fnd::UserDefaults::standard()->set(forceLocKey, lang); }

private:
    std::optional<zendle_test::ScopedEnv> resources_;
};

// ---- formatDate ----

TEST_F(DateTextTest, SpansAndPlaceholdersInEveryLanguage) {
    // 10 May is two days after the fixture's today, so formatDate takes its other-day path rather
    // than the today path.
    const fnd::Date ten = at(2024, 5, 10, 10);  // Friday, not today
    const fnd::Date elevenThirty = at(2024, 5, 10, 11, 30);
    for (const auto& lang : kLangs) {
        SCOPED_TRACE(lang);
        force(lang);
        const FormatDateOpts time{.format = "h:m a"};
        auto start = icuTemplate("h:m a", lang, ten);
        auto end = icuTemplate("h:m a", lang, elevenThirty);
        // 10:00 and 11:30 both fall in the BeforeNoon period, so in Chinese ICU's marker is
        // replaced by that word on both ends.
        if (lang != "en") {
            start = marked(start, word(lang, "BeforeNoon"));
            end = marked(end, word(lang, "BeforeNoon"));
        }
        EXPECT_EQ(formatDate(std::nullopt, ten), u"");
        // An end exactly one hour after the start (within a second) is never shown.
        EXPECT_EQ(formatDate(ten, ten.addingSeconds(3600), time), dotted(start));
        // 3601 seconds is still within a second of one hour, so the end stays hidden.
        EXPECT_EQ(formatDate(ten, ten.addingSeconds(3601), time), dotted(start));
        // A 90-minute span is long enough for the end to appear after " - ".
        EXPECT_EQ(formatDate(ten, elevenThirty, time), dotted(start + u" - " + end));
        // nilDate() as the end behaves like no end.
        EXPECT_EQ(formatDate(ten, nilDate(), time), dotted(start));
        // A date template, unchanged by the Chinese marker swap (no hour in it).
        EXPECT_EQ(formatDate(ten, std::nullopt, {.format = "E M d"}), icuTemplate("E M d", lang, ten));
        // All-day with timeOnly: the word alone, no end, no dotting.
        EXPECT_EQ(formatDate(ten, elevenThirty, {.isAllDay = true, .timeOnly = true}), word(lang, "AllDay"));
        // Midnight to the next midnight gives the all-day word with timeOnly, even without
        // isAllDay.
        EXPECT_EQ(formatDate(at(2024, 5, 10), at(2024, 5, 11), {.timeOnly = true}), word(lang, "AllDay"));
        // The style path: short date for another day, short date and time withTime.
        EXPECT_EQ(formatDate(ten, std::nullopt, {.dottedAmPm = false}),
                  icuStyles(Style::shortStyle, Style::none, lang, ten));
        // The time is in the morning, so in Chinese the styled text's marker becomes BeforeNoon.
        // English keeps ICU's "AM" because dottedAmPm is off.
        EXPECT_EQ(formatDate(ten, std::nullopt, {.withTime = true, .dottedAmPm = false}),
                  swapMarker(icuStyles(Style::shortStyle, Style::shortStyle, lang, ten), word(lang, "BeforeNoon")));
    }
}

TEST_F(DateTextTest, ChineseDayPeriodsTodayAndMarkersOnOtherDays) {
    struct Case {
        int hour, minute;
        std::u16string today;  // the day-period form
        const char* key;
    };
    // Each case holds the time, the expected text for today (the day-period word plus a 12-hour
    // time) and the word key used on other days. For example, 12:40 gives "中午12:40" today and Noon
    // elsewhere. The zh-Hans and zh-Hant tables hold identical day-period words, so one text
    // serves both.
    const std::vector<Case> cases = {
        {0, 30, u"凌晨0:30", "BeforeDawn"}, {5, 30, u"凌晨5:30", "BeforeDawn"}, {8, 0, u"早上8:00", "Morning"},
        {11, 5, u"上午11:05", "BeforeNoon"}, {12, 40, u"中午12:40", "Noon"},  {15, 7, u"下午3:07", "Afternoon"},
        {19, 5, u"晚上7:05", "Evening"},     {23, 59, u"晚上11:59", "Evening"},
    };
    for (const std::string lang : {"zh-Hans", "zh-Hant"}) {
        force(lang);
        for (const auto& c : cases) {
            SCOPED_TRACE(lang + " " + std::to_string(c.hour) + ":" + std::to_string(c.minute));
            const fnd::Date today = at(2024, 5, 8, c.hour, c.minute);
            const fnd::Date friday = at(2024, 5, 10, c.hour, c.minute);
            // Today (by the clock or by relativeTo), on the style path and with a template.
            EXPECT_EQ(formatDate(today), c.today);
            EXPECT_EQ(formatDate(today, std::nullopt, {.format = "E M d"}), c.today);
            // relativeTo set to Friday makes Friday count as today, so the day-period form is
            // used.
            EXPECT_EQ(formatDate(friday, std::nullopt, {.relativeTo = friday}), c.today);
            // With timeOnly, Friday also takes the day-period form, as if it were today.
            EXPECT_EQ(formatDate(friday, std::nullopt, {.timeOnly = true}), c.today);
            // Another day: the formatter's text with its marker replaced by the finer word.
            EXPECT_EQ(formatDate(friday, std::nullopt, {.format = "E M d h:m a"}),
                      marked(icuTemplate("E M d h:m a", lang, friday), word(lang, c.key)));
            // No day-period form asked for: the formatter's time, marker replaced.
            EXPECT_EQ(formatDate(today, std::nullopt, {.format = "h:m a", .noDayPeriod = true}),
                      marked(icuTemplate("h:m a", lang, today), word(lang, c.key)));
            // English export from a Chinese interface: no swap to do, the en_US text.
            EXPECT_EQ(formatDate(today, std::nullopt, {.format = "h:m a", .forceEnglish = true, .dottedAmPm = false}),
                      icuTemplate("h:m a", "en_US", today));
        }
    }
    // English keeps the formatter's own text (short time today), dotted.
    force("en");
    const fnd::Date evening = at(2024, 5, 8, 19, 5);
    EXPECT_EQ(formatDate(evening), dotted(icuStyles(Style::none, Style::shortStyle, "en", evening)));
    // Confirms that the English text really was dotted rather than only matching by coincidence.
    EXPECT_NE(formatDate(evening).find(u"p.m"), std::u16string::npos);
}

TEST_F(DateTextTest, TimeOnlyMidnightAndSpansPastMidnight) {
    for (const auto& lang : kLangs) {
        SCOPED_TRACE(lang);
        force(lang);
        const std::string tmpl = "H:m";
        const fnd::Date ten = at(2024, 5, 10, 22);
        const fnd::Date two = at(2024, 5, 11, 2);
        const fnd::Date midnight = at(2024, 5, 10);
        // In English the start is ICU's 24-hour text. In Chinese, timeOnly turns 22:00 into the
        // day-period form: the Evening word plus the 12-hour "10:00".
        const std::u16string start = lang == "en" ? icuTemplate(tmpl, lang, ten) : word(lang, "Evening") + u"10:00";
        // The end keeps ICU's 24-hour text in every language.
        const std::u16string end = icuTemplate(tmpl, lang, two);
        // 22:00 to 02:00 the next day: the midnight word unless showEnd.
        EXPECT_EQ(formatDate(ten, two, {.format = tmpl, .timeOnly = true, .showEnd = false}),
                  start + u" - " + word(lang, "Midnight"));
        EXPECT_EQ(formatDate(ten, two, {.format = tmpl, .timeOnly = true, .showEnd = true}), start + u" - " + end);
        // Without timeOnly a later-day end is shown only with showEnd.
        const std::u16string plainStart = icuTemplate(tmpl, lang, ten);  // 24-hour text: no marker
        EXPECT_EQ(formatDate(ten, two, {.format = tmpl, .showEnd = false}), plainStart);
        EXPECT_EQ(formatDate(ten, two, {.format = tmpl, .showEnd = true}), plainStart + u" - " + end);
        // A start at midnight shows the midnight word, the same-day end follows.
        EXPECT_EQ(formatDate(midnight, at(2024, 5, 10, 1, 30), {.format = tmpl, .timeOnly = true}),
                  word(lang, "Midnight") + u" - " + icuTemplate(tmpl, lang, at(2024, 5, 10, 1, 30)));
        EXPECT_EQ(formatDate(midnight, std::nullopt, {.format = tmpl, .timeOnly = true}), word(lang, "Midnight"));
        // From midnight to a later day without being all-day (30 days and more): the all-day word.
        const fnd::Date later = at(2024, 6, 20, 8);
        // The end lies 41 days later; it is hidden without showEnd, leaving only the all-day word.
        EXPECT_EQ(formatDate(midnight, later, {.format = tmpl, .timeOnly = true, .showEnd = false}), word(lang, "AllDay"));
        EXPECT_EQ(formatDate(midnight, later, {.format = tmpl, .timeOnly = true, .showEnd = true}),
                  word(lang, "AllDay") + u" - " + icuTemplate(tmpl, lang, later));
    }
}

TEST_F(DateTextTest, DaylightSavingDayKeepsItsLastHour) {
    force("en");
    // 3 November 2024 has 25 hours in New York: 23:30 is still that day, so the end is shown
    // as a same-day end even without showEnd.
    const fnd::Date start = at(2024, 11, 3, 20);
    const fnd::Date end = at(2024, 11, 3, 23, 30);
    // 23:30 lies 24.5 hours after the start of the 25-hour day, which is more than 86400 seconds,
    // yet it is still that day. The end must therefore be shown as a same-day end, not replaced by
    // the midnight word.
    ASSERT_GT(end.timeIntervalSince(startOfDay(start)), 86400);
    EXPECT_EQ(formatDate(start, end, {.format = "H:m", .timeOnly = true, .showEnd = false}),
              icuTemplate("H:m", "en", start) + u" - " + icuTemplate("H:m", "en", end));
    // 10 March 2024 has 23 hours: 00:30 on the 11th is a later day.
    EXPECT_EQ(formatDate(at(2024, 3, 10, 22), at(2024, 3, 11, 0, 30), {.format = "H:m", .timeOnly = true, .showEnd = false}),
              icuTemplate("H:m", "en", at(2024, 3, 10, 22)) + u" - Midnight");
}

TEST_F(DateTextTest, HourOnlyAndDotting) {
    force("en");
    const fnd::Date d = at(2024, 5, 10, 10, 7);
    const std::u16string icu = icuTemplate("h:m a", "en", d);  // "10:07 AM" (narrow blank)
    std::u16string hourOnly = icu;
    // Removes ":07", turning "10:07 AM" into "10 AM", the expected hour-only text.
    hourOnly.erase(hourOnly.find(u':'), 3);
    EXPECT_EQ(formatDate(d, std::nullopt, {.format = "h:m a", .hourOnly = true, .dottedAmPm = false}), hourOnly);
    EXPECT_EQ(formatDate(d, std::nullopt, {.format = "h:m a", .hourOnly = true}), dotted(hourOnly));
    EXPECT_EQ(formatDate(d, std::nullopt, {.format = "h:m a"}), dotted(icu));
    EXPECT_EQ(formatDate(d, std::nullopt, {.format = "h:m a", .dottedAmPm = false}), icu);
    EXPECT_TRUE(icu.ends_with(u"AM"));
    EXPECT_TRUE(formatDate(d, std::nullopt, {.format = "h:m a"}).ends_with(u"a.m"));
    // A bare 24-hour time keeps its minutes; so does the Chinese day-period form.
    EXPECT_EQ(formatDate(d, std::nullopt, {.format = "H:m", .hourOnly = true}), icuTemplate("H:m", "en", d));
    force("zh-Hans");
    // The Chinese day-period form keeps its minutes even with hourOnly.
    EXPECT_EQ(formatDate(d, std::nullopt, {.timeOnly = true, .hourOnly = true}), u"上午10:07");
}

TEST_F(DateTextTest, StylePathFollowsTheInterfaceLanguageAfterAnEnglishExport) {
    const fnd::Date friday = at(2024, 5, 10, 15, 7);
    for (const std::string lang : {"zh-Hans", "zh-Hant"}) {
        SCOPED_TRACE(lang);
        force(lang);
        // The export leaves the shared formatter in en_US ...
        const auto exported = formatDate(friday, std::nullopt, {.format = "yyyy M d HH:mm", .forceEnglish = true});
        // The export's text must equal the en_US ICU text.
        EXPECT_EQ(exported, icuTemplate("yyyy M d HH:mm", "en_US", friday));
        // ... and the next style-path text is still in the interface language.
        EXPECT_EQ(formatDate(friday, std::nullopt, {.dottedAmPm = false}),
                  icuStyles(Style::shortStyle, Style::none, lang, friday));
        EXPECT_EQ(formatDate(friday, std::nullopt, {.withTime = true, .dottedAmPm = false}),
                  swapMarker(icuStyles(Style::shortStyle, Style::shortStyle, lang, friday), word(lang, "Afternoon")));
    }
}

// The expected texts are computed on one thread first. Four threads then make 300 calls each, and
// the rotation (n + k) % 4 puts different threads on different configurations at the same moment.
// Each thread counts only into its own slot of mismatches, so no counter is written by two
// threads.
TEST_F(DateTextTest, ConcurrentCallsDoNotMixConfigurations) {
    force("zh-Hans");
    const fnd::Date friday = at(2024, 5, 10, 15, 7);
    const std::u16string exportText = formatDate(friday, std::nullopt, {.format = "yyyy M d HH:mm", .forceEnglish = true});
    const std::u16string styleText = formatDate(friday, std::nullopt, {.withTime = true});
    const std::u16string weekdayText = formatDate(friday, std::nullopt, {.format = "E M d"});
    const auto yearEndOf2024 = yearEnd(2024);
    // The export and style texts must differ, otherwise a call that picked up the wrong
    // configuration could not be detected.
    ASSERT_NE(exportText, styleText);
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int k = 0; k < 4; ++k) {
        threads.emplace_back([&, k] {
            for (int n = 0; n < 300; ++n) {
                bool ok = true;
                switch ((n + k) % 4) {
                    case 0: ok = formatDate(friday, std::nullopt, {.format = "yyyy M d HH:mm", .forceEnglish = true}) == exportText; break;
                    case 1: ok = formatDate(friday, std::nullopt, {.withTime = true}) == styleText; break;
                    case 2: ok = formatDate(friday, std::nullopt, {.format = "E M d"}) == weekdayText; break;
                    default: ok = yearEnd(2024) == yearEndOf2024; break;
                }
                if (!ok) ++mismatches[k];
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

// ---- Texts built on formatDate ----

TEST_F(DateTextTest, DateTimeTextWithRelativeDays) {
    for (const auto& lang : kLangs) {
        SCOPED_TRACE(lang);
        force(lang);
        // The base is midnight of the fixture's today; each date below is compared with it.
        const fnd::Date base = at(2024, 5, 8);
        // Every time below is 14:30: in Chinese the appended time (timeOnly) takes the day-period form.
        auto timeOf = [&](fnd::Date d) {
            // In English the time is ICU's 12-hour text, dotted; in Chinese it is the Afternoon
            // word followed by "2:30".
            return lang == "en" ? dotted(icuTemplate("h:m a", lang, d)) : word(lang, "Afternoon") + u"2:30";
        };
        // Three days ahead: the word, the bullet, the date and the time.
        const fnd::Date threeAhead = at(2024, 5, 11, 14, 30);
        EXPECT_EQ(dateTimeText(threeAhead, std::nullopt, true, true, true, base),
                  u"3" + word(lang, "daySuffix") + u" \u2022 " + icuTemplate("E M d", lang, threeAhead) + u" " +
                      timeOf(threeAhead));
        // Six days ahead: no time.
        const fnd::Date sixAhead = at(2024, 5, 14, 14, 30);
        EXPECT_EQ(dateTimeText(sixAhead, std::nullopt, false, true, true, base),
                  u"6" + word(lang, "daySuffix") + u" \u2022 " + icuTemplate("M d", lang, sixAhead));
        // Tomorrow, capitalised.
        const fnd::Date tomorrow = at(2024, 5, 9, 14, 30);
        EXPECT_EQ(dateTimeText(tomorrow, std::nullopt, false, false, true, base),
                  word(lang, "Tmr") + u" \u2022 " + icuTemplate("M d", lang, tomorrow));
        // A past date: no word, the time is added.
        const fnd::Date past = at(2024, 5, 1, 14, 30);
        EXPECT_EQ(dateTimeText(past, std::nullopt, false, true, true, base),
                  icuTemplate("M d", lang, past) + u" " + timeOf(past));
        // Another year: the year shows, the weekday does not.
        const fnd::Date lastYear = at(2023, 12, 30, 14, 30);
        // A date in another year uses the "M d yyyy" template, so no weekday appears.
        EXPECT_EQ(dateTimeText(lastYear, std::nullopt, true, false, false, base), icuTemplate("M d yyyy", lang, lastYear));
    }
    // Today: the time of day (with its end) only; the 24-hour option switches the template.
    force("en");
    const fnd::Date now = at(2024, 5, 8, 14, 30);
    // With no base given, today comes from the clock; the time and its end are shown, both dotted.
    EXPECT_EQ(dateTimeText(now, at(2024, 5, 8, 16), true, true, true),
              dotted(icuTemplate("h:m a", "en", now) + u" - " + icuTemplate("h:m a", "en", at(2024, 5, 8, 16))));
    fnd::UserDefaults::standard()->set("isMilitaryTime", 1);
    // Setting isMilitaryTime switches to the "H:m" template, which has no AM/PM to dot.
    EXPECT_EQ(dateTimeText(now), icuTemplate("H:m", "en", now));
}

TEST_F(DateTextTest, DateFormatStringByYear) {
    // 2024 is the clock's year, so no year is added: the second argument adds "E" and the third
    // adds "HH:mm".
    EXPECT_EQ(dateFormatString(at(2024, 1, 2), true, true), "E M d HH:mm");
    EXPECT_EQ(dateFormatString(at(2024, 12, 31), false, false), "M d");
    // In any other year "yyyy" is added and "E" is dropped, even when the second argument asks for
    // it.
    EXPECT_EQ(dateFormatString(at(2023, 12, 31), true, true), "M d yyyy HH:mm");
    EXPECT_EQ(dateFormatString(at(2025, 1, 1), true, false), "M d yyyy");
}

TEST_F(DateTextTest, RelativeDayWords) {
    struct Case {
        int daysAhead;
        bool includeToday, includeLater, capitalized;
        std::optional<std::string> key;  // word key, or the suffix case when "N"
        std::int64_t count;
    };
    // Past days give no word. Today gives a word only with includeToday. Days 1 and 2 always give
    // their words. From day 3 on, a word appears only with includeLater: "N" plus the suffix up to
    // 99 days, and the bare number above that (150 gives "150"). The count is the number of days
    // ahead, or 0 when a word is refused.
    const std::vector<Case> cases = {
        {-1, true, true, true, std::nullopt, 0},  {0, false, true, true, std::nullopt, 0},
        {0, true, false, true, "Tdy", 0},          {0, true, false, false, "tdy", 0},
        {1, false, false, true, "Tmr", 1},         {1, false, false, false, "tmr", 1},
        {2, false, false, true, "DayAfterTmr", 2}, {2, false, false, false, "dayAfterTmr", 2},
        {3, false, false, true, std::nullopt, 0},  {3, false, true, true, "N", 3},
        {99, false, true, false, "N", 99},         {150, false, true, false, "N", 150},
    };
    const fnd::Date base = at(2024, 5, 8);
    for (const auto& lang : kLangs) {
        force(lang);
        for (const auto& c : cases) {
            SCOPED_TRACE(lang + " " + std::to_string(c.daysAhead));
            // Dates sit at 18:00, so day counting must go by calendar days from the base midnight,
            // not by whole 24-hour periods.
            const fnd::Date d = dateByAddingDays(at(2024, 5, 8, 18), c.daysAhead);
            auto [text, count] = relativeDayText(d, c.includeToday, c.includeLater, c.capitalized, base);
            EXPECT_EQ(count, c.count);
            if (!c.key) {
                EXPECT_FALSE(text.has_value());
            } else if (*c.key == "N") {
                std::u16string n = fnd::u16(std::to_string(c.daysAhead));
                EXPECT_EQ(text, c.daysAhead <= 99 ? n + word(lang, "daySuffix") : n);
            } else {
                EXPECT_EQ(text, word(lang, *c.key));
            }
        }
    }
    // Without relativeTo the stored start of today is the base.
    force("en");
    setTodayStartAndTimestamp(at(2024, 5, 8));
    // 23:59 on the 9th is one calendar day after the stored start of today, so the text is
    // "Tomorrow".
    EXPECT_EQ(relativeDayText(at(2024, 5, 9, 23, 59), false, false, true).first, u"Tomorrow");
}

TEST_F(DateTextTest, WeekdayNamesAndYmdText) {
    for (const auto& lang : kLangs) {
        SCOPED_TRACE(lang);
        force(lang);
        const char* keys[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
        // Numbers 1 to 7 map to Monday through Sunday; 0 and 8 give no name.
        for (int n = 1; n <= 7; ++n) EXPECT_EQ(weekdayName(n), word(lang, keys[n - 1]));
        EXPECT_EQ(weekdayName(0), std::nullopt);
        EXPECT_EQ(weekdayName(8), std::nullopt);
        // Month and day are not zero-padded, and 23:30 still counts as 5 May.
        EXPECT_EQ(ymdWeekdayText(at(2024, 5, 5, 23, 30)), u"2024-5-5 " + word(lang, "sun"));
        EXPECT_EQ(ymdWeekdayText(at(2024, 12, 16)), u"2024-12-16 " + word(lang, "mon"));
    }
}

TEST_F(DateTextTest, StringFromDateAndDates) {
    const fnd::Date first = at(2024, 5, 10, 9, 5);
    const fnd::Date second = at(2024, 5, 10, 13, 20);
    const fnd::Date third = at(2024, 5, 10, 18, 45);
    for (const auto& lang : kLangs) {
        SCOPED_TRACE(lang);
        force(lang);
        auto fix = [&](std::u16string text, const char* key) {
            return dotted(lang == "en" ? text : marked(text, word(lang, key)));
        };
        EXPECT_EQ(stringFromDate(std::nullopt, true), u"");
        // With the second argument true, the text uses the "E M d yy H:m" template; without it,
        // the short date style.
        EXPECT_EQ(stringFromDate(first, true), icuTemplate("E M d yy H:m", lang, first));
        EXPECT_EQ(stringFromDate(first), icuStyles(Style::shortStyle, Style::none, lang, first));

        EXPECT_EQ(stringFromDates(std::nullopt), u"");
        EXPECT_EQ(stringFromDates(std::vector<fnd::Date>{}), u"");
        const std::u16string one = icuTemplate("E M d", lang, first);
        EXPECT_EQ(stringFromDates(std::vector<fnd::Date>{first}, false, "E M d"), one);
        // English puts the word between spaces; Chinese joins the parts with no spaces.
        const std::u16string andWord = lang == "en" ? u" and " : word(lang, "and");
        const std::u16string t2 = fix(icuTemplate("h:m a", lang, second), "Afternoon");
        const std::u16string t3 = fix(icuTemplate("h:m a", lang, third), "Afternoon");
        // A second date on the same day shows only its time (marker swapped in Chinese, dotted in
        // English). Three dates join as "first, second and third".
        EXPECT_EQ(stringFromDates(std::vector<fnd::Date>{first, second}, false, "E M d"), one + andWord + t2);
        EXPECT_EQ(stringFromDates(std::vector<fnd::Date>{first, second, third}, false, "E M d"),
                  one + u", " + t2 + andWord + t3);
    }
}

// ---- Reminder texts ----

TEST_F(DateTextTest, MinutesFromText) {
    force("en");
    struct Case {
        std::optional<std::u16string> text;
        std::int64_t minutes;
    };
    // Seconds round down (90 gives 1, 59 gives 0); hours are multiplied by 60 and days by 1440; a
    // bare number means minutes. Negative or non-numeric values give 0, while spaces, case and a
    // leading "+" are accepted. An unknown unit such as "weeks" leaves the number as minutes. The
    // "no reminder" words give -1, and the Chinese on-time and no-reminder words are read even
    // under English. A count of days too large to multiply saturates at the int64 maximum, and a
    // number that does not fit in int64 gives 0.
    const std::vector<Case> cases = {
        {std::nullopt, 0},     {u"90 sec", 1},      {u"59 sec", 0},       {u"2 hours", 120},  {u"1 hr", 60},
        {u"3 days", 4320},     {u"15", 15},         {u"-5 min", 0},       {u"ten min", 0},    {u" 45 Min ", 45},
        {u"+7 min", 7},        {u"2 weeks", 2},     {u"On time", 0},      {u"No reminder", -1}, {u"None", -1},
        {u"none", -1},         {u"准时", 0},        {u"不提醒", -1},       {u"無", -1},
        // Chinese unit words are not the English interface's words: minutes.
        {u"2 小时", 2},
        {u"9223372036854775807 days", std::numeric_limits<std::int64_t>::max()},
        {u"99999999999999999999 min", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? fnd::u8(*c.text) : "<none>");
        EXPECT_EQ(minutesFromText(c.text), c.minutes);
    }
    // The localised unit words of the forced language are read back as well.
    force("zh-Hans");
    EXPECT_EQ(minutesFromText(u"5 分钟"), 5);
    EXPECT_EQ(minutesFromText(u"2 小时"), 120);
    EXPECT_EQ(minutesFromText(u"1 天"), 1440);
    EXPECT_EQ(minutesFromText(u"120 秒"), 2);
    EXPECT_EQ(minutesFromText(u"准时"), 0);
    force("zh-Hant");
    EXPECT_EQ(minutesFromText(u"10 分鐘"), 10);
    EXPECT_EQ(minutesFromText(u"3 小時"), 180);
    EXPECT_EQ(minutesFromText(u"No reminder"), -1);
}

TEST_F(DateTextTest, MinutesFromOddWordCountsIsReported) {
    force("en");
    zendle_test::LogCapture log;
    // A text of three words still yields its number, but it is logged.
    EXPECT_EQ(minutesFromText(u"5 min later"), 5);
    EXPECT_EQ(minutesFromText(u"5"), 5);
    EXPECT_EQ(log.count("Wrong text to get minutes from 5 min later"), 1u);
    // The single word "5" is logged too. The earlier line also contains this text, which makes the
    // count 2.
    EXPECT_EQ(log.count("Wrong text to get minutes from 5"), 2u);
    log.clear();
    // Exactly two words ("number unit") is the form that logs nothing.
    EXPECT_EQ(minutesFromText(u"5 min"), 5);
    EXPECT_EQ(log.lines().size(), 0u);
}

// ---- Numeric views and fixed texts ----

TEST(DateViews, NumbersAndFixedTexts) {
    // i truncates toward zero: 1.9 gives 1 and -1.9 gives -1; nilDate() maps to nilDateInt.
    EXPECT_EQ(i(fnd::Date{1.9}), 1);
    EXPECT_EQ(i(fnd::Date{-1.9}), -1);
    EXPECT_EQ(i(nilDate()), nilDateInt);
    EXPECT_DOUBLE_EQ(f(fnd::Date{2.5}), 2.5);
    EXPECT_DOUBLE_EQ(t(fnd::Date{-2.5}), -2.5);
    EXPECT_EQ(dateFromSeconds(1709649000), fnd::Date{1709649000});
    EXPECT_EQ(dateFromInterval(0.25), fnd::Date{0.25});

    const fnd::Date d{1709649000};  // 2024-03-05 14:30:00 UTC
    // These descriptions use UTC, so the New York fixture does not apply, and this test runs
    // without it.
    EXPECT_EQ(dateDesc(d), "2024-03-05");
    EXPECT_EQ(timeDesc(d), "14:30:00");
    EXPECT_EQ(dateTimeDesc(d), "2024-03-05 14:30:00");
    EXPECT_EQ(urlSafeDateTimeDesc(d), "2024-03-05__14_30_00");
    EXPECT_EQ(urlSafeShortDateTimeDesc(d), "24-03-05__14_30_00");
    // nilDate() formats as midnight.
    EXPECT_EQ(timeDesc(nilDate()), "00:00:00");

    EXPECT_EQ(iso8601(d), "2024-03-05T14:30:00Z");
    // A quarter second shows up as ".250" in the millisecond form.
    EXPECT_EQ(iso8601Millis(d.addingSeconds(0.25)), "2024-03-05T14:30:00.250Z");
    EXPECT_EQ(dateFromISO8601("2024-03-05T14:30:00Z"), d);
    // Text that is not ISO 8601 gives no date rather than a guessed one.
    EXPECT_EQ(dateFromISO8601("5 March 2024"), std::nullopt);
}

}  // namespace
}  // namespace zendle
