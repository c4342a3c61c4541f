// The repeat rule text and the repeat meta JSON of repeating to-do notes.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Const/Options.h"
#include "Zendle/Const/UserSetting.h"
#include "Zendle/Helper/RepeatDays.h"
#include "Zendle/Repeater/RepeatModel.h"
#include "Zendle/Utils/Loc.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "tests/support/TestSupport.h"

using namespace zendle;
using zendle_test::LogCapture;

namespace {

using C = RepeatCycle;

// The interface languages the texts are checked in.
const std::vector<std::string> kLangs = {"en", "zh-Hans"};

// Pins the time zone and clears any forced language, so texts and date-derived values do not
// depend on the machine running the tests; TearDown undoes both before the base class tears down.
class RepeatRuleTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        fnd::TimeZone::setCurrentForTesting("Asia/Shanghai");
        // Clearing the forced language here keeps a force() from an earlier test from reaching
        // this one.
        removeOption(UserSetting::forceLocKey, false);
    }
    void TearDown() override {
        removeOption(UserSetting::forceLocKey, false);
        fnd::TimeZone::setCurrentForTesting(std::nullopt);
        ManualClockTest::TearDown();
    }
    // loc and curLocaleCode follow this option, which is how each test reads the texts of one
    // language.
    static void force(const std::string& lang) { setOption(fnd::Value(lang), UserSetting::forceLocKey, false); }

    // The fixed date carries a .75 fraction so the cut to whole seconds in startTimestamp is
    // visible; the default text is one unfinished to-do line.
    static NoteR todo(std::u16string rule, std::string meta = "", std::u16string text = u"- [ ] a") {
        NoteR n;
        n.setId("n1");
        n.setType(NoteType::todo);
        n.setDate(fnd::Date{1797412502.75});
        n.setRepeatRule(std::move(rule));
        n.setRepeatMeta(std::move(meta));
        n.setText(std::move(text));
        return n;
    }
    // On unreadable JSON the expectation fails and a default meta comes back, so the test can go
    // on comparing fields.
    static RepeatMeta decode(const std::string& json) {
        auto m = RepeatMeta::fromJson(json);
        EXPECT_TRUE(m) << json;
        return m.value_or(RepeatMeta{});
    }
    // Parses the raw JSON so a test can check which keys were written.
    static fnd::Json keysOf(const std::string& json) { return fnd::Json::parse(json); }
    // The cycle info "stale" and the summary "kept summary" make it visible which fields a later
    // call recomputes and which it keeps.
    static std::string metaJson(std::int64_t cycled, std::int64_t total, std::int64_t checked) {
        RepeatMeta m;
        m.startTimestamp = 1700000000;
        m.cycledTimes = cycled;
        m.totalItems = total;
        m.checkedItems = checked;
        m.lastTotalItems = 4;
        m.lastCheckedItems = 2;
        m.lastDoneDate = fnd::Date::fromReference(800000000.25);
        m.cycleInfo = u"stale";
        m.summary = u"kept summary";
        return m.toJson().value();
    }
};

TEST_F(RepeatRuleTest, RuleTextsParseIntoCyclesInTextOrder) {
    // Pieces are split on commas, trimmed of spaces and newlines, and empty ones skipped;
    // duplicates stay, and a leading ":||: " with its space is dropped. Any other piece, such as a
    // capitalised day or daily, is left out and logged once, so ":||:mon" counts as one unknown
    // piece.
    struct Case {
        std::u16string rule;
        std::vector<C> cycles;
        std::size_t reports;
    } cases[] = {
        {u"", {}, 0},
        {u"weekly", {C::weekly}, 0},
        {u"monthly", {C::monthly}, 0},
        {u"mon,wed,fri", {C::mon, C::wed, C::fri}, 0},
        {u":||: mon,wed", {C::mon, C::wed}, 0},
        {u":||: weekly", {C::weekly}, 0},
        {u" mon , ,tue", {C::mon, C::tue}, 0},
        {u"sun,\nsat", {C::sun, C::sat}, 0},
        {u"mon,mon", {C::mon, C::mon}, 0},
        {u"Mon", {}, 1},          // case matters
        {u"mon,daily,fri", {C::mon, C::fri}, 1},
        {u":||:mon", {}, 1},      // a marker without its space is not the marker
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fnd::u8(c.rule));
        // A new capture per case counts only that case's reports.
        LogCapture log;
        EXPECT_EQ(parseRepeatRule(c.rule), c.cycles);
        EXPECT_EQ(log.count("invalid cycle val:"), c.reports);
    }
}

