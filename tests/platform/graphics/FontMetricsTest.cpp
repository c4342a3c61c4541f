/*
 * Checks font metrics and lookup against the fonts installed where the tests run: metrics have the
 * expected signs and order and scale with point size, names resolve only to installed faces, font
 * files can be registered, text styles map to sizes and weights, and ideographs in a Latin font
 * are measured with a fallback face.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"

namespace gfx {
namespace {

TEST(FontMetricsTest, MetricsArePositiveAndConsistent) {
    for (const Font& f : {Font::systemFont(17), Font::boldSystemFont(12), Font("Noto Sans CJK SC", 15),
                          Font::preferredFont(TextStyle::caption2)}) {
        // SCOPED_TRACE names the font in any failure from the loop body.
        SCOPED_TRACE(f.fontName());
        EXPECT_GT(f.ascender(), 0);
        EXPECT_LT(f.descender(), 0);
        EXPECT_GE(f.leading(), 0);
        // Line height is at least the full extent from the ascender down to the negative
        // descender.
        EXPECT_GE(f.lineHeight(), f.ascender() - f.descender());
        EXPECT_GT(f.capHeight(), 0);
        EXPECT_LT(f.capHeight(), f.ascender());
        EXPECT_GT(f.xHeight(), 0);
        EXPECT_LT(f.xHeight(), f.capHeight());
    }
    // Metrics scale with the size (one point is one unit).
    const Font small = Font::systemFont(10), large = Font::systemFont(20);
    // Doubling the size should double the metrics, within half a point.
    EXPECT_NEAR(large.lineHeight(), 2 * small.lineHeight(), 0.5);
    EXPECT_NEAR(large.ascender(), 2 * small.ascender(), 0.5);
}

TEST(FontMetricsTest, NamesResolveOnlyToInstalledFaces) {
    EXPECT_FALSE(Font::named("HelveticaNeue-Light", 14));
    EXPECT_FALSE(Font::named("STYuanti-SC-Light", 14));
    // An empty name finds nothing.
    EXPECT_FALSE(Font::named("", 14));

    auto family = Font::named("DejaVu Sans", 14);
    ASSERT_TRUE(family);
    EXPECT_EQ(family->familyName(), "DejaVu Sans");
    EXPECT_EQ(family->pointSize(), 14);

    // A face name resolves too, bringing its family and weight with it.
    auto bold = Font::named("DejaVuSans-Bold", 13);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->familyName(), "DejaVu Sans");
    EXPECT_EQ(bold->weight(), FontWeight::bold);
    // The face name of a found font leads back to it.
    EXPECT_EQ(bold->fontName(), "DejaVuSans-Bold");

    const auto families = Font::familyNames();
    // binary_search relies on familyNames returning a sorted list.
    EXPECT_TRUE(std::binary_search(families.begin(), families.end(), "DejaVu Sans"));
    const auto faces = Font::fontNames("DejaVu Sans");
    EXPECT_NE(std::find(faces.begin(), faces.end(), "DejaVuSans"), faces.end());
    EXPECT_TRUE(Font::fontNames("No Such Family").empty());
    // An uninstalled family draws with the system family.
    EXPECT_EQ(Font("Helvetica Neue", 12).resolvedFamilyName(), Font::systemFamilyName());
    EXPECT_EQ(Font::systemFamilyName(), "DejaVu Sans");
}

TEST(FontMetricsTest, RegistersFontFilesAndRefusesOthers) {
    // A missing file registers nothing and returns an empty list.
    EXPECT_TRUE(Font::registerFontFile("/nonexistent/font.ttf").empty());
    const auto added = Font::registerFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    ASSERT_FALSE(added.empty());
    // The returned list holds family names, and the face becomes findable by its face name
    // afterwards.
    EXPECT_EQ(added.front(), "DejaVu Sans Mono");
    EXPECT_TRUE(Font::named("DejaVuSansMono", 12));
}

TEST(FontMetricsTest, TextStylesAndFallbackChain) {
    EXPECT_EQ(Font::preferredFont(TextStyle::body).pointSize(), 17);
    EXPECT_EQ(Font::preferredFont(TextStyle::headline).weight(), FontWeight::semibold);
    EXPECT_EQ(Font::preferredFont(TextStyle::caption2).pointSize(), 11);
    // largeTitle sizes above title1.
    EXPECT_GT(Font::textStyleSize(TextStyle::largeTitle), Font::textStyleSize(TextStyle::title1));

    const auto chain = Font::fallbackFamilies();
    // The fallback chain starts with the system family and includes a CJK family.
    ASSERT_GE(chain.size(), 2u);
    EXPECT_EQ(chain.front(), "DejaVu Sans");
    EXPECT_NE(std::find(chain.begin(), chain.end(), "Noto Sans CJK SC"), chain.end());

    // Chinese in a Latin-only font falls back to a CJK face: every ideograph gets a full
    // advance, not an empty or missing-glyph box of Latin width.
    const Font latin = Font::systemFont(20);
    const CGFloat one = boundingRect(u"中", latin).width();
    const CGFloat four = boundingRect(u"中文測試", latin).width();
    // At 20 points a full-width ideograph is wider than 15 points, and four of them measure four
    // times one, within a point.
    EXPECT_GT(one, 15);
    EXPECT_NEAR(four, 4 * one, 1);
    EXPECT_GT(boundingRect(u"中文", latin).height(), 0);
}

}  // namespace
}  // namespace gfx
