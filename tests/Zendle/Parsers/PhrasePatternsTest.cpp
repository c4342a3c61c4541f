// The expressions of the phrase parsers: the groups that the parser steps read by number hold
// what they are meant to hold.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "Zendle/Parsers/CalParser/DatePatterns.h"
#include "Zendle/Parsers/CalParser/EventPatterns.h"
#include "tests/Zendle/Parsers/PhraseTestSupport.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

using zendle_test::groupOf;
using zendle_test::show;
using RegexFn = std::function<const EventPatterns::RegexPtr&()>;

struct GroupCase {
    const char* name;  // the expression
    RegexFn regex;
    std::u16string text;
    std::size_t group;
    std::optional<std::u16string> expected;  // none: the group takes no part (or nothing matches)
};

void expectGroups(const std::vector<GroupCase>& cases) {
    for (const GroupCase& c : cases) {
        const auto& regex = c.regex();
        ASSERT_TRUE(regex) << c.name << " does not compile";
        EXPECT_EQ(groupOf(regex, c.text, c.group), c.expected)
            << c.name << " on \"" << fnd::u8(c.text) << "\" group " << c.group << ": got "
            << show(groupOf(regex, c.text, c.group));
    }
}

#define RX(cls, name) #name, [] () -> const EventPatterns::RegexPtr& { return cls::name(); }

TEST(EventPatternsTest, TimeGroups) {
    expectGroups({
        // clockTimeRegex: the first alternative needs a separator and takes am/pm optionally.
        {RX(EventPatterns, clockTimeRegex), u"3点半", 7, u"3"},
        {RX(EventPatterns, clockTimeRegex), u"3点半", 10, u"半"},
        {RX(EventPatterns, clockTimeRegex), u"3:30", 10, u"30"},
        {RX(EventPatterns, clockTimeRegex), u"from 3:30pm", 5, u"from"},
        {RX(EventPatterns, clockTimeRegex), u"from 3:30pm", 11, u"pm"},
        // The second alternative: "at" required, a dot separator allowed, an hour ending.
        {RX(EventPatterns, clockTimeRegex), u"at 3.30 ok", 18, u"3"},
        {RX(EventPatterns, clockTimeRegex), u"at 3.30 ok", 21, u"30"},
        // The third: no separator after a Latin hour, am/pm required.
        {RX(EventPatterns, clockTimeRegex), u"till 3.30pm", 30, u"3"},
        {RX(EventPatterns, clockTimeRegex), u"till 3.30pm", 28, u"till"},
        {RX(EventPatterns, clockTimeRegex), u"till 3.30pm", 33, u"30"},
        {RX(EventPatterns, clockTimeRegex), u"till 3.30pm", 34, u"pm"},
        {RX(EventPatterns, clockTimeRegex), u"till 330pm", 0, std::nullopt},  // minutes never follow a digit
        // A year after "at" is neither a clock time nor an hour: minutes never follow a digit and
        // an hour must not run on into digits.
        {RX(EventPatterns, clockTimeRegex), u"at 2025", 0, std::nullopt},
        {RX(EventPatterns, hourRegex), u"at 2025", 0, std::nullopt},
        {RX(EventPatterns, oClockRegex), u"at 2025", 0, std::nullopt},
        // hourRegex needs "at" or "@".
        {RX(EventPatterns, hourRegex), u"meet at 3", 7, u"3"},
        {RX(EventPatterns, hourRegex), u"until @ 9pm", 5, u"until"},
        {RX(EventPatterns, hourRegex), u"until @ 9pm", 10, u"pm"},
        {RX(EventPatterns, hourRegex), u"meet 3 people", 7, std::nullopt},
        // oClockRegex: an hour with am/pm or an o'clock word.
        {RX(EventPatterns, oClockRegex), u"15点", 6, u"15"},
        {RX(EventPatterns, oClockRegex), u"15点", 8, u"点"},
        {RX(EventPatterns, oClockRegex), u"8 am", 6, u"8"},
        {RX(EventPatterns, oClockRegex), u"8am", 8, u"am"},
        {RX(EventPatterns, oClockRegex), u"8 a.m.", 8, u"a.m."},
        {RX(EventPatterns, oClockRegex), u"8 o'clock", 8, u"o'clock"},
        {RX(EventPatterns, oClockRegex), u"24点", 6, u"24"},
        {RX(EventPatterns, oClockRegex), u"twenty-four o'clock", 6, u"twenty-four"},
        {RX(EventPatterns, oClockRegex), u"to nineteen pm", 6, std::nullopt},  // the hour words say "ninteen"
        {RX(EventPatterns, oClockRegex), u"ninteen pm", 6, u"ninteen"},
        // timeRangeRegex: start hour, till word, am/pm after the end hour.
        {RX(EventPatterns, timeRangeRegex), u"3-5pm", 4, u"3"},
        {RX(EventPatterns, timeRangeRegex), u"3-5pm", 6, u"-"},
        {RX(EventPatterns, timeRangeRegex), u"3-5pm", 10, u"pm"},
        {RX(EventPatterns, timeRangeRegex), u"from 9 to 11 am", 6, u"to"},
        // bareHourRegex: an hour at the end of any line.
        {RX(EventPatterns, bareHourRegex), u"call Bob 5\nsecond line", 1, u"5"},
        {RX(EventPatterns, bareHourRegex), u"call Bob 5 times", 1, std::nullopt},
        // midnightRegex: the lead word.
        {RX(EventPatterns, midnightRegex), u"till midnight", 3, u"till"},
        {RX(EventPatterns, midnightRegex), u"到午夜", 3, u"到"},
    });
}

