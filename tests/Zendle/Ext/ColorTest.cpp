/*
 * Tests Color+.h: hex parsing and formatting, component access for gray and RGB colours,
 * brightness and saturation changes, named colours and flat palettes, and the pickers that choose
 * a colour from an index, a text or a random draw. Expected values are literal hex texts or
 * components compared within 1e-9 through expectComponents and expectHSB. Several checks compare
 * addresses rather than values, because palette functions return references to colours made once.
 * The last test rebuilds text-derived colours with srand48 and drand48, then calls the helper from
 * four threads to show that concurrent seeding does not mix up results.
 */
#include <atomic>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Ext/Color+.h"
#include "platform/foundation/Text.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

using gfx::Color;
using zendle_test::LogCapture;

// Reads red, green, blue and alpha through components(), which the tests below also apply to gray
// colours, and prints the colour on failure.
void expectComponents(const Color& c, ColorComponents expected) {
    const ColorComponents v = components(c);
    EXPECT_NEAR(v.red, expected.red, 1e-9) << c;
    EXPECT_NEAR(v.green, expected.green, 1e-9) << c;
    EXPECT_NEAR(v.blue, expected.blue, 1e-9) << c;
    EXPECT_NEAR(v.alpha, expected.alpha, 1e-9) << c;
}

// hsba() returns an optional, so the helper asserts first. A failed ASSERT returns only from this
// helper; the calling test goes on.
void expectHSB(const Color& c, gfx::HSBA expected) {
    auto v = c.hsba();
    ASSERT_TRUE(v) << c;
    EXPECT_NEAR(v->hue, expected.hue, 1e-9) << c;
    EXPECT_NEAR(v->saturation, expected.saturation, 1e-9) << c;
    EXPECT_NEAR(v->brightness, expected.brightness, 1e-9) << c;
    EXPECT_NEAR(v->alpha, expected.alpha, 1e-9) << c;
}

// After trimming and dropping one leading # or 0x, only six- or eight-character texts are read. A
// six-character text gains an FF alpha byte, so #F0A453 becomes 0xF0A453FF. Other lengths give 0.
// The inline notes mark how the digit scanner treats what remains.
TEST(ColorHexTest, HexTextsToPackedValues) {
    struct Case {
        std::u16string text;
        std::uint64_t value;
    };
    const Case cases[] = {
        {u"  #F0A453\n", 0xF0A453FF},
        {u"f0a453", 0xF0A453FF},
        {u"0xf0a45380", 0xF0A45380},
        {u"#f0a45380", 0xF0A45380},
        {u"\u00A0f0a453\u2028", 0xF0A453FF},  // Unicode blanks and line separators trimmed
        {u"f0a45", 0},
        {u"f0a4531", 0},
        {u"#f0a453801", 0},
        {u"", 0},
        {u"#", 0},
        {u"GGGGGG", 0},               // six characters, no leading hex digit
        {u"12GG34", 0x12},           // leading digits only
        {u"F0 A453", 0},             // seven characters
        {u"##F0A453", 0},            // only one "#" is dropped
        {u"x#f0a453", 0},
        {u"# F0A45", 0xF0A45FF},     // the scanner skips the blank left after the "#"
        {u"0X0XF0A4", 0xF0A4FF},     // and takes a second "0X" as its own prefix
    };
    for (const auto& c : cases) EXPECT_EQ(hexToUInt(c.text), c.value) << fnd::u8(c.text);
    // The UTF-8 form reads the same.
    EXPECT_EQ(hexToUInt(std::string_view("  #F0A453\n")), 0xF0A453FFu);
    EXPECT_EQ(hexToUInt(std::string_view("GGGGGG")), 0u);
}

TEST(ColorHexTest, ColorsFromHexAndPackedValues) {
    expectComponents(colorWithHex("f0a453"), {0xF0 / 255.0, 0xA4 / 255.0, 0x53 / 255.0, 1});
    expectComponents(colorWithHex(u"#11223344"), {0x11 / 255.0, 0x22 / 255.0, 0x33 / 255.0, 0x44 / 255.0});
    // Not a colour: transparent black.
    for (const char* bad : {"f0a45", "", "GGGGGG"}) {
        // Any text that is not a colour yields zero red, green, blue and alpha, rather than
        // failing.
        EXPECT_EQ(colorWithHex(bad), Color::fromRGBA(0, 0, 0, 0)) << bad;
    }

    // The test expects a six-digit value to be read as opaque RGB and an eight-digit value as
    // RGBA. So 0xFF0000 and 0xFF0000FF give the same colour, and 0x80000000 is red 128 with alpha
    // 0.
    expectComponents(colorWithHexVal(0x00FF00), {0, 1, 0, 1});
    expectComponents(colorWithHexVal(0x80000000), {128 / 255.0, 0, 0, 0});
    EXPECT_EQ(colorWithHexVal(0xFF0000), colorWithHexVal(0xFF0000FF));

    // Bytes are taken from most to least significant: red, green, blue, alpha, each divided by
    // 255.
    EXPECT_EQ(redVal(0x11223344), 0x11 / 255.0);
    EXPECT_EQ(greenVal(0x11223344), 0x22 / 255.0);
    EXPECT_EQ(blueVal(0x11223344), 0x33 / 255.0);
    EXPECT_EQ(alphaVal(0x11223344), 0x44 / 255.0);
}