TEST_F(RepeatRuleTest, ComposedRulesKeepMonthlyOrWeeklyAloneAndDaysInGivenOrder) {
    // weekly or monthly next to anything else comes out as that word alone with a logged error,
    // and monthly wins over weekly; days are joined by commas in the given order, duplicates
    // included.
    struct Case {
        std::vector<C> cycles;
        std::u16string rule;
        const char* report;  // the line logged, if any
    } cases[] = {
        {{}, u"", nullptr},
        {{C::weekly}, u"weekly", nullptr},
        {{C::weekly, C::mon}, u"weekly", "cycles has weekly but not solo"},
        {{C::monthly, C::weekly}, u"monthly", "cycles has monthly but not solo"},
        {{C::sun, C::monthly}, u"monthly", "cycles has monthly but not solo"},
        {{C::mon, C::mon}, u"mon,mon", nullptr},
        {{C::fri, C::mon, C::sun}, u"fri,mon,sun", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fnd::u8(c.rule));
        LogCapture log;
        const std::u16string rule = composeRepeatRule(c.cycles);
        EXPECT_EQ(rule, c.rule);
        // The reports carry the er: prefix, so counting that prefix shows nothing was logged for
        // the clean lists.
        EXPECT_EQ(log.count("er:"), c.report ? 1u : 0u);
        if (c.report) {
            EXPECT_EQ(log.count(c.report), 1u);
        } else {
            // Only clean lists can round trip, since a reported list loses its other entries.
            EXPECT_EQ(parseRepeatRule(rule), c.cycles) << "a clean list survives the round trip";
        }
    }
}

TEST_F(RepeatRuleTest, TodoLinesAreCountedFromLineStartsOfSixCharactersOrMore) {
    // A line counts when it starts at its first character with a dash and a bracketed mark and has
    // at least six characters; a lowercase v or x marks it done, so "- [V]" and "- [-]" count only
    // toward the total, and indented, heading, plain and blank lines count toward neither.
    struct Case {
        std::u16string text;
        std::int64_t done, total;
    } cases[] = {
        {u"", 0, 0},
        {u"- [ ] a\n- [v] b\n- [x] c\n- [-] d", 2, 4},
        {u"# Title\n- [v] b\nplain\n  - [v] indented", 1, 1},
        {u"- [v]\n- [ ]\n- [x] \n- [ ] 买菜", 1, 2},  // five characters are not a line yet
        {u"- [V] upper", 0, 1},
        {u"- [ ] a\n\n- [v] b\n", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fnd::u8(c.text));
        auto [done, total] = countTodoLines(c.text);
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(total, c.total);
    }
}

TEST_F(RepeatRuleTest, SummaryFollowsTheFinishedCyclesInEachLanguage) {
    for (const auto& lang : kLangs) {
        force(lang);
        SCOPED_TRACE(lang);
        const std::u16string rate = loc("OverallRate");
        // The forced language is the one loc reads, checked against that language's table.
        EXPECT_EQ(rate, localizedText(lang, "OverallRate"));
        // With no finished cycle the summary reads FirstCycle even when counts are set; after one
        // with no lines it reads NoItemsYet; otherwise the rate is checked times 100 over total,
        // cut to a whole percent: 2 of 3 gives 66, 1 of 3 gives 33, 7 of 7 gives 100.
        struct Case {
            std::int64_t cycled, total, checked;
            std::u16string summary;
        } cases[] = {
            {0, 0, 0, loc("FirstCycle")},
            {0, 9, 3, loc("FirstCycle")},
            {1, 0, 0, loc("NoItemsYet")},
            {1, 3, 2, rate + u": 66%"},
            {2, 3, 1, rate + u": 33%"},
            {3, 7, 7, rate + u": 100%"},
            {4, -2, 1, u"before"},  // a negative total leaves the text alone
        };
        for (const auto& c : cases) {
            RepeatMeta m;
            m.cycledTimes = c.cycled;
            m.totalItems = c.total;
            m.checkedItems = c.checked;
            m.summary = u"before";
            m.updateSummary();
            EXPECT_EQ(m.summary, c.summary) << c.cycled << " " << c.total << " " << c.checked;
        }
    }
}

