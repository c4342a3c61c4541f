// Pinyin matching, the tag-list order, hashing, the hex form, Markdown, word count, regex.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Markdown.h"
#include "platform/foundation/Text.h"
#include "tests/support/TestSupport.h"
#include "Zendle/Utils/String+.h"

using fnd::u8;
using zendle_test::LogCapture;

namespace {

// Renders an optional text so that none and an empty string look different in failure output.
std::string opt(const std::optional<std::u16string>& s) { return s ? "\"" + u8(*s) + "\"" : "none"; }

}  // namespace

TEST(StringHash, Djb2OverCodePoints) {
    // djb2 starts from 5381 and for each code point computes h*33 + c. For "a" that is 5381*33 +
    // 97 = 177670.
    EXPECT_EQ(zendle::djb2Hash(u""), 5381);
    EXPECT_EQ(zendle::djb2Hash(u"a"), 177670);
    EXPECT_EQ(zendle::djb2Hash(u"abc"), 193485963);
    // One step per code point, not per UTF-16 unit.
    EXPECT_EQ(zendle::djb2Hash(u"😀"), 5381 * 33 + 0x1F600);
    // Long texts wrap in 64 bits instead of overflowing.
    std::uint64_t expected = 5381;
    // The reference hash uses unsigned 64-bit arithmetic, where wrap-around is defined, and is
    // then compared as the signed result.
    const std::u16string longText(200, u'z');
    for (int i = 0; i < 200; ++i) expected = expected * 33 + 'z';
    EXPECT_EQ(zendle::djb2Hash(longText), static_cast<std::int64_t>(expected));
}

TEST(StringHex, EscapeAndUnescape) {
    // escapeUTF16 writes each UTF-16 unit as four lowercase hex digits, so a surrogate pair
    // becomes eight.
    EXPECT_EQ(u8(zendle::escapeUTF16(u"A")), "0041");
    EXPECT_EQ(u8(zendle::escapeUTF16(u"😀")), "d83dde00");
    EXPECT_EQ(u8(zendle::escapeUTF16(u"")), "");

    struct Case {
        std::u16string hex;
        std::optional<std::u16string> text;
    } cases[] = {
        {u"0041", u"A"},        {u"00410042", u"AB"}, {u"0041zz", u"A"},  {u"zzzz", u""},
        {u"abc", std::nullopt}, {u"", std::nullopt},  {u"D83DDE00", u"😀"}, {u"zzzz0042", u"B"},
        {u"00410", u"A"},  // a short last group is ignored
    };
    // unescapeUTF16 reads four-digit groups, accepts uppercase, skips groups that are not hex and
    // ignores a short last group. It gives none only when no complete group exists, as with "abc"
    // or the empty text, while "zzzz" gives "".
    for (const auto& c : cases) EXPECT_EQ(opt(zendle::unescapeUTF16(c.hex)), opt(c.text)) << u8(c.hex);

    const std::u16string lone = std::u16string(u"x") + char16_t(0xDC00);
    // Escaping and then unescaping returns each text unchanged, including a ZWJ sequence, control
    // characters and a lone low surrogate.
    for (const std::u16string& t : {std::u16string(u"a"), std::u16string(u"笔记 👨‍👩‍👧\n\t"), lone}) {
        EXPECT_EQ(zendle::unescapeUTF16(zendle::escapeUTF16(t)), t) << u8(t);
    }
}

TEST(StringMatch, ChineseAndPinyin) {
    // Both ends of U+4E00 to U+9FFF count as Chinese, while kana and Hangul do not.
    EXPECT_TRUE(zendle::hasCn(u"a\u4E00"));
    EXPECT_TRUE(zendle::hasCn(u"\u9FFF"));
    EXPECT_FALSE(zendle::hasCn(u"latin"));
    EXPECT_FALSE(zendle::hasCn(u"ひらがな カタカナ 한국어"));
    EXPECT_FALSE(zendle::hasCn(u"\u3400"));  // extension A lies outside the block

    // With the third argument true, the query is also matched against the text's pinyin without
    // spaces, ignoring case. Without it, a Latin query cannot match Chinese text.
    EXPECT_TRUE(zendle::has(u"北京", u"beijing", true));
    EXPECT_TRUE(zendle::has(u"我在北京", u"BeiJing", true));
    EXPECT_FALSE(zendle::has(u"北京", u"beijing"));
    EXPECT_FALSE(zendle::has(u"北京", u"bei jing", true));  // the pinyin is matched without spaces
    // Plain matching is a case-insensitive substring test that keeps spaces and folds accented
    // capitals.
    EXPECT_TRUE(zendle::has(u"Hello World", u"lo wo"));
    // An empty query matches any text.
    EXPECT_TRUE(zendle::has(u"Hello", u"", true));
    EXPECT_FALSE(zendle::has(u"Hello", u"hallo", true));
    EXPECT_TRUE(zendle::has(u"ÉCOLE", u"école"));

    // toPinyin separates syllables with spaces unless the second argument is true, and it leaves
    // non-Chinese text as it is.
    EXPECT_EQ(u8(zendle::toPinyin(u"北京")), "bei jing");
    EXPECT_EQ(u8(zendle::toPinyin(u"北京", true)), "beijing");
    EXPECT_EQ(u8(zendle::toPinyin(u"abc 1")), "abc 1");
}

