// The diff model, its clean-ups and the diff computation.
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Merger/DiffMatchPatch.h"
#include "tests/Zendle/Merger/MergerTestSupport.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"
#include "tests/support/TestSupport.h"

namespace zendle {
// Line breaks and other controls as \uXXXX.
inline std::u16string escapeForTest(std::u16string_view s) {
    std::u16string out;
    for (char16_t c : s) {
        // Printable ASCII passes through; everything else, lone surrogates included, is escaped so
        // a failing text stays readable.
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(c);
        } else {
            static const char16_t hex[] = u"0123456789abcdef";
            out += u"\\u";
            for (int k = 12; k >= 0; k -= 4) out.push_back(hex[(c >> k) & 0xF]);
        }
    }
    return out;
}
}  // namespace zendle

namespace {

using zendle::Diff;
using zendle::DiffMatchPatch;
using zendle::Diffs;
using zendle::Operation;

using zendle_test::del;
using zendle_test::eq;
using zendle_test::exact;
using zendle_test::ins;

TEST(DiffMeasures, CommonPrefixSuffixAndOverlap) {
    const DiffMatchPatch dmp;
    // Prefix and suffix are counted in UTF-16 units up to the first mismatch; a text that is
    // wholly a prefix of the other gives its own length.
    EXPECT_EQ(dmp.diff_commonPrefix(u"abc", u"xyz"), 0);
    EXPECT_EQ(dmp.diff_commonPrefix(u"1234abcdef", u"1234xyz"), 4);
    EXPECT_EQ(dmp.diff_commonPrefix(u"1234", u"1234xyz"), 4);
    EXPECT_EQ(dmp.diff_commonSuffix(u"abc", u"xyz"), 0);
    EXPECT_EQ(dmp.diff_commonSuffix(u"abcdef1234", u"xyz1234"), 4);
    EXPECT_EQ(dmp.diff_commonSuffix(u"1234", u"xyz1234"), 4);

    EXPECT_EQ(dmp.diff_commonOverlap(u"", u"abcd"), 0);
    EXPECT_EQ(dmp.diff_commonOverlap(u"abcd", u""), 0);
    // The overlap is the longest end of the first text that also starts the second, and it is 0
    // when either text is empty. For 123456xxx and xxxabcd that is xxx, 3.
    EXPECT_EQ(dmp.diff_commonOverlap(u"abc", u"abcd"), 3);
    EXPECT_EQ(dmp.diff_commonOverlap(u"123456", u"abcd"), 0);
    EXPECT_EQ(dmp.diff_commonOverlap(u"123456xxx", u"xxxabcd"), 3);
    // Exact units: a ligature is not its letters.
    EXPECT_EQ(dmp.diff_commonOverlap(u"fi", u"\ufb01i"), 0);
    // A later, longer overlap wins over the first short one.
    EXPECT_EQ(dmp.diff_commonOverlap(u"xabab", u"ababy"), 4);
    // Half of a surrogate pair is a unit of its own.
    EXPECT_EQ(dmp.diff_commonPrefix(u"a\U0001F600", u"a\U0001F601"), 2);
}

TEST(DiffMeasures, XIndexLevenshteinAndTexts) {
    const DiffMatchPatch dmp;
    // Inside an insertion-shifted stretch, and inside a deleted stretch (maps to its start).
    EXPECT_EQ(dmp.diff_xIndex({del(u"a"), ins(u"1234"), eq(u"xyz")}, 2), 5);
    // Location 3 is inside the deleted 1234, so it maps to where the deletion starts in text2,
    // just after the a: 1.
    EXPECT_EQ(dmp.diff_xIndex({eq(u"a"), del(u"1234"), eq(u"xyz")}, 3), 1);
    // Past the end: the totals serve.
    EXPECT_EQ(dmp.diff_xIndex({eq(u"ab"), ins(u"c")}, 5), 6);

    // Touching deletions and insertions cost the larger of their lengths, max(3, 4) = 4. An
    // equality between them keeps them apart, so the third case costs 3 + 4 = 7.
    EXPECT_EQ(dmp.diff_levenshtein({del(u"abc"), ins(u"1234"), eq(u"xyz")}), 4);
    EXPECT_EQ(dmp.diff_levenshtein({eq(u"xyz"), del(u"abc"), ins(u"1234")}), 4);
    EXPECT_EQ(dmp.diff_levenshtein({del(u"abc"), eq(u"xyz"), ins(u"1234")}), 7);

    // Text1 is rebuilt from equalities and deletions, text2 from equalities and insertions.
    const Diffs diffs = {eq(u"jump"), del(u"s"), ins(u"ed"), eq(u" over "), del(u"the"), ins(u"a"), eq(u" lazy")};
    EXPECT_EQ(dmp.diff_text1(diffs), u"jumps over the lazy");
    EXPECT_EQ(dmp.diff_text2(diffs), u"jumped over a lazy");
}

TEST(DiffCleanup, MergeTable) {
    const DiffMatchPatch dmp;
    struct Case {
        const char* name;
        Diffs in;
        Diffs out;
    };
    // Merging joins runs of one operation, puts each deletion before its insertion, moves a shared
    // prefix or suffix of the two into the neighbouring equalities, and slides a lone edit across
    // an equality it repeats. Trace for prefix and suffix factored: the deletions join to adc
    // against abc; the shared a goes in front and the shared c behind, leaving del d, ins b. In
    // slide left, ba ends with the a before it, so it becomes ab after an empty equality, which is
    // dropped.
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"no change", {eq(u"a"), del(u"b"), ins(u"c")}, {eq(u"a"), del(u"b"), ins(u"c")}},
        {"equalities joined", {eq(u"a"), eq(u"b"), eq(u"c")}, {eq(u"abc")}},
        {"deletions joined", {del(u"a"), del(u"b"), del(u"c")}, {del(u"abc")}},
        {"insertions joined", {ins(u"a"), ins(u"b"), ins(u"c")}, {ins(u"abc")}},
        {"interwoven", {del(u"a"), ins(u"b"), del(u"c"), ins(u"d"), eq(u"e"), eq(u"f")},
         {del(u"ac"), ins(u"bd"), eq(u"ef")}},
        {"insert before delete reordered", {ins(u"x"), del(u"y"), eq(u"z")}, {del(u"y"), ins(u"x"), eq(u"z")}},
        {"prefix and suffix factored", {del(u"a"), ins(u"abc"), del(u"dc")}, {eq(u"a"), del(u"d"), ins(u"b"), eq(u"c")}},
        {"factored into neighbours", {eq(u"x"), del(u"a"), ins(u"abc"), del(u"dc"), eq(u"y")},
         {eq(u"xa"), del(u"d"), ins(u"b"), eq(u"cy")}},
        {"slide left", {eq(u"a"), ins(u"ba"), eq(u"c")}, {ins(u"ab"), eq(u"ac")}},
        {"slide right", {eq(u"c"), ins(u"ab"), eq(u"a")}, {eq(u"ca"), ins(u"ba")}},
        {"slide left twice", {eq(u"a"), del(u"b"), eq(u"c"), del(u"ac"), eq(u"x")}, {del(u"abc"), eq(u"acx")}},
        {"slide right twice", {eq(u"x"), del(u"ca"), eq(u"c"), del(u"b"), eq(u"a")}, {eq(u"xca"), del(u"cba")}},
        {"empty after factoring", {del(u"b"), ins(u"ab"), eq(u"c")}, {ins(u"a"), eq(u"bc")}},
        {"empty equality", {eq(u""), ins(u"a"), eq(u"b")}, {ins(u"a"), eq(u"b")}},
    };
    for (const Case& c : cases) {
        // The cleanup edits in place, so each case works on a copy of its const input.
        Diffs diffs = c.in;
        dmp.diff_cleanupMerge(diffs);
        EXPECT_EQ(diffs, c.out) << c.name;
    }
}