TEST_F(RepeatRuleTest, CycleInfoNamesWeekdaysWorkdaysWeekendsOrListsTheDays) {
    for (const auto& lang : kLangs) {
        force(lang);
        SCOPED_TRACE(lang);
        ASSERT_EQ(curLocaleCode(), lang);
        auto general = [&](std::vector<std::int64_t> days) {
            // Days that form no named pattern read as the onEveryWeekday text followed by the day
            // list, Monday as 1 through Sunday as 7; the third argument to repeatDaysText differs
            // between English and Chinese.
            return loc("onEveryWeekday") + repeatDaysText(days, true, lang == "en" ? 3 : 0, true);
        };
        // Named cycles match whatever the order of days: exactly the five workdays, all seven
        // days, or Saturday and Sunday, and a duplicate breaks the match, as in the six-item list.
        // weekly reads weekly with or without the pause marker, and any rule holding monthly reads
        // monthly.
        struct Case {
            std::u16string rule;
            std::u16string info;
        } cases[] = {
            {u"mon,tue,wed,thu,fri", loc("everyWeekday")},
            {u"fri,thu,wed,tue,mon", loc("everyWeekday")},
            {u"mon,tue,wed,thu,fri,sat,sun", loc("everyday")},
            {u"mon,tue,wed,thu,fri,mon", general({1, 2, 3, 4, 5, 1})},  // six items: not the five workdays alone
            {u"sat,sun", loc("everyWeekend")},
            {u"sun,sat", loc("everyWeekend")},
            {u"mon,tue,wed,thu,fri,sat", general({1, 2, 3, 4, 5, 6})},
            {u"sat,sun,sat", general({6, 7, 6})},
            {u"mon,wed", general({1, 3})},
            {u"sun", general({7})},
            {u":||: weekly", loc("weekly")},
            {u"weekly", loc("weekly")},
            {u"monthly,mon", loc("monthly")},
            {u"weekly,monthly", loc("monthly")},
            {u":||: sat,sun", loc("everyWeekend")},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(fnd::u8(c.rule));
            // compose writes the meta JSON for the note, and decode reads back its cycleInfo.
            EXPECT_EQ(decode(compose(todo(c.rule))).cycleInfo, c.info);
        }
    }
    // A short list reads with weekday names in English and with numerals after 每周 in Chinese.
    force("en");
    EXPECT_EQ(decode(compose(todo(u"mon,wed"))).cycleInfo, u"Every Monday, Wednesday");
    force("zh-Hans");
    EXPECT_EQ(decode(compose(todo(u"mon,wed"))).cycleInfo, u"每周一, 三");
}

TEST_F(RepeatRuleTest, ANamedCycleTextLeftEmptyFallsBackToTheListOfDays) {
    // Tables of our own in which the weekend has no text of its own.
    const std::string root = zendle_test::testHome() + "/repeat-loc";
    // everyWeekend is left empty in this table, and only the keys the cases read are given.
    zendle_test::writeLocTable(root, "en", R"({"languageCode": "app", "everyWeekend": "", "everyWeekday": "Workdays",
        "onEveryWeekday": "On ", "one": "One", "three": "Three", "five": "Five", "mon": "Mo", "sat": "Sa",
        "sun": "Su"})");
    // ZENDLE_RESOURCES points at this table for the rest of the test.
    zendle_test::ScopedEnv resources("ZENDLE_RESOURCES", root);
    force("en");
    // With the named text empty the weekend falls back to the day list, which reads Saturday first
    // even though the rule gives Sunday first.
    EXPECT_EQ(decode(compose(todo(u"sun,sat"))).cycleInfo, u"On Sa, Su");
    EXPECT_EQ(decode(compose(todo(u"mon"))).cycleInfo, u"On Mo");
    // Three days read through the table's numeral keys, Monday first, while a single day used its
    // own key above.
    EXPECT_EQ(decode(compose(todo(u"fri,mon,wed"))).cycleInfo, u"On One, Three, Five");
    // Workdays has text of its own in this table, so the five workdays still read as a name.
    EXPECT_EQ(decode(compose(todo(u"fri,mon,tue,wed,thu"))).cycleInfo, u"Workdays");
}

