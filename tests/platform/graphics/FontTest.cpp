/*
 * Checks Font values without drawing: the raw weight scale and its order, system and derived
 * fonts, and the face names built from family, weight and traits.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Font.h"

namespace gfx {
namespace {

TEST(FontTest, WeightsOnThePlatformScale) {
    static_assert(FontWeight::regular.rawValue == 0);
    const FontWeight ordered[] = {FontWeight::ultraLight, FontWeight::thin,     FontWeight::light,
                                  FontWeight::regular,    FontWeight::medium,   FontWeight::semibold,
                                  FontWeight::bold,       FontWeight::heavy,    FontWeight::black};
    // Raw weights run from ultraLight at -0.8 up to black at 0.62, with regular at 0; the check
    // below requires each to compare strictly greater than the one before.
    const CGFloat values[] = {-0.8, -0.6, -0.4, 0, 0.23, 0.3, 0.4, 0.56, 0.62};
    for (std::size_t i = 0; i < std::size(ordered); ++i) {
        EXPECT_EQ(ordered[i].rawValue, values[i]);
        if (i > 0) {
            EXPECT_LT(ordered[i - 1], ordered[i]);
        }
    }
}

TEST(FontTest, SystemFontsAndDerivedFonts) {
    const Font body = Font::systemFont(17);
    EXPECT_TRUE(body.isSystemFont());
    EXPECT_EQ(body.pointSize(), 17);
    EXPECT_EQ(body.weight(), FontWeight::regular);
    // A plain system font carries no traits.
    EXPECT_EQ(body.traits(), FontTraits{});

    const Font bold = Font::boldSystemFont(12);
    EXPECT_EQ(bold.weight(), FontWeight::bold);
    EXPECT_TRUE(bold.traits().bold);
    EXPECT_TRUE(Font::italicSystemFont(12).traits().italic);

    // Derived fonts change one thing only.
    const Font light = Font("Helvetica Neue", 14, FontWeight::light);
    // withSize and withWeight change only that one property, so the result equals a freshly built
    // Font with the other fields kept.
    EXPECT_EQ(light.withSize(20), Font("Helvetica Neue", 20, FontWeight::light));
    EXPECT_EQ(light.withWeight(FontWeight::medium), Font("Helvetica Neue", 14, FontWeight::medium));
    EXPECT_EQ(bold.withTraits({.italic = true}), Font(Font::kSystemFamily, 12, FontWeight::bold, {.italic = true}));
    EXPECT_FALSE(light.isSystemFont());
    // Equality compares size exactly: 14 and 14.5 differ.
    EXPECT_NE(light, light.withSize(14.5));
}

TEST(FontTest, FaceNames) {
    struct Case {
        Font font;
        const char* name;
    };
    // Face names are the family without spaces, then a dash, the weight name and Italic, with the
    // suffix dropped for regular upright. Weight 0.25 lies 0.02 from medium (0.23) and 0.05 from
    // semibold (0.3), so it names as medium; heavy with the bold trait stays heavy.
    const Case cases[] = {
        {Font("Helvetica Neue", 12), "HelveticaNeue"},
        {Font("Helvetica Neue", 12, FontWeight::light), "HelveticaNeue-Light"},
        {Font::systemFont(12, FontWeight::semibold), "System-Semibold"},
        {Font::systemFont(12, FontWeight{0.25}), "System-Medium"},  // nearest named weight
        {Font::boldSystemFont(12), "System-Bold"},
        {Font::systemFont(12, FontWeight::heavy).withTraits({.bold = true}), "System-Heavy"},
        {Font::systemFont(12).withTraits({.bold = true, .italic = true}), "System-BoldItalic"},
        {Font::italicSystemFont(12), "System-Italic"},
        {Font("Noto Sans", 12, FontWeight::ultraLight, {.italic = true}), "NotoSans-UltraLightItalic"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.font.fontName(), c.name);
}

}  // namespace
}  // namespace gfx
