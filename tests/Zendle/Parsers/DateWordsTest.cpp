/*
 * Tests the helpers the calendar parser uses for date words: resetting CalParserState to a
 * reference moment, reading numeric and written dates with matchDatePhrase, recognising till and
 * next words, merging date and time components, and filling repeat defaults. matchDatePhrase takes
 * a state either as an argument or from the last one published through CalParser::publishState.
 * The thread test checks that parses given their own states do not see each other's. A phrase
 * result is a pair of the match and the text left once the phrase is taken out.
 */
#include "Zendle/Parsers/CalParser/DateWords.h"

#include <gtest/gtest.h>

#include <thread>

#include "Zendle/Parsers/CalParser/CalParserState.h"
#include "tests/Zendle/Parsers/PhraseTestSupport.h"

namespace zendle {
namespace {

using zendle_test::PhraseTest;

class DateWordsTest : public PhraseTest {
protected:
    // A parse state whose reference moment is the given local day at noon.
    static CalParserState stateOn(int year, int month, int day) {
        CalParserState s;
        s.reset(local(year, month, day, 12));
        return s;
    }
};

// Every flag, offset and array is made dirty first, so the checks below show that reset clears
// them rather than merely starting empty.
TEST_F(DateWordsTest, ResetTakesTheReferenceMomentAndClearsTheRest) {
    CalParserState s;
    s.isAllDay = s.usedPartOfDayHour = s.timeWithoutMeridiem = s.lastTimeWasTil = true;
    s.dateOffset.day = 3;
    s.timeCompsArray.resize(2);
    s.tilTimeCompsArray.resize(1);
    s.tilTimeFlagsArray.push_back(false);
    s.reset(local(2026, 3, 5, 14, 45));
    EXPECT_EQ(s.curYear, 2026);
    EXPECT_EQ(s.curMonth, 3);
    EXPECT_EQ(s.curDay, 5);
    EXPECT_EQ(s.curWeekday, 5);  // a Thursday
    EXPECT_EQ(s.curHour, 14);
    EXPECT_EQ(s.curMinute, 45);
    EXPECT_EQ(s.dateComps.day, 5);
    EXPECT_EQ(s.tilDateComps, s.dateComps);
    EXPECT_EQ(s.dateOffset, DateOffsetTuple{});
    EXPECT_TRUE(s.timeCompsArray.empty() && s.tilTimeCompsArray.empty() && s.tilTimeFlagsArray.empty());
    EXPECT_FALSE(s.isAllDay || s.usedPartOfDayHour || s.timeWithoutMeridiem || s.lastTimeWasTil);

    CalParserState now;
    now.reset();  // the manual clock: 2026-12-16 04:15 in New York
    EXPECT_EQ(now.curDay, 16);
    EXPECT_EQ(now.curHour, 4);
}

TEST_F(DateWordsTest, SmallHelpersOfTheState) {
    // With the flag set, a gap of one character still counts: {4, 5} ends at 9, so {10, 2} is
    // adjacent only with the flag, while {9, 2} touches it directly. A NotFound range or an empty
    // list gives false.
    EXPECT_TRUE(isAdjacentToRanges({10, 2}, {{4, 5}}, true));
    EXPECT_FALSE(isAdjacentToRanges({10, 2}, {{4, 5}}, false));
    EXPECT_TRUE(isAdjacentToRanges({9, 2}, {{4, 5}}, false));
    EXPECT_FALSE(isAdjacentToRanges({10, 2}, {{fnd::NotFound, 0}}, true));
    EXPECT_FALSE(isAdjacentToRanges({10, 2}, {}, true));

    // addTo turns an empty optional into 0 even when the addend is empty. subtractFrom ignores an
    // empty amount and otherwise subtracts: 5 − 7 = −2.
    std::optional<int> a;
    addTo(a, std::nullopt);
    EXPECT_EQ(a, 0);
    std::optional<int> b;
    addTo(b, 3);
    EXPECT_EQ(b, 3);
    std::optional<int> c = 5;
    subtractFrom(c, std::nullopt);
    EXPECT_EQ(c, 5);
    subtractFrom(c, 7);
    EXPECT_EQ(c, -2);

    // An empty offset converts to zero for year through minute, while second and weekday stay
    // unset.
    const fnd::DateComponents zero = toDateComps(DateOffsetTuple{});
    EXPECT_EQ(zero.year, 0);
    EXPECT_EQ(zero.month, 0);
    EXPECT_EQ(zero.day, 0);
    EXPECT_EQ(zero.hour, 0);
    EXPECT_EQ(zero.minute, 0);
    EXPECT_FALSE(zero.second || zero.weekday);
}

// The reference day is December 17, 2026, and a year of 0 means none was set. A yearless date more
// than 30 estimated days behind moves to next year: 11/16 is 31 behind and gets 2027, while 11/17
// is 30 behind and keeps 0. The matched phrase is cut out, so "meet 5/3 ok" leaves "meet ok".
TEST_F(DateWordsTest, NumericDates) {
    struct Case {
        std::u16string text;
        bool isTill;
        int month, day, year;
        std::u16string rest;
    };
    const CalParserState dec = stateOn(2026, 12, 17);
    const Case cases[] = {
        {u"meet 5/3 ok", false, 5, 3, 2027, u"meet ok"},  // far behind this year's date: next year
        {u"5/3/2024", false, 5, 3, 2024, u" "},
        // A two-digit year is not part of the date: it stays in the text.
        {u"5/3/24", false, 5, 3, 2027, u" /24"},
        {u"2024-5-3 lunch", false, 5, 3, 2024, u" lunch"},
        {u"3 May", false, 5, 3, 2027, u" "},
        {u"May 3rd 2024", false, 5, 3, 2024, u" "},
        {u"till 12/20", true, 12, 20, 0, u" "},
        {u"12/1", false, 12, 1, 0, u" "},       // 16 estimated days behind: this year
        {u"11/16", false, 11, 16, 2027, u" "},  // 31 behind
        {u"11/17", false, 11, 17, 0, u" "},     // 30 behind
        {u"2025年1月8日开会", false, 1, 8, 2025, u" 开会"},
        {u"8 January 2026", false, 1, 8, 2026, u" "},
        {u"二零二五年一月八日", false, 1, 8, 2025, u" "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fnd::u8(c.text));
        const auto found = matchDatePhrase(c.text, dec);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->first.isTill, c.isTill);
        EXPECT_EQ(found->first.toMonth, c.month);
        EXPECT_EQ(found->first.toDay, c.day);
        EXPECT_EQ(found->first.toYear, c.year);
        EXPECT_EQ(found->first.beginRange, (fnd::Range{0, 0}));
        EXPECT_EQ(found->second, c.rest);
    }
    EXPECT_FALSE(matchDatePhrase(u"nothing here", dec));
    EXPECT_FALSE(matchDatePhrase(u"", dec));

