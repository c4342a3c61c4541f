/*
 * Tests the small conversion helpers. These cover URL literals with a fallback for invalid text,
 * flag and number conversions that saturate instead of wrapping, floating-point text forms, range
 * helpers and edge-inset inequality. Each test calls the helpers directly and compares against
 * fixed expected values, including limits, NaN, infinities and signed zero.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Helper/Shorthands.h"
#include "platform/graphics/Geometry.h"

namespace zendle {
namespace {

TEST(ShorthandsTest, UrlLiteral) {
    EXPECT_EQ(urlLiteral("https://zendle.example/help?x=1").absoluteString(), "https://zendle.example/help?x=1");
    EXPECT_EQ(urlLiteral("docDir").absoluteString(), "docDir");  // a relative reference is valid
    EXPECT_EQ(("mailto:someone@zendle.example"_url).scheme(), "mailto");

    // An invalid literal is reported on stdout and replaced by the fallback web address, so the
    // result is still an https URL.
    for (const char* bad : {"a b", ""}) {
        testing::internal::CaptureStdout();
        fnd::URL url = urlLiteral(bad);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("Invalid URL string literal: ") + bad + "\n");
        EXPECT_EQ(url.absoluteString(), kFallbackWebAddress);
        EXPECT_EQ(url.scheme(), "https");
    }
}

TEST(ShorthandsTest, FlagsAndNumbers) {
    EXPECT_EQ(d(true), 1.0);
    EXPECT_EQ(d(false), 0.0);
    EXPECT_EQ(i(true), 1);
    EXPECT_EQ(i(false), 0);
    EXPECT_EQ(s(true), "true");
    EXPECT_EQ(s(false), "false");

    EXPECT_EQ(d(std::int64_t{-3}), -3.0);
    EXPECT_EQ(d(std::uint64_t{7}), 7.0);
    EXPECT_EQ(d(0.5f), 0.5);
    EXPECT_EQ(s(std::int64_t{-42}), "-42");
    EXPECT_EQ(s(std::uint64_t{18446744073709551615u}), "18446744073709551615");
    // Any nonzero value is true and both zeros are false, including -0.0; even 1e-300 counts as
    // true.
    EXPECT_FALSE(b(std::int64_t{0}));
    EXPECT_TRUE(b(std::int64_t{-1}));
    EXPECT_FALSE(b(0.0f));
    EXPECT_FALSE(b(-0.0));
    EXPECT_TRUE(b(1e-300));
    EXPECT_EQ(num(5), fnd::Value(5));

    // stepDownTillZero subtracts one but stops at zero: 7 gives 6, 1 gives 0, and zero or any
    // negative value, INT64_MIN included, gives 0 rather than wrapping.
    for (auto [in, out] : std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}, {-5, 0}, {1, 0}, {7, 6},
                                                                            {INT64_MIN, 0}}) {
        EXPECT_EQ(stepDownTillZero(in), out) << in;
    }

    EXPECT_EQ(i(std::uint64_t{42}), 42);
    // The conversion to int64 clamps: UINT64_MAX becomes INT64_MAX.
    EXPECT_EQ(i(std::uint64_t{UINT64_MAX}), INT64_MAX);
    // Doubles and floats truncate toward zero, NaN gives 0 and out-of-range values clamp. 2^63 is
    // one past INT64_MAX, so it clamps, while -2^63 is exactly INT64_MIN.
    EXPECT_EQ(i(-2.7), -2);
    EXPECT_EQ(i(2.7), 2);
    EXPECT_EQ(i(-2.7f), -2);
    EXPECT_EQ(i(std::nan("")), 0);
    EXPECT_EQ(i(INFINITY), INT64_MAX);
    EXPECT_EQ(i(-1e300), INT64_MIN);
    EXPECT_EQ(i(0x1.0p63), INT64_MAX);
    EXPECT_EQ(i(-0x1.0p63), INT64_MIN);

    EXPECT_EQ(t(12.5), 12.5);
    EXPECT_EQ(date(0).description(), "1970-01-01 00:00:00 +0000");
    EXPECT_EQ(date(86400.5).secondsSince1970, 86400.5);

    // The cutoff lies between a difference of 2^-52, still equal, and 2^-51, not equal; 1.0001
    // against 1.0 is far outside it.
    EXPECT_TRUE(roughlyEquals(0.1 + 0.2, 0.3));
    EXPECT_FALSE(roughlyEquals(1.0, 1.0001));
    EXPECT_TRUE(roughlyEquals(1.0, 1.0 + 0x1.0p-52));
    EXPECT_FALSE(roughlyEquals(0.0, 0x1.0p-51));
}

TEST(ShorthandsTest, FloatingTexts) {
    struct Case {
        double value;
        std::string text;
    };
    // Whole values keep a trailing .0, and the digits are the shortest that read back exactly, so
    // 0.1 + 0.2 shows its last digit. Exponent form starts at 1e16 and below 1e-4.
    const std::vector<Case> doubles = {
        {17.0, "17.0"},   {0.1, "0.1"},     {-2.5, "-2.5"},          {0.0001, "0.0001"},
        {1e-05, "1e-05"}, {0.0, "0.0"},     {-0.0, "-0.0"},          {123456.789, "123456.789"},
        {1e15, "1000000000000000.0"},       {1e16, "1e+16"},         {1.5e300, "1.5e+300"},
        {INFINITY, "inf"}, {-INFINITY, "-inf"}, {std::nan(""), "nan"}, {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& c : doubles) EXPECT_EQ(s(c.value), c.text);
    // Floats print their own shortest digits, so 0.1f is 0.1. They switch to exponent form sooner:
    // 16777216 stays plain while 1e8 does not.
    EXPECT_EQ(s(0.1f), "0.1");
    EXPECT_EQ(s(16777216.0f), "16777216.0");
    EXPECT_EQ(s(1e8f), "1e+08");
    EXPECT_EQ(s(2.5e-7f), "2.5e-07");
}

TEST(ShorthandsTest, Ranges) {
    EXPECT_EQ(zeroRange(), (fnd::Range{0, 0}));
    // Every call returns the same object, not a fresh copy.
    EXPECT_EQ(&zeroRange(), &zeroRange());
    EXPECT_TRUE(isAtZero({0, 0}));
    EXPECT_FALSE(isAtZero({0, 1}));
    EXPECT_FALSE(isAtZero({1, 0}));
    EXPECT_TRUE(isAt({4, 0}, 4));
    EXPECT_FALSE(isAt({4, 1}, 4));
    EXPECT_FALSE(isAt({3, 0}, 4));
    EXPECT_EQ(offseted({3, 2}, 5), (fnd::Range{8, 2}));
    EXPECT_EQ(offseted({3, 2}, -3), (fnd::Range{0, 2}));
    // Offsetting clamps at the int64 limits instead of overflowing.
    EXPECT_EQ(offseted({INT64_MAX - 1, 0}, 5), (fnd::Range{INT64_MAX, 0}));
    EXPECT_EQ(offseted({INT64_MIN + 1, 0}, -5), (fnd::Range{INT64_MIN, 0}));
}

// Inequality of edge insets comes from their member-wise equality.
TEST(ShorthandsTest, EdgeInsetsInequality) {
    const gfx::EdgeInsets base{1, 2, 3, 4};
    // Each case changes one member in turn, so every member takes part in the comparison.
    EXPECT_FALSE(base != (gfx::EdgeInsets{1, 2, 3, 4}));
    EXPECT_TRUE(base != (gfx::EdgeInsets{0, 2, 3, 4}));
    EXPECT_TRUE(base != (gfx::EdgeInsets{1, 0, 3, 4}));
    EXPECT_TRUE(base != (gfx::EdgeInsets{1, 2, 0, 4}));
    EXPECT_TRUE(base != (gfx::EdgeInsets{1, 2, 3, 0}));
}

}  // namespace
}  // namespace zendle
