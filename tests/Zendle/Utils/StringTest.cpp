// Measuring, cutting, lines, trimming, replacing, comma lists and paths of user text.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"
#include "tests/support/TestSupport.h"
#include "Zendle/Utils/String+.h"

using fnd::u16;
using fnd::u8;
using zendle_test::LogCapture;

namespace {

// Lines whose message is exactly `message`.
std::size_t reports(const LogCapture& log, const std::string& message) {
    // Counting rather than only testing presence also catches a report that is logged twice.
    std::size_t n = 0;
    for (const auto& line : log.lines()) {
        if (line.ends_with("er: " + message)) ++n;
    }
    return n;
}

std::string opt(const std::optional<std::u16string>& s) { return s ? "\"" + u8(*s) + "\"" : "none"; }

// Converts to UTF-8 so that vector comparisons print readably on failure.
std::vector<std::string> u8s(const std::vector<std::u16string>& v) {
    std::vector<std::string> out;
    for (const auto& s : v) out.push_back(u8(s));
    return out;
}

// Used as a length, kMax would overflow location + length in signed arithmetic. The cases that use
// it still expect a defined answer.
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();

}  // namespace

// ---- Measuring and testing ----

TEST(StringMeasure, RangesCountCodeUnitsAndNeverOverflow) {
    // Lengths and ranges count UTF-16 units, so the emoji's surrogate pair counts as 2.
    const std::u16string s = u"a😀b";  // 4 code units
    EXPECT_EQ(zendle::length(s), 4);
    EXPECT_EQ(zendle::nsRange(s), (fnd::Range{0, 4}));
    struct Case {
        fnd::Range r;
        bool contained;
    } cases[] = {{{0, 4}, true}, {{4, 0}, true}, {{1, 2}, true}, {{3, 2}, false},
                 {{-1, 1}, false}, {{1, -1}, false}, {{5, 0}, false}, {{1, kMax}, false}};
    // A range fits only if its location and length are non-negative and location + length is at
    // most 4. {4, 0} is the empty range at the end and fits, {3, 2} ends at 5 and does not, and
    // {1, kMax} is refused without overflowing.
    for (const auto& c : cases) EXPECT_EQ(zendle::containsRange(s, c.r), c.contained) << fnd::toString(c.r);
}

TEST(StringMeasure, ValueDigitsCaseAndCandidates) {
    // A trailing tab survives trimming, so a blank text ending in a tab has a value.
    EXPECT_TRUE(zendle::hasVal(u" \tx\t"));
    EXPECT_TRUE(zendle::hasVal(u"  \t"));
    // A newline, U+3000 and U+00A0 all trim away, leaving no value.
    EXPECT_FALSE(zendle::hasVal(u"  \n"));
    EXPECT_FALSE(zendle::hasVal(u""));
    EXPECT_FALSE(zendle::hasVal(u"\u3000\u00A0"));

    // isAllDigits is true for the empty text and accepts any Unicode decimal digit, but not
    // letters or a decimal point.
    EXPECT_TRUE(zendle::isAllDigits(u""));
    EXPECT_TRUE(zendle::isAllDigits(u"0123"));
    EXPECT_TRUE(zendle::isAllDigits(u"\u0661\u0662"));  // Arabic-Indic digits
    EXPECT_FALSE(zendle::isAllDigits(u"12a"));
    EXPECT_FALSE(zendle::isAllDigits(u"1.5"));

    // A missing other text never equals. The comparison folds case fully, so "ß" matches "SS".
    EXPECT_FALSE(zendle::caseInsensitiveEquals(u"abc", std::nullopt));
    EXPECT_TRUE(zendle::caseInsensitiveEquals(u"Straße", u"STRASSE"));
    EXPECT_FALSE(zendle::caseInsensitiveEquals(u"abc", u"abd"));

    // List order wins over position in the text; empty candidates never match.
    EXPECT_EQ(zendle::firstRange(u"ab", {u"b", u"a"}), (fnd::Range{1, 1}));
    // The empty candidate is skipped and "x" is absent, so "a" at {0, 1} is the answer.
    EXPECT_EQ(zendle::firstRange(u"ab", {u"", u"x", u"a"}), (fnd::Range{0, 1}));
    EXPECT_EQ(zendle::firstRange(u"ab", {u"x"}), std::nullopt);

    // An empty text is one line. U+2028 and U+2029 count as separators like LF, so a trailing
    // U+2029 still adds a line.
    EXPECT_EQ(zendle::numOfLines(u""), 1);
    EXPECT_EQ(zendle::numOfLines(u"a\nb"), 2);
    EXPECT_EQ(zendle::numOfLines(u"a\r\nb"), 3);  // CR LF separates twice
    EXPECT_EQ(zendle::numOfLines(u"a\u2028b\u2029"), 3);

    // firstLineEquals compares only up to the first line feed. With true it first trims leading
    // newlines and spaces, so "\n title" matches "title".
    EXPECT_TRUE(zendle::firstLineEquals(u"title\nbody", u"title\nother"));
    EXPECT_FALSE(zendle::firstLineEquals(u"\n title\nbody", u"title"));
    EXPECT_TRUE(zendle::firstLineEquals(u"\n title\nbody", u"title", true));
}

