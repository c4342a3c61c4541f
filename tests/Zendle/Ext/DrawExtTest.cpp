/*
 * Unit tests for drawing helpers: text measuring with wrapping and insets, vertical word sizes,
 * circle shape layers, one-pixel colour images and line views, image description strings, a column
 * check on index paths, and point and rectangle arithmetic. Each test calls free functions of the
 * zendle namespace directly and checks them against platform measurements or hand-worked numbers.
 * One test changes the shared main-screen scale and sets it back to 1.
 */
#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Zendle/Ext/Draw+.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Screen.h"

namespace zendle {
namespace {

using gfx::Color;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

TEST(DrawExtTest, SizeOfTextIsBoundedByTheMaximumWidth) {
    const gfx::Font font = gfx::Font::systemFont(15);
    const Size shortText = sizeOfText(font, u"Hi", 300, 0);
    const Rect measured = gfx::boundingRect(u"Hi", font);
    // A short word is not wrapped, so its size matches the platform's bounding rectangle exactly
    // in both directions.
    EXPECT_EQ(shortText.width, measured.size.width);
    EXPECT_GT(shortText.width, 0);
    EXPECT_LT(shortText.width, 300);
    EXPECT_EQ(shortText.height, measured.size.height);

    const std::u16string longText =
        u"A long line of words that cannot fit in one narrow box and has to wrap over several lines";
    const Size wrapped = sizeOfText(font, longText, 120, 0);
    EXPECT_LE(wrapped.width, 120);
    // Wrapping at 120 points must take more than three lines of the short word's height.
    EXPECT_GT(wrapped.height, 3 * shortText.height);
    // The inset narrows the box on both sides: more lines, and never wider than the box.
    const Size inset = sizeOfText(font, longText, 120, 20);
    // 120 minus 20 on each side leaves 80 points for the text.
    EXPECT_LE(inset.width, 80);
    EXPECT_GT(inset.height, wrapped.height);
    // An unbreakable word wider than the box is cut at the maximum width.
    const Size word = sizeOfText(font, u"Supercalifragilisticexpialidocious", 60, 0);
    EXPECT_LE(word.width, 60);
}

TEST(DrawExtTest, VerticalWordsCountUtf16CodeUnits) {
    const gfx::Font font = gfx::Font::systemFont(12);
    struct Case {
        std::u16string word;
        int lines;
    };
    // Height is line height times the count of UTF-16 code units: the emoji is a surrogate pair
    // and counts 2, each CJK character counts 1, and the empty word gives 0. Width stays the font
    // size of 12.
    for (const Case& c : {Case{u"abc", 3}, Case{u"\U0001F600", 2}, Case{u"", 0}, Case{u"\u4E2D\u6587", 2}}) {
        const Size s = sizeForVerticalWord(c.word, font);
        EXPECT_EQ(s.width, 12);
        EXPECT_DOUBLE_EQ(s.height, font.lineHeight() * c.lines);
    }
}

TEST(DrawExtTest, CircleLayers) {
    // The layer reads the scale when it is created, and the scale is put back before any ASSERT
    // can return early, so a failed check leaves no scale of 3 for later tests.
    ui::Screen::main()->setScale(3);
    auto layer = circleLayerWithSize(20, 2, Color::red(), Color::blue(), Point{5, 6});
    ui::Screen::main()->setScale(1);
    ASSERT_TRUE(layer);
    ASSERT_TRUE(layer->path);
    EXPECT_EQ(*layer->path, gfx::Path::oval(Rect(0, 0, 20, 20)));
    EXPECT_EQ(layer->position, (Point{5, 6}));
    EXPECT_EQ(layer->fillColor, Color::red());
    EXPECT_EQ(layer->strokeColor, Color::blue());
    EXPECT_EQ(layer->lineWidth, 2);
    EXPECT_TRUE(layer->shouldRasterize);
    EXPECT_EQ(layer->rasterizationScale, 3);

    // The two-argument form gives an outline only: clear fill, line width 1, placed at the origin.
    auto ring = circleLayerWithSize(8, Color::green());
    EXPECT_EQ(*ring->path, gfx::Path::oval(Rect(0, 0, 8, 8)));
    EXPECT_EQ(ring->lineWidth, 1);
    EXPECT_EQ(ring->fillColor, Color::clear());
    EXPECT_EQ(ring->strokeColor, Color::green());
    EXPECT_EQ(ring->position, (Point{0, 0}));
}

TEST(DrawExtTest, ImagesViewsAndTheirTexts) {
    // Red at half alpha is stored premultiplied, so red and alpha both read about 128.
    auto dot = imageFromColor(Color::fromRGBA(1, 0, 0, 0.5));
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->size(), (Size{1, 1}));
    EXPECT_EQ(dot->scale(), 1);
    const gfx::Pixel p = dot->pixel(0, 0);
    EXPECT_NEAR(p.red, 128, 1);
    EXPECT_NEAR(p.alpha, 128, 1);