TEST(DiffCleanup, SemanticScoreBoundaries) {
    const DiffMatchPatch dmp;
    // Boundary scores run from 6 at either end of the text, through 5 for a blank line, 4 for a
    // line break, 3 for punctuation before whitespace and 2 for whitespace, down to 1 for another
    // non-alphanumeric unit and 0 inside a word.
    EXPECT_EQ(dmp.diff_cleanupSemanticScore(u"", u"x"), 6);
    EXPECT_EQ(dmp.diff_cleanupSemanticScore(u"x", u""), 6);
    EXPECT_EQ(dmp.diff_cleanupSemanticScore(u"a\n\n", u"\nb"), 5);
    EXPECT_EQ(dmp.diff_cleanupSemanticScore(u"a\r\n\r\n", u"b"), 5);
    EXPECT_EQ(dmp.diff_cleanupSemanticScore(u"a\n", u"b"), 4);
    EXPECT_EQ(dmp.diff_cleanupSemanticScore(u"a,", u" b"), 3);
    EXPECT_EQ(dmp.diff_cleanupSemanticScore(u"a ", u"b"), 2);
    EXPECT_EQ(dmp.diff_cleanupSemanticScore(u"a\u3000", u"b"), 2);  // ideographic space
    EXPECT_EQ(dmp.diff_cleanupSemanticScore(u"a-", u"b"), 1);
    EXPECT_EQ(dmp.diff_cleanupSemanticScore(u"a\u4e2d", u"b"), 1);  // not an ASCII letter
    EXPECT_EQ(dmp.diff_cleanupSemanticScore(u"ab", u"cd"), 0);
    // Anchors match at every line: a blank line anywhere before a line end counts, not only
    // at the very end of the text.
    EXPECT_EQ(dmp.diff_cleanupSemanticScore(u"x\n\n\nyy\n", u"b"), 5);
    EXPECT_EQ(dmp.diff_cleanupSemanticScore(u"x\n\nyy\n", u"b"), 4);
    // On the right side a blank line needs two line feeds right after a line start. The first text
    // has them after its second line feed; the next has only one line feed there before b.
    EXPECT_EQ(dmp.diff_cleanupSemanticScore(u"a", u"\nyy\n\n\nb"), 5);
    EXPECT_EQ(dmp.diff_cleanupSemanticScore(u"a", u"\nyy\n\nb"), 4);
}

