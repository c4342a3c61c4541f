/*
 * Exercises the drawing Context end to end: each test builds a Context of a given point size and
 * scale, changes its graphics state (transform, clip, colours, blend mode, alpha, shadow, line
 * settings), draws, and then reads single pixels out of the Image that makeImage returns. Expected
 * values are worked out by hand from point coordinates times the scale, with pixel edges
 * half-open, so a fill from point 2 to 6 at scale 2 covers pixels 4 through 11. Pixels read back
 * as premultiplied 8-bit channels, which is why half-transparent white shows 128 in every channel.
 * Two tests check that GUI setup and drawing also work from a worker thread.
 */
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "platform/graphics/Context.h"
#include "platform/graphics/Gui.h"

namespace gfx {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
// All-zero pixel: what an untouched, non-opaque context reads as.
constexpr Pixel kClear{0, 0, 0, 0};

TEST(ContextTest, FillUnderTranslateAndScaleLandsOnTheRightPixels) {
    Context ctx({10, 10}, 2);
    ctx.translateBy(2, 3);
    ctx.scaleBy(2, 2);
    // translateBy then scaleBy leaves a transform that scales first and then translates, the same
    // as translation(2, 3).scaledBy(2, 2); point (1, 1) goes to (2, 2) and then to (4, 5).
    EXPECT_EQ(ctx.currentTransform(), AffineTransform::translation(2, 3).scaledBy(2, 2));
    ctx.setFillColor(Color::red());
    ctx.fillRect({0, 0, 2, 1});  // points (2, 3) to (6, 5): pixels (4, 6) to (12, 10)
    auto image = ctx.makeImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), (Size{10, 10}));
    // Point width 10 times scale 2 gives 20 pixels across.
    EXPECT_EQ(image->pixelWidth(), 20);
    EXPECT_EQ(image->pixel(4, 6), kRed);
    EXPECT_EQ(image->pixel(11, 9), kRed);
    // Each probe sits one pixel past an edge of the red block: left (3), right (12, the exclusive
    // end), above (5) and below (10).
    for (auto [x, y] : {std::pair{3, 6}, {12, 6}, {4, 5}, {4, 10}}) EXPECT_EQ(image->pixel(x, y), kClear) << x << "," << y;
}

TEST(ContextTest, RotateAndConcatenate) {
    Context ctx({10, 10});
    ctx.translateBy(5, 0);
    ctx.rotateBy(kPi / 2);  // x goes down, y goes left
    ctx.setFillColor(Color::blue());
    ctx.fillRect({0, 0, 4, 2});  // covers x 3...5, y 0...4
    auto image = ctx.makeImage();
    // The quarter turn maps (x, y) to (-y, x) before the shift of 5, so the rect corner (4, 2)
    // lands at (3, 4) and the corner (0, 0) lands at (5, 0).
    EXPECT_EQ(image->pixel(4, 2), kBlue);
    EXPECT_EQ(image->pixel(3, 3), kBlue);
    // Column 5 and row 4 are the exclusive ends of the covered area, so they stay clear.
    EXPECT_EQ(image->pixel(5, 2), kClear);
    EXPECT_EQ(image->pixel(4, 4), kClear);

    Context other({4, 4});
    // The scale acts first and the translation second, so x becomes 4 - x: the column from 0 to 1
    // maps to 3 to 4, which is pixel column 3.
    other.concatenate(AffineTransform::scale(-1, 1).concatenating(AffineTransform::translation(4, 0)));
    other.setFillColor(Color::red());
    other.fillRect({0, 0, 1, 4});  // mirrored to the right column
    auto mirrored = other.makeImage();
    EXPECT_EQ(mirrored->pixel(3, 0), kRed);
    EXPECT_EQ(mirrored->pixel(0, 0), kClear);
}

