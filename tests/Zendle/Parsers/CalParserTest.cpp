/*
 * Checks CalParser::parse on English and Chinese phrases. Each parsed CalEvent is turned into
 * short text (dates in the current calendar, durations in whole seconds, a repeat string, the
 * description) and compared with expected rows. SetUp fixes the dispatch clock at Wednesday 16
 * December 2026, 10:00. Parses without a reference date read that clock, and the starts that have
 * already passed today move forward. Other tests cover notes from later lines, address reading,
 * the log line for an end without a start, the ten-time limit, time reconciliation, the published
 * parser state and parsing on several threads at once.
 */
#include "Zendle/Parsers/CalParser/CalParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Zendle/Parsers/CalParser/DateWords.h"
#include "platform/dispatch/Dispatch.h"
#include "tests/Zendle/Parsers/PhraseTestSupport.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

using zendle_test::PhraseTest;

// "12-16 15:00" in New York.
std::string when(fnd::Date d) {
    // The fields are dereferenced without checks, so every requested component is expected to be
    // filled in.
    const auto c = fnd::Calendar::current().components(
        fnd::UnitYear | fnd::UnitMonth | fnd::UnitDay | fnd::UnitHour | fnd::UnitMinute | fnd::UnitSecond, d);
    char buf[40];
    // Seconds show only when nonzero, so most rows read "12-16 15:00" and an end of day reads
    // "…23:59:59".
    if (c.second.value_or(0) != 0)
        std::snprintf(buf, sizeof buf, "%02d-%02d %02d:%02d:%02d", *c.month, *c.day, *c.hour, *c.minute, *c.second);
    else
        std::snprintf(buf, sizeof buf, "%02d-%02d %02d:%02d", *c.month, *c.day, *c.hour, *c.minute);
    return buf;
}

std::string datesText(const CalEvent& e) {
    std::string out;
    for (const fnd::Date& d : e.dates) out += (out.empty() ? "" : ", ") + when(d);
    return out;
}

std::string durationsText(const CalEvent& e) {
    std::string out;
    // Durations are cut to whole seconds and joined by "," without a space: a 3-5pm span reads
    // "7200".
    for (double s : e.durationInSecs) out += (out.empty() ? "" : ",") + std::to_string(static_cast<long>(s));
    return out;
}

std::string repeatText(const CalEvent& e) {
    // The format is "unit/interval", plus "xN" when repeatTimes is set; "every day for 3 times"
    // gives "day/1x3". A missing unit or an interval of 0 or less gives "".
    if (!e.repeatUnit || e.repeatInterval <= 0) return "";
    return std::string(rawValue(*e.repeatUnit)) + "/" + std::to_string(e.repeatInterval) +
           (e.repeatTimes > 0 ? "x" + std::to_string(e.repeatTimes) : "");
}

// Everything a caller reads of an event, on one line.
std::string summary(const CalEvent& e) {
    // Both the failure messages and the threading test compare these whole-event strings.
    return datesText(e) + " | " + durationsText(e) + " | " + (e.isAllDay ? "all-day" : "timed") + " | " +
           (e.foundTime ? "time" : "no time") + " | " + repeatText(e) + " | " + fnd::u8(e.desc.value_or(u"-")) +
           " | " + fnd::u8(e.notes.value_or(u"-"));
}

class CalParserTest : public PhraseTest {
protected:
    // The clock on Wednesday 2026-12-16 10:00 in New York.
    static fnd::Date reference() { return local(2026, 12, 16, 10, 0); }
    void SetUp() override {
        PhraseTest::SetUp();
        // Every parse given std::nullopt as its reference reads this clock. Without this line, the
        // expected dates would shift with the day the tests run.
        dispatch::Clock::setDate(reference().secondsSince1970);
    }
};

struct Case {
    const char16_t* text;
    const char* dates;
    const char* durations;
    bool allDay;
    bool foundTime;
    const char* repeat;
    const char16_t* desc;
};

void expectCases(const std::vector<Case>& cases, std::optional<fnd::Date> curDate) {
    for (const Case& c : cases) {
        // A curDate of std::nullopt makes the parse use the clock set in SetUp.
        const CalEvent e = CalParser::parse(c.text, curDate);
        const std::string where = fnd::u8(c.text) + " => " + summary(e);
        EXPECT_EQ(datesText(e), c.dates) << where;
        EXPECT_EQ(durationsText(e), c.durations) << where;
        EXPECT_EQ(e.isAllDay, c.allDay) << where;
        EXPECT_EQ(e.foundTime, c.foundTime) << where;
        EXPECT_EQ(repeatText(e), c.repeat) << where;
        // The description must be present; a missing desc fails, because it is compared with an
        // engaged optional.
        EXPECT_EQ(e.desc, std::u16string(c.desc)) << where;
        // original is the text up to its first newline. With no newline, find gives npos and
        // substr takes the whole text.
        EXPECT_EQ(e.original, std::u16string(c.text).substr(0, std::u16string(c.text).find(u'\n'))) << where;
    }
}