TEST(EventPatternsTest, PartOfDayGroups) {
    expectGroups({
        {RX(EventPatterns, partOfDayRegex), u"早上", 5, u"早上"},
        {RX(EventPatterns, partOfDayRegex), u"in the morning", 4, u"morning"},
        {RX(EventPatterns, partOfDayRegex), u"at noon", 6, u"noon"},
        {RX(EventPatterns, partOfDayRegex), u"this evening", 7, u"evening"},
        {RX(EventPatterns, partOfDayRegex), u"明下午", 8, u"明下午"},
        {RX(EventPatterns, partOfDayRegex), u"late night", 9, u"late night"},
        {RX(EventPatterns, partOfDayRegex), u"晚上", 10, u"晚上"},
        // Meals are not parts of the day, and a quoted word is not read.
        {RX(EventPatterns, partOfDayRegex), u"早饭", 4, std::nullopt},
        {RX(EventPatterns, partOfDayRegex), u"晚饭", 4, std::nullopt},
        {RX(EventPatterns, partOfDayRegex), u"\"morning", 4, std::nullopt},
        {RX(EventPatterns, partOfDayRegex), u"“早上", 4, std::nullopt},
    });
}

TEST(EventPatternsTest, DurationGroups) {
    // inDurationRegex and afterDurationRegex share their numbering.
    expectGroups({
        {RX(EventPatterns, inDurationRegex), u"in 2 hours and 30 minutes", 7, u"2"},
        {RX(EventPatterns, inDurationRegex), u"in 2 hours and 30 minutes", 11, u"hour"},
        {RX(EventPatterns, inDurationRegex), u"in 2 hours and 30 minutes", 15, u"30"},
        {RX(EventPatterns, inDurationRegex), u"from in 1.5 hours", 3, u"from"},
        {RX(EventPatterns, inDurationRegex), u"till in 2 hours", 3, u"till"},
        {RX(EventPatterns, inDurationRegex), u"过两个半小时", 23, u"两"},
        {RX(EventPatterns, inDurationRegex), u"过两个半小时", 26, u"半"},
        {RX(EventPatterns, inDurationRegex), u"过两个半小时", 27, u"小时"},
        {RX(EventPatterns, inDurationRegex), u"到过2小时", 21, u"到"},
        {RX(EventPatterns, afterDurationRegex), u"2小时后", 7, u"2"},
        {RX(EventPatterns, afterDurationRegex), u"2小时后", 11, u"小时"},
        {RX(EventPatterns, afterDurationRegex), u"2 hours and 15 min later", 15, u"15"},
        {RX(EventPatterns, afterDurationRegex), u"half hour later", 7, u"half"},
        {RX(EventPatterns, afterDurationRegex), u"在未来的两个半小时内", 23, u"两"},
        {RX(EventPatterns, afterDurationRegex), u"在未来的两个半小时内", 26, u"半"},
        {RX(EventPatterns, afterDurationRegex), u"在未来的两个半小时内", 27, u"小时"},
        {RX(EventPatterns, durationRegex), u"for 2 hours", 3, u"2"},
        {RX(EventPatterns, durationRegex), u"for 2 hours", 7, u"hour"},
        {RX(EventPatterns, durationRegex), u"for 1.5 hours", 6, u".5"},
        {RX(EventPatterns, durationRegex), u"持续30分钟", 3, u"30"},
        {RX(EventPatterns, durationRegex), u"持续30分钟", 7, u"分钟"},
        {RX(EventPatterns, durationRegex), u"在未来的两小时", 8, u"两"},
        {RX(EventPatterns, durationRegex), u"在未来的两个半小时", 11, u"半"},
        {RX(EventPatterns, durationRegex), u"在未来的两小时", 12, u"小时"},
    });
}