TEST(ContextTest, SaveRestoreCoversTransformColourAndClip) {
    Context ctx({10, 10});
    ctx.setFillColor(Color::red());
    // restoreGState must bring back the red fill colour set before this save; the blue set below
    // must not outlive it.
    ctx.saveGState();
    ctx.translateBy(5, 5);
    ctx.clip(Rect{0, 0, 2, 2});
    ctx.setFillColor(Color::blue());
    ctx.fillRect({-5, -5, 10, 10});  // only the clip (5, 5, 2, 2) is painted
    ctx.restoreGState();
    ctx.restoreGState();  // unbalanced: ignored
    EXPECT_TRUE(ctx.currentTransform().isIdentity());
    // Drawn with the restored red and no clip, so (0, 0) paints even though it lies outside the
    // earlier clip.
    ctx.fillRect({0, 0, 1, 1});
    auto image = ctx.makeImage();
    EXPECT_EQ(image->pixel(5, 5), kBlue);
    // The 2 by 2 clip covers pixels 5 and 6 only; 7 is its exclusive end.
    EXPECT_EQ(image->pixel(6, 6), kBlue);
    EXPECT_EQ(image->pixel(7, 7), kClear);
    EXPECT_EQ(image->pixel(4, 4), kClear);
    EXPECT_EQ(image->pixel(0, 0), kRed);
}

TEST(ContextTest, ClipsIntersectAndFollowTheFillRule) {
    // The ring is an outer 10 by 10 square with a 4 by 4 square from 3 to 7 inside it; whether
    // that inner square counts as inside the clip depends on the fill rule.
    Path ring = Path::rect({0, 0, 10, 10});
    ring.append(Path::rect({3, 3, 4, 4}));
    for (FillRule rule : {FillRule::nonZero, FillRule::evenOdd}) {
        Context ctx({12, 12});
        ctx.clip(ring, rule);
        ctx.clip(Rect{0, 0, 8, 12});  // narrows further
        ctx.setFillColor(Color::red());
        ctx.fillRect({0, 0, 12, 12});
        auto image = ctx.makeImage();
        EXPECT_EQ(image->pixel(1, 1), kRed);
        // Pixel (5, 5) lies in the inner square: inside the clip under nonZero, a hole under
        // evenOdd.
        EXPECT_EQ(image->pixel(5, 5), rule == FillRule::nonZero ? kRed : kClear);
        EXPECT_EQ(image->pixel(9, 1), kClear);   // outside the rectangle clip
        EXPECT_EQ(image->pixel(11, 11), kClear);  // outside the ring
    }

    // The current path: built, then used up by clipToPath.
    Context ctx({10, 10});
    // Triangle with corners (0, 0), (10, 0) and (0, 10); its long edge is the diagonal x + y = 10.
    ctx.moveTo({0, 0});
    ctx.addLineTo({10, 0});
    ctx.addLineTo({0, 10});
    ctx.closePath();
    ctx.clipToPath();
    ctx.setFillColor(Color::blue());
    ctx.fillPath();  // empty now: draws nothing
    // The full rect is cut to the triangle clip: pixel (1, 1) lies well inside it, pixel (8, 8)
    // beyond the diagonal.
    ctx.fillRect({0, 0, 10, 10});
    auto image = ctx.makeImage();
    EXPECT_EQ(image->pixel(1, 1), kBlue);
    EXPECT_EQ(image->pixel(8, 8), kClear);
}