// Parsed at 10:00 without a reference date: starts that have passed today move forward.
TEST_F(CalParserTest, EnglishPhrases) {
    // With the clock at 10:00, "10am" stays today because it has not yet passed. "9am standup"
    // moves to 17 December, and "call at 9" becomes 21:00 the same day. "birthday" as the subject
    // gives a yearly repeat, but not in "buy a birthday cake".
    expectCases(
        {
            {u"Lunch with Ann", "12-16 00:00", "", true, false, "", u"Lunch with Ann"},
            {u"3pm meeting", "12-16 15:00", "", false, true, "", u"meeting"},
            {u"3-5pm review", "12-16 15:00", "7200", false, true, "", u"review"},
            {u"3pm for 2 hours", "12-16 15:00", "7200", false, true, "", u"3pm for 2 hours"},
            {u"10am", "12-16 10:00", "", false, true, "", u"10am"},
            {u"tomorrow 3pm dinner", "12-17 15:00", "", false, true, "", u"dinner"},
            {u"9am standup", "12-17 09:00", "", false, true, "", u"standup"},
            {u"call at 9", "12-16 21:00", "", false, true, "", u"call"},
            {u"this morning coffee", "12-16 09:00", "", false, true, "", u"coffee"},
            {u"tonight movie", "12-16 20:00", "", false, true, "", u"movie"},
            {u"in 90 minutes standup", "12-16 11:30", "", false, true, "", u"standup"},
            {u"all day offsite", "12-16 00:00", "", true, true, "", u"offsite"},
            {u"today 9am", "12-16 09:00", "", false, true, "", u"today 9am"},
            {u"Mom's birthday", "12-16 00:00", "", true, false, "year/1", u"Mom's birthday"},
            {u"buy a birthday cake", "12-16 00:00", "", true, false, "", u"buy a birthday cake"},
            {u"every day for 3 times", "12-16 00:00", "", true, true, "day/1x3", u"every day for 3 times"},
        },
        std::nullopt);
}

// 下周三 from Wednesday 16 December is 23 December. 2小时后 is 10:00 plus 2 hours, so 12:00. A bare 3点
// reads as 15:00, and 全天 sets all-day while still counting as a found time.
TEST_F(CalParserTest, ChinesePhrases) {
    expectCases(
        {
            {u"明天下午3点开会", "12-17 15:00", "", false, true, "", u"开会"},
            {u"下周三上午10点到11点 项目评审", "12-23 10:00", "3600", false, true, "", u"项目评审"},
            {u"明晚8点 晚饭", "12-17 20:00", "", false, true, "", u"晚饭"},
            {u"今早9点 跑步", "12-16 09:00", "", false, true, "", u"跑步"},
            {u"3点 喝茶", "12-16 15:00", "", false, true, "", u"喝茶"},
            {u"2小时后 取快递", "12-16 12:00", "", false, true, "", u"取快递"},
            {u"全天 团建", "12-16 00:00", "", true, true, "", u"团建"},
            {u"妈妈生日", "12-16 00:00", "", true, false, "year/1", u"妈妈生日"},
            {u"结婚纪念日", "12-16 00:00", "", true, false, "year/1", u"结婚纪念日"},
            {u"买生日礼物", "12-16 00:00", "", true, false, "", u"买生日礼物"},
            {u"每天 重复3次", "12-16 00:00", "", true, true, "day/1x3", u"每天 重复3次"},
        },
        std::nullopt);
}

// With a reference date nothing moves forward, whatever its time.
TEST_F(CalParserTest, ReferenceDateKeepsPastStarts) {
    // With this reference, "call at 9" stays at 09:00 even though 15:00 has passed; without one,
    // it became 21:00 above.
    const fnd::Date curDate = local(2027, 3, 1, 15, 0);  // a Monday afternoon
    expectCases(
        {
            {u"9am standup", "03-01 09:00", "", false, true, "", u"standup"},
            {u"call at 9", "03-01 09:00", "", false, true, "", u"call"},
            {u"tomorrow 3pm dinner", "03-02 15:00", "", false, true, "", u"dinner"},
            {u"明天上午9点 开会", "03-02 09:00", "", false, true, "", u"开会"},
            {u"Lunch with Ann", "03-01 00:00", "", true, false, "", u"Lunch with Ann"},
        },
        curDate);
}

