/*
 * Tests the fnd text helpers over UTF-16: UTF-8 conversion that repairs bad input, grapheme
 * clusters checked against ICU, character-set membership and trimming, case mapping and
 * comparison, literal search, split and join, line ranges, number formatting and strict parsing,
 * transliteration and Base64. icuBoundaries builds reference cluster boundaries from a fresh ICU
 * character iterator each call. A long random mixed text is compared against it so that any fast
 * path inside graphemeBoundaries must agree with ICU.
 */
#include "platform/foundation/Text.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <thread>

#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

using fnd::NotFound;
using fnd::Range;

namespace {

// Boundaries straight from a fresh ICU character iterator, as the reference.
std::vector<std::size_t> icuBoundaries(const std::u16string& s) {
    UErrorCode status = U_ZERO_ERROR;
    // Uses the root locale, so the reference does not depend on the machine's default locale.
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    UText ut = UTEXT_INITIALIZER;
    // The UText wraps the string's storage without copying, so it is closed before the function
    // returns.
    utext_openUChars(&ut, s.data(), static_cast<int64_t>(s.size()), &status);
    it->setText(&ut, status);
    std::vector<std::size_t> out;
    // Boundaries run from first() until DONE, so the list begins at 0 and ends at s.size().
    for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next()) out.push_back(static_cast<std::size_t>(b));
    utext_close(&ut);
    return out;
}

}  // namespace

TEST(TextConversion, Utf8RepairsInvalidInputWithReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", u"a\u00E9\u4E2D\U0001F600"},
        {"a\xFF" "b", u"a\uFFFDb"},
        {"\xE4\xB8", u"\uFFFD"},            // truncated sequence: one replacement
        {"\xC0\x80", u"\uFFFD\uFFFD"},      // overlong: each byte
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xE4\xB8x", u"\uFFFDx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fnd::u16(c.utf8), c.utf16) << c.utf8;
        // isValidUtf8 must be false exactly when decoding inserted a replacement character; this
        // holds because no valid input here contains U+FFFD itself.
        EXPECT_EQ(fnd::isValidUtf8(c.utf8), c.utf16.find(u'\uFFFD') == std::u16string::npos) << c.utf8;
    }
    EXPECT_EQ(fnd::u8(u"a\u00E9\u4E2D\U0001F600"), "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
}

TEST(TextConversion, SurrogatePairCutGivesReplacementCharacter) {
    const std::u16string emoji = u"\U0001F600";
    ASSERT_EQ(emoji.size(), 2u);
    // Either lone half of a surrogate pair encodes as the three-byte replacement character.
    EXPECT_EQ(fnd::u8(emoji.substr(0, 1)), "\xEF\xBF\xBD");
    EXPECT_EQ(fnd::u8(emoji.substr(1)), "\xEF\xBF\xBD");
    EXPECT_EQ(fnd::scalars(u"x" + emoji.substr(0, 1)), (std::vector<char32_t>{U'x', 0xFFFD}));
    EXPECT_EQ(fnd::scalars(emoji), std::vector<char32_t>{0x1F600});
    // fromScalars replaces a surrogate code point and anything above U+10FFFF with U+FFFD, and
    // encodes U+1F600 as a pair.
    EXPECT_EQ(fnd::fromScalars({U'a', 0x1F600, 0xD800, 0x110000}), u"a\U0001F600\uFFFD\uFFFD");
}