TEST(ContextTest, StrokesUseWidthAndCap) {
    Context ctx({20, 10});
    ctx.setStrokeColor(Color::red());
    ctx.setLineWidth(4);
    ctx.setLineCap(LineCap::square);
    Path p;
    p.moveTo({4, 5});
    p.addLineTo({14, 5});
    ctx.stroke(p);
    auto image = ctx.makeImage();
    // A 4-point line centred on y 5 covers y 3 to 7, so rows 3 to 6 are red and row 2 is not.
    EXPECT_EQ(image->pixel(8, 3), kRed);
    EXPECT_EQ(image->pixel(8, 6), kRed);
    EXPECT_EQ(image->pixel(8, 2), kClear);
    EXPECT_EQ(image->pixel(2, 5), kRed);  // the square cap reaches 2 points past the end
    EXPECT_EQ(image->pixel(1, 5), kClear);
    // The cap also reaches 2 points past x 14, to 16, so column 15 is the last red one.
    EXPECT_EQ(image->pixel(15, 5), kRed);
    EXPECT_EQ(image->pixel(16, 5), kClear);

    // The path's own settings.
    Context second({20, 10});
    p.lineWidth = 2;
    second.setStrokeColor(Color::blue());
    // The expected results come from the path's own width of 2, not the 4 set on the first
    // context: rows 4 and 5 only, and no reach before x 4.
    second.strokeWithPathSettings(p);
    auto thin = second.makeImage();
    EXPECT_EQ(thin->pixel(8, 4), kBlue);
    EXPECT_EQ(thin->pixel(8, 3), kClear);
    EXPECT_EQ(thin->pixel(3, 5), kClear);  // butt cap
}

TEST(ContextTest, BlendModesAlphaAndAntialiasing) {
    // One blend case: the mode and alpha set on the context, the colour filled over the left
    // column, and the pixel expected at (0, 0), each channel within 2.
    struct Case {
        BlendMode mode;
        CGFloat alpha;
        Color color;
        Pixel want;
    };
    // Drawn over opaque (200, 100, 50).
    const Case cases[] = {
        {BlendMode::normal, 0.5, Color::white(), {228, 178, 153, 255}},
        {BlendMode::copy, 1, Color::fromWhite(1, 0.5), {128, 128, 128, 128}},
        {BlendMode::clear, 1, Color::white(), {0, 0, 0, 0}},
        {BlendMode::sourceIn, 1, Color::blue(), {0, 0, 255, 255}},
        {BlendMode::destinationIn, 1, Color::fromWhite(0, 0.5), {100, 50, 25, 128}},
        {BlendMode::multiply, 1, Color::fromWhite(0.5), {100, 50, 25, 255}},
        {BlendMode::overlay, 1, Color::fromWhite(0.5), {200, 100, 50, 255}},
        {BlendMode::screen, 1, Color::black(), {200, 100, 50, 255}},
    };
    // Worked case for normal at alpha 0.5 with white: red 200 + (255 - 200) * 0.5 = 227.5, green
    // 177.5, blue 152.5, giving (228, 178, 153). Destination-in with black at half alpha keeps the
    // old colour scaled by 0.5, so 200 becomes 100.
    for (const Case& c : cases) {
        Context ctx({2, 2});
        ctx.setFillColor(Color::fromRGBA(200 / 255.0, 100 / 255.0, 50 / 255.0));
        ctx.fillRect({0, 0, 2, 2});
        ctx.setBlendMode(c.mode);
        ctx.setAlpha(c.alpha);
        ctx.setFillColor(c.color);
        // Only the left column is drawn over, so the right column keeps the backdrop and shows
        // that nothing leaked outside the shape.
        ctx.fillRect({0, 0, 1, 2});
        auto image = ctx.makeImage();
        const Pixel got = image->pixel(0, 0);
        EXPECT_NEAR(got.red, c.want.red, 2) << int(c.mode) << " " << got;
        EXPECT_NEAR(got.green, c.want.green, 2) << int(c.mode) << " " << got;
        EXPECT_NEAR(got.blue, c.want.blue, 2) << int(c.mode) << " " << got;
        EXPECT_NEAR(got.alpha, c.want.alpha, 2) << int(c.mode) << " " << got;
        EXPECT_EQ(image->pixel(1, 1), (Pixel{200, 100, 50, 255})) << int(c.mode);  // outside the shape
    }

    for (bool antialias : {true, false}) {
        Context ctx({4, 4});
        ctx.setShouldAntialias(antialias);
        ctx.setFillColor(Color::red());
        // The rect's left edge at 0.5 covers half of pixel column 0, so (0, 1) gets partial alpha
        // only when antialiasing is on.
        ctx.fillRect({0.5, 0.5, 2, 2});
        const std::uint8_t edge = ctx.makeImage()->pixel(0, 1).alpha;
        if (antialias)
            EXPECT_TRUE(edge > 0 && edge < 255) << int(edge);
        else
            EXPECT_TRUE(edge == 0 || edge == 255) << int(edge);
    }
}