// The boundary check looks at a few units around the point; the whole-text walk is the
// reference. The text mixes every kind of cluster the rules join, including runs longer
// than the check's look-back (flags, modifiers, combining marks).
TEST(StringBoundary, AgreesWithTheWholeTextWalkAtEveryOffset) {
    std::u16string flags, thumbs, marks;
    for (int i = 0; i < 41; ++i) flags += u"🇨🇳";  // odd number of flags: parity matters
    for (int i = 0; i < 60; ++i) thumbs += u"👍🏽";
    for (int i = 0; i < 200; ++i) marks += u"\u0301";
    // The text mixes CJK, combining accents, a ZWJ family, CR LF, flag pairs, Hangul jamo, an
    // Indic conjunct, 41 flags followed by a lone regional indicator, 60 toned thumbs and 200
    // combining marks. Every offset therefore tests a different look-back case.
    const std::u16string text = u"Hello 世界 e\u0301 👨‍👩‍👧 x\r\ny 🇺🇸🇬🇧 \u1100\u1161\u11A8 क्ष 😀" + flags + u"🇺" +
                                u" a" + thumbs + u"b" + u"a" + marks + u"\u200D😀 ok\n" + flags + u"\u0301";
    const auto bounds = fnd::graphemeBoundaries(text);
    // The vector has one slot per offset, from 0 to the text's length, and each boundary from the
    // whole-text walk is marked true.
    std::vector<bool> expected(text.size() + 1, false);
    for (auto b : bounds) expected[b] = true;
    for (std::size_t k = 0; k <= text.size(); ++k) {
        ASSERT_EQ(zendle::isCharBoundary(text, k), expected[k]) << "offset " << k;
    }
    // An offset past the end is never a boundary.
    EXPECT_FALSE(zendle::isCharBoundary(text, text.size() + 1));
}

// ---- Cutting ----

TEST(StringCut, SubstringByRange) {
    LogCapture log;
    struct Case {
        std::u16string text;
        fnd::Range r;
        std::optional<std::u16string> expected;
    } cases[] = {
        {u"abc", {1, 10}, u"bc"},
        {u"abc", {3, 0}, u""},
        {u"abc", {3, 5}, u""},
        {u"abc", {9, 1}, u""},
        {u"abc", {1, kMax}, u"bc"},
        {u"a😀b", {1, 2}, u"😀"},
        {u"a😀b", {0, 2}, std::nullopt},   // first half of the emoji
        {u"a😀b", {2, 2}, std::nullopt},   // second half
        {u"a😀b", {2, 0}, u""},            // an empty piece breaks nothing
        {u"x👍🏽y", {1, 2}, std::nullopt},   // the thumb without its skin tone
        {u"x\r\ny", {0, 2}, std::nullopt},  // CR without its LF
        {u"e\u0301e", {0, 1}, std::nullopt},  // a letter without its accent, even when the letter occurs alone
        {u"a \u0301", {1, 1}, u" "},        // a single space is always given
    };
    // substring clamps a range that runs past the end and gives "" for a start at or past the end.
    // It gives none when either end of the range would split a grapheme cluster.
    for (const auto& c : cases) {
        EXPECT_EQ(opt(zendle::substring(c.text, c.r, "test")), opt(c.expected)) << u8(c.text) << " " << fnd::toString(c.r);
    }
    // None of these cases logs; only the negative inputs below report.
    EXPECT_TRUE(log.lines().empty());

    // A negative location gives none and one report. A negative length gives the empty text and a
    // report that quotes the text itself.
    EXPECT_EQ(zendle::substring(u"abc", {-1, 2}), std::nullopt);
    EXPECT_EQ(reports(log, "substring with nsRange:{-1, 2} lowerBound < 0"), 1u);
    EXPECT_EQ(opt(zendle::substring(u"abc", {1, -3})), "\"\"");
    EXPECT_EQ(reports(log, "substring len < 0 - -3 nsRange:{1, -3}, nsStr.length:3 nsRange.lowerBound:1 nsString:abc"), 1u);
}