TEST(TextGraphemes, CountsAndBoundaries) {
    struct Case {
        std::u16string text;
        std::vector<std::size_t> boundaries;
    };
    const Case cases[] = {
        {u"", {0}},
        {u"abc", {0, 1, 2, 3}},
        {u"a\r\nb", {0, 1, 3, 4}},                              // CR LF is one cluster
        {u"\r\n\r\n", {0, 2, 4}},
        {u"\n\r", {0, 1, 2}},                                   // LF CR is two
        {u"\U0001F44D\U0001F3FD!", {0, 4, 5}},                  // thumbs up + skin tone
        {u"\U0001F1EF\U0001F1F5\U0001F1FA\U0001F1F8", {0, 4, 8}},  // two flags
        {u"e\u0301x", {0, 2, 3}},                               // combining acute
        {u"ab\u0301", {0, 1, 3}},                               // mark after an ASCII letter
        {u"\U0001F468\u200D\U0001F469\u200D\U0001F467", {0, 8}},  // ZWJ family
        {u"\u4E2D\u6587\uFF0C", {0, 1, 2, 3}},
        {u"\u4E2D\u0301\u6587", {0, 2, 3}},                   // mark after an ideograph
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fnd::graphemeBoundaries(c.text), c.boundaries) << fnd::u8(c.text);
        // The boundaries list holds each cluster start plus the text length, so the count is its
        // size minus one; empty text gives {0} and a count of 0.
        EXPECT_EQ(fnd::graphemeCount(c.text), c.boundaries.size() - 1) << fnd::u8(c.text);
    }
}

TEST(TextGraphemes, MatchIcuOnLongMixedText) {
    // The fast path over ASCII and ideographs must agree with ICU wherever they meet other text.
    const std::u16string pieces[] = {u"word ", u"\r\n", u"\r", u"\n", u"e\u0301", u"\U0001F44D\U0001F3FD",
                                     u"\U0001F1EF\U0001F1F5", u"\u4E2D", u"\u200D", u"\U0001F468\u200D\U0001F469",
                                     u"\u0301", u"\u302A", u"\uFF0C\u3002", u"\u3400", u"#\uFE0F\u20E3", std::u16string(1, char16_t(0xD800)), u"x"};
    // A fixed seed makes the text the same on every run. The 3000 random pieces include lone
    // marks, joiners and a lone high surrogate, so cluster boundaries get tested wherever
    // different kinds of text meet.
    std::mt19937 rng(7);
    std::u16string text;
    for (int i = 0; i < 3000; ++i) text += pieces[rng() % std::size(pieces)];
    EXPECT_EQ(fnd::graphemeBoundaries(text), icuBoundaries(text));
}

TEST(TextGraphemes, PrefixDropAndOffset) {
    const std::u16string s = u"a\U0001F44D\U0001F3FD\r\nb";  // clusters at 0, 1, 5, 7, 8
    EXPECT_EQ(fnd::graphemes(s), (std::vector<std::u16string>{u"a", u"\U0001F44D\U0001F3FD", u"\r\n", u"b"}));
    EXPECT_EQ(fnd::graphemePrefix(s, 2), u"a\U0001F44D\U0001F3FD");
    EXPECT_EQ(fnd::graphemePrefix(s, 0), u"");
    // A count beyond the number of clusters returns the whole text.
    EXPECT_EQ(fnd::graphemePrefix(s, 9), s);
    EXPECT_EQ(fnd::graphemeDropFirst(s, 2), u"\r\nb");
    EXPECT_EQ(fnd::graphemeDropFirst(s, 4), u"");
    EXPECT_EQ(fnd::graphemeDropFirst(s, 9), u"");
    EXPECT_EQ(fnd::graphemeOffset(s, 0), 0u);
    // Cluster 3 (b) starts at unit 7, and offset 4 is the text length 8. There are only four
    // clusters, so 5 gives nullopt.
    EXPECT_EQ(fnd::graphemeOffset(s, 3), 7u);
    EXPECT_EQ(fnd::graphemeOffset(s, 4), 8u);
    EXPECT_EQ(fnd::graphemeOffset(s, 5), std::nullopt);
}