TEST(ColorHexTest, HexTextOfAColor) {
    const Color white = Color::fromRGBA(1, 1, 1);
    EXPECT_EQ(hexVal(white, false), "FFFFFF");
    EXPECT_EQ(hexVal(white, true), "FFFFFFFF");
    // Gray colours have no RGB components of their own.
    EXPECT_EQ(hexVal(Color::fromWhite(1), false), std::nullopt);
    EXPECT_EQ(hexVal(Color::clear(), true), std::nullopt);
    // Halves round away from zero; components past 1 give more digits.
    EXPECT_EQ(hexVal(Color::fromRGBA(0.5, 1.0 / 255, 300.0 / 255, 0.5), true), "80011" "2C80");
    // Round trip through the text.
    EXPECT_EQ(hexVal(colorWithHex("f0a45380"), true), "F0A45380");
    EXPECT_EQ(hex(flatBgs()[2]), "064663");
    // A dynamic colour resolves against the current style first.
    const Color dyn = Color::dynamic([](gfx::InterfaceStyle s) {
        return s == gfx::InterfaceStyle::dark ? Color::fromRGBA(0, 0, 0) : Color::fromRGBA(1, 0, 0);
    });
    EXPECT_EQ(hexVal(dyn, false), "FF0000");
    // The scope switches the interface style until the end of the test, so the same dynamic colour
    // now resolves to black.
    gfx::InterfaceStyleScope dark(gfx::InterfaceStyle::dark);
    EXPECT_EQ(hexVal(dyn, false), "000000");
}

TEST(ColorHexTest, ComponentsOfEitherSpace) {
    expectComponents(Color::fromWhite(0.3, 0.6), {0.3, 0.3, 0.3, 0.6});
    expectComponents(Color::fromRGBA(0.1, 0.2, 0.3, 0.4), {0.1, 0.2, 0.3, 0.4});
}

// colorFrom255 divides by 255 and logs each component outside 0 to 255 without clamping it, so red
// 300 comes out above 1. Valid input logs nothing.
TEST(ColorAdjustTest, ByteComponentsOutOfRangeAreReportedNotClamped) {
    LogCapture capture;
    const Color c = colorFrom255(300, 0, 0, 255);
    EXPECT_EQ(capture.count("er: Invalid red component:300"), 1u);
    EXPECT_GT(components(c).red, 1.0);
    colorFrom255(0, -1, 256, -7);
    EXPECT_EQ(capture.count("er: Invalid green component:-1"), 1u);
    EXPECT_EQ(capture.count("er: Invalid blue component:256"), 1u);
    EXPECT_EQ(capture.count("er: Invalid alpha component:-7"), 1u);
    capture.clear();
    expectComponents(colorFrom255(0, 255, 51, 102), {0, 1, 0.2, 0.4});
    EXPECT_TRUE(capture.lines().empty());
}

TEST(ColorAdjustTest, DarknessAndShades) {
    EXPECT_TRUE(isDark(colorWithHex("808080")));   // 0.502 < 0.58
    EXPECT_FALSE(isDark(colorWithHex("a0a0a0")));
    EXPECT_TRUE(isDark(Color::fromWhite(0.5)));
    EXPECT_FALSE(isDark(Color::fromRGBA(0, 1, 0)));  // 0.587

    // The expected values show lighter scaling brightness by 1.3, capped at 1 (0.9 gives 1.17,
    // capped; 0.5 gives 0.65). darker scales it by 0.75 (0.9 gives 0.675). flatted caps saturation
    // at 0.5 and leaves 0.3 unchanged. Hue and alpha are kept.
    const Color base = Color::fromHSB(0.5, 0.8, 0.9, 0.7);
    expectHSB(lighter(base), {0.5, 0.8, 1.0, 0.7});  // 1.17 capped
    expectHSB(lighter(Color::fromHSB(0.5, 0.8, 0.5)), {0.5, 0.8, 0.65, 1});
    expectHSB(darker(base), {0.5, 0.8, 0.675, 0.7});
    expectHSB(flatted(base), {0.5, 0.5, 0.9, 0.7});
    expectHSB(flatted(Color::fromHSB(0.5, 0.3, 0.9)), {0.5, 0.3, 0.9, 1});

    EXPECT_EQ(withAlpha(base, 0.2).alpha(), 0.2);
    EXPECT_EQ(withSlightAlpha(Color::fromWhite(0.4)), Color::fromWhite(0.4, 0.9));

    // At 0.25 each channel moves a quarter of the way: red from 1 to 0 gives 0.75, and alpha from
    // 1 to 0 gives 0.75.
    const Color mixed = interpolate(Color::fromRGBA(1, 0, 0, 1), Color::fromWhite(0, 0), 0.25);
    expectComponents(mixed, {0.75, 0, 0, 0.75});
    // colorFromHSB takes the hue in degrees and the saturation and brightness in percent, hence
    // 204/360, 0.76 and 0.86.
    expectHSB(colorFromHSB(204, 76, 86), {204 / 360.0, 0.76, 0.86, 1});
}