// Long texts get the same split check as short ones, at the same cost per call.
TEST(StringCut, SubstringByRangeRefusesSplitCharactersInLongTexts) {
    std::u16string text;
    while (text.size() < 5000) text += u"Notes 笔记 ok 👨‍👩‍👧 🇨🇳 ";
    // The search starts past offset 3000, so the check runs deep inside a long text, where it must
    // still see the whole cluster.
    const std::size_t family = text.find(u"👨", 3000);
    ASSERT_NE(family, std::u16string::npos);
    const auto loc = static_cast<fnd::Index>(family);
    EXPECT_EQ(zendle::substring(text, {loc, 1}), std::nullopt);      // half a surrogate pair
    EXPECT_EQ(zendle::substring(text, {loc, 2}), std::nullopt);      // the man without his family
    EXPECT_EQ(zendle::substring(text, {loc + 1, 4}), std::nullopt);  // starts inside the pair
    // The family is 8 units, three surrogate pairs and two joiners, so {loc, 8} covers exactly the
    // whole cluster.
    EXPECT_EQ(opt(zendle::substring(text, {loc, 8})), opt(u"👨‍👩‍👧"));
    const auto flag = static_cast<fnd::Index>(text.find(u"🇨🇳", 4000));
    EXPECT_EQ(zendle::substring(text, {flag, 2}), std::nullopt);  // one regional indicator
    // A flag is two regional indicators, four units; half of it is refused.
    EXPECT_EQ(opt(zendle::substring(text, {flag, 4})), opt(u"🇨🇳"));
}

TEST(StringCut, SubstringToCountsCharacters) {
    LogCapture log;
    const std::u16string hello = u"Hello world";  // 11 characters
    struct Case {
        std::int64_t n;
        bool epsilon;
        std::u16string expected;
    } cases[] = {{7, true, u"Hello w..."}, {8, true, u"Hello world"}, {5, false, u"Hello"},
                 {11, false, u"Hello world"}, {0, true, u""}, {-2, false, u""}};
    // substringTo counts characters. With epsilon true, a cut that would leave three characters or
    // fewer returns the whole text: n = 8 plus "..." reaches 11, the full length, while n = 7
    // gives "Hello w...". Zero and negative counts give the empty text without a report.
    for (const auto& c : cases) EXPECT_EQ(u8(zendle::substringTo(hello, c.n, c.epsilon)), u8(c.expected)) << c.n;
    EXPECT_TRUE(log.lines().empty());

    // Asking for more characters than exist returns the text and logs a report. A fourth argument
    // of true suppresses that report, so the log stays at one line.
    EXPECT_EQ(u8(zendle::substringTo(hello, 20)), u8(hello));
    EXPECT_EQ(reports(log, "substring to:20 but count:11 - returning self"), 1u);
    EXPECT_EQ(u8(zendle::substringTo(hello, 20, false, true)), u8(hello));
    EXPECT_EQ(log.lines().size(), 1u);

    // The toned thumb, the family and CR LF are one character each, so a count of 3 keeps all
    // three before the ellipsis.
    EXPECT_EQ(u8(zendle::substringTo(u"👍🏽👨‍👩‍👧\r\nabcdef", 3, true)), u8(u"👍🏽👨‍👩‍👧\r\n..."));
}