TEST(TextSets, Membership) {
    struct Case {
        char32_t c;
        bool ws, wsOrNl, nl, digit;
    };
    // Line-ending characters (LF, CR, VT, FF, U+0085, U+2028, U+2029) count only as newlines, not
    // as whitespace. The no-break, thin and ideographic spaces count as whitespace. Decimal digits
    // of any script count as digits, but Roman numerals and superscripts do not.
    const Case cases[] = {
        {U'\t', true, true, false, false},   {U' ', true, true, false, false},
        {0xA0, true, true, false, false},    {0x3000, true, true, false, false},
        {0x2009, true, true, false, false},  {U'\n', false, true, true, false},
        {U'\r', false, true, true, false},   {0x0B, false, true, true, false},
        {0x0C, false, true, true, false},    {0x85, false, true, true, false},
        {0x2028, false, true, true, false},  {0x2029, false, true, true, false},
        {0x200B, false, false, false, false}, {U'a', false, false, false, false},
        {U'7', false, false, false, true},   {0x0663, false, false, false, true},  // Arabic-Indic 3
        {0xFF15, false, false, false, true}, {0x1D7D9, false, false, false, true},  // math digit 1
        {0x2163, false, false, false, false}, {0xB2, false, false, false, false},  // Nl, No
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fnd::isWhitespace(c.c), c.ws) << std::hex << static_cast<std::uint32_t>(c.c);
        EXPECT_EQ(fnd::isWhitespaceOrNewline(c.c), c.wsOrNl) << std::hex << static_cast<std::uint32_t>(c.c);
        EXPECT_EQ(fnd::isNewline(c.c), c.nl) << std::hex << static_cast<std::uint32_t>(c.c);
        EXPECT_EQ(fnd::isDecimalDigit(c.c), c.digit) << std::hex << static_cast<std::uint32_t>(c.c);
    }
}