TEST(ColorAdjustTest, RandomColorIsNotMadeYet) {
    LogCapture capture;
    EXPECT_EQ(randomColor(), Color::white());
    EXPECT_EQ(capture.count("er: implement"), 1u);
}

TEST(ColorPaletteTest, NamedColors) {
    struct Gray {
        const Color& color;
        double white, alpha;
    };
    const Gray grays[] = {
        {veskLightestGray(), 0.95, 1},   {veskLightBlack(), 0.1, 1},      {veskMilkWhite(), 1, 0.9},
        {veskLighterGray(), 0.9, 1},     {veskDarkestGray(), 0.5, 1},     {veskLightDividerGray(), 2.0 / 3, 0.1},
        {veskDividerGray(), 2.0 / 3, 0.4}, {veskDisabled(), 1.0 / 3, 0.3}, {softBlackBg(), 0, 0.4},
        {veskGray(), 0.8, 1},            {veskLighterBlack(), 0.2, 1},    {veskDarkerGray(), 0.6, 1},
    };
    // Each named gray must report exactly this white and alpha pair through whiteAlpha().
    for (const auto& g : grays) EXPECT_EQ(g.color.whiteAlpha(), (gfx::WhiteAlpha{g.white, g.alpha})) << g.color;

    EXPECT_EQ(hexVal(veskBlueMark(), true), "B1CAEDAA");
    EXPECT_EQ(hexVal(veskHighlighted(), true), "F8A01977");
    EXPECT_EQ(hexVal(fabPink(), true), "E5849DFF");
    EXPECT_EQ(hexVal(veskTextBlack(), true), "544D4DFF");
    expectHSB(veskFlatWhite(), {192 / 360.0, 0.02, 0.95, 1});
    expectHSB(veskLightPowderBlue(), {222 / 360.0, 0.24, 0.95, 0.5});
    // Made once: every read is the same object.
    EXPECT_EQ(&veskLightOrange(), &veskLightOrange());
}

TEST(ColorPaletteTest, FlatPalettes) {
    // Both palettes hold 24 entries, indexed by the Flat enum. The loop below relies on the two
    // being the same length.
    ASSERT_EQ(flatPalette().size(), 24u);
    ASSERT_EQ(flatDarkPalette().size(), 24u);
    expectHSB(flatPalette(Flat::orange), {28 / 360.0, 0.85, 0.90, 1});
    expectHSB(flatPalette(Flat::watermelon), {356 / 360.0, 0.53, 0.94, 1});
    expectHSB(flatDarkPalette(Flat::orange), {24 / 360.0, 1.0, 0.83, 1});
    expectHSB(flatDarkPalette(Flat::white), {204 / 360.0, 0.05, 0.78, 1});
    EXPECT_EQ(hexVal(flatPalette(Flat::white), false), "F9F9F9");
    // Some named colours are the very palette entries, compared by value here.
    EXPECT_EQ(flatPalette(Flat::black), veskFlatBlack());
    EXPECT_EQ(flatPalette(Flat::skyBlue), veskSkyBlue());
    EXPECT_EQ(flatPalette(Flat::powderBlue), veskPowderBlue());
    // Each dark entry is a darker shade of its base entry.
    for (std::size_t k = 0; k < 24; ++k)
        EXPECT_LE(flatDarkPalette()[k].hsba()->brightness, flatPalette()[k].hsba()->brightness + 1e-9) << k;
}

