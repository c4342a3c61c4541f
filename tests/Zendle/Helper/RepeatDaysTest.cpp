/*
 * Tests how repeatDaysText turns day numbers into text: it sorts them, groups consecutive values
 * into runs, and shows each item as digits, number words or weekday names. The tests write their
 * own localisation tables and point ZENDLE_RESOURCES at them, so results depend only on the words
 * given here. force picks the interface language through forceLocKey, and TearDown clears it.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Const/Options.h"
#include "Zendle/Helper/RepeatDays.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

using zendle_test::writeLocTable;

// Tables of our own: number words and weekday names that the cases can tell apart.
const std::filesystem::path& tablesRoot() {
    // The tables are written once, on first use, and shared by every test in the process.
    static const std::filesystem::path root = [] {
        std::filesystem::path r = std::filesystem::path(zendle_test::testHome()) / "repeat-days-tables";
        writeLocTable(r, "en", R"({"languageCode": "app", "sp": " ",
            "one": "one", "two": "two", "three": "three", "four": "four", "five": "five",
            "six": "six", "seven": "seven", "eight": "eight", "nine": "nine",
            "mon": "Mon", "tue": "Tue", "wed": "Wed", "thu": "Thu", "fri": "Fri", "sat": "Sat", "sun": "Sun"})");
        writeLocTable(r, "zh-Hans", R"({"languageCode": "应用", "sp": "",
            "one": "一", "two": "二", "three": "三", "four": "四", "five": "五",
            "six": "六", "seven": "七", "eight": "八", "nine": "九",
            "mon": "周一", "tue": "周二", "wed": "周三", "thu": "周四", "fri": "周五", "sat": "周六", "sun": "周日"})");
        writeLocTable(r, "zh-Hant", R"({"languageCode": "應用", "sp": "",
            "one": "一", "two": "二", "three": "三", "four": "四", "five": "五",
            "six": "六", "seven": "七", "eight": "八", "nine": "九",
            "mon": "週一", "tue": "週二", "wed": "週三", "thu": "週四", "fri": "週五", "sat": "週六", "sun": "週日"})");
        return r;
    }();
    return root;
}

class RepeatDaysTest : public ::testing::Test {
protected:
    void SetUp() override { fnd::Locale::setCurrentForTesting("en_US", std::vector<std::string>{"en-US"}); }
    void TearDown() override {
        fnd::UserDefaults::standard()->remove(forceLocKey);
        fnd::Locale::setCurrentForTesting(std::nullopt, std::nullopt);
    }
    static void force(const std::string& lang) { fnd::UserDefaults::standard()->set(forceLocKey, lang); }

    // Holds ZENDLE_RESOURCES at these tables for as long as the fixture lives.
    zendle_test::ScopedEnv resources_{"ZENDLE_RESOURCES", tablesRoot().string()};
};

// Only 1 to 9 have words. Every other number, including 0, negatives and 10 or more, falls back to
// digits in both languages.
TEST_F(RepeatDaysTest, NumberWords) {
    force("en");
    EXPECT_EQ(numberWord(1), u"one");
    EXPECT_EQ(numberWord(9), u"nine");
    EXPECT_EQ(numberWord(0), u"0");
    EXPECT_EQ(numberWord(10), u"10");
    EXPECT_EQ(numberWord(-4), u"-4");
    force("zh-Hant");
    EXPECT_EQ(numberWord(3), u"三");
    EXPECT_EQ(numberWord(31), u"31");
}

TEST_F(RepeatDaysTest, Texts) {
    force("en");
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::vector<std::int64_t> days;
        bool useWords;
        std::int64_t nameLimit;
        bool spaced;
        std::u16string expected;
    };
    // Three or more consecutive values become a range joined by a dash, while two consecutive
    // values stay a pair, as in {1, 2} giving "1, 2". spaced adds spaces around the dash and after
    // the comma. A limit of 0 never allows names. With limit 3, {1, 3, 5} counts three items,
    // which is not fewer than 3, so it stays digits. {7, ..., 1} is one range counting 2, so it
    // becomes Mon - Sun.
    const std::vector<Case> cases = {
        {{}, false, 3, true, u""},
        {{3, 1, 2, 5}, false, 0, true, u"1 - 3, 5"},
        {{3, 1, 2, 5}, false, 0, false, u"1-3,5"},
        {{1, 2}, false, 0, true, u"1, 2"},
        {{1, 2, 3}, false, 0, true, u"1 - 3"},
        {{4}, false, 0, true, u"4"},
        {{12, 14, 15, 16, 20, 21, 31}, false, 0, true, u"12, 14 - 16, 20, 21, 31"},
        // Weekday names only while every run lies in 1 to 7 and the runs count fewer items
        // than the limit (a pair or a range counts 2).
        {{1, 3}, false, 3, true, u"Mon, Wed"},
        {{3, 1}, false, 3, false, u"Mon,Wed"},
        {{1, 3}, false, 2, true, u"1, 3"},
        {{1, 3, 5}, false, 3, true, u"1, 3, 5"},
        {{7, 6, 5, 4, 3, 2, 1}, false, 3, true, u"Mon - Sun"},
        {{6, 7}, false, 3, true, u"Sat, Sun"},
        {{6, 8}, false, 3, true, u"6, 8"},
        {{0, 1}, false, 3, true, u"0, 1"},
        // A repeated value breaks a run and starts a new one.
        {{2, 3, 2}, false, 0, true, u"2, 2, 3"},
        {{1, 1}, false, 3, true, u"Mon, Mon"},
        {{-1, 0, 1}, false, 3, true, u"-1 - 1"},
        // Number words become names like digits do, under the same limit; numbers without a
        // word stay digits.
        {{1, 2, 3, 5}, true, 0, true, u"one - three, five"},
        {{1, 3}, true, 3, true, u"Mon, Wed"},
        {{5, 6, 7}, true, 3, true, u"Fri - Sun"},
        {{1, 3, 5}, true, 3, true, u"one, three, five"},
        {{9, 10, 11}, true, 0, false, u"nine-11"},
        // No overflow at the top of the integer range.
        {{kMax, kMax - 1}, false, 0, true, u"9223372036854775806, 9223372036854775807"},
    };
    for (const auto& c : cases) {
        // The label lists the input days so a failure shows which case broke.
        std::string label;
        for (auto d : c.days) label += std::to_string(d) + " ";
        EXPECT_EQ(repeatDaysText(c.days, c.useWords, c.nameLimit, c.spaced), c.expected)
            << "days " << label << "words " << c.useWords << " limit " << c.nameLimit << " spaced " << c.spaced;
    }
}

// Weekday names and number words come from the forced language's table, but the dash and comma
// separators stay as in English.
TEST_F(RepeatDaysTest, NamesFollowTheInterfaceLanguage) {
    force("zh-Hans");
    EXPECT_EQ(repeatDaysText({1, 3}, false, 3, true), u"周一, 周三");
    EXPECT_EQ(repeatDaysText({1, 2, 3, 5}, true, 0, true), u"一 - 三, 五");
    EXPECT_EQ(repeatDaysText({1, 3}, true, 3, true), u"周一, 周三");
    force("zh-Hant");
    EXPECT_EQ(repeatDaysText({5, 6, 7}, false, 3, true), u"週五 - 週日");
}

}  // namespace
}  // namespace zendle
