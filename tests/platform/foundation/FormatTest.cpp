/*
 * Checks fnd::format, which fills a UTF-16 printf-style pattern from a vector of FormatArg values
 * and returns a result with ok, text and problem. The first test walks a table of conversions,
 * flags, widths, precisions, positional and star arguments, and compares the produced text. The
 * second feeds mismatched or malformed patterns. Each of those must report failure, give the
 * pattern back unchanged as text, and carry a problem message containing the listed fragment.
 */
#include "platform/foundation/Format.h"

#include <limits>

#include <gtest/gtest.h>

#include "platform/foundation/Text.h"

using fnd::FormatArg;

TEST(Format, Conversions) {
    using I = std::int64_t;
    struct Case {
        std::u16string fmt;
        std::vector<FormatArg> args;
        std::u16string result;
    };
    // Length modifiers cut values to C widths: %hhd of 257 gives 1, and %d of 2^32+1 gives 1. %u
    // of -1 gives 4294967295, the low 32 bits read as unsigned. %@ prints a double without
    // trailing zeros, so 17.0 shows as 17. Star arguments are consumed in order, width or
    // precision first and then the value.
    const Case cases[] = {
        {u"%@ has %d items", {u"Box", I{5}}, u"Box has 5 items"},
        {u"\u7B2C%d\u7AE0", {I{3}}, u"\u7B2C3\u7AE0"},
        {u"%lld", {std::numeric_limits<I>::min()}, u"-9223372036854775808"},
        {u"%02lX", {I{10}}, u"0A"},
        {u"%02lX", {I{0x1234}}, u"1234"},
        {u"%.2f", {3.14159}, u"3.14"},
        {u"%0.2f", {2.5}, u"2.50"},
        {u"%.2d", {I{5}}, u"05"},
        {u"%5.1f|%-5d|%05d", {3.0, I{42}, I{-7}}, u"  3.0|42   |-0007"},
        {u"%x %X %o %u %#x", {I{255}, I{255}, I{8}, I{7}, I{255}}, u"ff FF 10 7 0xff"},
        {u"%+d % d %i", {I{5}, I{5}, I{-1}}, u"+5  5 -1"},
        {u"%e %g %g %G", {12345.678, 0.0001, 1e-5, 1e20}, u"1.234568e+04 0.0001 1e-05 1E+20"},
        {u"%c%C%lc", {I{65}, I{0x4E2D}, I{0x1F600}}, u"A\u4E2D\U0001F600"},
        {u"100%%", {}, u"100%"},
        {u"%2$@ %1$@ %2$@", {u"a", u"b"}, u"b a b"},
        {u"%@|%@|%@|%@", {I{7}, 2.5, 17.0, 1e16}, u"7|2.5|17|1e+16"},
        {u"%s", {u"h\u00E9llo"}, u"h\u00E9llo"},
        {u"%6@|%-4s|%.2@", {u"ab", u"cd", u"xyz"}, u"    ab|cd  |xy"},
        {u"%.1@.", {u"\U0001F600x"}, u"."},  // precision never cuts a surrogate pair
        {u"%*d|%-*d|%.*f", {I{4}, I{42}, I{3}, I{1}, I{1}, 2.25}, u"  42|1  |2.2"},
        {u"%d", {I{1}, I{2}}, u"1"},  // extra arguments are ignored
        {u"%d %ld %hhd", {I{4294967297}, I{4294967297}, I{257}}, u"1 4294967297 1"},  // C widths
        {u"%u", {I{-1}}, u"4294967295"},
        {u"%f", {std::numeric_limits<double>::infinity()}, u"inf"},
    };
    for (const auto& c : cases) {
        const auto r = fnd::format(c.fmt, c.args);
        // The problem text follows the pattern, so a failing row shows why formatting refused.
        EXPECT_TRUE(r.ok) << fnd::u8(c.fmt) << ": " << r.problem;
        EXPECT_EQ(r.text, c.result) << fnd::u8(c.fmt);
    }
}

TEST(Format, MismatchesGiveTheUnformattedText) {
    using I = std::int64_t;
    struct Case {
        std::u16string fmt;
        std::vector<FormatArg> args;
        const char* problem;  // a fragment of the problem text
    };
    // Each row breaks one rule: a type the conversion cannot take, an index past the argument
    // vector, %n, an unknown letter, or a lone or incomplete %. Others use position 0 or a width
    // or precision past the limit.
    const Case cases[] = {
        {u"%d items", {u"x"}, "is a text"},
        {u"%@ and %@", {u"a"}, "missing argument 2"},
        {u"%3$@", {u"a", u"b"}, "missing argument 3"},
        {u"%.2f", {I{3}}, "needs a double"},
        {u"%d", {2.5}, "needs an integer"},
        {u"%s", {I{5}}, "needs a text"},
        {u"%c", {u"a"}, "needs a character code"},
        {u"%*d", {u"w", I{1}}, "width argument"},
        {u"%n", {I{1}}, "%n"},
        {u"%k", {I{1}}, "unknown conversion"},
        {u"50%", {I{1}}, "lone %"},
        {u"%5", {I{1}}, "incomplete"},
        {u"%0$@", {u"a"}, "position 0"},
        {u"%99999d", {I{1}}, "too large"},
        {u"%.99999f", {1.0}, "too large"},
    };
    for (const auto& c : cases) {
        const auto r = fnd::format(c.fmt, c.args);
        EXPECT_FALSE(r.ok) << fnd::u8(c.fmt);
        // On failure the returned text is the pattern itself, not a partly filled output.
        EXPECT_EQ(r.text, c.fmt);
        EXPECT_NE(r.problem.find(c.problem), std::string::npos) << fnd::u8(c.fmt) << ": " << r.problem;
    }
}