    // Earlier in the year the same date lies ahead.
    const auto may = matchDatePhrase(u"5/3", stateOn(2026, 5, 10));
    ASSERT_TRUE(may);
    EXPECT_EQ(may->first.toYear, 0);
}

// Without a state argument, matchDatePhrase reads the last published state, so publishing December
// and then May changes the year chosen for the same "5/3".
TEST_F(DateWordsTest, TheSearchBarReadsTheLastPublishedState) {
    CalParserState s = stateOn(2026, 12, 17);
    CalParser::publishState(s);
    EXPECT_EQ(matchDatePhrase(u"5/3")->first.toYear, 2027);
    s = stateOn(2026, 5, 10);
    CalParser::publishState(s);
    EXPECT_EQ(matchDatePhrase(u"5/3")->first.toYear, 0);
    EXPECT_EQ(CalParser::lastState().curMonth, 5);
}

TEST_F(DateWordsTest, ParsesWithTheirOwnStatesDoNotMeet) {
    const CalParserState dec = stateOn(2026, 12, 17);
    const CalParserState may = stateOn(2026, 5, 10);
    int decYears = 0, mayYears = 0;
    // Each thread parses 200 times with its own state, and every result must carry that state's
    // year, never the other's.
    std::thread a([&] {
        for (int i = 0; i < 200; ++i) decYears += matchDatePhrase(u"5/3", dec)->first.toYear == 2027;
    });
    std::thread b([&] {
        for (int i = 0; i < 200; ++i) mayYears += matchDatePhrase(u"5/3", may)->first.toYear == 0;
    });
    a.join();
    b.join();
    EXPECT_EQ(decYears, 200);
    EXPECT_EQ(mayYears, 200);
}

TEST_F(DateWordsTest, WordTests) {
    const std::u16string text = u"till then, to 5, 一直到明天, until, thru, x";
    // The ranges select "till" at 0, "to" at 11 and the three-character word at 17. A range over
    // "then", an empty range, NotFound and a range past the end all give false. Case is ignored,
    // as "Until" shows.
    EXPECT_TRUE(isTillWord({0, 4}, text));
    EXPECT_TRUE(isTillWord({11, 2}, text));
    EXPECT_TRUE(isTillWord({17, 3}, text));
    EXPECT_FALSE(isTillWord({5, 4}, text));
    EXPECT_FALSE(isTillWord({0, 0}, text));
    EXPECT_FALSE(isTillWord({fnd::NotFound, 0}, text));
    EXPECT_FALSE(isTillWord({40, 10}, text));
    EXPECT_TRUE(isTillWord({0, 5}, u"Until"));

    // A doubled next word passes regardless of case and surrounding whitespace, but a single one
    // or one followed by more words does not. isNextWord accepts a next word with a unit after it,
    // such as "next week".
    for (const std::u16string w : {u"Next Next", u"下下", u"再", u" next next\n"}) EXPECT_TRUE(isNextNextWord(w)) << fnd::u8(w);
    for (const std::u16string w : {u"next", u"下", u"next next week"}) EXPECT_FALSE(isNextNextWord(w)) << fnd::u8(w);
    for (const std::u16string w : {u"下周", u"next week", u"Next", u"来", u"來年", u"下下"}) EXPECT_TRUE(isNextWord(w)) << fnd::u8(w);
    for (const std::u16string w : {u"this", u"上周", u"", u"the next"}) EXPECT_FALSE(isNextWord(w)) << fnd::u8(w);
}

TEST_F(DateWordsTest, DatePartsAndTimes) {
    DateOffsetTuple offset{1, 2, 3, 4, 5};
    // Zeroes the first three fields of the tuple and keeps the last two.
    clearDayOffset(offset);
    EXPECT_EQ(offset, (DateOffsetTuple{0, 0, 0, 4, 5}));

    // All of year, month and day must equal the state's current day, so components without a year
    // are not today.
    const CalParserState s = stateOn(2026, 12, 17);
    fnd::DateComponents today;
    today.year = 2026, today.month = 12, today.day = 17;
    EXPECT_TRUE(isTodayComps(today, s));
    fnd::DateComponents noYear = today;
    noYear.year.reset();
    EXPECT_FALSE(isTodayComps(noYear, s));
    fnd::DateComponents tomorrow = today;
    tomorrow.day = 18;
    EXPECT_FALSE(isTodayComps(tomorrow, s));

    fnd::DateComponents time;
    time.hour = 9, time.minute = 30, time.second = 12, time.day = 1;
    fnd::DateComponents date = today;
    date.weekday = 5, date.hour = 23;
    date.timeZone = fnd::TimeZone::utc();
    // Hour and minute come from time; day, weekday, month and year come from date. The time's
    // second and the date's time zone are dropped, and so is the date's hour 23.
    const fnd::DateComponents both = combineTimeAndDate(time, date);
    EXPECT_EQ(both.hour, 9);
    EXPECT_EQ(both.minute, 30);
    EXPECT_EQ(both.day, 17);
    EXPECT_EQ(both.weekday, 5);
    EXPECT_EQ(both.month, 12);
    EXPECT_EQ(both.year, 2026);
    EXPECT_FALSE(both.second || both.timeZone);
}

TEST_F(DateWordsTest, WeekWordBeforeAWeekdayBecomesZhou) {
    const std::u16string text = u"每周3";
    // A weekday digit, a weekday word or 末 after the range gives the replacement. The digit 8, or
    // nothing after the range, gives an empty string.
    EXPECT_EQ(weekWordReplacement(text, {0, 2}), u"周");
    EXPECT_EQ(weekWordReplacement(u"每周一开会", {0, 2}), u"周");
    EXPECT_EQ(weekWordReplacement(u"每周末", {0, 2}), u"周");
    EXPECT_EQ(weekWordReplacement(u"每周8", {0, 2}), u"");
    EXPECT_EQ(weekWordReplacement(u"每周", {0, 2}), u"");
    EXPECT_EQ(weekWordReplacement(u"每周", {0, 9}), u"") << "a range past the end leaves nothing after it";
    zendle_test::LogCapture log;
    // A negative range start gives an empty string and writes at least one log line containing
    // "er: ".
    EXPECT_EQ(weekWordReplacement(u"每周一", {-5, 2}), u"");
    EXPECT_GE(log.count("er: "), 1u);
}

// A bare event gets a daily repeat with interval 1, values already set are kept, and a negative
// interval is replaced by 1.
TEST_F(DateWordsTest, RepeatDefaults) {
    CalEvent bare;
    applyRepeatDefaults(bare);
    EXPECT_EQ(bare.repeatUnit, CalEvent::RepeatUnit::day);
    EXPECT_EQ(bare.repeatInterval, 1);
    CalEvent set;
    set.repeatUnit = CalEvent::RepeatUnit::month;
    set.repeatInterval = 2;
    applyRepeatDefaults(set);
    EXPECT_EQ(set.repeatUnit, CalEvent::RepeatUnit::month);
    EXPECT_EQ(set.repeatInterval, 2);
    CalEvent negative;
    negative.repeatInterval = -3;
    applyRepeatDefaults(negative);
    EXPECT_EQ(negative.repeatInterval, 1);
}

}  // namespace
}  // namespace zendle