TEST(EventPatternsTest, AllDayAndRepeatFrequency) {
    for (const std::u16string text : {u"all day", u"The whole day", u"from morning till night", u"全天", u"整日"})
        EXPECT_TRUE(EventPatterns::allDayRegex()->firstMatch(text)) << fnd::u8(text);
    EXPECT_FALSE(EventPatterns::allDayRegex()->firstMatch(u"all days are equal here"));
    expectGroups({
        {RX(EventPatterns, repeatFrequencyRegex), u"Weekly", 3, u"Weekly"},
        {RX(EventPatterns, repeatFrequencyRegex), u"每两周", 4, u"每两周"},
        {RX(EventPatterns, repeatFrequencyRegex), u"每两周", 6, u"两"},
        {RX(EventPatterns, repeatFrequencyRegex), u"每两周", 9, u"周"},
        {RX(EventPatterns, repeatFrequencyRegex), u"每晚", 8, u"晚"},
        {RX(EventPatterns, repeatFrequencyRegex), u"每月初", 10, u"月"},
        {RX(EventPatterns, repeatFrequencyRegex), u"每月初", 12, u"初"},
        {RX(EventPatterns, repeatFrequencyRegex), u"每年底", 11, u"年"},
        {RX(EventPatterns, repeatFrequencyRegex), u"每年底", 13, u"底"},
    });
}

TEST(EventPatternsTest, OrdinalDaysBeforeAStreetWordAreNotDays) {
    const auto ordinal = EventPatterns::toRegex(EventPatterns::ordinalDayPiece());
    const auto dayNumber = EventPatterns::toRegex(EventPatterns::dayNumberPiece());
    ASSERT_TRUE(ordinal && dayNumber);
    EXPECT_TRUE(ordinal->firstMatch(u"5th"));
    EXPECT_TRUE(ordinal->firstMatch(u"the 22nd"));
    EXPECT_TRUE(ordinal->firstMatch(u"5号"));
    EXPECT_FALSE(ordinal->firstMatch(u"5th street"));
    EXPECT_FALSE(ordinal->firstMatch(u"5th Ave"));
    EXPECT_FALSE(dayNumber->firstMatch(u"21st st"));
    EXPECT_FALSE(ordinal->firstMatch(u"5号码")) << "号 of a size or number";
}

TEST(EventPatternsTest, ATextThatDoesNotCompileIsReportedAndGivesNoExpression) {
    zendle_test::LogCapture log;
    EXPECT_FALSE(EventPatterns::toRegex(u"(unclosed"));
    EXPECT_GE(log.count("er: "), 1u);
}

TEST(DatePatternsTest, NumericDateGroups) {
    expectGroups({
        {RX(DatePatterns, numericDateRegex), u"5/3", 5, u"5/"},
        {RX(DatePatterns, numericDateRegex), u"5/3", 11, u"3"},
        {RX(DatePatterns, numericDateRegex), u"5/3/2024", 18, u"2024"},
        {RX(DatePatterns, numericDateRegex), u"5/3/24", 18, std::nullopt},  // a year has four digits
        {RX(DatePatterns, numericDateRegex), u"May 3rd 2024", 5, u"May"},
        {RX(DatePatterns, numericDateRegex), u"May 3rd 2024", 11, u"3"},
        {RX(DatePatterns, numericDateRegex), u"May 3rd 2024", 18, u"2024"},
        {RX(DatePatterns, numericDateRegex), u"2024-5-3", 22, u"2024-5-3"},
        {RX(DatePatterns, numericDateRegex), u"2024-5-3", 23, u"2024"},
        {RX(DatePatterns, numericDateRegex), u"2024-5-3", 28, u"5-"},
        {RX(DatePatterns, numericDateRegex), u"2024-5-3", 34, u"3"},
        {RX(DatePatterns, numericDateRegex), u"2024年5月3日", 23, u"2024"},
        {RX(DatePatterns, numericDateRegex), u"2024年5月3日", 34, u"3"},
        {RX(DatePatterns, numericDateRegex), u"3 May", 39, u"3 May"},
        {RX(DatePatterns, numericDateRegex), u"3 May", 40, u"3"},
        {RX(DatePatterns, numericDateRegex), u"3 May", 46, u"May"},
        {RX(DatePatterns, numericDateRegex), u"3 May 2025", 53, u"2025"},
        {RX(DatePatterns, numericDateRegex), u"till 5/3", 2, u"till"},
    });
}