// flatRed and flatBg index seven entries by the index's magnitude modulo 7. So -8 takes 8 mod 7 =
// 1, the same entry as 1; 7 wraps to 0; 13 gives 6, the last entry.
TEST(ColorPaletteTest, IndexedPicksWrapAroundTheMagnitude) {
    ASSERT_EQ(flatReds().size(), 7u);
    struct Case {
        std::int64_t at;
        const char* red;
        const char* bg;
    };
    const Case cases[] = {
        {0, "AF4154", "1F1D36"},
        {-8, "FE7968", "864879"},
        {7, "AF4154", "1F1D36"},
        {13, "96281B", "041C32"},
        {std::numeric_limits<std::int64_t>::min(), "FE7968", "864879"},  // 2^63 mod 7 = 1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexVal(flatRed(c.at), false), c.red) << c.at;
        EXPECT_EQ(hex(flatBg(c.at)), c.bg) << c.at;
    }
}

// The text's Unicode scalars are summed and reduced modulo 7. The inline notes show residues 0 and
// 1 both selecting the first entry, which is why only six entries are reachable.
TEST(ColorPaletteTest, BackgroundChosenByText) {
    struct Case {
        std::u16string text;
        const char* bg;
    };
    const Case cases[] = {
        {u"A", "864879"},           // 65 mod 7 = 2: the second entry
        {u"B", "064663"},           // 66 mod 7 = 3: the third
        {u"", "1F1D36"},            // k = 0: the first
        {u"\u0001", "1F1D36"},      // k = 1: the first as well
        {u"\u0006", "A3423C"},      // k = 6: the sixth
        {u"\U0001F600", "A3423C"},  // one scalar 0x1F600 (k = 6), not two UTF-16 units (k = 0)
    };
    for (const auto& c : cases) EXPECT_EQ(hex(randomFlatBgBy(c.text)), c.bg) << fnd::u8(c.text);
    // The seventh entry is never chosen.
    std::set<std::string> seen;
    // 200 one-character texts cover every residue, yet only six colours appear; 041C32, the
    // seventh entry, is never among them.
    for (char16_t ch = 0; ch < 200; ++ch) seen.insert(*hex(randomFlatBgBy(std::u16string(1, ch))));
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_FALSE(seen.contains("041C32"));
}

// With both flags true the pick is always orange, by identity. inList compares addresses, so every
// random pick must be a reference into its palette rather than a copy.
TEST(ColorPaletteTest, RandomPicksStayInTheirPalettes) {
    EXPECT_EQ(&randomFlatColor(true, true), &flatPalette(Flat::orange));
    auto inList = [](const Color& c, const std::vector<Color>& list) {
        for (const auto& x : list)
            if (&x == &c) return true;
        return false;
    };
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(inList(randomFlatColor(true, false), flatPalette()));
        EXPECT_TRUE(inList(randomFlatColor(false, true), flatDarkPalette()));
        const Color& any = randomFlatColor(false, false);
        EXPECT_TRUE(inList(any, flatPalette()) || inList(any, flatDarkPalette()));
        EXPECT_TRUE(inList(randomFlatBg(), flatBgs()));
    }
}

// The colour of a text by the C library's generator, seeded as documented.
Color expectedRandomized(std::int64_t sum) {
    // Each channel takes the first draw after its own seed: sum × 200 for red, sum for green, sum
    // / 100 for blue. So the colour depends only on the scalar sum.
    srand48(static_cast<long>(sum * 200));
    const double r = drand48();
    srand48(static_cast<long>(sum));
    const double g = drand48();
    srand48(static_cast<long>(sum / 100));
    const double b = drand48();
    return Color::fromRGBA(r, g, b, 1);
}

TEST(ColorPaletteTest, ColorDerivedFromText) {
    // "Tag": 84 + 97 + 103 = 284; "日记": 0x65E5 + 0x8BB0.
    const Color tag = expectedRandomized(284);
    const Color diary = expectedRandomized(0x65E5 + 0x8BB0);
    const Color empty = expectedRandomized(0);
    EXPECT_EQ(randomizedBy(u"Tag", false), tag);
    EXPECT_EQ(randomizedBy(u"Tag", false), tag);
    EXPECT_EQ(randomizedBy(u"日记", false), diary);
    EXPECT_EQ(randomizedBy(u"", false), empty);
    EXPECT_NE(tag, diary);
    // With the flat flag, the result is the flatted form of the same colour, so its saturation is
    // at most 0.5.
    EXPECT_EQ(randomizedBy(u"Tag", true), flatted(tag));
    EXPECT_LE(randomizedBy(u"日记", true).hsba()->saturation, 0.5 + 1e-12);

    // Concurrent callers each get their own text's colour: seeding and drawing are one step.
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    // Each thread alternates between the two texts, so calls both within and across threads reseed
    // with different values. Any mix-up between seeding and drawing would yield the other text's
    // colour.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                const bool even = (i + t) % 2 == 0;
                if (randomizedBy(even ? u"Tag" : u"日记", false) != (even ? tag : diary)) ++wrong;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace zendle