TEST_F(CalParserTest, RemainingLinesBecomeNotes) {
    // Leading spaces are dropped from original and desc. The trailing newline adds no empty line
    // to the notes.
    const CalEvent e = CalParser::parse(u"  3点 第一行\n第二行 notes\n第三行\n", std::nullopt);
    EXPECT_EQ(datesText(e), "12-16 15:00");
    EXPECT_EQ(e.desc, u"第一行");
    EXPECT_EQ(e.notes, u"第二行 notes\n第三行");
    EXPECT_EQ(e.original, u"3点 第一行");
}

TEST_F(CalParserTest, AddressIsReadWithoutChangingTheDescription) {
    // Only "at 7" is removed from the description; the address text stays in desc and is also
    // copied into address, with no line break.
    const CalEvent e = CalParser::parse(u"Dinner at 7 at 500 Main Street, Springfield, IL 62701", std::nullopt);
    EXPECT_EQ(datesText(e), "12-16 19:00");
    ASSERT_TRUE(e.address);
    EXPECT_NE(e.address->find(u"500 Main Street"), std::u16string::npos) << fnd::u8(*e.address);
    EXPECT_EQ(e.address->find(u'\n'), std::u16string::npos);
    EXPECT_EQ(e.desc, u"Dinner at 500 Main Street, Springfield, IL 62701");
}

// An end without a start is reported once, then starts at the reference moment.
TEST_F(CalParserTest, EndWithoutStartStartsNow) {
    zendle_test::LogCapture log;
    const CalEvent e = CalParser::parse(u"till 5pm", std::nullopt);
    // The problem is logged exactly once. The span runs from the 10:00 reference moment to 5pm: 7
    // hours, or 25200 seconds.
    EXPECT_EQ(log.count("tilTimeCompsArray.count:1 > timeCompsArray.count:0"), 1u);
    EXPECT_EQ(datesText(e), "12-16 10:00");
    EXPECT_EQ(durationsText(e), "25200");
    EXPECT_TRUE(e.foundTime);
    EXPECT_FALSE(e.isAllDay);
}

TEST_F(CalParserTest, TenTimePassesAtMost) {
    // Eleven times are given but only ten passes run, so 11pm is left unread in the description.
    const CalEvent e = CalParser::parse(u"shifts 1pm 2pm 3pm 4pm 5pm 6pm 7pm 8pm 9pm 10pm 11pm", std::nullopt);
    EXPECT_EQ(datesText(e),
              "12-16 13:00, 12-16 14:00, 12-16 15:00, 12-16 16:00, 12-16 17:00, 12-16 18:00, 12-16 19:00, "
              "12-16 20:00, 12-16 21:00, 12-16 22:00");
    EXPECT_EQ(e.desc, u"shifts 11pm");
}

// A part-of-day default and an explicit time in the next pass are one time: the default goes,
// and the text is taken back whole, either way round.
TEST_F(CalParserTest, PartOfDayDefaultYieldsToAnExplicitTime) {
    // "tonight" alone gives 20:00, as in EnglishPhrases; the explicit 9pm replaces it and only one
    // date remains.
    CalEvent e = CalParser::parse(u"tonight dinner with Bob at 9pm", std::nullopt);
    EXPECT_EQ(datesText(e), "12-16 21:00");
    EXPECT_EQ(e.desc, u"tonight dinner with Bob at 9pm");

    e = CalParser::parse(u"this morning at 9, tonight", std::nullopt);
    EXPECT_EQ(datesText(e), "12-16 09:00");
    EXPECT_EQ(e.desc, u"this morning at 9, tonight");
}

// A later start smaller than the one before it, where the earlier had 12 hours added: once a time
// had an am/pm mark, an earlier guessed afternoon goes back 12 hours (a typed pm stays); while
// none had one, the later moves on 12.
TEST_F(CalParserTest, LaterSmallerStartIsReconciled) {
    // All of these parse with an 8:00 reference. "at 3, at 1" gives 15:00 and then 01:00 the next
    // day. Once 3pm is typed, "at 1" is 13:00 the same day. In the three-time row, the guessed
    // afternoon 5 goes back to 05:00. A typed 2am after 9pm stays at 02:00 the same day, and
    // starts that rise, as in "at 1, at 3", need no change.
    const fnd::Date morning = local(2026, 12, 16, 8, 0);
    EXPECT_EQ(datesText(CalParser::parse(u"at 3, at 1", morning)), "12-16 15:00, 12-17 01:00");
    EXPECT_EQ(datesText(CalParser::parse(u"at 3pm, at 1", morning)), "12-16 15:00, 12-16 13:00");
    EXPECT_EQ(datesText(CalParser::parse(u"at 3pm, at 5, at 1", morning)), "12-16 15:00, 12-16 05:00, 12-16 13:00");
    EXPECT_EQ(datesText(CalParser::parse(u"9pm, 2am", morning)), "12-16 21:00, 12-16 02:00");
    EXPECT_EQ(datesText(CalParser::parse(u"at 1, at 3", morning)), "12-16 13:00, 12-16 15:00");
}

