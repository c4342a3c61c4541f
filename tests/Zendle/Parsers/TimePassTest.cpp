/*
 * Tests parseTime, the time step of the phrase parser. Each call finds one time phrase in `text`,
 * cuts it out of the text in place, and records starts, ends and flags in a CalParserState. The
 * fixture sets the manual clock and the state's reference moment to one local time on the fixed
 * test day, then passes the text once or several times. A range or a duration needs a further
 * pass, because the first pass stores only the start. startsText and endsText turn the state's
 * arrays into "h:mm" lists, so each case is checked with one string comparison.
 */
#include "Zendle/Parsers/CalParser/TimePass.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Zendle/Utils/String+.h"
#include "platform/dispatch/Dispatch.h"
#include "tests/Zendle/Parsers/PhraseTestSupport.h"

namespace zendle {
namespace {

using zendle_test::PhraseTest;

// Prints the hour and minute exactly as stored, with no carrying, so 10:45 plus 90 minutes prints
// as "10:135". An unset component prints as -1.
std::string hm(const fnd::DateComponents& c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", c.hour.value_or(-1), c.minute.value_or(-1));
    return buf;
}

// "15:00" per start, "-" for an absent end.
std::string startsText(const CalParserState& s) {
    std::string out;
    for (const auto& c : s.timeCompsArray) out += (out.empty() ? "" : " ") + hm(c);
    return out;
}

// Gives one entry per end slot and "-" for a slot with no end. So "- 13:00" means the first start
// has no end and the second ends at 13:00.
std::string endsText(const CalParserState& s) {
    std::string out;
    for (const auto& c : s.tilTimeCompsArray) out += (out.empty() ? "" : " ") + (c ? hm(*c) : std::string("-"));
    return out;
}

// `text` is a member so that passAgain can work on whatever the previous pass left behind, with
// the state that pass filled.
class TimePassTest : public PhraseTest {
protected:
    CalParserState state;
    std::u16string text;

    // Sets the clock and the reference moment to the local time given and resets the state.
    void at(int hour, int minute) {
        // The dispatch clock and the state both get the same local moment. Relative phrases ("in 2
        // hours") and the half-hour word therefore count from the time given here.
        const fnd::Date now = local(2026, 12, 16, hour, minute);
        dispatch::Clock::setDate(now.secondsSince1970);
        state.reset(now);
    }

    TimeFound pass(const std::u16string& input) {
        text = input;
        return parseTime(text, state);
    }