TEST_F(RepeatRuleTest, FreshMetaStartsFromTheNoteDateWithoutALastDoneKey) {
    for (const auto& lang : kLangs) {
        force(lang);
        SCOPED_TRACE(lang);
        const std::string json = compose(todo(u"weekly"));
        const fnd::Json keys = keysOf(json);
        // With no last-done date given, the key is left out rather than written empty.
        EXPECT_FALSE(keys.contains("lastDoneDate"));
        for (const char* key : {"startTimestamp", "cycledTimes", "totalItems", "checkedItems", "lastTotalItems",
                                "lastCheckedItems", "cycleInfo", "summary"})
            EXPECT_TRUE(keys.contains(key)) << key;
        const RepeatMeta m = decode(json);
        EXPECT_EQ(m.startTimestamp, 1797412502);  // cut toward zero
        // Every counter starts at zero, and the texts are those of a first weekly cycle.
        EXPECT_EQ(m.cycledTimes + m.totalItems + m.checkedItems + m.lastTotalItems + m.lastCheckedItems, 0);
        EXPECT_EQ(m.summary, localizedText(lang, "FirstCycle"));
        EXPECT_EQ(m.cycleInfo, localizedText(lang, "weekly"));
    }

    // A date before 1970 is cut toward zero too; a given last-done date is written as seconds
    // since 2001 with its fraction.
    NoteR early = todo(u"monthly");
    // -90.5 gives -90, not -91, so the cut goes toward zero rather than down.
    early.setDate(fnd::Date{-90.5});
    const fnd::Date done = fnd::Date::fromReference(820000000.125);
    const std::string json = compose(early, done);
    EXPECT_EQ(decode(json).startTimestamp, -90);
    // The raw key holds the reference-date seconds exactly, and decoding gives back an equal date.
    EXPECT_DOUBLE_EQ(keysOf(json).at("lastDoneDate").get<double>(), 820000000.125);
    EXPECT_EQ(decode(json).lastDoneDate, done);
}

TEST_F(RepeatRuleTest, ComposeKeepsAReadableStoredMetaAndRecomputesOnlyTheCycleInfo) {
    force("zh-Hans");
    const std::string stored = metaJson(3, 12, 9);
    // A readable stored meta keeps every field except cycleInfo, which compose recomputes from
    // sat,sun as everyWeekend.
    RepeatMeta expected = decode(stored);
    expected.cycleInfo = loc("everyWeekend");
    EXPECT_EQ(decode(compose(todo(u"sat,sun", stored), fnd::Date{5})), expected)
        << "the stored last-done date wins over the one given";

    // Keys in any order, written by another device.
    const std::string reordered =
        R"({"summary":"s","cycleInfo":"c","lastCheckedItems":1,"lastTotalItems":2,"checkedItems":3,)"
        R"("totalItems":4,"cycledTimes":5,"startTimestamp":6})";
    // Keys are read by name, and the missing lastDoneDate key decodes as no date.
    const RepeatMeta r = decode(compose(todo(u"monthly", reordered)));
    EXPECT_EQ(r.startTimestamp, 6);
    EXPECT_EQ(r.cycledTimes, 5);
    EXPECT_EQ(r.summary, u"s");
    EXPECT_FALSE(r.lastDoneDate);
}