TEST(TextSets, TrimsAndNewlineSplit) {
    EXPECT_EQ(fnd::trimWhitespaceAndNewlines(u"\u3000 \tx y\n\u2028\u00A0"), u"x y");
    EXPECT_EQ(fnd::trimWhitespaceAndNewlines(u" \t\n "), u"");
    EXPECT_EQ(fnd::trimWhitespaceAndNewlines(u" \U0001F600 "), u"\U0001F600");
    // trimNewlines strips only newline characters, so the tab and spaces just inside them stay.
    EXPECT_EQ(fnd::trimNewlines(u"\n\t x \r\n"), u"\t x ");
    EXPECT_EQ(fnd::trimNewlines(u"\u2029\u0085"), u"");

    // CR LF yields an empty piece between a and b, so each of CR and LF splits on its own. A
    // trailing newline leaves a trailing empty piece, and empty text gives one empty piece.
    EXPECT_EQ(fnd::splitNewlines(u"a\r\nb\n"), (std::vector<std::u16string>{u"a", u"", u"b", u""}));
    EXPECT_EQ(fnd::splitNewlines(u""), std::vector<std::u16string>{u""});
    EXPECT_EQ(fnd::splitNewlines(u"a\u2028b\vc"), (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

TEST(TextCase, MappingsAreLocaleIndependentAndFull) {
    EXPECT_EQ(fnd::lowercase(u"\u00C0B\u0130"), u"\u00E0bi\u0307");  // dotted capital I: root rules
    EXPECT_EQ(fnd::uppercase(u"stra\u00DFe i"), u"STRASSE I");
    // The first letter after a space or tab is uppercased and the rest of each word lowercased;
    // runs of whitespace are kept.
    EXPECT_EQ(fnd::capitalized(u"hello wORLD\t\u00E9t\u00E9  x"), u"Hello World\t\u00C9t\u00E9  X");
    EXPECT_EQ(fnd::capitalized(u""), u"");
}

TEST(TextCase, Comparisons) {
    struct Case {
        std::u16string a, b;
        int caseInsensitive;
    };
    const Case cases[] = {
        {u"abc", u"ABC", 0},
        {u"Stra\u00DFe", u"STRASSE", 0},  // full folding
        {u"\u00C9COLE", u"\u00E9cole", 0},
        {u"a", u"B", -1},
        {u"B", u"a", 1},
        {u"", u"a", -1},
        {u"", u"", 0},
        {u"\uFF61", u"\U0001F600", -1},  // by scalars, not by UTF-16 units
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fnd::caseInsensitiveCompare(c.a, c.b), c.caseInsensitive) << fnd::u8(c.a) << " / " << fnd::u8(c.b);
        // Results are -1, 0 or 1, and swapping the operands negates them.
        EXPECT_EQ(fnd::caseInsensitiveCompare(c.b, c.a), -c.caseInsensitive);
    }
    // Ordinal order is by scalar: U+FF61 is below U+1F600, although the emoji's first UTF-16 unit,
    // 0xD83D, is below 0xFF61. 'a' (97) is above 'B' (66).
    EXPECT_LT(fnd::ordinalCompare(u"\uFF61", u"\U0001F600"), 0);
    EXPECT_GT(fnd::ordinalCompare(u"a", u"B"), 0);
    EXPECT_EQ(fnd::ordinalCompare(u"abc", u"abc"), 0);
    // The collator puts letters in alphabetical order, whatever their case or accents.
    EXPECT_LT(fnd::localizedCompare(u"a", u"B"), 0);
    // Unlike ordinal order, the collator sorts a before B and ä before b.
    EXPECT_LT(fnd::localizedCompare(u"\u00E4", u"b"), 0);
    EXPECT_EQ(fnd::localizedCompare(u"x", u"x"), 0);
}

TEST(TextSearch, LiteralOperations) {
    EXPECT_EQ(fnd::find(u"abcabc", u"bc"), (Range{1, 2}));
    // Searching from 2 skips the first bc at 1. A start past the end, and an empty needle, give
    // location NotFound.
    EXPECT_EQ(fnd::find(u"abcabc", u"bc", 2), (Range{4, 2}));
    EXPECT_EQ(fnd::find(u"abcabc", u"bc", 9).location, NotFound);
    EXPECT_EQ(fnd::find(u"abc", u"x").location, NotFound);
    EXPECT_EQ(fnd::find(u"abc", u"").location, NotFound);
    EXPECT_EQ(fnd::findBackward(u"abcabc", u"bc"), (Range{4, 2}));
    EXPECT_EQ(fnd::findBackward(u"abc", u"x").location, NotFound);
    EXPECT_TRUE(fnd::contains(u"a\u4E2Db", u"\u4E2D"));
    EXPECT_FALSE(fnd::contains(u"abc", u"abcd"));
    EXPECT_TRUE(fnd::hasPrefix(u"abc", u"ab"));
    EXPECT_FALSE(fnd::hasPrefix(u"abc", u"b"));
    EXPECT_TRUE(fnd::hasSuffix(u"abc", u"bc"));
    EXPECT_FALSE(fnd::hasSuffix(u"bc", u"abc"));

    EXPECT_EQ(fnd::replaceAll(u"aaa", u"a", u"bb"), u"bbbbbb");
    EXPECT_EQ(fnd::replaceAll(u"a--b--", u"--", u""), u"ab");
    // An empty target leaves the text unchanged rather than inserting the replacement everywhere.
    EXPECT_EQ(fnd::replaceAll(u"abc", u"", u"x"), u"abc");
}

TEST(TextSearch, SplitKeepsEmptyPiecesAndJoinInverts) {
    using V = std::vector<std::u16string>;
    struct Case {
        std::u16string text, sep;
        V pieces;
    };
    const Case cases[] = {
        {u"a__b", u"_", V{u"a", u"", u"b"}},
        {u"x___y___", u"___", V{u"x", u"y", u""}},
        {u"___", u"__", V{u"", u"_"}},
        {u", a, ", u", ", V{u"", u"a", u""}},
        {u"", u",", V{u""}},
        {u"abc", u",", V{u"abc"}},
        {u"\n\n", u"\n", V{u"", u"", u""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fnd::split(c.text, c.sep), c.pieces) << fnd::u8(c.text);
        // Since split keeps empty pieces, join with the same separator rebuilds the original text.
        EXPECT_EQ(fnd::join(c.pieces, c.sep), c.text);
    }
    // An empty separator returns the whole text as a single piece.
    EXPECT_EQ(fnd::split(u"a,b", u""), V{u"a,b"});
}

TEST(TextLines, LineRange) {
    const std::u16string s = u"ab\ncd\r\nef";  // lines [0,3) [3,7) [7,9)
    struct Case {
        Range in, out;
    };
    // A range extends to whole lines, including their terminators, and CR LF counts as one
    // terminator. {1,3} covers units 1-3 and reaches into the second line, giving {0,7}. {0,3}
    // already ends at a line start and stays {0,3}.
    const Case cases[] = {
        {{0, 0}, {0, 3}}, {{2, 0}, {0, 3}},  // on the LF
        {{3, 0}, {3, 4}}, {{5, 0}, {3, 4}},  // on the CR
        {{6, 0}, {3, 4}},                    // on the LF of CR LF
        {{7, 0}, {7, 2}}, {{9, 0}, {7, 2}},  // end of text without a terminator
        {{1, 3}, {0, 7}}, {{0, 3}, {0, 3}},  {{3, 3}, {3, 4}},  // ends on the CR: takes the LF
        {{0, 9}, {0, 9}}, {{2, 1}, {0, 3}},
    };
    for (const auto& c : cases) EXPECT_EQ(fnd::lineRange(s, c.in), c.out) << fnd::toString(c.in);

    // At the very end after a terminator, the result is the empty last line at that position.
    EXPECT_EQ(fnd::lineRange(u"ab\n", {3, 0}), (Range{3, 0}));
    EXPECT_EQ(fnd::lineRange(u"ab\r\n", {4, 0}), (Range{4, 0}));
    EXPECT_EQ(fnd::lineRange(u"", {0, 0}), (Range{0, 0}));
    // U+2028 and a lone CR also end lines, so position 2 (b) lies on the line b followed by CR,
    // which is {2,2}.
    EXPECT_EQ(fnd::lineRange(u"a\u2028b\rc", {2, 0}), (Range{2, 2}));
    // A range that runs past the text gives location NotFound.
    EXPECT_EQ(fnd::lineRange(u"ab", {1, 2}).location, NotFound);
    EXPECT_EQ(fnd::toString(Range{3, 4}), "{3, 4}");
}

TEST(TextNumbers, FormatDouble) {
    struct Case {
        double v;
        const char* text;
    };
    // Integral values get a trailing .0. Fixed notation covers 0.0001 up to 9007199254740992.0,
    // and outside that the exponent form is used. Digits are the shortest that round-trip, as with
    // 1/3.
    const Case cases[] = {
        {17.0, "17.0"},
        {0.1, "0.1"},
        {1e-05, "1e-05"},
        {0.0001, "0.0001"},
        {-2.5, "-2.5"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {123.456, "123.456"},
        {1.0 / 3, "0.3333333333333333"},
        {9007199254740992.0, "9007199254740992.0"},
        {1e16, "1e+16"},
        {1.5e300, "1.5e+300"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(fnd::formatDouble(c.v), c.text);

    // Random bit patterns with a fixed seed; infinities and NaN are skipped. Every finite double
    // must parse back to the identical value, so the output must carry enough digits.
    std::mt19937_64 rng(42);
    for (int i = 0; i < 2000; ++i) {
        const std::uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        const auto back = fnd::parseDouble(fnd::formatDouble(v));
        ASSERT_TRUE(back.has_value()) << fnd::formatDouble(v);
        EXPECT_EQ(*back, v) << fnd::formatDouble(v);
    }
}

TEST(TextNumbers, StrictParses) {
    // Only an optional sign followed by ASCII decimal digits that fill the whole string is
    // accepted. Overflow (max + 1), surrounding spaces, a decimal point, hex and non-ASCII digits
    // all fail.
    const std::pair<const char*, std::optional<std::int64_t>> ints[] = {
        {"12", 12},
        {"-12", -12},
        {"+12", 12},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"12abc", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"+-1", std::nullopt},
        {"1.0", std::nullopt},
        {"0x10", std::nullopt},
        {"\xD9\xA1", std::nullopt},  // Arabic-Indic one
    };
    for (const auto& [text, expected] : ints) EXPECT_EQ(fnd::parseInt(text), expected) << text;

    // A leading or trailing dot, exponents and inf or Infinity are accepted. An out-of-range
    // exponent gives infinity or 0 rather than failing. Hex floats and a lone sign, dot or
    // exponent are rejected.
    const std::pair<const char*, std::optional<double>> doubles[] = {
        {"1.5", 1.5},
        {"-0.25", -0.25},
        {"+3", 3.0},
        {".5", 0.5},
        {"1.", 1.0},
        {"1e3", 1000.0},
        {"2E-2", 0.02},
        {"inf", std::numeric_limits<double>::infinity()},
        {"-Infinity", -std::numeric_limits<double>::infinity()},
        {"1e400", std::numeric_limits<double>::infinity()},
        {"1e-400", 0.0},
        {"0x1p3", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {".", std::nullopt},
        {"1.5x", std::nullopt},
        {" 1", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {"e5", std::nullopt},
    };
    for (const auto& [text, expected] : doubles) EXPECT_EQ(fnd::parseDouble(text), expected) << text;
    // NaN is checked apart from the table because NaN never compares equal, even to itself.
    const auto nan = fnd::parseDouble("NaN");
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(*nan));
}

TEST(TextTransliteration, PinyinAndMarks) {
    // Transliterates to Latin, strips combining marks, lowercases and removes spaces; a failure at
    // either step gives nullopt.
    auto pinyin = [](std::u16string_view s) -> std::optional<std::u16string> {
        auto latin = fnd::toLatin(s);
        if (!latin) return std::nullopt;
        auto plain = fnd::stripCombiningMarks(*latin);
        if (!plain) return std::nullopt;
        return fnd::replaceAll(fnd::lowercase(*plain), u" ", u"");
    };
    EXPECT_EQ(pinyin(u"\u5317\u4EAC"), u"beijing");
    EXPECT_EQ(fnd::stripCombiningMarks(u"Cr\u00E8me br\u00FBl\u00E9e"), u"Creme brulee");
    // An unknown transform id gives nullopt rather than throwing.
    EXPECT_EQ(fnd::transliterate(u"abc", "No-Such-Transform"), std::nullopt);

    // Each thread builds its own transliterators.
    std::vector<std::thread> threads;
    std::vector<std::optional<std::u16string>> results(4);
    for (std::size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&, t] {
            // Each thread writes only its own results slot.
            for (int i = 0; i < 20; ++i) results[t] = pinyin(u"\u4E0A\u6D77");
        });
    }
    for (auto& th : threads) th.join();
    for (const auto& r : results) EXPECT_EQ(r, u"shanghai");
}

TEST(TextBase64, EncodeDecodeStrict) {
    // Standard alphabet with = padding to a multiple of four characters; the \xFF byte encodes
    // using / and +.
    const std::pair<std::string, std::string> pairs[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
        {std::string("\xFF\x00\xFE", 3), "/wD+"},
    };
    for (const auto& [bytes, text] : pairs) {
        EXPECT_EQ(fnd::base64Encode(bytes), text);
        EXPECT_EQ(fnd::base64Decode(text), bytes) << text;
    }
    // Decoding is strict: short padding, data after padding, excess =, a newline, the URL-safe -
    // and a space all fail.
    for (const char* bad : {"Zg=", "Zg==Zg==", "Z===", "====", "Zm9v\n", "Zm-v", "Zm9 "}) {
        EXPECT_EQ(fnd::base64Decode(bad), std::nullopt) << bad;
    }
}