// The engine's boundary classes agree with ICU's matching of the five expressions, compiled
// case-insensitively with anchors at every line, for every UTF-16 unit.
TEST(DiffCleanup, BoundaryClassesMatchIcuForEveryUnit) {
    using fnd::Regex;
    const unsigned options = Regex::caseInsensitive | Regex::anchorsMatchLines;
    const auto nonAlnum = Regex::make(u"[^a-zA-Z0-9]", options);
    const auto space = Regex::make(u"\\s", options);
    const auto lineBreak = Regex::make(u"[\\r\\n]", options);
    ASSERT_TRUE(nonAlnum && space && lineBreak);
    const DiffMatchPatch dmp;
    int mismatches = 0;
    // Stops after ten mismatches to keep a failure report short.
    for (unsigned u = 0; u <= 0xFFFF && mismatches < 10; ++u) {
        const std::u16string c(1, static_cast<char16_t>(u));
        const bool na = nonAlnum->firstMatch(c).has_value();
        // The classes nest: whitespace is also non-alphanumeric and a line break is also
        // whitespace, so each narrower test runs only when the wider one matched.
        const bool ws = na && space->firstMatch(c).has_value();
        const bool lb = ws && lineBreak->firstMatch(c).has_value();
        // The unit after a letter: blank lines cannot occur in a one-unit text.
        const int expected = lb ? 4 : ws ? 2 : na ? 1 : 0;
        const int got = dmp.diff_cleanupSemanticScore(u"a", c);
        if (got != expected) {
            ++mismatches;
            ADD_FAILURE() << "unit " << std::hex << u << ": " << got << " != " << expected;
        }
    }
}

TEST(DiffCleanup, BlankLineTestsMatchIcuOnRandomTexts) {
    using fnd::Regex;
    const unsigned options = Regex::caseInsensitive | Regex::anchorsMatchLines;
    const auto blankEnd = Regex::make(u"\\n\\r?\\n$", options);
    const auto blankStart = Regex::make(u"^\\r?\\n\\r?\\n", options);
    ASSERT_TRUE(blankEnd && blankStart);
    const DiffMatchPatch dmp;
    // Mixes a letter with \r, \n and other units that ICU counts as line terminators, such as the
    // line separator, NEL, form feed and vertical tab.
    const std::u16string alphabet = u"a\r\n\n\u2028\u0085\f\v";
    // A fixed seed keeps the 4000 texts the same on every run.
    std::mt19937 rng(7);
    for (int round = 0; round < 4000; ++round) {
        std::u16string s;
        const int n = 1 + static_cast<int>(rng() % 9);
        for (int k = 0; k < n; ++k) s.push_back(alphabet[rng() % alphabet.size()]);
        // With a line feed on the other side the score is 5 exactly when a blank line is
        // found in the text under test, else 4.
        const std::u16string one = s + u"\n";
        EXPECT_EQ(dmp.diff_cleanupSemanticScore(one, u"b") == 5, blankEnd->firstMatch(one).has_value())
            << fnd::u8(zendle::escapeForTest(one));
        const std::u16string two = u"\n" + s;
        EXPECT_EQ(dmp.diff_cleanupSemanticScore(u"b", two) == 5, blankStart->firstMatch(two).has_value())
            << fnd::u8(zendle::escapeForTest(two));
    }
}

