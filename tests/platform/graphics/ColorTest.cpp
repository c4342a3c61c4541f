/*
 * Tests gfx::Color: gray and RGB spaces, conversion to and from HSB, strict hex parsing, fixed and
 * adaptive named colours, dynamic colours, and colours read from a Colors.json table in a bundle
 * folder. A dynamic colour calls its provider each time it resolves, either for an explicit style
 * or, in readers such as rgba() and components(), for the calling thread's current style.
 * InterfaceStyleScope sets that style and restores it when the scope ends. Equality requires the
 * same space and components, and for dynamic colours a shared provider.
 */
#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/Color.h"
#include "tests/support/TestSupport.h"

namespace gfx {
namespace {

// Compares within 1e-9 because HSB and hex conversions divide, and prints the colour on failure.
// An ASSERT here ends only this helper, not the calling test.
void expectRGBA(const Color& c, RGBA expected) {
    auto v = c.rgba();
    ASSERT_TRUE(v) << c;
    EXPECT_NEAR(v->red, expected.red, 1e-9) << c;
    EXPECT_NEAR(v->green, expected.green, 1e-9) << c;
    EXPECT_NEAR(v->blue, expected.blue, 1e-9) << c;
    EXPECT_NEAR(v->alpha, expected.alpha, 1e-9) << c;
}

TEST(ColorTest, SpacesAndComponents) {
    const Color g = Color::fromWhite(0.25, 0.5);
    EXPECT_EQ(g.space(), Color::Space::gray);
    EXPECT_EQ(g.components(), (std::vector<CGFloat>{0.25, 0.5}));
    EXPECT_EQ(g.numberOfComponents(), 2u);
    // rgba() of a gray repeats the white value in all three channels and keeps the alpha.
    EXPECT_EQ(g.rgba(), (RGBA{0.25, 0.25, 0.25, 0.5}));
    EXPECT_EQ(g.whiteAlpha(), (WhiteAlpha{0.25, 0.5}));
    EXPECT_EQ(g.alpha(), 0.5);

    const Color c = Color::fromRGBA(0.1, 0.2, 0.3, 0.4);
    EXPECT_EQ(c.space(), Color::Space::rgb);
    EXPECT_EQ(c.components(), (std::vector<CGFloat>{0.1, 0.2, 0.3, 0.4}));
    // This RGB colour has no gray view, so whiteAlpha() gives nullopt.
    EXPECT_FALSE(c.whiteAlpha());
    // Extended range: components are kept as given.
    EXPECT_EQ(Color::fromRGBA(1.5, -0.5, 0, 1).components(), (std::vector<CGFloat>{1.5, -0.5, 0, 1}));

    // withAlpha keeps the space.
    EXPECT_EQ(g.withAlpha(1), Color::fromWhite(0.25, 1));
    EXPECT_EQ(c.withAlpha(1), Color::fromRGBA(0.1, 0.2, 0.3, 1));
    // A default-constructed colour equals clear(), which the table below shows as gray 0 with
    // alpha 0.
    EXPECT_EQ(Color(), Color::clear());
}

TEST(ColorTest, EqualityNeedsTheSameSpace) {
    // An omitted alpha defaults to 1.
    EXPECT_EQ(Color::fromRGBA(1, 1, 1), Color::fromRGBA(1, 1, 1, 1));
    // white() is a gray-space colour, so it differs from RGB 1,1,1 even though the channels match.
    EXPECT_NE(Color::white(), Color::fromRGBA(1, 1, 1));
    EXPECT_NE(Color::fromRGBA(1, 1, 1), Color::fromRGBA(1, 1, 1, 0.5));
}

TEST(ColorTest, HueSaturationBrightness) {
    struct Case {
        HSBA hsb;
        RGBA rgb;
    };
    // Worked row: hue 0.25, saturation 0.5, brightness 0.8. Green takes the maximum 0.8 and blue
    // the minimum 0.8×(1−0.5)=0.4. Hue 0.25 times 6 is 1.5, in the sector where red falls from max
    // to min, and halfway gives 0.6.
    const Case cases[] = {
        {{0, 1, 1, 1}, {1, 0, 0, 1}},          {{1.0 / 3, 1, 1, 1}, {0, 1, 0, 1}},
        {{2.0 / 3, 1, 1, 0.5}, {0, 0, 1, 0.5}}, {{0.5, 1, 0.5, 1}, {0, 0.5, 0.5, 1}},
        {{0, 0, 0.4, 1}, {0.4, 0.4, 0.4, 1}},   {{0.25, 0.5, 0.8, 1}, {0.6, 0.8, 0.4, 1}},
        {{0.9, 0.6, 1, 1}, {1, 0.4, 0.76, 1}},
    };
    for (const auto& c : cases) {
        const Color color = Color::fromHSB(c.hsb.hue, c.hsb.saturation, c.hsb.brightness, c.hsb.alpha);
        EXPECT_EQ(color.space(), Color::Space::rgb);
        expectRGBA(color, c.rgb);
        auto back = color.hsba();
        ASSERT_TRUE(back);
        // At zero saturation the hue is undefined, so converting back reports 0 instead of the
        // input hue.
        EXPECT_NEAR(back->hue, c.hsb.saturation == 0 ? 0 : c.hsb.hue, 1e-9) << color;
        EXPECT_NEAR(back->saturation, c.hsb.saturation, 1e-9) << color;
        EXPECT_NEAR(back->brightness, c.hsb.brightness, 1e-9) << color;
        EXPECT_NEAR(back->alpha, c.hsb.alpha, 1e-9) << color;
    }
    // A full turn is red again; a gray reads as hue 0, saturation 0.
    expectRGBA(Color::fromHSB(1, 1, 1), {1, 0, 0, 1});
    EXPECT_EQ(Color::gray().hsba(), (HSBA{0, 0, 0.5, 1}));
}

TEST(ColorTest, StrictHexAndPackedValues) {
    // 0x80 is 128, so the channel is 128/255 rather than exactly 0.5.
    expectRGBA(*Color::fromHex("#FF8000"), {1, 128 / 255.0, 0, 1});
    expectRGBA(*Color::fromHex("ff800080"), {1, 128 / 255.0, 0, 128 / 255.0});
    // Only 6 or 8 hex digits are accepted, with an optional leading '#'; whitespace, a 0x prefix
    // and other lengths give nullopt.
    for (const char* bad : {"", "#", "FF80", "FF80001", "#FF8000FF0", "GG0000", " FF8000", "0xFF8000"})
        EXPECT_FALSE(Color::fromHex(bad)) << bad;
    // Packed order puts red in the top byte, then green, blue and alpha.
    EXPECT_EQ(Color::fromRGBA32(0x336699CC), Color::fromRGBA(0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 0xCC / 255.0));
}

TEST(ColorTest, NamedColorsHaveThePlatformValues) {
    struct Case {
        Color color;
        std::vector<CGFloat> components;
    };
    const Case cases[] = {
        {Color::black(), {0, 1}},          {Color::darkGray(), {1.0 / 3, 1}}, {Color::gray(), {0.5, 1}},
        {Color::lightGray(), {2.0 / 3, 1}}, {Color::white(), {1, 1}},          {Color::clear(), {0, 0}},
        {Color::lightText(), {1, 0.6}},    {Color::red(), {1, 0, 0, 1}},      {Color::orange(), {1, 0.5, 0, 1}},
        {Color::purple(), {0.5, 0, 0.5, 1}}, {Color::brown(), {0.6, 0.4, 0.2, 1}},
    };
    // Gray-space names have two components and coloured names four, so comparing the component
    // lists also checks the space.
    for (const auto& c : cases) EXPECT_EQ(c.color.components(), c.components) << c.color;

    // Adaptive system colours resolve per style.
    expectRGBA(Color::systemBlue().resolved(InterfaceStyle::light), {0, 122 / 255.0, 1, 1});
    expectRGBA(Color::systemBlue().resolved(InterfaceStyle::dark), {10 / 255.0, 132 / 255.0, 1, 1});
    // The unspecified style resolves like light, so label() is black and turns white only in dark.
    expectRGBA(Color::label().resolved(InterfaceStyle::unspecified), {0, 0, 0, 1});
    expectRGBA(Color::label().resolved(InterfaceStyle::dark), {1, 1, 1, 1});
    expectRGBA(Color::systemGray6().resolved(InterfaceStyle::dark), {28 / 255.0, 28 / 255.0, 30 / 255.0, 1});
    // Repeated calls to label() compare equal, unlike the two separate dynamic() colours at the
    // end of the next test.
    EXPECT_EQ(Color::label(), Color::label());
    EXPECT_NE(Color::label(), Color::systemBackground());
}

TEST(ColorTest, DynamicColorAsksItsProviderOnEveryResolution) {
    auto calls = std::make_shared<std::atomic<int>>(0);
    const Color dyn = Color::dynamic([calls](InterfaceStyle style) {
        ++*calls;
        return style == InterfaceStyle::dark ? Color::fromWhite(0.1) : Color::fromRGBA(1, 0.5, 0);
    });
    EXPECT_TRUE(dyn.isDynamic());
    EXPECT_EQ(dyn.resolved(InterfaceStyle::light), Color::fromRGBA(1, 0.5, 0));
    EXPECT_EQ(dyn.resolved(InterfaceStyle::dark), Color::fromWhite(0.1));
    // Nothing is cached: each resolved() call ran the provider once, two calls in total.
    EXPECT_EQ(*calls, 2);

    // Readers follow the thread's current style; scopes nest and restore.
    EXPECT_EQ(currentInterfaceStyle(), InterfaceStyle::unspecified);
    // Unspecified is not dark, so the provider returns its RGB colour and components() has four
    // entries.
    EXPECT_EQ(dyn.components().size(), 4u);
    {
        InterfaceStyleScope dark(InterfaceStyle::dark);
        EXPECT_EQ(dyn.components(), (std::vector<CGFloat>{0.1, 1}));
        {
            InterfaceStyleScope light(InterfaceStyle::light);
            EXPECT_EQ(dyn.rgba(), (RGBA{1, 0.5, 0, 1}));
        }
        EXPECT_EQ(dyn.whiteAlpha(), (WhiteAlpha{0.1, 1}));
        // Another thread keeps its own style.
        std::optional<RGBA> other;
        // The new thread starts without the dark scope set here, so it gets the RGB branch.
        std::thread([&] { other = dyn.rgba(); }).join();
        EXPECT_EQ(other, (RGBA{1, 0.5, 0, 1}));
    }
    EXPECT_EQ(currentInterfaceStyle(), InterfaceStyle::unspecified);

    // A changed alpha stays dynamic and still follows the style.
    const Color faded = dyn.withAlpha(0.3);
    EXPECT_TRUE(faded.isDynamic());
    // The new alpha replaces the alpha of whatever colour each style resolves to.
    EXPECT_EQ(faded.resolved(InterfaceStyle::dark), Color::fromWhite(0.1, 0.3));
    EXPECT_EQ(faded.resolved(InterfaceStyle::light), Color::fromRGBA(1, 0.5, 0, 0.3));

    // Copies share the provider; a second colour of the same provider function does not.
    const Color copy = dyn;
    EXPECT_EQ(copy, dyn);
    // Two identical lambdas still make separate providers, so these colours are unequal.
    EXPECT_NE(Color::dynamic([](InterfaceStyle) { return Color::white(); }),
              Color::dynamic([](InterfaceStyle) { return Color::white(); }));
}

TEST(ColorTest, NamedColorsFromABundleTable) {
    const std::string dir = zendle_test::testHome() + "/color-bundle";
    ASSERT_TRUE(fnd::Files::createDirectory(dir));
    // Names map either to a hex string or to light and dark variants. The test expects no colour
    // from bad (five digits), badVariant (no light variant) and number (not text).
    ASSERT_TRUE(fnd::Files::write(dir + "/Colors.json", R"({
        "accent": "F0A453",
        "text": {"light": "#111111", "dark": "EEEEEE80"},
        "lightOnly": {"light": "00FF00"},
        "bad": "F0A45",
        "badVariant": {"dark": "000000"},
        "number": 12
    })"));
    auto bundle = fnd::Bundle::atPath(dir);
    ASSERT_TRUE(bundle);

    EXPECT_EQ(Color::named("accent", bundle.get()), Color::fromRGBA32(0xF0A453FF));
    auto text = Color::named("text", bundle.get());
    ASSERT_TRUE(text);
    // The unspecified style uses the light variant.
    EXPECT_EQ(text->resolved(InterfaceStyle::unspecified), Color::fromRGBA32(0x111111FF));
    EXPECT_EQ(text->resolved(InterfaceStyle::dark), Color::fromRGBA32(0xEEEEEE80));
    // An entry with only a light variant gives a plain colour equal to green().
    EXPECT_EQ(Color::named("lightOnly", bundle.get()), Color::green());
    for (const char* missing : {"bad", "badVariant", "number", "absent"})
        EXPECT_FALSE(Color::named(missing, bundle.get())) << missing;

    // A folder without a table names no colour.
    const std::string empty = zendle_test::testHome() + "/color-bundle-empty";
    ASSERT_TRUE(fnd::Files::createDirectory(empty));
    // A folder without a colour table still opens as a bundle, and named() gives nullopt for any
    // name.
    EXPECT_FALSE(Color::named("accent", fnd::Bundle::atPath(empty).get()));
}

}  // namespace
}  // namespace gfx