// Long runs of spaces do not slow the parse down: they read as one space.
TEST_F(CalParserTest, RunsOfSpacesReadAsOne) {
    const std::u16string gap(200, u' ');
    const CalEvent e = CalParser::parse(u"Dinner" + gap + u"at 7pm" + gap + u"with Ann", std::nullopt);
    EXPECT_EQ(datesText(e), "12-16 19:00");
    // The 200-space gaps collapse, so the description joins its two parts with a single space.
    EXPECT_EQ(e.desc, u"Dinner with Ann");
}

TEST_F(CalParserTest, ParsePublishesItsState) {
    CalParserState state;
    // This overload fills the caller's state. lastState then returns a copy of the published
    // state, which must agree with it: year 2027, month 3, the same day offset and one time found.
    CalParser::parse(u"明天下午3点", local(2027, 3, 1, 15, 0), state);
    const CalParserState last = CalParser::lastState();
    EXPECT_EQ(last.curYear, 2027);
    EXPECT_EQ(last.curMonth, 3);
    EXPECT_EQ(last.dateOffset.day, state.dateOffset.day);
    EXPECT_EQ(last.timeCompsArray.size(), 1u);
    // The search bar's numeric dates read the published reference moment: 1/5 lies behind
    // 1 March 2027, so it means next year.
    const auto found = matchDatePhrase(u"1/5");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first.toYear, 2028);
}

TEST_F(CalParserTest, WordsOfOccasions) {
    struct Case {
        const char16_t* text;
        bool anniversary;
        bool birthday;
    };
    // The same word counts in one row and not in another: "anniversary gift" and "生日 买蛋糕" count,
    // while "gift for anniversary" and "买礼物 生日" do not.
    for (const Case& c : std::vector<Case>{
             {u"Our Anniversary", true, false},
             {u"10周年", true, false},
             {u"gift for anniversary", false, false},
             {u"anniversary gift", true, false},
             {u"Tom's BDAY", false, true},
             {u"生快", false, true},
             {u"买礼物 生日", false, false},
             {u"生日 买蛋糕", false, true},
             {u"dentist", false, false},
         }) {
        EXPECT_EQ(mentionsAnniversary(c.text), c.anniversary) << fnd::u8(c.text);
        EXPECT_EQ(mentionsBirthday(c.text), c.birthday) << fnd::u8(c.text);
    }
}

// Each parse keeps its own state: parses on several threads at once give what they give alone.
TEST_F(CalParserTest, ParsesOnSeveralThreadsDoNotInterfere) {
    const std::vector<std::u16string> texts = {
        u"3-5pm review", u"明天下午3点开会", u"下周三上午10点到11点 项目评审", u"till 5pm",
        u"every day for 3 times", u"tonight dinner with Bob at 9pm", u"Lunch with Ann", u"2小时后 取快递",
    };
    const std::vector<fnd::Date> references = {local(2026, 12, 16, 10, 0), local(2027, 3, 1, 15, 0),
                                               local(2027, 7, 4, 23, 30), local(2028, 2, 29, 6, 0)};
    std::vector<std::vector<std::string>> alone(references.size());
    // The single-thread results come first, one per reference moment, before any thread starts.
    for (std::size_t r = 0; r < references.size(); ++r)
        for (const auto& t : texts) alone[r].push_back(summary(CalParser::parse(t, references[r])));

    std::vector<std::vector<std::string>> together(references.size());
    std::vector<std::thread> threads;
    for (std::size_t r = 0; r < references.size(); ++r) {
        threads.emplace_back([&, r] {
            for (int round = 0; round < 20; ++round) {
                std::vector<std::string> got;
                for (const auto& t : texts) got.push_back(summary(CalParser::parse(t, references[r])));
                // Round 0 fixes a thread's results. A later round that differs replaces them with
                // a marker naming that round, so the final check also catches drift between
                // rounds.
                if (round == 0) together[r] = got;
                else if (got != together[r]) together[r] = {"changed in round " + std::to_string(round)};
            }
        });
    }
    for (auto& t : threads) t.join();
    // The four references run at the same time, one per thread, and include 23:30 and 29 February
    // 2028, so each parse must use only its own reference.
    for (std::size_t r = 0; r < references.size(); ++r) EXPECT_EQ(together[r], alone[r]) << "reference " << r;
}

}  // namespace
}  // namespace zendle