TEST(DiffCleanup, SemanticLosslessTable) {
    const DiffMatchPatch dmp;
    struct Case {
        const char* name;
        Diffs in;
        Diffs out;
    };
    // Lossless cleanup slides an edit that sits between two equalities to the boundary with the
    // best score, and leaves both texts unchanged. In word boundaries the insertion moves one unit
    // left, so both equalities end and start at whole words. An edit that reaches an end empties
    // the equality there, which is then dropped, and on a tie the later position wins.
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"blank lines",
         {eq(u"AAA\r\n\r\nBBB"), ins(u"\r\nDDD\r\n\r\nBBB"), eq(u"\r\nEEE")},
         {eq(u"AAA\r\n\r\n"), ins(u"BBB\r\nDDD\r\n\r\n"), eq(u"BBB\r\nEEE")}},
        {"line boundaries",
         {eq(u"AAA\r\nBBB"), ins(u" DDD\r\nBBB"), eq(u" EEE")},
         {eq(u"AAA\r\n"), ins(u"BBB DDD\r\n"), eq(u"BBB EEE")}},
        {"word boundaries",
         {eq(u"The c"), ins(u"ow and the c"), eq(u"at.")},
         {eq(u"The "), ins(u"cow and the "), eq(u"cat.")}},
        {"alphanumeric boundaries",
         {eq(u"The-c"), ins(u"ow-and-the-c"), eq(u"at.")},
         {eq(u"The-"), ins(u"cow-and-the-"), eq(u"cat.")}},
        {"hitting the start", {eq(u"a"), del(u"a"), eq(u"ax")}, {del(u"a"), eq(u"aax")}},
        {"hitting the end", {eq(u"xa"), del(u"a"), eq(u"a")}, {eq(u"xaa"), del(u"a")}},
        {"sentence boundaries",
         {eq(u"The xxx. The "), ins(u"zzz. The "), eq(u"yyy.")},
         {eq(u"The xxx."), ins(u" The zzz."), eq(u" The yyy.")}},
        {"tie moves right", {eq(u"ab"), ins(u"ba"), eq(u"bc")}, {eq(u"abb"), ins(u"ab"), eq(u"c")}},
    };
    for (const Case& c : cases) {
        Diffs diffs = c.in;
        dmp.diff_cleanupSemanticLossless(diffs);
        EXPECT_EQ(diffs, c.out) << c.name;
    }
}

TEST(DiffCleanup, SemanticTable) {
    const DiffMatchPatch dmp;
    struct Case {
        const char* name;
        Diffs in;
        Diffs out;
    };
    // Semantic cleanup folds an equality into its neighbours when it is no longer than the edits
    // on either side. It then splits a deletion and insertion whose overlap is at least half of
    // one of them. Simple elimination: b, 1 unit, lies between 1-unit deletions, so it becomes del
    // abc, ins b. In two overlaps the 1-unit overlap 3 is half of A3, so it is split out. When the
    // insertion's end matches the deletion's start, the insertion goes first.
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"no elimination 1", {del(u"ab"), ins(u"cd"), eq(u"12"), del(u"e")},
         {del(u"ab"), ins(u"cd"), eq(u"12"), del(u"e")}},
        {"no elimination 2", {del(u"abc"), ins(u"ABC"), eq(u"1234"), del(u"wxyz")},
         {del(u"abc"), ins(u"ABC"), eq(u"1234"), del(u"wxyz")}},
        {"simple elimination", {del(u"a"), eq(u"b"), del(u"c")}, {del(u"abc"), ins(u"b")}},
        {"backpass elimination", {del(u"ab"), eq(u"cd"), del(u"e"), eq(u"f"), ins(u"g")},
         {del(u"abcdef"), ins(u"cdfg")}},
        {"multiple eliminations",
         {ins(u"1"), eq(u"A"), del(u"B"), ins(u"2"), eq(u"_"), ins(u"1"), eq(u"A"), del(u"B"), ins(u"2")},
         {del(u"AB_AB"), ins(u"1A2_1A2")}},
        {"word boundaries", {eq(u"The c"), del(u"ow and the c"), eq(u"at.")},
         {eq(u"The "), del(u"cow and the "), eq(u"cat.")}},
        // An overlap of 2 is less than half of 5: nothing to gain.
        {"overlap below half", {del(u"abcxx"), ins(u"xxdef")}, {del(u"abcxx"), ins(u"xxdef")}},
        // A single-unit replacement has no overlap and stays as it is.
        {"one unit each", {del(u"a"), ins(u"b")}, {del(u"a"), ins(u"b")}},
        {"overlap", {del(u"abcxxx"), ins(u"xxxdef")}, {del(u"abc"), eq(u"xxx"), ins(u"def")}},
        {"reverse overlap", {del(u"xxxabc"), ins(u"defxxx")}, {ins(u"def"), eq(u"xxx"), del(u"abc")}},
        {"two overlaps",
         {del(u"abcd1212"), ins(u"1212efghi"), eq(u"----"), del(u"A3"), ins(u"3BC")},
         {del(u"abcd"), eq(u"1212"), ins(u"efghi"), eq(u"----"), del(u"A"), eq(u"3"), ins(u"BC")}},
    };
    for (const Case& c : cases) {
        Diffs diffs = c.in;
        dmp.diff_cleanupSemantic(diffs);
        EXPECT_EQ(diffs, c.out) << c.name;
    }
}

