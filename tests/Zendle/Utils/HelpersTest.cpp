/*
 * Exercises the text and environment helpers: to-do list detection, small text transforms,
 * optional helpers, text scrambling, JSON conversion, the cached test-build flag, URL opening and
 * link counting. Most tests are tables of cases, with show turning UTF-16 text into UTF-8 for
 * failure messages. OpenUrlTest installs a recording opener and restores the previous one
 * afterwards, so URLs are only recorded.
 */
#include "Zendle/Utils/Helpers.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Text.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

using zendle_test::LogCapture;

// Converts a UTF-16 case to UTF-8 so failure messages can print it.
std::string show(std::u16string_view s) { return fnd::u8(s); }

TEST(HelpersTodo, IsTodos) {
    struct Case {
        std::u16string text;
        bool want;
    };
    // A to-do list is a run of "- [ ]"-style lines, optionally headed by one "# " title. Blank
    // lines and leading spaces are accepted. Any other line, a title after the items, or "#"
    // without a space makes it false, and empty or blank text is false.
    const std::vector<Case> cases = {
        {u"# Shopping\n- [ ] milk", true},
        {u"# Shopping", false},
        {u"milk", false},
        {u"- [ ] milk\n\n\n- [v] eggs", true},
        {u"\n  - [ ] milk\n- [-] eggs\n\n", true},
        {u"- [ ] milk\nbread", false},
        {u"- [ ] milk\n# not a title", false},
        {u"#Shopping\n- [ ] milk", false},
        {u"", false},
        {u" \n \n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isTodos(c.text), c.want) << show(c.text);
}

TEST(HelpersTodo, MarkedLinesAndCrossed) {
    // Only lowercase "v", "x" and "-" in the brackets count as marked, and only at the very start
    // of the line.
    for (auto [line, want] : std::vector<std::pair<std::u16string, bool>>{
             {u"- [v] a", true}, {u"- [x] a", true}, {u"- [-] a", true}, {u"- [ ] a", false},
             {u" - [v] a", false}, {u"- [V] a", false}, {u"", false}}) {
        EXPECT_EQ(isTodoLineMarked(line), want) << show(line);
    }
    // isTodoIncludeCrossed looks for "- [-]" anywhere in the text; a "[x]" mark does not count.
    EXPECT_TRUE(isTodoIncludeCrossed(u"milk - [-] eggs"));
    EXPECT_FALSE(isTodoIncludeCrossed(u"- [x] milk\n- [ ] eggs"));
}

TEST(HelpersTodo, IsTodoAllMarked) {
    struct Case {
        std::u16string text;
        bool all;
        int count;
    };
    // The pair is (all marked, line count). Blank lines at both ends are dropped before counting,
    // while inner blank lines count without breaking "all". An indented item is not a marked line.
    const std::vector<Case> cases = {
        {u"- [v] a\n- [x] b", true, 2},
        {u"- [v] a\n\n- [x] b", true, 3},
        {u"\n\n- [v] a\n- [x] b\n\n", true, 2},
        {u"- [v] a\n   \n- [-] b", true, 3},
        {u"- [v] a\n  - [x] b", false, 2},
        {u"- [v] a\n- [ ] b\n- [x] c", false, 3},
        {u"", false, 0},
        {u" \n\n ", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isTodoAllMarked(c.text), std::make_pair(c.all, c.count)) << show(c.text);
    }
}

TEST(HelpersText, NumBeforeSpace) {
    struct Case {
        std::u16string text;
        std::optional<std::int64_t> want;
    };
    // numBeforeSpace reads an optional sign and ASCII digits up to the first space or the end,
    // within int64. Full-width digits, a leading space, trailing letters, a lone sign and one past
    // INT64_MAX all give nullopt.
    const std::vector<Case> cases = {
        {u"5 apples", 5},
        {u"-3 days ago", -3},
        {u"+7 more", 7},
        {u"12", 12},
        {u"word word", std::nullopt},
        {u"", std::nullopt},
        {u"-", std::nullopt},
        {u" 5", std::nullopt},
        {u"5x y", std::nullopt},
        {u"\uFF11\uFF12", std::nullopt},
        {u"9223372036854775807", INT64_MAX},
        {u"-9223372036854775808", INT64_MIN},
        {u"9223372036854775808", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(numBeforeSpace(c.text), c.want) << show(c.text);
}

TEST(HelpersText, WordToVertical) {
    LogCapture log;
    EXPECT_EQ(wordToVertical(u"abc"), u"a\nb\nc");
    EXPECT_EQ(wordToVertical(u"a"), u"a");
    // The split is by character cluster, so a two-code-point cluster stays on one line.
    EXPECT_EQ(wordToVertical(u"\U0001F44D\U0001F3FDx"), u"\U0001F44D\U0001F3FD\nx") << "one line per character";
    EXPECT_EQ(log.count("Shouldn't have empty word"), 0u);
    // Empty input returns empty text but logs one warning.
    EXPECT_EQ(wordToVertical(u""), u"");
    EXPECT_EQ(log.count("Shouldn't have empty word"), 1u);
}

TEST(HelpersText, SmallTransforms) {
    // isWordSeparator is true only for exactly one of space, comma, period, semicolon or newline.
    // Longer text, "\r\n" and a missing value are false.
    for (auto [text, want] : std::vector<std::pair<std::optional<std::u16string>, bool>>{
             {u" ", true}, {u",", true}, {u".", true}, {u";", true}, {u"\n", true},
             {u"  ", false}, {u"a", false}, {u"", false}, {u"\r\n", false}, {std::nullopt, false}}) {
        EXPECT_EQ(isWordSeparator(text), want) << (text ? show(*text) : "none");
    }

    // joinNums puts the separator before every number, including the first. An empty list gives
    // empty text.
    EXPECT_EQ(joinNums(u",", {1, 2, 3}), u",1,2,3");
    EXPECT_EQ(joinNums(u"-", {7}), u"-7");
    EXPECT_EQ(joinNums(u", ", {-4, 0}), u", -4, 0");
    EXPECT_EQ(joinNums(u",", {}), u"");

    // sanitizeInput strips underscores and commas wherever they occur.
    EXPECT_EQ(sanitizeInput(u"a_b,c__d,,"), u"abcd");
    EXPECT_EQ(nilToEmpty(std::nullopt), u"");
    EXPECT_EQ(nilToEmpty(u"x"), u"x");
    EXPECT_DOUBLE_EQ(degreesToRadians(180), M_PI);
    EXPECT_DOUBLE_EQ(degreesToRadians(-90), -M_PI / 2);
}

TEST(HelpersValues, OptionalsAndAssign) {
    EXPECT_TRUE(noVal(std::optional<std::u16string>{}));
    EXPECT_TRUE(noVal(std::optional<std::u16string>{u""}));
    // noVal and hasVal test emptiness, so a lone space still counts as a value.
    EXPECT_TRUE(hasVal(std::optional<std::u16string>{u" "})) << "emptiness, not the trimmed form";
    EXPECT_TRUE(noVal(std::optional<std::vector<int>>{std::vector<int>{}}));
    EXPECT_TRUE(hasVal(std::optional<std::vector<int>>{std::vector<int>{1}}));

    int n = 3;
    // assign leaves the target unchanged when the optional is empty.
    assign(n, std::optional<int>{});
    EXPECT_EQ(n, 3);
    assign(n, std::optional<int>{9});
    EXPECT_EQ(n, 9);

    EXPECT_FALSE(containsAnyNils(std::vector<std::optional<int>>{1, 2}));
    EXPECT_TRUE(containsAnyNils(std::vector<std::optional<int>>{1, std::nullopt}));
    EXPECT_FALSE(containsAnyNils(std::vector<std::optional<int>>{}));
    EXPECT_TRUE(containsAnyNils<std::string>({std::string("a"), std::nullopt}));
}

TEST(HelpersText, ScrambleText) {
    // Each kept unit is shifted by kScrambleAddend. "\r\n" collapses to one newline unit, while
    // "\n\r" stays two. Each cluster above 127 becomes the addend alone, as the emoji and both
    // accented forms show.
    const char16_t k = kScrambleAddend;
    struct Case {
        std::u16string text;
        std::u16string want;
    };
    const std::vector<Case> cases = {
        {u"", u""},
        {u"A", std::u16string(1, char16_t(u'A' + k))},
        {u"\r\n", std::u16string(1, char16_t(10 + k))},
        {u"a\r\nb", {char16_t(u'a' + k), char16_t(10 + k), char16_t(u'b' + k)}},
        {u"\n\r", {char16_t(10 + k), char16_t(13 + k)}},
        {u"\U0001F600", std::u16string(1, k)},
        {u"\u00E9e\u0301", {k, k}},
        {u"\x7F", std::u16string(1, char16_t(127 + k))},
    };
    for (const auto& c : cases) EXPECT_EQ(scrambleText(c.text), c.want) << show(c.text);
    for (char16_t ch : scrambleText(u"Hello, \u4E16\u754C!\r\n\t~")) EXPECT_LT(ch, 256);
}

TEST(HelpersJson, ParseAndSerialise) {
    EXPECT_EQ(toJsonString("{\"a\":1}"), "{\"a\":1}");
    // Invalid UTF-8 input gives nullopt rather than partial text.
    EXPECT_EQ(toJsonString("\xff\xfe"), std::nullopt);

    // toJsonObj accepts only a top-level object; arrays, bad text and empty input give nullopt.
    EXPECT_EQ(toJsonObj("[1,2]"), std::nullopt);
    EXPECT_EQ(toJsonObj("nope"), std::nullopt);
    EXPECT_EQ(toJsonObj(""), std::nullopt);
    auto obj = toJsonObj("{\"a\":1,\"b\":[\"x\"]}");
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->at("a"), fnd::Value(1));
    EXPECT_EQ(obj->at("b"), fnd::Value(fnd::ValueArray{"x"}));

    EXPECT_EQ(toJsonData(std::nullopt), std::nullopt);
    EXPECT_EQ(toJsonData(fnd::ValueDict{{"a", 1}, {"b", "x"}}), "{\"a\":1,\"b\":\"x\"}");
    // A value JSON cannot hold, such as a date, makes the whole conversion fail.
    EXPECT_EQ(toJsonData(fnd::ValueDict{{"d", fnd::DateValue{5}}}), std::nullopt);
    EXPECT_EQ(toJsonData(fnd::ValueDict{}), "{}");
}

TEST(HelpersEnvironment, TestBuildFlagIsKeptOnceSeen) {
    unsetenv("ZENDLE_TEST_BUILD");
    resetIsTestFlightOrSimulatorCache();
    EXPECT_FALSE(isTestFlightOrSimulator());
    setenv("ZENDLE_TEST_BUILD", "1", 1);
    // Nothing is cached while the variable is unset. Once it has been read as set, that answer,
    // true or false, is kept until the cache is reset.
    EXPECT_TRUE(isTestFlightOrSimulator()) << "an unset variable is not kept";
    setenv("ZENDLE_TEST_BUILD", "0", 1);
    EXPECT_TRUE(isTestFlightOrSimulator()) << "the first answer is kept";
    resetIsTestFlightOrSimulatorCache();
    EXPECT_FALSE(isTestFlightOrSimulator());
    setenv("ZENDLE_TEST_BUILD", "1", 1);
    EXPECT_FALSE(isTestFlightOrSimulator());
    // Leaves the variable unset and the cache clear for later tests.
    unsetenv("ZENDLE_TEST_BUILD");
    resetIsTestFlightOrSimulatorCache();
}

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The opener records each URL instead of opening it and checks that it runs on the main
        // thread.
        previous_ = setUrlOpener([this](const fnd::URL& url) {
            EXPECT_TRUE(dispatch::isMainThread());
            opened_.push_back(url.absoluteString());
        });
    }
    void TearDown() override { setUrlOpener(previous_); }
    std::vector<std::string> opened_;
    UrlOpener previous_;
};

TEST_F(OpenUrlTest, OpensOnlyUrlsWithASchemeOnTheMainThread) {
    EXPECT_TRUE(openUrl("https://example.com/a?b=1"));
    EXPECT_EQ(opened_, (std::vector<std::string>{"https://example.com/a?b=1"})) << "at once on the main thread";
    // Empty text, text with a space and a relative path all return false and open nothing.
    for (const char* bad : {"", "has space", "relative/path"}) EXPECT_FALSE(openUrl(bad)) << bad;
    EXPECT_FALSE(openUrl(std::optional<fnd::URL>{}));
    EXPECT_TRUE(openUrl(fnd::URL::parse("mailto:someone@example.com")));
    EXPECT_EQ(opened_.size(), 2u);

    bool answer = false;
    // From another thread, openUrl returns true at once but only queues the opening on the main
    // thread; draining the loop performs it.
    std::thread([&] { answer = openUrl("zendle://note/1"); }).join();
    EXPECT_TRUE(answer);
    EXPECT_EQ(opened_.size(), 2u) << "handed to the main thread, not opened yet";
    dispatch::MainLoop::drain();
    ASSERT_EQ(opened_.size(), 3u);
    EXPECT_EQ(opened_[2], "zendle://note/1");
}

TEST(HelpersDetect, CountsLinksPhonesAndAddresses) {
    struct Case {
        std::u16string text;
        int want;
    };
    // Counted are URLs, bare domains, email addresses, phone numbers and street addresses. Plain
    // numbers, decimals, dates and times are not, and digits inside a URL are not counted again.
    const std::vector<Case> cases = {
        {u"", 0},
        {u"nothing to see, 12345 and 3.5", 0},
        {u"see https://example.com/x.", 1},
        {u"mail a.b@example.org or visit www.site.net", 2},
        {u"call +1 (555) 123-4567 now", 1},
        {u"on 2024-01-15 at 12:30", 0},
        {u"send it to 221 Baker Street please", 1},
        {u"https://a.com/123456789", 1},
        {u"example.com and http://x.org/p?q=1 and 020 7946 0958", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(detectLinks(c.text), c.want) << show(c.text);
}

}  // namespace
}  // namespace zendle