TEST(StringCut, SubstringFromCountsCharacters) {
    LogCapture log;
    const std::u16string s = u"a😀b";
    // substringFrom takes a start and an optional length in characters. Lengths past the end are
    // clamped, and a start at or past the end gives the empty text silently.
    EXPECT_EQ(u8(zendle::substringFrom(s, 1, 1)), u8(u"😀"));
    EXPECT_EQ(u8(zendle::substringFrom(s, 1)), u8(u"😀b"));
    EXPECT_EQ(u8(zendle::substringFrom(s, 1, 100)), u8(u"😀b"));
    EXPECT_EQ(u8(zendle::substringFrom(s, 1, kMax)), u8(u"😀b"));
    EXPECT_EQ(u8(zendle::substringFrom(s, 3)), "");
    EXPECT_EQ(u8(zendle::substringFrom(s, 7, 1)), "");
    EXPECT_EQ(u8(zendle::substringFrom(s, 0, 0)), "");
    EXPECT_TRUE(log.lines().empty());

    // A negative start or length gives the empty text with a report naming both values; a missing
    // length prints as nil.
    EXPECT_EQ(u8(zendle::substringFrom(s, -1)), "");
    EXPECT_EQ(reports(log, "substring from negative:-1 length:nil"), 1u);
    EXPECT_EQ(u8(zendle::substringFrom(s, -1, 2)), "");
    EXPECT_EQ(reports(log, "substring from negative:-1 length:2"), 1u);
    EXPECT_EQ(u8(zendle::substringFrom(s, 0, -2)), "");
    EXPECT_EQ(reports(log, "substring length negative:-2 from:0"), 1u);
}

TEST(StringLines, FirstLastAndFromLine) {
    LogCapture log;
    EXPECT_EQ(u8(zendle::firstLine(u"one\ntwo")), "one");
    // Without trimming, a leading line feed makes the first line empty.
    EXPECT_EQ(u8(zendle::firstLine(u"\n one\ntwo")), "");
    EXPECT_EQ(u8(zendle::firstLine(u"\n one\ntwo", true)), "one");
    EXPECT_EQ(u8(zendle::firstLine(u"single")), "single");

    struct LastCase {
        std::u16string text;
        bool trimmed;
        std::string expected;
    } lasts[] = {
        {u"one\ntwo\n", false, "two"},
        {u"one\ntwo\n\n", false, ""},
        {u"one\ntwo\n\n", true, "two"},
        {u"one\ntwo \uFFFC\n", true, "two "},
        {u"one\ntwo ", true, "two "},  // not ending in a line feed: used as it is
        {u"one\r\ntwo\r\n", false, "two"},
        {u"single", false, "single"},
    };
    // lastLine ignores one trailing line break. With trimming it also drops trailing blank lines
    // and U+FFFC but keeps an ordinary trailing space.
    for (const auto& c : lasts) EXPECT_EQ(u8(zendle::lastLine(c.text, c.trimmed)), c.expected) << u8(c.text);

    const std::u16string three = u"one\ntwo\nthree";
    EXPECT_EQ(u8(zendle::fromLine(three, 1)), u8(three));
    EXPECT_EQ(u8(zendle::fromLine(three, 2)), "two\nthree");
    EXPECT_EQ(u8(zendle::fromLine(three, 3)), "three");
    EXPECT_EQ(u8(zendle::fromLine(three, 4)), "");
    EXPECT_EQ(u8(zendle::fromLine(u"\n one\n two \n", 2, true)), "two");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(u8(zendle::fromLine(three, 0)), "");
    EXPECT_EQ(reports(log, "Expect at least 1"), 1u);
}