TEST(DiffCleanup, EfficiencyTable) {
    DiffMatchPatch dmp;
    struct Case {
        const char* name;
        int editCost;
        Diffs in;
        Diffs out;
    };
    // An equality is folded when it is shorter than Diff_EditCost with a deletion and an insertion
    // on each side, or shorter than half of it with three edits around it. At cost 4, xyz (3) goes
    // among four edits and x (1 < 2) among three, but xy (2) stays; wxyz (4) stays at cost 4 yet
    // goes at cost 5.
    const std::vector<Case> cases = {
        {"empty", 4, {}, {}},
        {"no elimination", 4, {del(u"ab"), ins(u"12"), eq(u"wxyz"), del(u"cd"), ins(u"34")},
         {del(u"ab"), ins(u"12"), eq(u"wxyz"), del(u"cd"), ins(u"34")}},
        {"four edits", 4, {del(u"ab"), ins(u"12"), eq(u"xyz"), del(u"cd"), ins(u"34")},
         {del(u"abxyzcd"), ins(u"12xyz34")}},
        {"three edits", 4, {ins(u"12"), eq(u"x"), del(u"cd"), ins(u"34")}, {del(u"xcd"), ins(u"12x34")}},
        {"three edits, equality too long", 4, {ins(u"12"), eq(u"xy"), del(u"cd"), ins(u"34")},
         {ins(u"12"), eq(u"xy"), del(u"cd"), ins(u"34")}},
        {"backpass", 4, {del(u"ab"), ins(u"12"), eq(u"xy"), ins(u"34"), eq(u"z"), del(u"cd"), ins(u"56")},
         {del(u"abxyzcd"), ins(u"12xy34z56")}},
        {"high cost", 5, {del(u"ab"), ins(u"12"), eq(u"wxyz"), del(u"cd"), ins(u"34")},
         {del(u"abwxyzcd"), ins(u"12wxyz34")}},
    };
    for (const Case& c : cases) {
        // The engine is not const because the edit cost changes per case.
        dmp.Diff_EditCost = c.editCost;
        Diffs diffs = c.in;
        dmp.diff_cleanupEfficiency(diffs);
        EXPECT_EQ(diffs, c.out) << c.name;
    }
}

