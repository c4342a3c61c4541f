/*
 * Tests the greeting tables and how a line is picked for the current time and interface language.
 * The fixture pins the time zone and locale, and setLocalTime moves the manual clock to a New York
 * wall-clock time counted from a fixed midnight. force stores a language under forceLocKey, and
 * TearDown removes it so later tests see the system language. greetingForNow draws at random, so
 * the tests check which table each result belongs to, while verse takes the draw as a function so
 * a test can choose the index.
 */
#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Const/Options.h"
#include "Zendle/Helper/Greeting.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

// 2026-12-17 00:00 in New York (UTC-5 in December).
constexpr double kNewYorkMidnight = 1797483600.0;

bool contains(const std::vector<std::u16string>& table, const std::u16string& line) {
    return std::find(table.begin(), table.end(), line) != table.end();
}

class GreetingTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        fnd::TimeZone::setCurrentForTesting("America/New_York");
        fnd::Locale::setCurrentForTesting("en_US", std::vector<std::string>{"en-US"});
    }
    void TearDown() override {
        fnd::UserDefaults::standard()->remove(forceLocKey);
        fnd::Locale::setCurrentForTesting(std::nullopt, std::nullopt);
        fnd::TimeZone::setCurrentForTesting(std::nullopt);
        ManualClockTest::TearDown();
    }
    static void force(const std::string& lang) { fnd::UserDefaults::standard()->set(forceLocKey, lang); }
    static void setLocalTime(int hour, int minute) {
        // For example, 4:59 adds 4 × 3600 + 59 × 60 = 17940 s to the midnight instant.
        dispatch::Clock::setDate(kNewYorkMidnight + hour * 3600.0 + minute * 60.0);
    }
};

// Fixes each table's size, forbids duplicate and empty lines, and checks by address that the
// system language uses the English tables.
TEST_F(GreetingTest, TablesPerLanguageAndPeriod) {
    struct Case {
        LocLang lang;
        DayPeriod period;
        std::size_t count;
    };
    const std::vector<Case> cases = {
        {LocLang::en, DayPeriod::morning, 14},   {LocLang::en, DayPeriod::afternoon, 13},
        {LocLang::en, DayPeriod::evening, 13},   {LocLang::cn, DayPeriod::morning, 25},
        {LocLang::cn, DayPeriod::afternoon, 26}, {LocLang::cn, DayPeriod::evening, 28},
        {LocLang::tcn, DayPeriod::morning, 25},  {LocLang::tcn, DayPeriod::afternoon, 26},
        {LocLang::tcn, DayPeriod::evening, 34},
    };
    for (const auto& c : cases) {
        const auto& table = Greeter::lines(c.lang, c.period);
        EXPECT_EQ(table.size(), c.count) << toString(c.lang) << " " << static_cast<int>(c.period);
        EXPECT_EQ(std::set<std::u16string>(table.begin(), table.end()).size(), table.size()) << "duplicate line";
        for (const auto& line : table) EXPECT_FALSE(line.empty());
    }
    EXPECT_TRUE(contains(Greeter::lines(LocLang::en, DayPeriod::morning),
                         u"Hope\u2019 is the thing with feathers - Dedad Dezuvired"));
    EXPECT_TRUE(contains(Greeter::lines(LocLang::cn, DayPeriod::evening), u"唔  -.-"));
    EXPECT_TRUE(contains(Greeter::lines(LocLang::tcn, DayPeriod::morning), u"貓寧!"));
    EXPECT_EQ(&Greeter::lines(LocLang::sys, DayPeriod::evening), &Greeter::lines(LocLang::en, DayPeriod::evening));
}