TEST_F(RepeatRuleTest, UnreadableStoredMetaIsReplacedByComposeAndEmptiedByTheEdits) {
    // Each meta is unreadable for a different reason: a missing key, a counter or date of the
    // wrong JSON type, text that is not JSON, or JSON that is not an object.
    struct Case {
        const char* name;
        std::string meta;
    } cases[] = {
        {"no summary", R"({"startTimestamp":1,"cycledTimes":2,"totalItems":3,"checkedItems":1,"lastTotalItems":3,)"
                       R"("lastCheckedItems":1,"cycleInfo":"x"})"},
        {"counter as text", R"({"startTimestamp":"1","cycledTimes":2,"totalItems":3,"checkedItems":1,)"
                            R"("lastTotalItems":3,"lastCheckedItems":1,"cycleInfo":"x","summary":"y"})"},
        {"date as text", R"({"startTimestamp":1,"cycledTimes":2,"totalItems":3,"checkedItems":1,"lastTotalItems":3,)"
                         R"("lastCheckedItems":1,"cycleInfo":"x","summary":"y","lastDoneDate":"today"})"},
        {"not JSON", "{startTimestamp"},
        {"an array", "[1,2]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NoteR note = todo(u"weekly", c.meta, u"- [v] a");
        {
            LogCapture log;
            // compose logs the parse error once and builds a fresh meta from the note's date, with
            // the counters at zero.
            const RepeatMeta fresh = decode(compose(note));
            EXPECT_EQ(fresh.startTimestamp, 1797412502);
            EXPECT_EQ(fresh.cycledTimes, 0);
            EXPECT_EQ(log.count("note.repeatMeta data parsing error:"), 1u);
        }
        LogCapture log;
        // The three edits need a readable stored meta: each returns an empty string and logs once,
        // three lines in all.
        EXPECT_EQ(addLastDoneDate(fnd::Date{100}, note), "");
        EXPECT_EQ(removeLastDoneDate(note), "");
        EXPECT_EQ(composeAfterCycle(note), "");
        EXPECT_EQ(log.count("note.repeatMeta data parsing error:"), 3u);
    }
}

TEST_F(RepeatRuleTest, LastDoneDateIsSetAndRemovedOnTheStoredMeta) {
    force("en");
    const std::string stored = metaJson(1, 3, 2);
    const fnd::Date now = fnd::Date::now();

    // addLastDoneDate sets the date and recomputes the summary from the stored counters, 2 of 3
    // giving 66%.
    RepeatMeta added = decode(addLastDoneDate(now, todo(u"weekly", stored)));
    EXPECT_EQ(added.lastDoneDate, now);
    EXPECT_EQ(added.summary, loc("OverallRate") + u": 66%") << "the summary is brought up to date";
    EXPECT_EQ(added.cycleInfo, u"stale") << "only compose recomputes the cycle info";

    // removeLastDoneDate drops the key and keeps the counters.
    const std::string removed = removeLastDoneDate(todo(u"weekly", stored));
    EXPECT_FALSE(keysOf(removed).contains("lastDoneDate"));
    EXPECT_EQ(decode(removed).totalItems, 3);

    // Without a meta, or on a note that is not a to-do list: reported, and a composed meta.
    // The composed meta keeps a readable stored one whole, so a note that is not a to-do list
    // keeps its stored last-done date either way.
    NoteR plain = todo(u"mon", stored);
    plain.setType(NoteType::note);
    // A blank meta composes afresh, so add keeps the given date and remove leaves none; the note
    // of type note composes from its readable stored meta, whose date survives both edits.
    struct Case {
        const char* name;
        NoteR note;
        std::optional<fnd::Date> afterAdd, afterRemove;
    } cases[] = {
        {"blank meta", todo(u"mon", " \n"), now, std::nullopt},
        {"not a to-do", plain, decode(stored).lastDoneDate, decode(stored).lastDoneDate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const RepeatMeta m = decode(addLastDoneDate(now, c.note));
        EXPECT_EQ(m.lastDoneDate, c.afterAdd);
        EXPECT_EQ(decode(removeLastDoneDate(c.note)).lastDoneDate, c.afterRemove);
        // One report for the add and one for the remove.
        EXPECT_EQ(log.count("expect todo note to have valid meta already"), 2u);
        // The composed meta's cycle info comes from the rule "mon" in English, hence the argument
        // 3.
        EXPECT_EQ(m.cycleInfo, loc("onEveryWeekday") + repeatDaysText({1}, true, 3, true));
    }
}

TEST_F(RepeatRuleTest, AFinishedCycleAddsItsLinesToTheTotals) {
    for (const auto& lang : kLangs) {
        force(lang);
        SCOPED_TRACE(lang);
        // The text holds three to-do lines, one done with x, and a plain line that counts toward
        // nothing; the meta is a freshly composed one.
        const NoteR fresh = todo(u"mon", compose(todo(u"mon")), u"- [ ] a\n- [x] b\n- [ ] c\nnotes");
        // Finishing a cycle adds its lines to the running totals and keeps them as the last
        // cycle's counts: 1 of 3 done gives 33%.
        RepeatMeta m = decode(composeAfterCycle(fresh));
        EXPECT_EQ(m.cycledTimes, 1);
        EXPECT_EQ(m.totalItems, 3);
        EXPECT_EQ(m.checkedItems, 1);
        EXPECT_EQ(m.lastTotalItems, 3);
        EXPECT_EQ(m.lastCheckedItems, 1);
        EXPECT_EQ(m.summary, loc("OverallRate") + u": 33%");

        // A second cycle with every line done; the last-done date stays as it was.
        const fnd::Date done{1797400000};
        // The second meta comes from the first plus a last-done date; its two lines, both done,
        // bring the totals to 5 and 3, and 3 of 5 gives 60%.
        NoteR second = todo(u"mon", addLastDoneDate(done, todo(u"mon", m.toJson().value())), u"- [v] a\n- [v] b");
        m = decode(composeAfterCycle(second));
        EXPECT_EQ(m.cycledTimes, 2);
        EXPECT_EQ(m.totalItems, 5);
        EXPECT_EQ(m.checkedItems, 3);
        EXPECT_EQ(m.lastTotalItems, 2);
        EXPECT_EQ(m.lastCheckedItems, 2);
        EXPECT_EQ(m.lastDoneDate, done);
        EXPECT_EQ(m.summary, loc("OverallRate") + u": 60%");

        // A cycle without lines after none before.
        m = decode(composeAfterCycle(todo(u"mon", compose(todo(u"mon")), u"just text")));
        EXPECT_EQ(m.summary, loc("NoItemsYet"));
    }
}

}  // namespace
