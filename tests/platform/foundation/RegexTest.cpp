/*
 * Tests fnd::Regex, which compiles ICU-syntax patterns and reports matches over UTF-16 text as
 * Ranges of code units. It checks option flags, capture groups including unused ones, search
 * ranges whose bounds are opaque but do not anchor, a word-count pattern, template replacement,
 * compile errors, and concurrent use of one compiled object. wholeRanges collects whole-match
 * ranges, and compile records a failed compile before returning null.
 */
#include "platform/foundation/Regex.h"

#include <thread>

#include <gtest/gtest.h>

using fnd::NotFound;
using fnd::Range;
using fnd::Regex;

namespace {

std::vector<Range> wholeRanges(const Regex& re, std::u16string_view text, std::optional<Range> range = {}) {
    std::vector<Range> out;
    // range() with no index gives the whole match, group 0.
    for (const auto& m : re.matches(text, range)) out.push_back(m.range());
    return out;
}

// Returns null on a failed compile after recording a non-fatal failure, so callers assert before
// dereferencing.
std::shared_ptr<const Regex> compile(std::u16string_view pattern, unsigned options = 0) {
    auto re = Regex::make(pattern, options);
    EXPECT_TRUE(re) << fnd::u8(pattern);
    return re;
}

}  // namespace

TEST(Regex, IcuSyntaxAndOptions) {
    struct Case {
        std::u16string pattern;
        unsigned options;
        std::u16string text;
        std::vector<Range> matches;
    };
    // Example: the Han pattern's text has three Latin letters, two Han units at 3-4, three Latin
    // letters, then two Han units at 8-9, hence {3,2} and {8,2}.
    const Case cases[] = {
        {u"\\p{Han}+", 0, u"abc\u5317\u4EACdef\u4E0A\u6D77", {{3, 2}, {8, 2}}},
        {u"(?<=\\d)px", 0, u"10px apx", {{2, 2}}},
        {u"(?<!\\d)px", 0, u"10px apx", {{6, 2}}},
        {u"^\\w+$", 0, u"ab\ncd", {}},
        {u"^\\w+$", Regex::anchorsMatchLines, u"ab\ncd", {{0, 2}, {3, 2}}},
        {u"\u00E9cole", Regex::caseInsensitive, u"\u00C9COLE", {{0, 5}}},
        {u"a.b", 0, u"a\nb", {}},
        {u"a.b", Regex::dotMatchesLineSeparators, u"a\nb", {{0, 3}}},
        {u"a.b", Regex::ignoreMetacharacters, u"axb a.b", {{4, 3}}},
        {u"a b # comment", Regex::allowCommentsAndWhitespace, u"ab a b", {{0, 2}}},
        {u".", 0, u"\U0001F600", {{0, 2}}},  // one scalar, two code units
        {u"x*", 0, u"ab", {{0, 0}, {1, 0}, {2, 0}}},  // empty matches step forward
        {u"(.|\\n)+?c", 0, u"a\nbc", {{0, 4}}},
    };
    for (const auto& c : cases) {
        auto re = compile(c.pattern, c.options);
        ASSERT_TRUE(re);
        EXPECT_EQ(wholeRanges(*re, c.text), c.matches) << fnd::u8(c.pattern);
        // The count must agree with the number of ranges that matches returns.
        EXPECT_EQ(re->numberOfMatches(c.text), c.matches.size()) << fnd::u8(c.pattern);
    }
}

TEST(Regex, GroupsIncludingOnesThatTookNoPart) {
    auto re = compile(u"(a)|(b)(c)?");
    ASSERT_TRUE(re);
    EXPECT_EQ(re->numberOfCaptureGroups(), 3u);
    auto m = re->firstMatch(u"xb");
    ASSERT_TRUE(m);
    // Group 0 plus the three capture groups. (b) matched at 1, while (a) and the optional (c) took
    // no part and report {NotFound, 0}, as does an index past the groups.
    EXPECT_EQ(m->numberOfRanges(), 4u);
    EXPECT_EQ(m->range(0), (Range{1, 1}));
    EXPECT_EQ(m->range(1), (Range{NotFound, 0}));
    EXPECT_EQ(m->range(2), (Range{1, 1}));
    EXPECT_EQ(m->range(3), (Range{NotFound, 0}));
    EXPECT_EQ(m->range(9), (Range{NotFound, 0}));
    EXPECT_EQ(re->firstMatch(u"xyz"), std::nullopt);
}