TEST(ContextTest, ClearRectAndOpaqueContexts) {
    Context ctx({4, 4});
    ctx.setFillColor(Color::red());
    ctx.fillRect({0, 0, 4, 4});
    // The test expects clearRect to empty the area completely even with alpha 0.2 set.
    ctx.setAlpha(0.2);
    ctx.clearRect({0, 0, 2, 4});
    auto image = ctx.makeImage();
    EXPECT_EQ(image->pixel(0, 0), kClear);
    EXPECT_EQ(image->pixel(3, 0), kRed);

    // An opaque context starts black and stays opaque: a half-transparent image meets black.
    Context opaque({2, 2}, 1, true);
    EXPECT_TRUE(opaque.isOpaque());
    EXPECT_EQ(opaque.makeImage()->pixel(0, 0), (Pixel{0, 0, 0, 255}));
    auto half = Image::blank({1, 1}, 1, Color::fromWhite(1, 0.5));
    // Half-alpha white over the black start gives grey 128, with alpha kept at 255.
    opaque.drawImage(*half, {0, 0, 2, 2});
    opaque.setBlendMode(BlendMode::clear);
    // On this opaque context the clear mode leaves opaque black, not a transparent pixel, as the
    // check on (1, 1) shows.
    opaque.fillRect({1, 1, 1, 1});
    auto out = opaque.makeImage();
    EXPECT_NEAR(out->pixel(0, 0).red, 128, 1);
    EXPECT_EQ(out->pixel(0, 0).alpha, 255);
    EXPECT_EQ(out->pixel(1, 1), (Pixel{0, 0, 0, 255}));
}

TEST(ContextTest, DrawImageWithBlendAndAlphaLeavesStateAlone) {
    auto red = Image::blank({1, 1}, 1, Color::red());
    Context ctx({4, 2}, 2);
    ctx.setFillColor(Color::blue());
    ctx.fillRect({0, 0, 4, 2});
    // Scale 2 makes the canvas 8 by 4 pixels; the image covers points 0 to 2, pixels 0 to 3, where
    // half-alpha red over blue gives about (128, 0, 128).
    ctx.drawImage(*red, {0, 0, 2, 2}, BlendMode::normal, 0.5);
    ctx.fillRect({3, 0, 1, 2});  // state unchanged: opaque normal blue
    auto image = ctx.makeImage();
    const Pixel mixed = image->pixel(1, 1);
    EXPECT_NEAR(mixed.red, 128, 1);
    EXPECT_NEAR(mixed.blue, 128, 1);
    // Pixel 7 is under the second fill at point 3.5; pixel 5 at point 2.5 lies outside both the
    // image and the second fill and still shows the first blue.
    EXPECT_EQ(image->pixel(7, 0), kBlue);
    EXPECT_EQ(image->pixel(5, 0), kBlue);
}

TEST(ContextTest, AlphaScalesTheImageBeforeABlendMode) {
    // Destination-in with an opaque image at alpha 0.5 keeps the red canvas at half alpha; mixing
    // the blended result toward the old pixels would leave it opaque.
    auto mask = Image::blank({2, 2}, 1, Color::black());
    Context ctx({2, 2});
    ctx.setFillColor(Color::red());
    ctx.fillRect({0, 0, 2, 2});
    // Destination-in keeps the canvas scaled by the source alpha, 1 times 0.5, so premultiplied
    // red 255 becomes 128 with alpha 128.
    ctx.drawImage(*mask, {0, 0, 2, 2}, BlendMode::destinationIn, 0.5);
    const Pixel p = ctx.makeImage()->pixel(1, 1);
    EXPECT_NEAR(p.alpha, 128, 2);
    EXPECT_NEAR(p.red, 128, 2);  // premultiplied
}

