// Fuzzy matching and patches.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Merger/DiffInternal.h"
#include "Zendle/Merger/DiffMatchPatch.h"
#include "tests/Zendle/Merger/MergerTestSupport.h"
#include "platform/foundation/Text.h"

namespace {

using zendle::Diff;
using zendle::DiffMatchPatch;
using zendle::DiffMatchPatchError;
using zendle::Diffs;
using zendle::Operation;
using zendle::Patch;
using zendle::Patches;

using zendle_test::del;
using zendle_test::eq;
using zendle_test::exact;
using zendle_test::ins;

// A readable form of a patch list for the expectations below: per patch a header
// "@@ -<a> +<b> @@" (a coordinate pair is "<start+1>,<length>", "<start+1>" for a length of 1,
// "<start>,0" for a length of 0) and one line per diff, ' ', '-' or '+' and its text, with units
// outside printable ASCII written as \uXXXX.
std::string coordinates(zendle::Index start, zendle::Index length) {
    if (length == 0) return std::to_string(start) + ",0";
    if (length == 1) return std::to_string(start + 1);
    return std::to_string(start + 1) + "," + std::to_string(length);
}
std::string shown(const Patch& patch) {
    std::string out = "@@ -" + coordinates(patch.start1, patch.length1) + " +" +
                      coordinates(patch.start2, patch.length2) + " @@\n";
    for (const Diff& d : patch.diffs) {
        out += d.operation == Operation::insert ? '+' : d.operation == Operation::delete_ ? '-' : ' ';
        for (char16_t c : d.text) {
            if (c >= 0x20 && c < 0x7F) {
                out += static_cast<char>(c);
            } else {
                char escaped[16];
                std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
                out += escaped;
            }
        }
        out += '\n';
    }
    return out;
}
std::string text(const DiffMatchPatch&, const Patches& patches) {
    std::string out;
    for (const Patch& p : patches) out += shown(p);
    return out;
}
Patch makePatch(Diffs diffs, zendle::Index start1, zendle::Index length1, zendle::Index start2, zendle::Index length2) {
    Patch p;
    p.diffs = std::move(diffs);
    p.start1 = start1;
    p.length1 = length1;
    p.start2 = start2;
    p.length2 = length2;
    return p;
}

// The message of the engine error a call throws, or "" when it throws none.
template <typename F>
std::string errorOf(F&& f) {
    try {
        f();
    } catch (const DiffMatchPatchError& e) {
        EXPECT_EQ(e.domain(), "");
        EXPECT_EQ(e.code(), 0);
        return e.description();
    }
    return "";
}

// The engine's vectorised searches and comparisons (several units at a time) find what the
// plain ones find, near the ends of the text and for needles of every length.
TEST(Match, ExactSearchAgreesWithPlainSearch) {
    namespace d = zendle::dmp_detail;
    std::mt19937 rng(3);
    const std::u16string units = u"ab\xD83D\xDE00";
    for (int round = 0; round < 20000; ++round) {
        std::u16string hay, needle;
        const std::size_t n = rng() % 40, m = rng() % 6;
        for (std::size_t i = 0; i < n; ++i) hay.push_back(units[rng() % units.size()]);
        for (std::size_t i = 0; i < m; ++i) needle.push_back(units[rng() % units.size()]);
        const std::size_t from = rng() % (n + 2);
        const std::u16string_view h(hay);
        ASSERT_EQ(d::findUnits(hay, needle, from), h.find(needle, from))
            << fnd::u8(hay) << " / " << fnd::u8(needle) << " from " << from;
        ASSERT_EQ(d::rfindUnits(hay, needle), h.rfind(needle)) << fnd::u8(hay) << " / " << fnd::u8(needle);
        const char16_t unit = units[rng() % units.size()];
        ASSERT_EQ(d::findUnit(hay, unit, std::min(from, n)), h.find(unit, std::min(from, n))) << fnd::u8(hay);
        ASSERT_EQ(d::findUnitBackward(hay, unit, from), from == 0 ? h.npos : h.rfind(unit, from - 1)) << fnd::u8(hay);
        // Common runs from the start and from the end of two texts.
        const std::u16string other = rng() % 2 ? hay.substr(0, rng() % (n + 1)) + needle : needle + hay.substr(rng() % (n + 1));
        const std::size_t k = std::min(hay.size(), other.size());
        std::size_t prefix = 0, suffix = 0;
        while (prefix < k && hay[prefix] == other[prefix]) ++prefix;
        while (suffix < k && hay[n - 1 - suffix] == other[other.size() - 1 - suffix]) ++suffix;
        ASSERT_EQ(d::matchForward(hay.data(), other.data(), k), prefix) << fnd::u8(hay) << " / " << fnd::u8(other);
        ASSERT_EQ(d::matchBackward(hay.data() + n, other.data() + other.size(), k), suffix)
            << fnd::u8(hay) << " / " << fnd::u8(other);
    }
}

TEST(Match, Alphabet) {
    const DiffMatchPatch dmp;
    EXPECT_EQ(dmp.match_alphabet(u"abc"), (zendle::MatchAlphabet{{u'a', 4}, {u'b', 2}, {u'c', 1}}));
    EXPECT_EQ(dmp.match_alphabet(u"abcaba"), (zendle::MatchAlphabet{{u'a', 37}, {u'b', 18}, {u'c', 8}}));
}

TEST(Match, BitapTable) {
    struct Case {
        double threshold;
        int distance;
        const char16_t* text;
        const char16_t* pattern;
        zendle::Index loc;
        zendle::Index expected;
    };
    const std::vector<Case> cases = {
        {0.5, 100, u"abcdefghijk", u"fgh", 5, 5},            // exact
        {0.5, 100, u"abcdefghijk", u"fgh", 0, 5},            // exact, away from loc
        {0.5, 100, u"abcdefghijk", u"efxhi", 0, 4},          // fuzzy
        {0.5, 100, u"abcdefghijk", u"cdefxyhijk", 5, 2},
        {0.5, 100, u"abcdefghijk", u"bxy", 1, -1},           // too many errors
        {0.5, 100, u"123456789xx0", u"3456789x0", 2, 2},     // overflow past the end
        {0.5, 100, u"abcdef", u"xxabc", 4, 0},               // before the start
        {0.5, 100, u"abcdef", u"defyy", 4, 3},               // past the end
        {0.5, 100, u"abcdef", u"xabcdefy", 0, 0},            // longer than the text
        {0.4, 100, u"abcdefghijk", u"efxyhi", 1, 4},         // threshold
        {0.3, 100, u"abcdefghijk", u"efxyhi", 1, -1},
        {0.0, 100, u"abcdefghijk", u"bcdef", 1, 1},
        {0.5, 100, u"abcdexyzabcde", u"abccde", 3, 0},       // the nearer of two
        {0.5, 100, u"abcdexyzabcde", u"abccde", 5, 8},
        {0.5, 10, u"abcdefghijklmnopqrstuvwxyz", u"abcdefg", 24, -1},  // distance
        {0.5, 10, u"abcdefghijklmnopqrstuvwxyz", u"abcdxxefg", 1, 0},
        {0.5, 1000, u"abcdefghijklmnopqrstuvwxyz", u"abcdefg", 24, 0},
    };
    DiffMatchPatch dmp;
    for (const Case& c : cases) {
        dmp.Match_Threshold = c.threshold;
        dmp.Match_Distance = c.distance;
        EXPECT_EQ(dmp.match_bitap(c.text, c.pattern, c.loc), c.expected)
            << fnd::u8(c.text) << " / " << fnd::u8(c.pattern) << " @" << c.loc;
    }
}

TEST(Match, MainShortcutsAndPatternLimit) {
    DiffMatchPatch dmp;
    EXPECT_EQ(dmp.match_main(u"abcdef", u"abcdef", 1000), 0);  // equal texts
    EXPECT_EQ(dmp.match_main(u"", u"abcdef", 1), -1);          // empty text
    EXPECT_EQ(dmp.match_main(u"", u"", 5), 0);
    EXPECT_EQ(dmp.match_main(u"abcdef", u"", 3), 3);           // empty pattern: loc
    EXPECT_EQ(dmp.match_main(u"abcdef", u"", 99), 6);          // clamped
    EXPECT_EQ(dmp.match_main(u"abcdef", u"de", 3), 3);         // exact at loc
    EXPECT_EQ(dmp.match_main(u"abcdef", u"defy", 4), 3);       // beyond the end
    EXPECT_EQ(dmp.match_main(u"abcdef", u"abcdefy", 0), 0);    // oversized pattern
    dmp.Match_Threshold = 0.7;
    EXPECT_EQ(dmp.match_main(u"I am the very model of a modern major general.", u" that berry ", 5), 4);

    // The matcher takes at most 32 units; an exact hit at loc needs no matcher.
    const std::u16string long33(33, u'x');
    EXPECT_EQ(errorOf([&] { dmp.match_bitap(u"abc", long33, 0); }), zendle::kPatternTooLongMessage);
    EXPECT_EQ(errorOf([&] { dmp.match_main(u"abcdefghij" + long33, long33 + u"q", 10); }),
              zendle::kPatternTooLongMessage);
    EXPECT_EQ(dmp.match_main(u"ab" + long33, long33, 2), 2);
}

TEST(Patch, AddContext) {
    DiffMatchPatch dmp;
    auto withContext = [&](Patch p, const char16_t* source) {
        dmp.patch_addContext(p, source);
        return shown(p);
    };
    const Patch jump = makePatch({del(u"jump"), ins(u"somersault")}, 20, 4, 20, 10);
    EXPECT_EQ(withContext(jump, u"The quick brown fox jumps over the lazy dog."),
              "@@ -17,12 +17,18 @@\n fox \n-jump\n+somersault\n s ov\n");
    // Not enough context after, and before.
    EXPECT_EQ(withContext(jump, u"The quick brown fox jumps."), "@@ -17,10 +17,16 @@\n fox \n-jump\n+somersault\n s.\n");
    const Patch e = makePatch({del(u"e"), ins(u"at")}, 2, 1, 2, 2);
    EXPECT_EQ(withContext(e, u"The quick brown fox jumps."), "@@ -1,7 +1,8 @@\n Th\n-e\n+at\n  qui\n");
    // An ambiguous pattern grows, from the clamped start and by two margins a step, until it
    // reaches 24 units ("The quick brown fox jumps" occurs once but is already 25 long).
    EXPECT_EQ(withContext(e, u"The quick brown fox jumps.  The quick brown fox crashes."),
              "@@ -1,19 +1,20 @@\n Th\n-e\n+at\n  quick brown fox\n");
    // Overlapping occurrences count once: "aa" is unique in "aaa" and needs no widening.
    EXPECT_EQ(withContext(makePatch({del(u"aa")}, 1, 2, 1, 0), u"xaaax"), "@@ -1,5 +1,3 @@\n x\n-aa\n ax\n");
    // A pure insertion (an empty pattern) takes one margin of context, however repetitive.
    std::u16string repeated;
    for (int i = 0; i < 20; ++i) repeated += u"abcdef";
    EXPECT_EQ(text(dmp, dmp.patch_make(repeated, repeated + u"123")), "@@ -117,4 +117,7 @@\n cdef\n+123\n");
    // No text: nothing to add.
    EXPECT_EQ(withContext(makePatch({ins(u"abc")}, 0, 0, 0, 3), u""), "@@ -0,0 +1,3 @@\n+abc\n");
}

TEST(Patch, MakeForms) {
    DiffMatchPatch dmp = exact();
    EXPECT_TRUE(dmp.patch_make(u"", u"").empty());
    EXPECT_TRUE(dmp.patch_make(u"same", u"same").empty());

    const std::u16string text1 = u"The quick brown fox jumps over the lazy dog.";
    const std::u16string text2 = u"That quick brown fox jumped over a lazy dog.";
    // From the target back to the source: the contexts are taken from the text each patch
    // sees, with the patches before it applied.
    EXPECT_EQ(text(dmp, dmp.patch_make(text2, text1)),
              "@@ -1,8 +1,7 @@\n Th\n-at\n+e\n  qui\n@@ -21,17 +21,18 @@\n jump\n-ed\n+s\n  over \n-a\n+the\n  laz\n");
    const std::string expected =
        "@@ -1,11 +1,12 @@\n Th\n-e\n+at\n  quick b\n@@ -22,18 +22,17 @@\n jump\n-s\n+ed\n  over \n-the\n+a\n  laz\n";
    EXPECT_EQ(text(dmp, dmp.patch_make(text1, text2)), expected);

    // The other forms give the same patches for the same diffs.
    Diffs diffs = dmp.diff_main(text1, text2, false);
    dmp.diff_cleanupSemantic(diffs);
    dmp.diff_cleanupEfficiency(diffs);
    EXPECT_EQ(text(dmp, dmp.patch_make(diffs)), expected);
    EXPECT_EQ(text(dmp, dmp.patch_make(text1, diffs)), expected);
    EXPECT_EQ(text(dmp, dmp.patch_make(text1, u"ignored", diffs)), expected);
    using Arg = zendle::PatchMakeArg;
    EXPECT_EQ(text(dmp, dmp.patch_make(Arg(text1), Arg(text2))), expected);
    EXPECT_EQ(text(dmp, dmp.patch_make(Arg(diffs))), expected);
    EXPECT_EQ(text(dmp, dmp.patch_make(Arg(text1), Arg(diffs))), expected);
    EXPECT_EQ(text(dmp, dmp.patch_make(Arg(text1), Arg(text2), Arg(diffs))), expected);
    // Any other combination is refused.
    const std::string unknown = zendle::kUnknownPatchMakeFormatMessage;
    EXPECT_EQ(errorOf([&] { dmp.patch_make(Arg()); }), unknown);
    EXPECT_EQ(errorOf([&] { dmp.patch_make(Arg(text1)); }), unknown);
    EXPECT_EQ(errorOf([&] { dmp.patch_make(Arg(diffs), Arg(text1)); }), unknown);
    EXPECT_EQ(errorOf([&] { dmp.patch_make(Arg(text1), Arg(text2), Arg(text1)); }), unknown);
    EXPECT_EQ(errorOf([&] { dmp.patch_make(Arg(text1), Arg(), Arg(diffs)); }), unknown);

    // Positions count units, and the context may begin inside a surrogate pair.
    const Patches split = dmp.patch_make(u"😀 abc", u"😀 abd");
    EXPECT_EQ(text(dmp, split), "@@ -2,5 +2,5 @@\n \\uDE00 ab\n-c\n+d\n");
}

TEST(Patch, EqualityOfTwoMarginsClosesThePatchItJoins) {
    const DiffMatchPatch dmp = exact();
    // Edits 8 units apart: the 8-unit equality joins the first patch and then ends it, so the
    // second edit gets a patch of its own.
    const Diffs apart = {eq(u"0123456789"), del(u"a"), eq(u"ABCDEFGH"), del(u"b"), eq(u"0123456789")};
    const Patches two = dmp.patch_make(apart);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(dmp.diff_text1(two[0].diffs).find(u"aABCDEFGH"), 4u);
    // Seven units apart: one patch.
    const Diffs near = {eq(u"0123456789"), del(u"a"), eq(u"ABCDEFG"), del(u"b"), eq(u"0123456789")};
    EXPECT_EQ(dmp.patch_make(near).size(), 1u);
}

TEST(Patch, SplitMax) {
    DiffMatchPatch dmp = exact();
    Patches patches = dmp.patch_make(
        u"abcdef1234567890123456789012345678901234567890123456789012345678901234567890uvwxyz", u"abcdefuvwxyz");
    const std::string before = text(dmp, patches);
    dmp.patch_splitMax(patches);
    // A deletion of more than 64 units right after the leading context stays whole.
    EXPECT_EQ(text(dmp, patches), before);
    EXPECT_EQ(before, "@@ -3,78 +3,8 @@\n cdef\n-1234567890123456789012345678901234567890123456789012345678901234567890\n uvwx\n");

    patches = dmp.patch_make(u"1234567890123456789012345678901234567890123456789012345678901234567890", u"abc");
    dmp.patch_splitMax(patches);
    EXPECT_EQ(text(dmp, patches),
              "@@ -1,32 +1,4 @@\n-1234567890123456789012345678\n 9012\n@@ -29,32 +1,4 @@\n-9012345678901234567890123456\n"
              " 7890\n@@ -57,14 +1,3 @@\n-78901234567890\n+abc\n");

    // Every piece fits the matcher and keeps its lengths consistent.
    patches = dmp.patch_make(u"abcdefghijklmnopqrstuvwxyz01234567890",
                             u"XabXcdXefXghXijXklXmnXopXqrXstXuvXwxXyzX01X23X45X67X89X0");
    dmp.patch_splitMax(patches);
    ASSERT_GT(patches.size(), 1u);
    for (const Patch& p : patches) {
        EXPECT_LE(p.length1, dmp.Match_MaxBits);
        EXPECT_EQ(static_cast<zendle::Index>(dmp.diff_text1(p.diffs).size()), p.length1);
        EXPECT_EQ(static_cast<zendle::Index>(dmp.diff_text2(p.diffs).size()), p.length2);
    }
}

TEST(Patch, AddPadding) {
    const DiffMatchPatch dmp = exact();
    struct Case {
        const char16_t* a;
        const char16_t* b;
        const char* made;
        const char* padded;
    };
    const std::vector<Case> cases = {
        // Both edges full, partial, and none.
        {u"", u"test", "@@ -0,0 +1,4 @@\n+test\n", "@@ -1,8 +1,12 @@\n \\u0001\\u0002\\u0003\\u0004\n+test\n \\u0001\\u0002\\u0003\\u0004\n"},
        {u"XY", u"XtestY", "@@ -1,2 +1,6 @@\n X\n+test\n Y\n", "@@ -2,8 +2,12 @@\n \\u0002\\u0003\\u0004X\n+test\n Y\\u0001\\u0002\\u0003\n"},
        {u"XXXXYYYY", u"XXXXtestYYYY", "@@ -1,8 +1,12 @@\n XXXX\n+test\n YYYY\n",
         "@@ -5,8 +5,12 @@\n XXXX\n+test\n YYYY\n"},
    };
    for (const Case& c : cases) {
        Patches patches = dmp.patch_make(c.a, c.b);
        EXPECT_EQ(text(dmp, patches), c.made);
        EXPECT_EQ(dmp.patch_addPadding(patches), u"\x01\x02\x03\x04");
        EXPECT_EQ(text(dmp, patches), c.padded);
    }
}

TEST(Patch, ApplyTable) {
    struct Case {
        const char* name;
        const char16_t* from;
        const char16_t* to;
        const char16_t* target;
        const char16_t* expected;
        std::vector<bool> flags;
        double deleteThreshold = 0.5;
    };
    const std::u16string fox1 = u"The quick brown fox jumps over the lazy dog.";
    const std::u16string fox2 = u"That quick brown fox jumped over a lazy dog.";
    const std::u16string bigFrom = u"x1234567890123456789012345678901234567890123456789012345678901234567890y";
    const std::vector<Case> cases = {
        {"no patches", u"", u"", u"Hello world.", u"Hello world.", {}},
        {"exact", fox1.c_str(), fox2.c_str(), fox1.c_str(), fox2.c_str(), {true, true}},
        {"partial", fox1.c_str(), fox2.c_str(), u"The quick red rabbit jumps over the tired tiger.",
         u"That quick red rabbit jumped over a tired tiger.", {true, true}},
        {"no place", fox1.c_str(), fox2.c_str(), u"I am the very model of a modern major general.",
         u"I am the very model of a modern major general.", {false, false}},
        {"big delete, small change", bigFrom.c_str(), u"xabcy",
         u"x123456789012345678901234567890-----++++++++++-----123456789012345678901234567890y", u"xabcy",
         {true, true}},
        {"big delete, big change", bigFrom.c_str(), u"xabcy",
         u"x12345678901234567890---------------++++++++++---------------12345678901234567890y",
         u"xabc12345678901234567890---------------++++++++++---------------12345678901234567890y", {false, true}},
        {"big delete, big change, lenient", bigFrom.c_str(), u"xabcy",
         u"x12345678901234567890---------------++++++++++---------------12345678901234567890y", u"xabcy",
         {true, true}, 0.6},
        {"edge, exact", u"", u"test", u"", u"test", {true}},
        {"near edge, exact", u"XY", u"XtestY", u"XY", u"XtestY", {true}},
        {"edge, partial", u"y", u"y123", u"x", u"x123", {true}},
        // Edits at the very edges find their place through the padding; text the target gained
        // at that edge stays on the outside of the insertion's anchor.
        {"insertion at the start", u"abcdefgh", u"XYabcdefgh", u"12abcdefgh", u"12XYabcdefgh", {true}},
        {"insertion at the end", u"abcdefgh", u"abcdefghXY", u"abcdefgh12", u"abcdefgh12XY", {true}},
    };
    for (const Case& c : cases) {
        DiffMatchPatch dmp = exact();
        dmp.Match_Distance = 1000;
        dmp.Match_Threshold = 0.5;
        dmp.Patch_DeleteThreshold = c.deleteThreshold;
        const Patches patches = dmp.patch_make(c.from, c.to);
        const Patches before = patches;
        const auto applied = dmp.patch_apply(patches, c.target);
        EXPECT_EQ(fnd::u8(applied.text), fnd::u8(c.expected)) << c.name;
        EXPECT_EQ(applied.results, c.flags) << c.name;
        // The given patches are left as they were.
        EXPECT_EQ(patches, before) << c.name;
    }
}

TEST(Patch, FailedPatchShiftsTheExpectedPlaceOfTheNext) {
    DiffMatchPatch dmp = exact();
    dmp.Match_Threshold = 0.0;
    dmp.Match_Distance = 0;
    const Patches patches = dmp.patch_make(u"abcdefghijklmnopqrstuvwxyz--------------------1234567890",
                                           u"abcXXXXXXXXXXdefghijklmnopqrstuvwxyz--------------------1234567YYYYYYYYYY890");
    const auto applied = dmp.patch_apply(patches, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ--------------------1234567890");
    EXPECT_EQ(applied.text, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ--------------------1234567YYYYYYYYYY890");
    EXPECT_EQ(applied.results, (std::vector<bool>{false, true}));
    EXPECT_EQ(applied.sources, (std::vector<std::size_t>{0, 1}));
}

TEST(Patch, LongDeletionIsPlacedByItsEnds) {
    const DiffMatchPatch dmp = exact();
    std::u16string middle;
    for (int i = 0; i < 10; ++i) middle += u"0123456789";
    const std::u16string from = u"head " + middle + u" tail";
    const Patches patches = dmp.patch_make(from, u"head  tail");
    ASSERT_EQ(patches.size(), 1u);
    // Both ends found, the middle slightly different: deleted as a whole, placed by its ends.
    std::u16string changed = middle;
    changed[50] = u'X';
    const auto applied = dmp.patch_apply(patches, u"new head " + changed + u" tail end");
    EXPECT_EQ(applied.text, u"new head  tail end");
    EXPECT_EQ(applied.results, (std::vector<bool>{true}));
    // Both ends found, but far too much differs between them: not applied.
    const auto missing = dmp.patch_apply(patches, u"head " + middle.substr(0, 40) + u" tail");
    EXPECT_EQ(missing.results, (std::vector<bool>{false}));
    EXPECT_EQ(missing.text, u"head " + middle.substr(0, 40) + u" tail");
}

TEST(Patch, SplitPiecesReportTheirSource) {
    const DiffMatchPatch dmp = exact();
    std::u16string a, b;
    for (int i = 0; i < 6; ++i) {
        a += u"paragraph " + fnd::u16(std::to_string(i)) + u" with some words in it\n";
        b += u"PARAGRAPH " + fnd::u16(std::to_string(i)) + u" WITH SOME WORDS IN IT\n";
    }
    const Patches patches = dmp.patch_make(u"intro\n\n" + a, u"intro\n\n" + b);
    const auto applied = dmp.patch_apply(patches, u"intro\n\n" + a);
    EXPECT_EQ(applied.text, u"intro\n\n" + b);
    ASSERT_GT(applied.results.size(), patches.size());  // the long patch was cut
    ASSERT_EQ(applied.sources.size(), applied.results.size());
    for (std::size_t i = 0; i < applied.sources.size(); ++i) {
        EXPECT_LT(applied.sources[i], patches.size());
        if (i > 0) {
            EXPECT_GE(applied.sources[i], applied.sources[i - 1]);
        }
    }
}

}  // namespace