    auto line = horizontalLineWithFrame(Rect(0, 10, 300, 0.5));
    EXPECT_EQ(line->frame(), Rect(0, 10, 300, 0.5));
    EXPECT_EQ(line->backgroundColor(), Color::fromRGBA(198.0 / 255, 198.0 / 255, 198.0 / 255, 1));

    EXPECT_EQ(info(nullptr), "image nil");
    EXPECT_EQ(info(gfx::Image::blank({200, 100}, 2)), "image size:(200.0, 100.0) scale:2.0");
    const std::uint8_t bytes[12] = {};
    // Twelve bytes hold 3 by 1 pixels; at scale 1.5 the point size is 3/1.5 = 2 by 1/1.5, printed
    // at full precision.
    EXPECT_EQ(info(gfx::Image::fromRGBA(bytes, 3, 1, 12, 1.5)), "image size:(2.0, 0.6666666666666666) scale:1.5");
}

TEST(DrawExtTest, LeftColumnTest) {
    EXPECT_TRUE(isLeftColumn(std::nullopt));
    EXPECT_TRUE(isLeftColumn(ui::IndexPath(3, 0)));
    EXPECT_FALSE(isLeftColumn(ui::IndexPath(0, 1)));
    EXPECT_TRUE(isLeftColumn(ui::IndexPath(0, 10)));
    EXPECT_FALSE(isLeftColumn(ui::IndexPath(0, 7)));
}

TEST(DrawExtTest, PointAndRectangleArithmetic) {
    // The second argument insets top and bottom (10+5=15, 50-10=40), the third insets left and
    // right (10+10=20, 100-20=80).
    EXPECT_EQ(getSmallerRect(Rect(10, 10, 100, 50), 5, 10), Rect(20, 15, 80, 40));
    EXPECT_EQ(getSmallerRect(Rect(0, 0, 100, 50), 4), Rect(4, 4, 92, 42));
    // More than half the side: the width turns negative and stays so.
    EXPECT_EQ(getSmallerRect(Rect(0, 0, 10, 10), 6), Rect(6, 6, -2, -2));

    const Point a{1, 2}, b{4, 6};
    EXPECT_EQ(diff(a, b), (Point{3, 4}));
    // Differences of 3 and 4 give 9+16=25 and a distance of 5.
    EXPECT_EQ(distSquared(a, b), 25);
    EXPECT_EQ(dist(a, b), 5);
    EXPECT_EQ(dist(b, b), 0);
    EXPECT_EQ(addPoints(a, b), (Point{5, 8}));
    // The two scalars are added to x and y: 1-1=0 and 2+0.5=2.5.
    EXPECT_EQ(addPoints(a, -1, 0.5), (Point{0, 2.5}));
    EXPECT_EQ(scaleVector(b, -0.5), (Point{-2, -3}));
}

}  // namespace
}  // namespace zendle