TEST(ContextTest, ShadowFallsBesideTheShape) {
    // A sharp shadow offset by (5, 5): opaque black beside the rect, nothing further out.
    {
        Context ctx({40, 40});
        // Offset (5, 5) with blur 0 gives a hard-edged shadow covering points 10 to 20 on both
        // axes.
        ctx.setShadow({5, 5}, 0, Color::black());
        ctx.setFillColor(Color::red());
        ctx.fillRect({5, 5, 10, 10});
        auto image = ctx.makeImage();
        EXPECT_EQ(image->pixel(7, 7), kRed);
        // Point (17, 17) is inside the shadow but outside the red rect, which ends at 15.
        EXPECT_EQ(image->pixel(17, 17), (Pixel{0, 0, 0, 255}));
        EXPECT_EQ(image->pixel(17, 7), kClear);  // above the shadow's top edge (y 10)
        EXPECT_EQ(image->pixel(25, 25), kClear);
        EXPECT_EQ(image->pixel(3, 3), kClear);
    }
    // A blurred default shadow (black at 1/3) fades across its edge; clearing it stops it.
    {
        Context ctx({40, 40}, 2);
        // At scale 2 pixel coordinates are twice the point coordinates; the shadow sits 4 points
        // lower, spanning y 14 to 24 before blurring.
        ctx.setShadow({0, 4}, 6);
        ctx.setFillColor(Color::red());
        ctx.fillRect({10, 10, 10, 10});
        // Clearing affects only later drawing: the first square keeps its shadow, the second gets
        // none.
        ctx.clearShadow();
        ctx.fillRect({30, 10, 5, 5});
        auto image = ctx.makeImage();
        const Pixel below = image->pixel(30, 45);  // point (15, 22.5): inside the shadow's reach
        EXPECT_GT(below.alpha, 0);
        // The default shadow colour is black at one third, about 85 in alpha, so even the blurred
        // shadow stays below 86.
        EXPECT_LT(below.alpha, 86);
        EXPECT_EQ(below.red, 0);
        const Pixel deep = image->pixel(30, 54);  // point (15, 27): near the shifted edge
        EXPECT_GT(below.alpha, deep.alpha);
        // Pixel row 80 is point y 40, far beyond the blur of 6 around the shadow's edge at 24.
        EXPECT_EQ(image->pixel(30, 60 + 20), kClear);
        EXPECT_EQ(image->pixel(65, 32), kClear);  // below the unshadowed square
        // Pixel (24, 24) is point (12, 12), inside the red square, which is drawn on top of its
        // own shadow.
        EXPECT_EQ(image->pixel(24, 24), kRed);
    }
}

TEST(GuiTest, EnsureGuiIsIdempotentAndAnswersOnAnyThreadOnceMade) {
    // The first call sets the GUI up; the second must report the same success.
    EXPECT_TRUE(ensureGui());
    EXPECT_TRUE(ensureGui());
    bool fromWorker = false;
    // The worker starts only after the calls above, so it checks that an already made GUI answers
    // from another thread.
    std::thread worker([&] { fromWorker = ensureGui(); });
    worker.join();
    EXPECT_TRUE(fromWorker);
}

TEST(ContextTest, ContextsDrawOnWorkerThreads) {
    ImagePtr made;
    std::thread worker([&] {
        Context ctx({3, 3}, 2);
        ctx.setFillColor(Color::red());
        ctx.fillRect({1, 1, 1, 1});
        // The 3 by 3 context at scale 2 has 6 by 6 pixels with red at pixels 2 and 3; resizing to
        // 6 by 6 points at scale 1 gives the same pixel grid, so (3, 3) is expected red.
        made = ctx.makeImage()->resized({6, 6}, 1.0);
    });
    worker.join();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->pixel(3, 3), kRed);
    EXPECT_EQ(made->pixel(0, 0), kClear);
}

}  // namespace
}  // namespace gfx