TEST(StringLines, LineRangeAndNonEmptyLines) {
    LogCapture log;
    const std::u16string s = u"ab\ncd\r\nef";
    // A range widens to whole lines including their terminators. Offset 4 lies in "cd\r\n", which
    // is {3, 4}, and {0, 4} spans two lines, which is {0, 7}. The end offset 9 belongs to "ef",
    // which is {7, 2}. Ranges outside the text give none, silently.
    EXPECT_EQ(zendle::lineRangeFor(s, {4, 0}), (fnd::Range{3, 4}));
    EXPECT_EQ(zendle::lineRangeFor(s, {0, 4}), (fnd::Range{0, 7}));
    EXPECT_EQ(zendle::lineRangeFor(s, {9, 0}), (fnd::Range{7, 2}));
    EXPECT_EQ(zendle::lineRangeFor(s, {8, 2}), std::nullopt);
    EXPECT_EQ(zendle::lineRangeFor(s, {-1, 1}), std::nullopt);
    EXPECT_EQ(zendle::lineRangeFor(s, {1, kMax}), std::nullopt);
    EXPECT_TRUE(log.lines().empty());

    // The text is split on LF, CR LF and U+2028, each piece is trimmed including U+3000, and
    // pieces left empty are dropped.
    EXPECT_EQ(u8s(zendle::nonEmptyLines(u"\n first \n\n \u3000\r\nsecond\u2028 third")),
              (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_TRUE(zendle::nonEmptyLines(u" \n ").empty());
}

TEST(StringCut, RemovingPrefixAndSuffixTakeWholeCharacters) {
    struct Case {
        std::u16string text, affix;
        std::string withoutPrefix, withoutSuffix;
    } cases[] = {
        {u"abc", u"abc", "", ""},
        {u"abc", u"ab", "c", "abc"},
        {u"abc", u"bc", "abc", "a"},
        {u"abc", u"x", "abc", "abc"},
        {u"abc", u"", "abc", "abc"},
        {u"e\u0301x", u"e", u8(u"e\u0301x"), u8(u"e\u0301x")},  // "e" is not the first character "é"
        {u"👍🏽", u"👍", u8(u"👍🏽"), u8(u"👍🏽")},
    };
    // An affix is removed only when it covers whole characters. "e" is only part of "é" and 👍 is
    // only part of the toned thumb, so both texts stay unchanged, and an empty affix removes
    // nothing.
    for (const auto& c : cases) {
        EXPECT_EQ(u8(zendle::removingPrefix(c.text, c.affix)), c.withoutPrefix) << u8(c.text) << " / " << u8(c.affix);
        EXPECT_EQ(u8(zendle::removingSuffix(c.text, c.affix)), c.withoutSuffix) << u8(c.text) << " / " << u8(c.affix);
    }
}

// ---- Trimming and cleaning ----

TEST(StringTrim, ModesAndFlags) {
    LogCapture log;
    struct Case {
        std::u16string text;
        bool front, end, onlyNewline, commas, special;
        std::u16string expected;
    } cases[] = {
        // two-sided
        {u" \tx\t", false, false, false, false, false, u"x\t"},
        {u"  \t", false, false, false, false, false, u"\t"},
        {u"\n x \n", false, false, false, false, false, u"x"},
        {u"\n x \n", false, false, true, false, false, u" x "},
        {u"x\t\n", false, false, false, false, false, u"x"},
        {u"x\t", false, false, true, false, false, u"x\t"},  // the tab was never trimmed: not doubled
        // front only: line feeds and U+0020
        {u"\n\n", true, false, false, false, false, u"\n\n"},
        {u"\t x", true, false, false, false, false, u"\t x"},
        {u" \n x ", true, false, false, false, false, u"x "},
        {u"\n x", true, false, true, false, false, u" x"},
        {u"\u00A0x", true, false, false, false, false, u"\u00A0x"},
        {u" \u0301x", true, false, false, false, false, u" \u0301x"},  // the space carries a mark
        // end only
        {u"\n\n", false, true, false, false, false, u""},
        {u"x \n ", false, true, false, false, false, u"x"},
        {u"x \n", false, true, true, false, false, u"x "},
        {u"x\r\n", false, true, false, false, false, u"x\r\n"},  // CR LF is not a line feed
        {u"x\t ", false, true, false, false, false, u"x\t"},
        // trailing commas
        {u"a,\uFF0C,", false, false, false, true, false, u"a"},
        {u",", false, false, false, true, false, u","},
        {u",,", false, false, false, true, false, u","},
        {u"a, ", false, false, false, true, false, u"a"},
        // special characters
        {u" a\uFFFCb\n\uFE0Fc ", false, false, false, false, true, u"ab\nc"},
    };
    // By default both ends lose spaces and newlines but not tabs. frontOnly removes only LF and
    // U+0020 and stops at a space carrying a mark, and endOnly stops at a tab or a CR LF. Trailing
    // ASCII and fullwidth commas go, but a text of only commas keeps one. The special flag removes
    // U+FFFC and a variation selector after a newline.
    for (const auto& c : cases) {
        EXPECT_EQ(u8(zendle::trimmed(c.text, c.front, c.end, c.onlyNewline, c.commas, c.special)), u8(c.expected))
            << "'" << u8(c.text) << "' front:" << c.front << " end:" << c.end << " nl:" << c.onlyNewline;
    }
    EXPECT_TRUE(log.lines().empty());

    // Asking for both frontOnly and endOnly trims both ends and logs one report.
    EXPECT_EQ(u8(zendle::trimmed(u" x ", true, true)), "x");
    EXPECT_EQ(reports(log, "trimmed shouldn't have both frontOnly & endOnly"), 1u);
}

TEST(StringTrim, RemovingSpecialCharsDropsAttachmentsAndBrokenCharacters) {
    LogCapture log;
    // U+FFFC attachment characters are dropped silently, while each U+FFFD is dropped with one
    // report.
    EXPECT_EQ(u8(zendle::removingSpecialChars(u"a\uFFFCb\uFFFC")), "ab");
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(u8(zendle::removingSpecialChars(u"a\uFFFDb\uFFFD")), "ab");
    EXPECT_EQ(reports(log, "Malformed utf16 (e.g. broken emoji)"), 2u);

    // Halves of a pair left by a bad cut read as replacement characters.
    log.clear();
    const std::u16string broken = std::u16string(u"x") + char16_t(0xD83D) + u"y" + char16_t(0xDE00);
    // The lone high and low surrogates each read as one malformed character, hence two reports.
    EXPECT_EQ(u8(zendle::removingSpecialChars(broken)), "xy");
    EXPECT_EQ(reports(log, "Malformed utf16 (e.g. broken emoji)"), 2u);

    // Whole emoji, joiners and variation selectors elsewhere are kept.
    log.clear();
    const std::u16string kept = u"👨‍👩‍👧 ❤\uFE0F \u200Bz";
    EXPECT_EQ(u8(zendle::removingSpecialChars(kept)), u8(kept));
    // A variation selector right after a line feed has nothing to modify and is removed, while the
    // newlines stay.
    EXPECT_EQ(u8(zendle::removingSpecialChars(u"a\n\uFE0F\n\uFE0Fb")), "a\n\nb");
    EXPECT_TRUE(log.lines().empty());
}

// ---- Replacing ----

TEST(StringReplace, RangeFormsCheckTheirRange) {
    LogCapture log;
    struct Case {
        fnd::Range r;
        std::u16string with;
        std::string expected;
    } cases[] = {{{1, 3}, u"", "ho"}, {{0, 0}, u">", ">hello"}, {{5, 0}, u"!", "hello!"}, {{1, 1}, u"😀", "h😀llo"}};
    for (const auto& c : cases) {
        std::u16string s = u"hello";
        // The text from location to location + length is replaced, so {5, 0} appends at the end
        // and {0, 0} inserts at the front.
        zendle::replaceRange(s, c.r, c.with);
        EXPECT_EQ(u8(s), c.expected) << fnd::toString(c.r);
    }
    EXPECT_TRUE(log.lines().empty());

    // A range that is past the end, negative, overflowing or NotFound leaves the text as it is and
    // logs the range together with the text.
    for (fnd::Range bad : {fnd::Range{3, 5}, fnd::Range{-1, 1}, fnd::Range{1, kMax}, fnd::Range{fnd::NotFound, 0}}) {
        std::u16string s = u"hello";
        zendle::replaceRange(s, bad, u"x");
        EXPECT_EQ(u8(s), "hello");
        EXPECT_EQ(reports(log, "replaceRange:" + fnd::toString(bad) + " but doesn't contain. self:hello"), 1u);
    }

    std::u16string s = u"hello";
    // This form takes a half-open interval, so 1..<3 covers "el". A reversed interval or one past
    // the end is refused with a report.
    zendle::replaceRange(s, 1, 3, u"EE");
    EXPECT_EQ(u8(s), "hEElo");
    zendle::replaceRange(s, 2, 1, u"x");
    zendle::replaceRange(s, 0, 9, u"x");
    EXPECT_EQ(u8(s), "hEElo");
    EXPECT_EQ(reports(log, "replaceRange outOfRange range:2..<1 self:hEElo"), 1u);
    EXPECT_EQ(reports(log, "replaceRange outOfRange range:0..<9 self:hEElo"), 1u);

    auto regex = fnd::Regex::make(u"l+");
    ASSERT_TRUE(regex);
    std::u16string t = u"hello";
    // A regex match's range is accepted directly, so "ll" becomes "L".
    zendle::replaceRange(t, *regex->firstMatch(t), u"L");
    EXPECT_EQ(u8(t), "heLo");

    EXPECT_EQ(u8(zendle::replaceAll(u"a.b..c", u".", u"-")), "a-b--c");
    // An empty search text leaves the text unchanged.
    EXPECT_EQ(u8(zendle::replaceAll(u"abc", u"", u"-")), "abc");
}

// ---- Comma lists ----

TEST(StringComma, CompsAppendAndRemove) {
    // The text is split on commas and blank pieces are dropped, but the spaces around the
    // remaining pieces are kept.
    EXPECT_EQ(u8s(zendle::commaComps(u" a, ,b ,,")), (std::vector<std::string>{" a", "b "}));
    EXPECT_TRUE(zendle::commaComps(u"").empty());

    struct AppendCase {
        std::u16string list, item;
        bool avoidDupe;
        std::string expected;
    } appends[] = {
        {u"", u"a", true, "a"},
        {u"a", u"b", false, "a,b"},
        {u"a,b", u"b", false, "a,b,b"},
        {u"a,b", u"b", true, "a,b"},
        {u"a,b", u"a", true, "a,b"},
        {u"a,b,c", u"b,c", true, "a,b,c"},
        // A tag that is only part of another tag is a new tag: it must not be lost.
        {u"ab,c", u"b", true, "ab,c,b"},
        {u"work,homework", u"work", true, "work,homework"},
        {u"homework", u"work", true, "homework,work"},
    };
    // The item is added after a comma, or alone to an empty list. With avoidDupe, an item already
    // present as whole pieces is skipped, including a comma-joined item such as "b,c".
    for (const auto& c : appends) {
        std::u16string s = c.list;
        zendle::commaAppend(s, c.item, c.avoidDupe);
        EXPECT_EQ(u8(s), c.expected) << u8(c.list) << " + " << u8(c.item);
    }

    struct RemoveCase {
        std::u16string list, item;
        std::string expected;
    } removes[] = {
        {u"a,,b", u"b", "a"},
        {u"a,,b", u"x", "a,,b"},   // not contained: untouched
        {u"a,,b", u"a,", "a,b"},   // contained, no piece equal: the list is tidied
        {u"b,a,b", u"b", "a"},
        {u"", u"a", ""},
    };
    for (const auto& c : removes) {
        std::u16string s = c.list;
        // Every piece equal to the item is deleted and the list is rewritten without empty pieces.
        // An item not found anywhere in the text leaves the list untouched.
        zendle::commaRemove(s, c.item);
        EXPECT_EQ(u8(s), c.expected) << u8(c.list) << " - " << u8(c.item);
    }
}

// ---- Paths ----

TEST(StringPath, PathOperationsKeepNonAsciiNames) {
    const std::u16string p = u"/笔记/日记.md";
    // Path helpers split on "/" and on the last dot and treat non-ASCII names like any other.
    // pathComponents keeps the root "/" as a component of its own.
    EXPECT_EQ(u8(zendle::lastPathComponent(p)), "日记.md");
    EXPECT_EQ(u8(zendle::pathExtension(p)), "md");
    EXPECT_EQ(u8(zendle::deletingLastPathComponent(p)), "/笔记");
    EXPECT_EQ(u8(zendle::deletingPathExtension(p)), "/笔记/日记");
    EXPECT_EQ(u8s(zendle::pathComponents(p)), (std::vector<std::string>{"/", "笔记", "日记.md"}));
    EXPECT_EQ(u8(zendle::stringByAppendingPathComponent(u"/笔记", u"图.png")), "/笔记/图.png");
    // Appending an extension returns an optional, and here it has a value.
    EXPECT_EQ(opt(zendle::stringByAppendingPathExtension(u"/笔记/日记", u"md")), "\"/笔记/日记.md\"");
}