TEST(DatePatternsTest, RelativeDayWeekAndYearGroups) {
    expectGroups({
        // Case does not matter.
        {RX(DatePatterns, weekdayPhraseRegex), u"Next MONDAY", 5, u"Next"},
        {RX(DatePatterns, weekdayPhraseRegex), u"Next MONDAY", 7, u"MON"},
        {RX(DatePatterns, weekdayPhraseRegex), u"next monday", 7, u"mon"},
        {RX(DatePatterns, weekdayPhraseRegex), u"Mondays", 9, u"s"},
        {RX(DatePatterns, weekdayPhraseRegex), u"starts 下周三", 2, u"starts"},
        {RX(DatePatterns, weekdayPhraseRegex), u"下周三", 5, u"下"},
        {RX(DatePatterns, weekdayPhraseRegex), u"下周三", 7, u"三"},
        {RX(DatePatterns, weekdayPhraseRegex), u"till this week", 3, u"till"},
        {RX(DatePatterns, weekdayPhraseRegex), u"till this week", 10, u"this"},
        {RX(DatePatterns, weekendPhraseRegex), u"date: next weekend", 2, u"date"},
        {RX(DatePatterns, weekendPhraseRegex), u"next weekend", 4, u"next"},
        {RX(DatePatterns, weekendPhraseRegex), u"到下周末", 3, u"到"},
        {RX(DatePatterns, relativeDayRegex), u"the day after tomorrow", 5, u"day after "},
        {RX(DatePatterns, relativeDayRegex), u"the day after tomorrow", 7, u"tomorrow"},
        {RX(DatePatterns, relativeDayRegex), u"until tmr", 3, u"until"},
        {RX(DatePatterns, relativeDayRegex), u"后天", 9, u"后天"},
        {RX(DatePatterns, relativeDayRegex), u"yesterday", 9, u"yesterday"},
        {RX(DatePatterns, yearPhraseRegex), u"next year", 5, u"next"},
        {RX(DatePatterns, yearPhraseRegex), u"next year", 7, u"year"},
        {RX(DatePatterns, yearPhraseRegex), u"end of this year", 3, u"end of"},
        {RX(DatePatterns, yearPhraseRegex), u"year 2025", 7, u"2025"},
        {RX(DatePatterns, yearPhraseRegex), u"到明年", 2, u"到"},
        {RX(DatePatterns, yearPhraseRegex), u"明年", 5, u"明"},
    });
}

TEST(DatePatternsTest, CountGroupsAreSharedByInDaysAndDaysLater) {
    expectGroups({
        {RX(DatePatterns, inDaysRegex), u"in 3 days", 7, u"3"},
        {RX(DatePatterns, inDaysRegex), u"in 3 days", 10, u"day"},
        {RX(DatePatterns, inDaysRegex), u"till in the next 2 weeks", 3, u"till"},
        {RX(DatePatterns, inDaysRegex), u"till in the next 2 weeks", 7, u"2"},
        {RX(DatePatterns, inDaysRegex), u"三天后", 13, u"三"},
        {RX(DatePatterns, inDaysRegex), u"三天后", 16, u"天"},
        {RX(DatePatterns, inDaysRegex), u"到两个月内", 12, u"到"},
        {RX(DatePatterns, inDaysRegex), u"到两个月内", 16, u"个月"},
        {RX(DatePatterns, daysLaterRegex), u"3 days later", 7, u"3"},
        {RX(DatePatterns, daysLaterRegex), u"3 days later", 10, u"day"},
        {RX(DatePatterns, daysLaterRegex), u"三天之后", 13, u"三"},
        {RX(DatePatterns, daysLaterRegex), u"三天之后", 16, u"天"},
        {RX(DatePatterns, daysLaterRegex), u"in 3 days", 7, std::nullopt},
        {RX(DatePatterns, repeatCountRegex), u"for 3 weeks", 4, u"3"},
        {RX(DatePatterns, repeatCountRegex), u"for 3 weeks", 7, u"week"},
        {RX(DatePatterns, repeatCountRegex), u"repeat 5 times", 7, u"time"},
        {RX(DatePatterns, repeatCountRegex), u"重复5次", 10, u"5"},
        {RX(DatePatterns, repeatCountRegex), u"重复5次", 13, u"次"},
    });
}