TEST(DiffCompute, HalfMatch) {
    DiffMatchPatch dmp;
    // A positive timeout is needed for the half-match shortcut to be tried at all.
    dmp.Diff_Timeout = 1;
    using HM = zendle::HalfMatch;
    // No common stretch reaches half the longer text, so there is no split; for 12345 and 23 the
    // common 23 has 2 units, under half of 5.
    EXPECT_FALSE(dmp.diff_halfMatch(u"1234567890", u"abcdef"));
    EXPECT_FALSE(dmp.diff_halfMatch(u"12345", u"23"));
    // The result holds text1's prefix and suffix, then text2's, then the common middle: 1234567890
    // splits as 12, 345678, 90 and a345678z as a, 345678, z.
    EXPECT_EQ(dmp.diff_halfMatch(u"1234567890", u"a345678z"), (HM{u"12", u"90", u"a", u"z", u"345678"}));
    EXPECT_EQ(dmp.diff_halfMatch(u"a345678z", u"1234567890"), (HM{u"a", u"z", u"12", u"90", u"345678"}));
    EXPECT_EQ(dmp.diff_halfMatch(u"abc56789z", u"1234567890"), (HM{u"abc", u"z", u"1234", u"0", u"56789"}));
    EXPECT_EQ(dmp.diff_halfMatch(u"a23456xyz", u"1234567890"), (HM{u"a", u"xyz", u"1", u"7890", u"23456"}));
    EXPECT_EQ(dmp.diff_halfMatch(u"121231234123451234123121", u"a1234123451234z"),
              (HM{u"12123", u"123121", u"a", u"z", u"1234123451234"}));
    EXPECT_EQ(dmp.diff_halfMatch(u"x-=-=-=-=-=-=-=-=-=-=-=-=", u"xx-=-=-=-=-=-=-="),
              (HM{u"", u"-=-=-=-=-=", u"x", u"", u"x-=-=-=-=-=-=-="}));
    EXPECT_EQ(dmp.diff_halfMatch(u"-=-=-=-=-=-=-=-=-=-=-=-=y", u"-=-=-=-=-=-=-=yy"),
              (HM{u"-=-=-=-=-=", u"", u"", u"y", u"-=-=-=-=-=-=-=y"}));
    // Not optimal, but quick.
    EXPECT_EQ(dmp.diff_halfMatch(u"qHilloHelloHew", u"xHelloHeHulloy"),
              (HM{u"qHillo", u"w", u"x", u"Hulloy", u"HelloHe"}));
    // With unlimited time there is no half-match split.
    dmp.Diff_Timeout = 0;
    EXPECT_FALSE(dmp.diff_halfMatch(u"qHilloHelloHew", u"xHelloHeHulloy"));
}

TEST(DiffCompute, LinesToCharsAndBack) {
    const DiffMatchPatch dmp;
    // Each distinct line, with its terminator, gets one unit code shared by both texts. Codes
    // start at 1, and slot 0 of lineArray stays empty.
    auto coded = dmp.diff_linesToChars(u"alpha\nbeta\nalpha\n", u"beta\nalpha\nbeta\n");
    EXPECT_EQ(coded.chars1, u"\x01\x02\x01");
    EXPECT_EQ(coded.chars2, u"\x02\x01\x02");
    EXPECT_EQ(coded.lineArray, (std::vector<std::u16string>{u"", u"alpha\n", u"beta\n"}));

    coded = dmp.diff_linesToChars(u"", u"alpha\r\nbeta\r\n\r\n\r\n");
    EXPECT_EQ(coded.chars1, u"");
    EXPECT_EQ(coded.chars2, u"\x01\x02\x03\x03");
    EXPECT_EQ(coded.lineArray, (std::vector<std::u16string>{u"", u"alpha\r\n", u"beta\r\n", u"\r\n"}));

    // A last line without a line feed, and lone surrogates as ordinary units.
    coded = dmp.diff_linesToChars(u"a\n\xD800", u"\xDC00\na\n");
    EXPECT_EQ(coded.chars1, u"\x01\x02");
    EXPECT_EQ(coded.chars2, u"\x03\x01");

    // More lines than fit one unit below the surrogates: codes run past 0xD800 and back.
    std::u16string many;
    std::vector<std::u16string> lines{u""};
    for (int i = 1; i <= 60000; ++i) {
        lines.push_back(fnd::u16(std::to_string(i)) + u"\n");
        many += lines.back();
    }
    coded = dmp.diff_linesToChars(many, u"");
    // The first text codes at most 40,000 lines; the rest becomes one line.
    ASSERT_EQ(coded.chars1.size(), 40000u);
    // 39,999 lines get their own codes and the 40,000th covers all the rest; with the empty slot,
    // lineArray has 40,001 entries.
    EXPECT_EQ(coded.lineArray.size(), 40001u);
    Diffs diffs = {del(coded.chars1)};
    // Decoding must give back the exact text, so nothing is lost in the catch-all line.
    dmp.diff_charsToLines(diffs, coded.lineArray);
    EXPECT_EQ(diffs.front().text, many);

    coded = dmp.diff_linesToChars(u"", many);
    // The second text is not capped here: each of its 60,000 lines gets its own code.
    ASSERT_EQ(coded.chars2.size(), 60000u);
    // Line number 0xD800 sits at index 0xD800 - 1 and is coded as the surrogate unit 0xD800
    // itself.
    EXPECT_EQ(coded.chars2[0xD800 - 1], static_cast<char16_t>(0xD800));
    diffs = {ins(coded.chars2)};
    dmp.diff_charsToLines(diffs, coded.lineArray);
    EXPECT_EQ(diffs.front().text, many);
}

