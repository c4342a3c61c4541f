// Rendering a view tree offscreen: backgrounds, corners, borders, shadows, images and text,
// transforms, opacity, clipping, and values in the middle of animations.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/host/Renderer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/View.h"
#include "tests/platform/host/HostTestSupport.h"
#include "tests/support/TestSupport.h"

using host_test::brightness;
using host_test::near;
using host_test::whiteWindow;

namespace {

// Makes a plain view with a solid background, the building block of most scenes below.
std::shared_ptr<ui::View> box(gfx::Rect frame, gfx::Color color) {
    auto v = std::make_shared<ui::View>(frame);
    v->setBackgroundColor(color);
    return v;
}

const gfx::Color kRed = gfx::Color::fromRGBA(1, 0, 0, 1);
const gfx::Color kBlue = gfx::Color::fromRGBA(0, 0, 1, 1);
const gfx::Color kGreen = gfx::Color::fromRGBA(0, 1, 0, 1);
const gfx::Color kBlack = gfx::Color::fromRGBA(0, 0, 0, 1);

// Dark pixels (text) within a rectangle of the image.
int darkPixels(const gfx::Image& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    // Counts over the half-open rectangle x0 <= x < x1, y0 <= y < y1. A pixel counts as dark when
    // its channel average is under 110.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (brightness(img.pixel(x, y)) < 110) ++n;
    return n;
}

TEST(Renderer, DrawsLabelImageRoundedBorderedAndShadowedViews) {
    auto window = whiteWindow(240, 160);

    auto rounded = box({10, 10, 60, 40}, kRed);
    rounded->layer().cornerRadius = 12;
    rounded->layer().borderWidth = 3;
    rounded->layer().borderColor = kBlue;
    window->addSubview(rounded);

    auto shadowed = box({100, 10, 40, 40}, kGreen);
    shadowed->layer().shadowColor = kBlack;
    shadowed->layer().shadowOpacity = 1;
    shadowed->layer().shadowOffset = {0, 6};
    shadowed->layer().shadowRadius = 2;
    window->addSubview(shadowed);

    auto image = gfx::Image::blank({4, 4}, 1, gfx::Color::fromRGBA(1, 0, 1, 1));
    ASSERT_TRUE(image);
    auto imageView = std::make_shared<ui::ImageView>(image);
    imageView->setFrame({10, 70, 40, 40});
    window->addSubview(imageView);

    auto label = std::make_shared<ui::Label>(gfx::Rect{60, 70, 170, 40});
    label->setText(u"Hello 你好世界");
    label->setFont(gfx::Font::systemFont(22));
    label->setTextColor(kBlack);
    window->addSubview(label);

    gfx::ImagePtr img = host::renderWindow(*window, 1);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->pixelWidth(), 240);
    ASSERT_EQ(img->pixelHeight(), 160);

    // Rounded, bordered view: fill inside, window white outside the rounded corner, border on the edge.
    EXPECT_TRUE(near(img->pixel(40, 30), 255, 0, 0)) << img->pixel(40, 30);
    // The frame spans x 10 to 70 and y 10 to 50. (11, 11) is inside the frame but outside the
    // 12-point corner curve, so the window's white shows there.
    EXPECT_TRUE(near(img->pixel(11, 11), 255, 255, 255)) << img->pixel(11, 11);
    // (40, 11) and (68, 30) fall within 3 points of the top and right edges, where the border is
    // drawn. (40, 14) is 4 points in, past the border, and shows the fill.
    EXPECT_TRUE(near(img->pixel(40, 11), 0, 0, 255)) << img->pixel(40, 11);
    EXPECT_TRUE(near(img->pixel(68, 30), 0, 0, 255)) << img->pixel(68, 30);
    EXPECT_TRUE(near(img->pixel(40, 14), 255, 0, 0)) << "the border stays inside its width";

    // Shadow: darker just below the view (offset down), untouched above it and far away.
    EXPECT_TRUE(near(img->pixel(120, 30), 0, 255, 0)) << img->pixel(120, 30);
    // The shadow is shifted 6 points down with a blur radius of 2. It shows just under the bottom
    // edge at y 50, while above the top, at y 7, the pixel stays fully white.
    EXPECT_LT(brightness(img->pixel(120, 53)), 160) << img->pixel(120, 53);
    EXPECT_EQ(brightness(img->pixel(120, 7)), 255) << img->pixel(120, 7);
    EXPECT_EQ(brightness(img->pixel(120, 75)), 255);