// Morning runs from 5:00 to 11:59, afternoon from 12:00 to 18:59, and evening from 19:00 to 4:59;
// dayPeriod looks only at the hour.
TEST_F(GreetingTest, PeriodBoundaries) {
    force("en");
    struct Case {
        int hour, minute;
        DayPeriod period;
    };
    const std::vector<Case> cases = {
        {0, 0, DayPeriod::evening},     {4, 59, DayPeriod::evening},   {5, 0, DayPeriod::morning},
        {11, 59, DayPeriod::morning},   {12, 0, DayPeriod::afternoon}, {18, 59, DayPeriod::afternoon},
        {19, 0, DayPeriod::evening},    {23, 59, DayPeriod::evening},
    };
    // The English tables share no line, so a line tells its period.
    std::set<std::u16string> all;
    std::size_t total = 0;
    for (auto p : {DayPeriod::morning, DayPeriod::afternoon, DayPeriod::evening}) {
        const auto& t = Greeter::lines(LocLang::en, p);
        all.insert(t.begin(), t.end());
        total += t.size();
    }
    ASSERT_EQ(all.size(), total);

    for (const auto& c : cases) {
        EXPECT_EQ(Greeter::dayPeriod(c.hour), c.period) << c.hour;
        setLocalTime(c.hour, c.minute);
        // Twenty draws at each time make a line from a wrong table likely to show up.
        for (int k = 0; k < 20; ++k) {
            auto line = Greeter::greetingForNow();
            ASSERT_TRUE(line.has_value());
            EXPECT_TRUE(contains(Greeter::lines(LocLang::en, c.period), *line))
                << c.hour << ":" << c.minute << " gave a line of another period";
        }
    }
}

TEST_F(GreetingTest, HourComesFromTheCurrentZone) {
    force("en");
    setLocalTime(4, 59);  // 09:59 UTC: 04:59 in New York, 17:59 in Shanghai
    EXPECT_TRUE(contains(Greeter::lines(LocLang::en, DayPeriod::evening), *Greeter::greetingForNow()));
    // The clock doesn't move here; changing the zone alone changes the local hour and so the
    // period.
    fnd::TimeZone::setCurrentForTesting("Asia/Shanghai");
    EXPECT_TRUE(contains(Greeter::lines(LocLang::en, DayPeriod::afternoon), *Greeter::greetingForNow()));
}

// 3000 random draws over the 34 lines are expected to hit every one, so a line that could never be
// drawn would fail the last check.
TEST_F(GreetingTest, TraditionalEveningDrawsEveryLine) {
    force("zh-Hant");
    setLocalTime(21, 30);
    const auto& table = Greeter::lines(LocLang::tcn, DayPeriod::evening);
    std::set<std::u16string> seen;
    for (int k = 0; k < 3000; ++k) {
        auto line = Greeter::greetingForNow();
        ASSERT_TRUE(line.has_value());
        ASSERT_TRUE(contains(table, *line)) << "not a line of the traditional evening table";
        seen.insert(*line);
    }
    EXPECT_EQ(seen.size(), table.size());
}

// The draw function gets the table size as its bound and returns an index. Returning bound - 1
// must give the last line and returning 0 the first, which shows the whole table is reachable and
// the bound is not off by one. Each verse call must invoke the draw exactly once.
TEST_F(GreetingTest, DrawUsesTheWholeTable) {
    struct Case {
        std::string forced;
        LocLang lang;
    };
    for (const auto& c : std::vector<Case>{{"en", LocLang::en}, {"zh-Hans", LocLang::cn}, {"zh-Hant", LocLang::tcn}}) {
        force(c.forced);
        for (auto period : {DayPeriod::morning, DayPeriod::afternoon, DayPeriod::evening}) {
            const auto& table = Greeter::lines(c.lang, period);
            std::vector<std::uint32_t> bounds;
            auto last = Greeter::verse(period, [&](std::uint32_t bound) {
                bounds.push_back(bound);
                return bound - 1;
            });
            auto first = Greeter::verse(period, [&](std::uint32_t bound) {
                bounds.push_back(bound);
                return 0u;
            });
            ASSERT_EQ(bounds.size(), 2u);
            EXPECT_EQ(bounds[0], table.size());
            EXPECT_EQ(bounds[1], table.size());
            EXPECT_EQ(last, table.back());
            EXPECT_EQ(first, table.front());
        }
    }
}

}  // namespace
}  // namespace zendle
