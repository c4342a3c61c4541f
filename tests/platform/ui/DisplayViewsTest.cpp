/*
 * Exercises three display views through their public state: an activity indicator whose visibility
 * and spin animation follow start and stop calls, a visual effect view whose content view tracks
 * its frame and whose effect can be cleared inside an animation block, and an image view whose
 * drawn rectangle is derived from its frame, image size and content mode. Each test builds its
 * views with ui::make and checks the result right after each call, so no clock or run loop is
 * driven.
 */
#include <gtest/gtest.h>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/VisualEffectView.h"

namespace {

TEST(ActivityIndicator, HidesWhenStoppedAndTurnsWhileAnimating) {
    auto spinner = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::medium);
    EXPECT_EQ(static_cast<int>(spinner->style()), 100);
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(spinner->isAnimating());

    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    // The spin is a layer animation stored under a fixed key, so starting adds it and stopping
    // must take it off again.
    EXPECT_NE(spinner->layer().animation(ui::ActivityIndicatorView::kSpinAnimationKey), nullptr);

    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_EQ(spinner->layer().animation(ui::ActivityIndicatorView::kSpinAnimationKey), nullptr);

    // With hidesWhenStopped off, stopping leaves visibility alone, so the view stays as visible as
    // the start made it.
    spinner->setHidesWhenStopped(false);
    spinner->startAnimating();
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isHidden());

    auto large = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::large);
    EXPECT_EQ(large->intrinsicContentSize(), (gfx::Size{37, 37}));
    EXPECT_EQ(spinner->intrinsicContentSize(), (gfx::Size{20, 20}));
}

TEST(VisualEffect, ContentFillsTheViewAndTheEffectCanGoAwayInAnAnimation) {
    auto dark = ui::BlurEffect::make(ui::BlurStyle::dark);
    EXPECT_EQ(static_cast<int>(dark->style()), 2);
    auto view = ui::make<ui::VisualEffectView>(dark);
    view->setFrame({0, 0, 120, 80});
    auto content = view->contentView();
    EXPECT_EQ(content->superview(), view);
    EXPECT_EQ(content->frame(), gfx::Rect(0, 0, 120, 80));
    // The content view follows the effect view's bounds, not its frame origin: moving the frame to
    // (10, 10) still leaves the content at (0, 0) with the new size.
    view->setFrame({10, 10, 300, 200});
    EXPECT_EQ(content->frame(), gfx::Rect(0, 0, 300, 200));

    auto vibrancy = ui::VibrancyEffect::make(dark);
    // Effects compare by value: two vibrancy effects built from separate dark blurs are equal,
    // while a vibrancy is not equal to the blur it wraps.
    EXPECT_TRUE(*vibrancy == *ui::VibrancyEffect::make(ui::BlurEffect::make(ui::BlurStyle::dark)));
    EXPECT_FALSE(*vibrancy == *dark);

    // Clearing the effect inside an animation block changes the model at once, so the property
    // reads null before any clock time passes.
    ui::animate(0.33, [&] { view->setEffect(nullptr); });
    EXPECT_EQ(view->effect(), nullptr);
}

TEST(ImageViewTest, SizeHighlightAndContentModes) {
    auto image = gfx::Image::blank({40, 20});
    auto pressed = gfx::Image::blank({10, 10});
    auto view = ui::make<ui::ImageView>(image, pressed);
    // A view built from an image takes the image's size as its initial frame and as its intrinsic
    // size.
    EXPECT_EQ(view->frame(), gfx::Rect(0, 0, 40, 20));
    EXPECT_EQ(view->intrinsicContentSize(), (gfx::Size{40, 20}));
    view->setHighlighted(true);
    EXPECT_EQ(view->displayedImage(), pressed);
    view->setHighlighted(false);

    view->setFrame({0, 0, 100, 100});
    struct Case {
        ui::ContentMode mode;
        gfx::Rect expected;
    };
    // Worked values for a 40x20 image in a 100x100 frame: aspect fit scales by min(100/40, 100/20)
    // = 2.5 to 100x50 centred at y 25; aspect fill scales by the larger factor, 5, to 200x100
    // centred at x -50; center gives ((100-40)/2, (100-20)/2) = (30, 40); right and top keep one
    // axis centred and pin the other edge.
    const Case cases[] = {
        {ui::ContentMode::scaleToFill, {0, 0, 100, 100}},
        {ui::ContentMode::scaleAspectFit, {0, 25, 100, 50}},
        {ui::ContentMode::scaleAspectFill, {-50, 0, 200, 100}},
        {ui::ContentMode::center, {30, 40, 40, 20}},
        {ui::ContentMode::right, {60, 40, 40, 20}},
        {ui::ContentMode::top, {30, 0, 40, 20}},
    };
    for (const auto& c : cases) {
        view->setContentMode(c.mode);
        EXPECT_EQ(view->imageRect(), c.expected) << static_cast<int>(c.mode);
    }

    view->setImage(nullptr);
    // Without an image the view reports no intrinsic metric on either axis, rather than a zero
    // size.
    EXPECT_EQ(view->intrinsicContentSize(), (gfx::Size{ui::NoIntrinsicMetric, ui::NoIntrinsicMetric}));
    view->setImage(image->withRenderingMode(gfx::ImageRenderingMode::alwaysTemplate));
    EXPECT_TRUE(view->drawsAsTemplate());
}

}  // namespace