    // Image view: the image's pixels fill it.
    EXPECT_TRUE(near(img->pixel(30, 90), 255, 0, 255)) << img->pixel(30, 90);
    // The 4 x 4 image is drawn over the whole 40 x 40 view, from y 70 to 110; y 115 is below it.
    EXPECT_TRUE(near(img->pixel(30, 115), 255, 255, 255));

    // Label: dark text pixels in its Latin part and in its Chinese part, none outside it.
    EXPECT_GT(darkPixels(*img, 60, 70, 120, 110), 30);
    // The label runs from x 60 to 230 and the two regions split it near x 120 to 130. The band
    // from y 115 down checks that nothing is drawn below the label's frame.
    EXPECT_GT(darkPixels(*img, 130, 70, 230, 110), 60);
    EXPECT_EQ(darkPixels(*img, 60, 115, 230, 160), 0);
}

TEST(Renderer, RendersAtTheScale) {
    auto window = whiteWindow(50, 30);
    window->addSubview(box({10, 10, 10, 10}, kRed));
    // At scale 2 every point is two pixels. The 50 x 30 window becomes 100 x 60, and the box from
    // 10 to 20 points covers pixels 20 to 40, so (38, 38) is inside it and (42, 42) is not.
    gfx::ImagePtr img = host::renderWindow(*window, 2);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixelWidth(), 100);
    EXPECT_EQ(img->pixelHeight(), 60);
    EXPECT_TRUE(near(img->pixel(38, 38), 255, 0, 0));
    EXPECT_TRUE(near(img->pixel(42, 42), 255, 255, 255));
}

TEST(Renderer, DrawsShapeLayersFilledThenStroked) {
    auto window = whiteWindow(100, 60);
    auto host = std::make_shared<ui::View>(gfx::Rect{0, 0, 100, 60});
    auto shape = std::make_shared<ui::ShapeLayer>();
    shape->bounds = {0, 0, 40, 40};
    // A 40 x 40 layer centred at (30, 30) spans 10 to 50 on both axes.
    shape->position = {30, 30};
    shape->path = gfx::Path::rect({0, 0, 40, 40});
    shape->fillColor = kRed;
    shape->strokeColor = kBlue;
    // A 4-point stroke centred on the edge at y 10 covers y 8 to 12. Because the stroke is drawn
    // after the fill, pixel 11, which lies inside the filled square, shows blue.
    shape->lineWidth = 4;
    host->layer().addSublayer(shape);
    window->addSubview(host);

    gfx::ImagePtr img = host::renderWindow(*window, 1);
    ASSERT_TRUE(img);
    EXPECT_TRUE(near(img->pixel(30, 30), 255, 0, 0));    // filled inside
    EXPECT_TRUE(near(img->pixel(30, 11), 0, 0, 255));    // stroked on the edge (y = 10)
    EXPECT_TRUE(near(img->pixel(70, 30), 255, 255, 255));
}

TEST(Renderer, TakesSnapshotsThroughTheInstalledProvider) {
    // The provider paints the view through Renderer into a fresh Context and returns its image;
    // renderSnapshot goes through whichever provider is installed.
    ui::setSnapshotProvider([](ui::View& view, gfx::Size size, double scale, bool opaque) -> gfx::ImagePtr {
        gfx::Context ctx(size, scale, opaque);
        host::Renderer().paint(view, ctx);
        return ctx.makeImage();
    });
    auto view = box({0, 0, 20, 10}, kGreen);
    gfx::ImagePtr img = ui::renderSnapshot(*view, {20, 10}, 1, false);
    // The provider is removed before any ASSERT can end the test early, so later tests never see
    // it installed.
    ui::setSnapshotProvider(nullptr);
    ASSERT_TRUE(img);
    EXPECT_TRUE(near(img->pixel(10, 5), 0, 255, 0));
}