TEST(StringOrder, PredicateAnswersAsDocumented) {
    struct Case {
        std::u16string s, o;
        bool ascending;
    } cases[] = {
        {u"apple", u"Banana", true},  {u"Banana", u"apple", false}, {u"zoo", u"中文", true},
        {u"中文", u"zoo", false},       {u"apple", u"Apple", true},   {u"Apple", u"apple", false},
        {u"zoo", u"Zoo", false},      {u"Zoo", u"zoo", false},      {u"", u"", true},
        {u"same", u"same", true},     {u"", u"a", true},            {u"a", u"", false},
        {u" b", u"a", true},          {u"a b", u"ac", true},        {u"{", u"a", false},
        {u"é", u"z", false},
    };
    for (const auto& c : cases) {
        // The predicate puts lowercase before its uppercase twin, Latin before Chinese, the empty
        // text first and a leading space before letters. It answers true for equal texts and false
        // both ways for "zoo"/"Zoo".
        EXPECT_EQ(zendle::sortCompareAscending(c.s, c.o), c.ascending) << "'" << u8(c.s) << "' < '" << u8(c.o) << "'";
    }
}

// The predicate gives true for equal texts and false both ways for "Za"/"zb", which breaks
// a sort; the sorting comparator is a strict total order that keeps every definite answer
// of the predicate on ordinary text.
TEST(StringOrder, SortingComparatorIsAStrictOrderConsistentWithThePredicate) {
    const std::vector<std::u16string> alphabet = {u"a", u"b",  u"A", u"B", u"z",  u"Z",      u"é",     u"É", u"中",
                                                  u"😀", u"👍🏽", u" ", u"\t", u"1", u"{", u"_", u"\u00A0", u"\n"};
    // A fixed seed makes the random texts, and so any failure, reproducible.
    std::mt19937 rng(20240611);
    // The seed list holds the known awkward pairs and a duplicate, so they are checked whatever
    // the random draws give.
    std::vector<std::u16string> texts = {u"", u"Za", u"zb", u"Zb", u"same", u"same"};
    while (texts.size() < 90) {
        std::u16string t;
        // Each random text has 0 to 4 pieces, drawn from an alphabet that mixes cases, accents,
        // CJK, emoji with modifiers and several kinds of whitespace.
        for (int n = static_cast<int>(rng() % 5); n > 0; --n) t += alphabet[rng() % alphabet.size()];
        texts.push_back(t);
    }
    const std::size_t n = texts.size();
    // The whole n-by-n table of sortCompareLess is computed once, so the n^3 transitivity loop
    // below does lookups instead of calls.
    std::vector<std::vector<bool>> less(n, std::vector<bool>(n));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) less[i][j] = zendle::sortCompareLess(texts[i], texts[j]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            const std::string pair = "'" + u8(texts[i]) + "' vs '" + u8(texts[j]) + "'";
            // Asymmetry: no pair may be less both ways.
            ASSERT_FALSE(less[i][j] && less[j][i]) << pair;
            // Total: only equal texts are unordered.
            ASSERT_EQ(!less[i][j] && !less[j][i], texts[i] == texts[j]) << pair;
            const bool forward = zendle::sortCompareAscending(texts[i], texts[j]);
            const bool backward = zendle::sortCompareAscending(texts[j], texts[i]);
            // Only definite answers of the predicate, true one way and false the other, must agree
            // with the comparator.
            if (forward && !backward) {
                ASSERT_TRUE(less[i][j]) << pair;
            }
            for (std::size_t k = 0; k < n; ++k) {
                // Transitivity over every triple of texts.
                if (less[i][j] && less[j][k]) {
                    ASSERT_TRUE(less[i][k]) << pair << " vs '" << u8(texts[k]) << "'";
                }
            }
        }
    }
}