TEST(Regex, SearchRangeHasOpaqueNonAnchoringBounds) {
    auto a = compile(u"a");
    // Range {2,3} covers units 2 to 4, which are three a's.
    EXPECT_EQ(a->numberOfMatches(u"aaaaaa", Range{2, 3}), 3u);
    // ^ and $ keep to the real text ends, not the range ends.
    auto start = compile(u"^a");
    EXPECT_EQ(start->numberOfMatches(u"aaaaaa", Range{2, 3}), 0u);
    EXPECT_EQ(start->numberOfMatches(u"aaaaaa", Range{0, 3}), 1u);
    auto end = compile(u"a$");
    EXPECT_EQ(end->numberOfMatches(u"aaaaaa", Range{0, 3}), 0u);
    EXPECT_EQ(end->numberOfMatches(u"aaaaaa", Range{3, 3}), 1u);
    // Opaque bounds: \b and look-ahead do not see the text outside the range.
    auto boundary = compile(u"\\bb");
    // With range {1,1} the preceding a lies outside the opaque bounds, so \b holds before b; over
    // the whole text, a precedes b and there is no boundary.
    EXPECT_EQ(boundary->numberOfMatches(u"ab", Range{1, 1}), 1u);
    EXPECT_EQ(boundary->numberOfMatches(u"ab", Range{0, 2}), 0u);
    auto ahead = compile(u"a(?=b)");
    EXPECT_EQ(ahead->numberOfMatches(u"ab", Range{0, 1}), 0u);
    EXPECT_EQ(ahead->numberOfMatches(u"ab", Range{0, 2}), 1u);
    // First match from a moving start.
    auto digits = compile(u"\\d+");
    // The search starts at b (unit 2), so the first digit run is 22 at 3; starting at 5 skips to
    // 333 at 6.
    EXPECT_EQ(digits->firstMatch(u"a1b22c333", Range{2, 7})->range(), (Range{3, 2}));
    EXPECT_EQ(digits->firstMatch(u"a1b22c333", Range{5, 4})->range(), (Range{6, 3}));
    // A range outside the text finds nothing.
    EXPECT_TRUE(digits->matches(u"123", Range{2, 5}).empty());
    EXPECT_TRUE(digits->matches(u"123", Range{-1, 1}).empty());
}

TEST(Regex, WordCountPattern) {
    // Counts runs of ASCII letters and digits that are bounded on each side by a Han character or
    // digit, the text edges, a word boundary or spaces.
    auto re = compile(u"((?<=[\\p{Han}0-9])|(?<=[0-9])|^|\\b| +)[a-zA-Z0-9]+((?=[\\p{Han}0-9])|$|\\b| +)", 17);
    ASSERT_TRUE(re);
    EXPECT_EQ(re->numberOfMatches(u"hello 2 world"), 3u);
    EXPECT_EQ(re->numberOfMatches(u"\u4F60\u597Dhello\u4E16\u754Cworld\u518D\u89C1"), 2u);
    EXPECT_EQ(re->numberOfMatches(u"\u4F60\u597D"), 0u);
    // Across a newline, \b still separates the runs, giving one, two and three.
    EXPECT_EQ(re->numberOfMatches(u"one\ntwo three"), 3u);
}

TEST(Regex, ReplaceAllWithTemplate) {
    auto re = compile(u"(\\w+)@(\\w+)");
    struct Case {
        std::u16string templ, result;
    };
    // $n takes as many digits as still name a group, so $12 is group 1 followed by '2'. A number
    // past the groups gives empty text, \$ is a literal dollar, and $ before a non-digit stays as
    // written.
    const Case cases[] = {
        {u"$2 at $1", u"host at me, there at you"},
        {u"[$0]", u"[me@host], [you@there]"},
        {u"\\$1", u"$1, $1"},
        {u"$12", u"me2, you2"},  // as many digits as name a group
        {u"$9", u", "},          // past the groups: nothing
        {u"$x", u"$x, $x"},
    };
    for (const auto& c : cases) EXPECT_EQ(re->replaceAll(u"me@host, you@there", c.templ), c.result) << fnd::u8(c.templ);

    auto optional = compile(u"(a)|(b)");
    // A group that took no part substitutes as empty text.
    EXPECT_EQ(optional->replaceAll(u"ab", u"<$1$2>"), u"<a><b>");
    EXPECT_EQ(optional->replaceAll(u"xyz", u"-"), u"xyz");
}

TEST(Regex, CompileErrorDescribesPattern) {
    fnd::Error error;
    // When the compile fails, the out-parameter is filled in and no Regex comes back.
    auto re = Regex::make(u"(abc", 0, &error);
    EXPECT_FALSE(re);
    EXPECT_EQ(error.domain(), "NSCocoaErrorDomain");
    EXPECT_EQ(error.code(), 2048);
    const auto& info = error.userInfo();
    ASSERT_TRUE(info.count(fnd::Error::LocalizedDescriptionKey));
    EXPECT_EQ(*info.at(fnd::Error::LocalizedDescriptionKey).asText(), "The value \u201C(abc\u201D is invalid.");
    ASSERT_TRUE(info.count(fnd::Error::LocalizedFailureReasonKey));
    EXPECT_NE(info.at(fnd::Error::LocalizedFailureReasonKey).asText()->find("U_REGEX_MISMATCHED_PAREN"), std::string::npos);
    EXPECT_FALSE(Regex::make(u"[a-"));  // without an error out-parameter
}

TEST(Regex, SharedAcrossThreads) {
    auto re = compile(u"\\b\\w+\\b");
    std::u16string text;
    for (int i = 0; i < 200; ++i) text += u"word \u5317\u4EAC ";
    const std::size_t expected = re->numberOfMatches(text);
    // Each of the 200 repetitions gives two matches: the Latin word and the two-character Han run.
    ASSERT_EQ(expected, 400u);
    std::vector<std::size_t> counts(6);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < counts.size(); ++t) {
        // Each thread adds only into its own counts slot, so the threads write no shared element;
        // each total must be 30 × 400.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 30; ++i) counts[t] += re->numberOfMatches(text);
        });
    }
    for (auto& th : threads) th.join();
    for (auto c : counts) EXPECT_EQ(c, expected * 30);
}