    TimeFound passAgain() { return parseTime(text, state); }
};

// One pass over a single phrase: the start it stores, whether 12 hours were added, and whether
// the hour came from a part-of-day default.
TEST_F(TimePassTest, OnePhraseGivesOneStart) {
    struct Case {
        const char16_t* text;
        const char* start;  // "" for no time found
        bool add12;
        bool partOfDayDefault;
    };
    const std::vector<Case> cases = {
        {u"3pm", "15:00", true, false},
        {u"3 pm", "15:00", true, false},
        {u"8 a.m.", "8:00", false, false},
        {u"3点", "15:00", true, false},
        {u"8点", "8:00", false, false},
        {u"0点", "0:00", false, false},
        {u"3点半", "15:30", true, false},
        {u"3:30", "15:30", true, false},
        {u"10:45", "10:45", false, false},
        {u"12am", "0:00", false, false},
        {u"12pm", "12:00", false, false},
        {u"12:30am", "0:30", false, false},
        {u"3 o'clock", "3:00", false, false},
        {u"at 7", "7:00", false, false},
        {u"tonight", "20:00", false, true},
        {u"this afternoon", "14:00", false, true},
        {u"evening", "17:00", false, true},
        {u"late night", "23:00", false, true},
        {u"morning", "9:00", false, false},
        {u"noon", "12:00", true, false},
        {u"afternoon at 3", "15:00", true, false},
        {u"中午1点", "13:00", true, false},
        {u"中午11点", "11:00", false, false},
        {u"中午8点", "12:00", false, false},
        {u"下午3点", "15:00", true, false},
        {u"晚上8点半", "20:30", true, false},
        {u"midnight", "0:00", false, false},
        {u"午夜", "0:00", false, false},
        {u"at 2015", "", false, false},
        {u"9 to 11", "", false, false},
        {u"Lunch with Ann", "", false, false},
        {u"早饭", "", false, false},
    };
    // Each case starts again from 10:12 with a reset state, so flags such as usedPartOfDayHour
    // cannot leak from one case into the next.
    for (const Case& c : cases) {
        at(10, 12);
        const TimeFound found = pass(c.text);
        const std::string where = fnd::u8(c.text);
        // An empty expected start means the phrase must not be taken as a time: nothing is found
        // and no start is stored.
        if (std::string(c.start).empty()) {
            EXPECT_FALSE(found.foundTime) << where;
            EXPECT_TRUE(state.timeCompsArray.empty()) << where << ": " << startsText(state);
            continue;
        }
        EXPECT_TRUE(found.foundTime) << where;
        EXPECT_EQ(startsText(state), c.start) << where;
        EXPECT_EQ(found.didAdd12Hour, c.add12) << where;
        EXPECT_EQ(state.usedPartOfDayHour, c.partOfDayDefault) << where;
        EXPECT_TRUE(state.tilTimeCompsArray.empty()) << where;
        // A phrase that is recognised must be used up completely. Only whitespace may remain in
        // the text.
        EXPECT_TRUE(trimmed(text).empty()) << where << " leaves \"" << fnd::u8(text) << "\"";
    }
}

// Four digits after "at" are a year for the date step, not 20:mm: the minutes never start right
// after a digit. With a separator they are a time.
TEST_F(TimePassTest, FourDigitsAreNotATime) {
    // The text must come back unchanged, so that the date step still sees the four digits.
    for (const char16_t* t : {u"meeting at 2025", u"meeting at 2015", u"meeting at 2045", u"meeting @2030"}) {
        at(10, 0);
        EXPECT_FALSE(pass(t).foundTime) << fnd::u8(t);
        EXPECT_EQ(text, t);
    }
    at(10, 0);
    ASSERT_TRUE(pass(u"at 20:25").foundTime);
    EXPECT_EQ(startsText(state), "20:25");
}

// All three passes share one state without a reset in between. The flag stays false after "3pm",
// becomes true with "at 9", which has no am/pm, and stays true after "4pm".
TEST_F(TimePassTest, MarksTimesWithoutMeridiem) {
    at(10, 0);
    pass(u"3pm");
    EXPECT_FALSE(state.timeWithoutMeridiem);
    pass(u"at 9");
    EXPECT_TRUE(state.timeWithoutMeridiem);
    pass(u"4pm");
    EXPECT_TRUE(state.timeWithoutMeridiem) << "only a reset clears it";
}

TEST_F(TimePassTest, TomorrowMorningAddsADay) {
    at(10, 0);
    ASSERT_TRUE(pass(u"明早").foundTime);
    EXPECT_EQ(startsText(state), "9:00");
    EXPECT_EQ(state.dateOffset.day, 1);
}

// At 10:12 the next half hour is 10:30. At 10:40 that half hour has passed, so the word gives
// 11:30.
TEST_F(TimePassTest, HalfHourWordIsTheNextHalfHour) {
    at(10, 12);
    pass(u"半点");
    EXPECT_EQ(startsText(state), "10:30");
    at(10, 40);
    pass(u"半点");
    EXPECT_EQ(startsText(state), "11:30");
}

TEST_F(TimePassTest, AllDayPhraseStoresNoTime) {
    at(10, 0);
    const TimeFound found = pass(u"all day meeting");
    EXPECT_TRUE(found.foundTime);
    EXPECT_TRUE(state.isAllDay);
    EXPECT_TRUE(state.timeCompsArray.empty());
    EXPECT_EQ(trimmed(text), u"meeting");

    at(10, 0);
    pass(u"全天开会");
    EXPECT_TRUE(state.isAllDay);
    EXPECT_EQ(trimmed(text), u"开会");
}

// A range stores its start first and leaves the till word and end for the next pass.
TEST_F(TimePassTest, RangeTakesTwoPasses) {
    struct Case {
        const char16_t* text;
        const char* start;
        const char* end;
    };
    // Each range takes three passes. The first stores only the start. The second stores the end,
    // sets lastTimeWasTil and adds one false flag per end. The third finds nothing left.
    for (const Case& c : std::vector<Case>{{u"3-5pm", "15:00", "17:00"},
                                           {u"9点到11点", "9:00", "11:00"},
                                           {u"from 9am to 11am", "9:00", "11:00"},
                                           {u"10:00 - 11:30", "10:00", "11:30"}}) {
        at(8, 0);
        const std::string where = fnd::u8(c.text);
        ASSERT_TRUE(pass(c.text).foundTime) << where;
        EXPECT_EQ(startsText(state), c.start) << where;
        EXPECT_TRUE(state.tilTimeCompsArray.empty()) << where;
        ASSERT_TRUE(passAgain().foundTime) << where;
        EXPECT_EQ(startsText(state), c.start) << where;
        EXPECT_EQ(endsText(state), c.end) << where;
        EXPECT_TRUE(state.lastTimeWasTil) << where;
        EXPECT_EQ(state.tilTimeFlagsArray, std::vector<bool>{false}) << where;
        EXPECT_FALSE(passAgain().foundTime) << where;
    }
}

TEST_F(TimePassTest, RelativeTimesCountFromTheClock) {
    at(10, 45);
    // Minutes are added without carrying: 10:45 plus 90 gives 10:135, plus 2h30 gives 12:75 and
    // plus half an hour gives 10:75.
    ASSERT_TRUE(pass(u"in 90 minutes").foundTime);
    EXPECT_EQ(startsText(state), "10:135") << "minutes are carried when the date is formed";

    struct Case {
        const char16_t* text;
        const char* start;
    };
    for (const Case& c : std::vector<Case>{{u"in 2 hours", "12:45"},
                                           {u"in 2 hours and 30 minutes", "12:75"},
                                           {u"in half hour", "10:75"},
                                           {u"2小时后", "12:45"},
                                           {u"过两个半小时", "12:75"},
                                           {u"20分钟后", "10:65"}}) {
        at(10, 45);
        const TimeFound found = pass(c.text);
        const std::string where = fnd::u8(c.text);
        EXPECT_TRUE(found.foundTime) << where;
        // Relative times never add 12 hours and never count as a time without am/pm.
        EXPECT_FALSE(found.didAdd12Hour) << where;
        EXPECT_EQ(startsText(state), c.start) << where;
        EXPECT_FALSE(state.timeWithoutMeridiem) << where;
    }
}

// In "3pm for 2 hours" the first pass takes 3pm and the second takes the duration, which ends that
// start at 17:00.
TEST_F(TimePassTest, DurationEndsTheLatestStart) {
    at(10, 0);
    pass(u"3pm for 2 hours");
    ASSERT_TRUE(passAgain().foundTime);
    EXPECT_EQ(startsText(state), "15:00");
    EXPECT_EQ(endsText(state), "17:00");

    at(10, 0);
    // With no start stored, the duration only produces an end, counted from the 10:00 clock.
    pass(u"持续30分钟");
    EXPECT_TRUE(state.timeCompsArray.empty());
    EXPECT_EQ(endsText(state), "10:30") << "without a start the duration counts from now";

    at(10, 0);
    pass(u"for 2 hours");
    EXPECT_EQ(endsText(state), "12:00");
}

// An end that belongs to a later start lines up with it: absent ends fill the gap.
TEST_F(TimePassTest, EndLinesUpWithTheLatestStart) {
    // "9am, 11am till 1pm" takes three passes. The end belongs to the second start, so the first
    // slot is padded with an absent end.
    at(8, 0);
    pass(u"9am, 11am till 1pm");
    passAgain();
    passAgain();
    EXPECT_EQ(startsText(state), "9:00 11:00");
    EXPECT_EQ(endsText(state), "- 13:00");
    EXPECT_EQ(state.tilTimeFlagsArray, (std::vector<bool>{false, false}));
}

TEST_F(TimePassTest, EmptyOrBlankTextFindsNothing) {
    at(10, 0);
    // Empty and blank text both give a TimeFound equal to a default-built one: nothing found and
    // no flags set.
    EXPECT_EQ(pass(u""), TimeFound{});
    EXPECT_EQ(pass(u"   "), TimeFound{});
    EXPECT_TRUE(state.timeCompsArray.empty());
}

}  // namespace
}  // namespace zendle