TEST(Renderer, AppliesTransformsAboutTheAnchorPoint) {
    auto window = whiteWindow(140, 120);
    // 40 x 20 at (50, 50), turned a quarter: 20 x 40 around the same centre (70, 60).
    auto turned = box({50, 50, 40, 20}, kRed);
    // Transforms apply about the view's centre. The 40 x 20 frame at (50, 50) turns into 20 x 40
    // covering x 60 to 80 and y 40 to 80, which is why (70, 45) is red and (53, 60) is white.
    turned->setTransform(gfx::AffineTransform::rotation(M_PI / 2));
    window->addSubview(turned);
    auto scaled = box({10, 10, 10, 10}, kBlue);
    // Scaling by 2 about the centre (15, 15) takes the 10-point box from 10..20 to 5..25.
    scaled->setTransform(gfx::AffineTransform::scale(2, 2));  // (5, 5) to (25, 25)
    window->addSubview(scaled);

    gfx::ImagePtr img = host::renderWindow(*window, 1);
    ASSERT_TRUE(img);
    EXPECT_TRUE(near(img->pixel(70, 45), 255, 0, 0)) << "above the untransformed frame";
    EXPECT_TRUE(near(img->pixel(70, 75), 255, 0, 0));
    EXPECT_TRUE(near(img->pixel(53, 60), 255, 255, 255)) << "inside the untransformed frame only";
    EXPECT_TRUE(near(img->pixel(6, 6), 0, 0, 255));
    EXPECT_TRUE(near(img->pixel(23, 23), 0, 0, 255));
    EXPECT_TRUE(near(img->pixel(27, 27), 255, 255, 255));
}

TEST(Renderer, OpacityIsAppliedToTheViewAsAGroup) {
    auto window = whiteWindow(120, 60);
    auto half = box({0, 0, 40, 40}, kBlack);
    // Black at half alpha over white gives about 128 in each channel.
    half->setAlpha(0.5);
    window->addSubview(half);

    // Two opaque children under a half-transparent parent: where they overlap only the front
    // one shows (at half strength), never the one behind it.
    auto parent = std::make_shared<ui::View>(gfx::Rect{50, 0, 60, 40});
    parent->setAlpha(0.5);
    parent->addSubview(box({0, 0, 40, 40}, kRed));
    // In window coordinates red covers x 50 to 90 and blue 70 to 110. At x 80 they overlap, and
    // group opacity gives half-strength blue over white, (128, 128, 255), with no red mixed in as
    // there would be if each child were faded on its own.
    parent->addSubview(box({20, 0, 40, 40}, kBlue));
    window->addSubview(parent);

    auto hidden = box({0, 45, 10, 10}, kBlack);
    hidden->setHidden(true);
    window->addSubview(hidden);
    auto clear = box({20, 45, 10, 10}, kBlack);
    clear->setAlpha(0);
    window->addSubview(clear);

    gfx::ImagePtr img = host::renderWindow(*window, 1);
    ASSERT_TRUE(img);
    EXPECT_TRUE(near(img->pixel(20, 20), 128, 128, 128)) << img->pixel(20, 20);
    EXPECT_TRUE(near(img->pixel(80, 20), 128, 128, 255)) << img->pixel(80, 20);
    // At x 60 only red is present, so it blends to (255, 128, 128).
    EXPECT_TRUE(near(img->pixel(60, 20), 255, 128, 128)) << img->pixel(60, 20);
    EXPECT_EQ(brightness(img->pixel(5, 50)), 255) << "hidden views are skipped";
    EXPECT_EQ(brightness(img->pixel(25, 50)), 255) << "fully transparent views are skipped";
}