TEST(StringOrder, SortingWithDuplicatesAndEmptiesIsWellDefined) {
    std::vector<std::u16string> tags = {u"b", u"", u"a", u"", u"B", u"a", u" ", u"中", u"Zoo", u"zoo", u"apple", u"Apple"};
    // Empty texts and the space come first, lowercase precedes the uppercase form of the same
    // word, and Chinese comes last, with duplicates kept side by side.
    zendle::sortAscending(tags);
    std::vector<std::string> got;
    for (const auto& t : tags) got.push_back(u8(t));
    EXPECT_EQ(got, (std::vector<std::string>{"", "", " ", "a", "a", "apple", "Apple", "b", "B", "zoo", "Zoo", "中"}));

    // std::sort itself, on many duplicates: sorted, and the same texts as before.
    std::mt19937 rng(7);
    const std::vector<std::u16string> pool = {u"", u" ", u"a", u"A", u"ab", u"Ab", u"中", u"😀", u"z", u"Zz"};
    std::vector<std::u16string> many;
    for (int i = 0; i < 3000; ++i) many.push_back(pool[rng() % pool.size()]);
    std::vector<std::u16string> sorted = many;
    // Drawing 3000 texts from ten values gives long runs of equal texts, and std::sort needs a
    // strict weak ordering to handle those runs.
    std::sort(sorted.begin(), sorted.end(),
              [](const std::u16string& a, const std::u16string& b) { return zendle::sortCompareLess(a, b); });
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [](const std::u16string& a, const std::u16string& b) {
        return zendle::sortCompareLess(a, b);
    }));
    // is_permutation confirms that sorting lost or duplicated nothing.
    EXPECT_TRUE(std::is_permutation(sorted.begin(), sorted.end(), many.begin(), many.end()));
}

TEST(StringMatch, WordCount) {
    struct Case {
        std::u16string text;
        std::int64_t words;
    } cases[] = {
        {u"hello 2 world", 3}, {u"中hello中world中", 2}, {u"", 0},          {u"中文笔记", 0},
        {u"a1 b2\nc3", 3},     {u"it's", 2},            {u"x😀y", 2},      {u"  spaced   out  ", 2},
    };
    // wordCount counts runs of letters and digits. CJK characters separate words without being
    // counted, an apostrophe or emoji splits a word, and a run of whitespace is one gap.
    for (const auto& c : cases) EXPECT_EQ(zendle::wordCount(c.text), c.words) << u8(c.text);

    // The expression is shared by every thread.
    std::vector<std::thread> threads;
    std::vector<std::int64_t> counts(4);
    for (int t = 0; t < 4; ++t) {
        // Each thread adds only to its own slot of counts, so the threads share nothing but the
        // expression inside wordCount.
        threads.emplace_back([&counts, t] {
            // "三" is not counted, so each call gives 3 and fifty calls give 150.
            for (int i = 0; i < 50; ++i) counts[t] += zendle::wordCount(u"one two 三 four");
        });
    }
    for (auto& th : threads) th.join();
    for (auto c : counts) EXPECT_EQ(c, 150);
}

TEST(StringMatch, ToRegexAndMarkdown) {
    LogCapture log;
    // With case folding, b+ finds "Bb" and then "b" in "aBbab", which is two matches.
    auto regex = zendle::toRegex(u"b+", fnd::Regex::caseInsensitive);
    ASSERT_TRUE(regex);
    EXPECT_EQ(regex->numberOfMatches(u"aBbab"), 2u);
    EXPECT_TRUE(log.lines().empty());

    // A pattern that fails to compile gives nullptr and writes exactly one log line.
    EXPECT_EQ(zendle::toRegex(u"(unclosed"), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);

    // The Markdown markers are removed while the double space and the line break stay, and
    // emphasis becomes an attribute on the text.
    const auto md = zendle::toMarkdown(u"**bold** and  *it*\nnext");
    EXPECT_EQ(u8(md.string()), "bold and  it\nnext");
    // Offset 0 lies inside "bold", while offset 4 is the space after it, which has no inline
    // intent.
    const auto intent = md.attribute(fnd::AttrKey::inlinePresentationIntent, 0);
    ASSERT_TRUE(intent);
    EXPECT_EQ(*intent->asInt(), fnd::InlinePresentationIntent::stronglyEmphasized);
    EXPECT_FALSE(md.attribute(fnd::AttrKey::inlinePresentationIntent, 4));
}