TEST(DiffCompute, MainTable) {
    const DiffMatchPatch dmp = exact();
    struct Case {
        std::u16string a;
        std::u16string b;
        Diffs out;
    };
    const std::vector<Case> cases = {
        {u"", u"", {}},
        {u"abc", u"abc", {eq(u"abc")}},
        {u"abc", u"ab123c", {eq(u"ab"), ins(u"123"), eq(u"c")}},
        {u"a123bc", u"abc", {eq(u"a"), del(u"123"), eq(u"bc")}},
        {u"abc", u"a123b456c", {eq(u"a"), ins(u"123"), eq(u"b"), ins(u"456"), eq(u"c")}},
        {u"a123b456c", u"abc", {eq(u"a"), del(u"123"), eq(u"b"), del(u"456"), eq(u"c")}},
        {u"abc", u"xabcy", {ins(u"x"), eq(u"abc"), ins(u"y")}},
        {u"xabcy", u"abc", {del(u"x"), eq(u"abc"), del(u"y")}},
        {u"a", u"b", {del(u"a"), ins(u"b")}},
        {u"a", u"bcd", {del(u"a"), ins(u"bcd")}},
        {u"Apples are a fruit.", u"Bananas are also fruit.",
         {del(u"Apple"), ins(u"Banana"), eq(u"s are a"), ins(u"lso"), eq(u" fruit.")}},
        {u"ax\t", std::u16string(u"\u0680x\u0000", 3), {del(u"a"), ins(u"\u0680"), eq(u"x"), del(u"\t"), ins(std::u16string(1, u'\0'))}},
        {u"1ayb2", u"abxab", {del(u"1"), eq(u"a"), del(u"y"), eq(u"b"), del(u"2"), ins(u"xab")}},
        {u"abcy", u"xaxcxabc", {ins(u"xaxcx"), eq(u"abc"), del(u"y")}},
        {u"ABCDa=bcd=efghijklmnopqrsEFGHIJKLMNOefg", u"a-bcd-efghijklmnopqrs",
         {del(u"ABCD"), eq(u"a"), del(u"="), ins(u"-"), eq(u"bcd"), del(u"="), ins(u"-"), eq(u"efghijklmnopqrs"),
          del(u"EFGHIJKLMNOefg")}},
        {u"a [[Pennsylvania]] and [[New", u" and [[Pennsylvania]]",
         {ins(u" "), eq(u"a"), ins(u"nd"), eq(u" [[Pennsylvania]]"), del(u" and [[New")}},
        // Units, not characters: the emoji differ in their second unit only.
        {u"a\U0001F600b", u"a\U0001F601b", {eq(u"a\xD83D"), del(u"\xDE00"), ins(u"\xDE01"), eq(u"b")}},
    };
    for (const Case& c : cases) {
        // The third argument false turns line mode off.
        const Diffs diffs = dmp.diff_main(c.a, c.b, false);
        EXPECT_EQ(diffs, c.out) << fnd::u8(c.a) << " -> " << fnd::u8(c.b);
    }
}

TEST(DiffCompute, LineModeGivesExactTexts) {
    const DiffMatchPatch dmp = exact();
    std::u16string a, b, c, d;
    // Thirteen lines of eleven units each, 143 units per text.
    for (int i = 0; i < 13; ++i) {
        a += u"1234567890\n";
        b += u"abcdefghij\n";
        c += u"1234567890";
        d += u"abcdefghij";
    }
    // Whole lines differ: the same result with and without the line mode.
    EXPECT_EQ(dmp.diff_main(a, b, true), dmp.diff_main(a, b, false));
    // No line breaks: one line each.
    EXPECT_EQ(dmp.diff_main(c, d, true), dmp.diff_main(c, d, false));
    // Scattered line edits: a coarser diff, but the same texts.
    const std::u16string e =
        u"abcdefghij\n1234567890\n1234567890\n1234567890\nabcdefghij\n1234567890\n1234567890\n1234567890\n"
        u"abcdefghij\n1234567890\n1234567890\n1234567890\nabcdefghij\n";
    const Diffs lineMode = dmp.diff_main(a, e, true);
    EXPECT_EQ(dmp.diff_text1(lineMode), a);
    EXPECT_EQ(dmp.diff_text2(lineMode), e);
    const Diffs charMode = dmp.diff_main(a, e, false);
    EXPECT_EQ(dmp.diff_text1(charMode), a);
    EXPECT_EQ(dmp.diff_text2(charMode), e);
}