TEST(Renderer, ClipsSubviewsOnlyWhenAsked) {
    struct Case {
        bool clips;
        double radius;
        bool outsideRed;  // the child beyond the parent's bounds
        bool cornerRed;   // the child in the parent's rounded-off corner
    };
    // No clipping draws the whole 80 x 80 child. Clipping with radius 0 cuts it at the parent's
    // square bounds, and radius 15 also cuts away the rounded corners.
    for (const Case& c : {Case{false, 0, true, true}, Case{true, 0, false, true}, Case{true, 15, false, false}}) {
        SCOPED_TRACE(testing::Message() << "clips " << c.clips << " radius " << c.radius);
        auto window = whiteWindow(120, 120);
        // The parent spans 20 to 60. (70, 70) is beyond it, and (21, 21) is inside the square but
        // outside a 15-point corner curve.
        auto parent = std::make_shared<ui::View>(gfx::Rect{20, 20, 40, 40});
        parent->setClipsToBounds(c.clips);
        parent->layer().cornerRadius = c.radius;
        parent->addSubview(box({0, 0, 80, 80}, kRed));
        window->addSubview(parent);
        gfx::ImagePtr img = host::renderWindow(*window, 1);
        ASSERT_TRUE(img);
        EXPECT_TRUE(near(img->pixel(40, 40), 255, 0, 0));
        EXPECT_EQ(near(img->pixel(70, 70), 255, 0, 0), c.outsideRed);
        EXPECT_EQ(near(img->pixel(21, 21), 255, 0, 0), c.cornerRed);
    }
}

TEST(Renderer, LayerMaskKeepsWhatTheMaskCovers) {
    auto window = whiteWindow(60, 60);
    auto v = box({0, 0, 60, 60}, kRed);
    auto mask = std::make_shared<ui::Layer>();
    // The mask is 30 x 60 centred at (15, 30), so it covers the left half, x 0 to 30. Its opaque
    // black keeps the red there, and the uncovered right half shows the window's white.
    mask->bounds = {0, 0, 30, 60};
    mask->position = {15, 30};
    mask->backgroundColor = kBlack;
    v->layer().mask = mask;
    window->addSubview(v);
    gfx::ImagePtr img = host::renderWindow(*window, 1);
    ASSERT_TRUE(img);
    EXPECT_TRUE(near(img->pixel(10, 30), 255, 0, 0));
    EXPECT_TRUE(near(img->pixel(50, 30), 255, 255, 255));
}

class RendererAnimationTest : public zendle_test::ManualClockTest {};

TEST_F(RendererAnimationTest, DrawsPresentationValuesMidAnimation) {
    auto window = whiteWindow(200, 60);
    auto fading = box({0, 0, 40, 40}, kBlack);
    auto moving = box({60, 0, 20, 20}, kRed);
    window->addSubview(fading);
    window->addSubview(moving);
    // Laying out and ticking first commits the starting alpha and position, so the animation runs
    // from these values.
    window->layoutAndTick();

    ui::animate(1.0, 0, ui::AnimationCurveLinear, [&] {
        fading->setAlpha(0);
        // moving is 20 wide with its centre at x 70; the animation takes the centre to 170.
        moving->setCenter({170, 10});  // from x 70 to 170
    });
    // The model values are final at once; the picture follows the clock.
    EXPECT_EQ(fading->alpha(), 0);

    // This is half way through the linear 1-second animation. Alpha 0.5 gives grey near 128
    // (checked with a wider tolerance of 12), and the centre is at 120, so the box covers x 110 to
    // 130 and touches neither x 70 nor x 170.
    dispatch::MainLoop::runFor(0.5);
    gfx::ImagePtr mid = host::renderWindow(*window, 1);
    ASSERT_TRUE(mid);
    EXPECT_TRUE(near(mid->pixel(20, 20), 128, 128, 128, 12)) << mid->pixel(20, 20);
    EXPECT_TRUE(near(mid->pixel(120, 10), 255, 0, 0)) << "half way: centre x 120";
    EXPECT_TRUE(near(mid->pixel(70, 10), 255, 255, 255));
    EXPECT_TRUE(near(mid->pixel(170, 10), 255, 255, 255));

    // 0.6 more brings the total to 1.1 seconds, past the end, so the final values are drawn:
    // fading is invisible and the box sits at x 160 to 180.
    dispatch::MainLoop::runFor(0.6);
    gfx::ImagePtr end = host::renderWindow(*window, 1);
    ASSERT_TRUE(end);
    EXPECT_EQ(brightness(end->pixel(20, 20)), 255);
    EXPECT_TRUE(near(end->pixel(170, 10), 255, 0, 0));
    EXPECT_TRUE(near(end->pixel(120, 10), 255, 255, 255));
}

}  // namespace