TEST(DatePatternsTest, RepeatAndListGroups) {
    expectGroups({
        {RX(DatePatterns, repeatEveryRegex), u"repeat every other 2nd week", 2, u"every"},
        {RX(DatePatterns, repeatEveryRegex), u"repeat every other 2nd week", 3, u"other"},
        {RX(DatePatterns, repeatEveryRegex), u"repeat every other 2nd week", 5, u"2nd"},
        {RX(DatePatterns, repeatEveryRegex), u"repeat every other 2nd week", 6, u"week"},
        {RX(DatePatterns, repeatEveryRegex), u"each month", 6, u"month"},
        {RX(DatePatterns, repeatEveryRegex), u"on weekdays", 2, u"on weekdays"},
        {RX(DatePatterns, repeatEveryRegex), u"每隔两天", 3, u"隔"},
        {RX(DatePatterns, repeatEveryRegex), u"每隔两天", 5, u"两"},
        {RX(DatePatterns, repeatEveryRegex), u"逢周末", 6, u"周末"},
        {RX(DatePatterns, andListRegex), u"Mon, Wed and Fri", 15, std::nullopt},
        {RX(DatePatterns, andListRegex), u"on 1, 15 and 20", 15, u"1"},
        {RX(DatePatterns, rangeListRegex), u"next Mon to Wed", 3, u"next"},
        {RX(DatePatterns, rangeListRegex), u"next Mon to Wed", 18, std::nullopt},
        {RX(DatePatterns, rangeListRegex), u"this 3 - 5", 18, u"3 "},
        {RX(DatePatterns, weekdayItemRegex), u" till Fri", 3, u"till"},
        {RX(DatePatterns, weekdayItemRegex), u" till Fri", 5, u"Fri"},
        {RX(DatePatterns, weekdayItemRegex), u", Tue", 3, std::nullopt},
        {RX(DatePatterns, dayItemRegex), u" to 5th", 3, u"to"},
        {RX(DatePatterns, dayItemRegex), u" to 5th", 4, u"5"},
    });
}

TEST(DatePatternsTest, MonthPhraseGroups) {
    expectGroups({
        {RX(DatePatterns, monthPhraseRegex), u"the 5th", 8, u"5"},
        {RX(DatePatterns, monthPhraseRegex), u"5日", 8, u"5"},
        {RX(DatePatterns, monthPhraseRegex), u"till May", 3, u"till"},
        {RX(DatePatterns, monthPhraseRegex), u"till May", 14, u"May"},
        {RX(DatePatterns, monthPhraseRegex), u"五月底", 16, u"五"},
        {RX(DatePatterns, monthPhraseRegex), u"五月底", 17, u"底"},
        {RX(DatePatterns, monthPhraseRegex), u"明年三月", 15, u"明年"},
        {RX(DatePatterns, monthPhraseRegex), u"end of next month", 4, u"end of"},
        {RX(DatePatterns, monthPhraseRegex), u"end of next month", 18, u"next month"},
        {RX(DatePatterns, monthPhraseRegex), u"end of next month", 19, u"next"},
        {RX(DatePatterns, monthPhraseRegex), u"下个月底", 22, u"底"},
        {RX(DatePatterns, monthPhraseRegex), u"下个月3号", 24, u"3"},
        {RX(DatePatterns, monthPhraseRegex), u"下个月3号", 28, u"号"},
        {RX(DatePatterns, monthPhraseRegex), u"月初", 31, u"月初"},
        {RX(DatePatterns, monthPhraseRegex), u"月底", 32, u"月底"},
        {RX(DatePatterns, monthPhraseRegex), u"年底", 33, u"年底"},
        {RX(DatePatterns, monthPhraseRegex), u"明年初", 14, std::nullopt},
    });
}

TEST(DatePatternsTest, StreetWordsStartingTheText) {
    const auto& street = DatePatterns::streetSuffixRegex();
    ASSERT_TRUE(street);
    EXPECT_TRUE(street->firstMatch(u"Ave 5"));
    EXPECT_TRUE(street->firstMatch(u" st"));
    EXPECT_TRUE(street->firstMatch(u"大街"));
    EXPECT_FALSE(street->firstMatch(u"start"));
    EXPECT_FALSE(street->firstMatch(u"the st"));
    EXPECT_TRUE(street->firstMatch(u"the\nst"));
}

TEST(DatePatternsTest, EveryExpressionIsBuiltOnce) {
    EXPECT_EQ(DatePatterns::numericDateRegex().get(), DatePatterns::numericDateRegex().get());
    EXPECT_EQ(DatePatterns::repeatFrequencyRegex().get(), EventPatterns::repeatFrequencyRegex().get());
    EXPECT_EQ(&EventPatterns::hourPiece(), &EventPatterns::hourPiece());
}

}  // namespace
}  // namespace zendle