TEST(DiffCompute, BisectSplitsAtTheMiddleSnake) {
    const DiffMatchPatch dmp;
    // A deadline 1e9 seconds ahead never passes during the test, so the bisection runs to the end.
    const double future = dispatch::Clock::monotonic() + 1e9;
    // cat to map: a is the only shared unit, so c and t are each replaced around it.
    EXPECT_EQ(dmp.diff_bisect(u"cat", u"map", future),
              (Diffs{del(u"c"), ins(u"m"), eq(u"a"), del(u"t"), ins(u"p")}));
    // A deadline already passed: the whole texts are replaced.
    const double past = dispatch::Clock::monotonic() - 1;
    EXPECT_EQ(dmp.diff_bisect(u"cat", u"map", past), (Diffs{del(u"cat"), ins(u"map")}));
}

// Runs on the manual clock, so time moves only when a test advances it.
class DiffDeadline : public zendle_test::ManualClockTest {};

// On the manual clock time stands still, so a positive timeout never runs out and the result is
// the same on every machine; a deadline already passed makes the diff coarse but exact.
TEST_F(DiffDeadline, PassedDeadlineGivesCoarseButExactDiff) {
    DiffMatchPatch dmp;  // default timeout of one second
    std::u16string a, b;
    std::mt19937 rng(11);
    // 3000 units from a four-letter alphabet with seed 11 give many short matches, so the coarse
    // and refined diffs differ.
    for (int i = 0; i < 3000; ++i) {
        a.push_back(static_cast<char16_t>(u'a' + rng() % 4));
        b.push_back(static_cast<char16_t>(u'a' + rng() % 4));
    }
    // The fourth argument is an absolute deadline on the monotonic clock; one second ago has
    // already passed.
    const Diffs late = dmp.diff_main(a, b, false, dispatch::Clock::monotonic() - 1);
    EXPECT_EQ(dmp.diff_text1(late), a);
    EXPECT_EQ(dmp.diff_text2(late), b);

    // Without a deadline the one-second timeout counts from now, and the standing clock never
    // reaches it.
    const Diffs inTime = dmp.diff_main(a, b, false);
    EXPECT_EQ(dmp.diff_text1(inTime), a);
    EXPECT_EQ(dmp.diff_text2(inTime), b);
    // The coarse diff gives up early and so changes more than the refined one.
    EXPECT_GT(dmp.diff_levenshtein(late), dmp.diff_levenshtein(inTime));
    // The clock did not move: the same inputs give the same diff again.
    EXPECT_EQ(dmp.diff_main(a, b, false), inTime);
}

TEST_F(DiffDeadline, DiffStopsRefiningOnceTheClockPassesTheDeadline) {
    DiffMatchPatch dmp;
    std::u16string a(2000, u'a'), b(2000, u'b');
    // Sets b at 3, 10, 17 and every seventh unit up to 1998, 286 units in all, so a shares only
    // those units with the all-b text.
    for (int i = 3; i < 2000; i += 7) a[static_cast<std::size_t>(i)] = u'b';
    // A deadline at the current moment has not passed yet (the test is "later than"); once
    // the clock moves on by a second it has.
    const double deadline = dispatch::Clock::monotonic();
    const Diffs before = dmp.diff_main(a, b, false, deadline);
    // The clock moves past the deadline, so the second diff gives up at once and replaces the
    // whole text.
    dispatch::Clock::advance(1.0);
    const Diffs after = dmp.diff_main(a, b, false, deadline);
    EXPECT_EQ(after, (Diffs{del(a), ins(b)}));
    // The first diff kept the shared b units as equalities, so it cannot equal the whole
    // replacement.
    EXPECT_NE(before, after);
    EXPECT_EQ(dmp.diff_text1(before), a);
    EXPECT_EQ(dmp.diff_text2(before), b);
}

}  // namespace
