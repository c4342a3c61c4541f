/*
 * Tests for ui::Button covering four behaviours. The first is per-state lookup of title, colour
 * and images, where any value not set for a state falls back to the normal state's value. The
 * second is switching the shown content while a finger is down, and the third is attributed titles
 * overriding plain ones. The last is placing the image and title inside the content insets.
 * ButtonLayout builds a 200 by 60 button with a 20 by 16 image, a "Hello" title and content insets
 * of 5 and 10, so the content area is 180 by 50 starting at (10, 5); its layout() forces a pass
 * before the frames are read.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/platform/ui/ControlTestUtil.h"

namespace {

namespace ControlState = ui::ControlState;

// Each state gets an image of a different size, so a value that came from the wrong state is easy
// to spot.
gfx::ImagePtr img(double w, double h) { return gfx::Image::blank({w, h}); }

TEST(ButtonStates, PerStateValuesFallBackToNormal) {
    auto b = ui::make<ui::Button>();
    auto normalImage = img(10, 10), highlightedImage = img(12, 12), bg = img(4, 4);
    b->setTitle(u"Normal", ControlState::normal);
    b->setTitle(u"Pressed", ControlState::highlighted);
    b->setTitleColor(gfx::Color::red(), ControlState::normal);
    b->setTitleColor(gfx::Color::blue(), ControlState::selected);
    b->setImage(normalImage, ControlState::normal);
    b->setImage(highlightedImage, ControlState::highlighted);
    b->setBackgroundImage(bg, ControlState::normal);

    struct Case {
        ui::ControlStateSet state;
        std::u16string title;
        gfx::Color color;
        gfx::ImagePtr image;
    };
    // Each row gives a state and what it should resolve to. Only a value set for that exact state
    // overrides normal, so selected shows blue with the normal title, and the combined state
    // matches neither single-state value.
    const Case cases[] = {
        {ControlState::normal, u"Normal", gfx::Color::red(), normalImage},
        {ControlState::highlighted, u"Pressed", gfx::Color::red(), highlightedImage},
        {ControlState::selected, u"Normal", gfx::Color::blue(), normalImage},
        {ControlState::disabled, u"Normal", gfx::Color::red(), normalImage},
        // A combined state has no value of its own: the normal state's shows.
        {ControlState::highlighted | ControlState::selected, u"Normal", gfx::Color::red(), normalImage},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(b->title(c.state), c.title) << c.state;
        EXPECT_EQ(b->titleColor(c.state), c.color) << c.state;
        EXPECT_EQ(b->image(c.state), c.image) << c.state;
        // The background is set only for normal, so every state shows it.
        EXPECT_EQ(b->backgroundImage(c.state), bg) << c.state;
    }

    // Clearing the highlighted title makes it fall back to normal. Clearing the normal title
    // leaves nothing to fall back to, so the result is nullopt.
    b->setTitle(std::nullopt, ControlState::highlighted);
    EXPECT_EQ(b->title(ControlState::highlighted), u"Normal");
    b->setTitle(std::nullopt, ControlState::normal);
    EXPECT_EQ(b->title(ControlState::normal), std::nullopt);
}

TEST(ButtonStates, TheShownContentFollowsTheStateDuringATouch) {
    auto window = ui::make<ui::Window>(gfx::Rect(0, 0, 300, 300));
    auto b = ui::make<ui::Button>(gfx::Rect(0, 0, 100, 40));
    window->addSubview(b);
    auto pressed = img(8, 8);
    b->setTitle(u"Go", ControlState::normal);
    b->setTitle(u"Going", ControlState::highlighted);
    b->setImage(pressed, ControlState::highlighted);
    // An image is set only for highlighted, so at rest the image view is empty.
    EXPECT_FALSE(b->imageView()->image());

    ui_test::Finger finger(window);
    // The point (50, 20) lies inside the 100 by 40 button, so pressing highlights it. The label
    // and image view update at once, with no layout call.
    finger.down(*b, {50, 20});
    EXPECT_EQ(b->currentTitle(), u"Going");
    EXPECT_EQ(b->titleLabel()->text(), u"Going");
    EXPECT_EQ(b->imageView()->image(), pressed);
    finger.up(*b, {50, 20});
    EXPECT_EQ(b->titleLabel()->text(), u"Go");
    EXPECT_FALSE(b->imageView()->image());
}

TEST(ButtonStates, AttributedTitleWinsAndKeepsItsColours) {
    auto b = ui::make<ui::Button>();
    b->setTitle(u"plain", ControlState::normal);
    b->setTitleColor(gfx::Color::red(), ControlState::normal);
    fnd::AttributedString styled(u"styled");
    // The range {0, 6} covers all six characters of "styled", so every character carries green.
    styled.addAttribute(fnd::AttrKey::foregroundColor, fnd::AttrValue::boxed(gfx::Color::green()), {0, 6});
    b->setAttributedTitle(styled, ControlState::normal);
    EXPECT_EQ(b->currentTitle(), u"styled");
    EXPECT_EQ(b->titleLabel()->text(), u"styled");
    // The label keeps the attributed green rather than the red normal title colour.
    auto color = b->titleLabel()->attributedText().attribute(fnd::AttrKey::foregroundColor, 0);
    ASSERT_TRUE(color);
    EXPECT_EQ(*color->asObject<const gfx::Color>(), gfx::Color::green());
    // Removing the attributed title brings back the plain title.
    b->setAttributedTitle(std::nullopt, ControlState::normal);
    EXPECT_EQ(b->titleLabel()->text(), u"plain");
}

TEST(ButtonStates, DefaultTitleColoursByType) {
    auto custom = ui::make<ui::Button>(ui::ButtonType::custom);
    EXPECT_EQ(custom->titleColor(ControlState::normal), gfx::Color::white());
    auto system = ui::make<ui::Button>(ui::ButtonType::system);
    system->setTintColor(gfx::Color::orange());
    EXPECT_EQ(system->titleColor(ControlState::normal), gfx::Color::orange());
    // By default the system type derives its highlighted colour from the tint, with alpha below 1.
    EXPECT_LT(system->titleColor(ControlState::highlighted).alpha(), 1.0);
    system->setTitleColor(gfx::Color::black(), ControlState::normal);
    // An explicit normal colour is what highlighted falls back to, and it comes back unchanged
    // rather than dimmed.
    EXPECT_EQ(system->titleColor(ControlState::highlighted), gfx::Color::black());
}

class ButtonLayout : public ::testing::Test {
protected:
    void SetUp() override {
        b = ui::make<ui::Button>(gfx::Rect(0, 0, 200, 60));
        b->setImage(img(20, 16), ControlState::normal);
        b->setTitle(u"Hello", ControlState::normal);
        b->setContentEdgeInsets({5, 10, 5, 10});
        // The title is measured on its own before any layout. The later expectations subtract this
        // size, so it must be positive.
        titleSize = b->titleLabel()->intrinsicContentSize();
        ASSERT_GT(titleSize.width, 0);
        ASSERT_GT(titleSize.height, 0);
    }
    // setNeedsLayout marks the button dirty so that layoutIfNeeded runs a pass even when no setter
    // did.
    void layout() {
        b->setNeedsLayout();
        b->layoutIfNeeded();
    }
    gfx::Rect imageFrame() const { return b->imageView()->frame(); }
    gfx::Rect titleFrame() const { return b->titleLabel()->frame(); }
    std::shared_ptr<ui::Button> b;
    gfx::Size titleSize;
};

TEST_F(ButtonLayout, CentredGroupImageBeforeTitle) {
    layout();
    // The image and title together are centred in the 180-wide content. For a 40-wide title the
    // group is 60 wide and the image starts at 10 + 60 = 70. Vertically, 5 + (50 - 16) / 2 = 22,
    // and the title centres on y 30.
    const double group = 20 + titleSize.width;
    EXPECT_DOUBLE_EQ(imageFrame().minX(), 10 + (180 - group) / 2);
    EXPECT_DOUBLE_EQ(imageFrame().minY(), 5 + (50 - 16) / 2.0);
    EXPECT_EQ(imageFrame().size, (gfx::Size{20, 16}));
    EXPECT_DOUBLE_EQ(titleFrame().minX(), imageFrame().maxX());
    EXPECT_DOUBLE_EQ(titleFrame().width(), titleSize.width);
    EXPECT_DOUBLE_EQ(titleFrame().midY(), 30);
    // Both are subviews, the image below the title.
    const auto& subs = b->subviews();
    // The position is the view's index in subviews, or subviews.size() when the view is absent, so
    // the two ASSERTs confirm both are present.
    auto pos = [&](const std::shared_ptr<ui::View>& v) { return std::find(subs.begin(), subs.end(), v) - subs.begin(); };
    ASSERT_LT(pos(b->imageView()), static_cast<long>(subs.size()));
    ASSERT_LT(pos(b->titleLabel()), static_cast<long>(subs.size()));
    EXPECT_LT(pos(b->imageView()), pos(b->titleLabel()));
}

TEST_F(ButtonLayout, InsetsShiftEachPartWithinTheAlignment) {
    layout();
    const gfx::Rect centredTitle = titleFrame();
    const gfx::Rect centredImage = imageFrame();
    // Centred: a left title inset of 10 moves the title half of it.
    b->setTitleEdgeInsets({0, 10, 0, 0});
    layout();
    EXPECT_DOUBLE_EQ(titleFrame().minX(), centredTitle.minX() + 5);
    EXPECT_DOUBLE_EQ(imageFrame().minX(), centredImage.minX());

    // Left aligned: the content inset, then each element's own inset in full.
    b->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::left);
    // Left aligned, the image starts at content left 10 plus its own 4. The title starts at 10
    // plus its inset of 10 plus the image's 20, so the image inset does not push the title.
    b->setImageEdgeInsets({0, 4, 0, 0});
    layout();
    EXPECT_DOUBLE_EQ(imageFrame().minX(), 14);
    EXPECT_DOUBLE_EQ(titleFrame().minX(), 10 + 10 + 20);

    // Right aligned, top: the group ends at the content's right edge.
    b->setTitleEdgeInsets({});
    b->setImageEdgeInsets({});
    b->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::right);
    b->setContentVerticalAlignment(ui::ContentVerticalAlignment::top);
    layout();
    // The right content edge is 200 - 10 = 190, and the top content edge is 5.
    EXPECT_DOUBLE_EQ(titleFrame().maxX(), 190);
    EXPECT_DOUBLE_EQ(imageFrame().minY(), 5);
    EXPECT_DOUBLE_EQ(titleFrame().minY(), 5);
}

TEST_F(ButtonLayout, NarrowButtonsCutTheTitleAndIntrinsicSizeAddsContentInsets) {
    const gfx::Size s = b->intrinsicContentSize();
    // The width is the image plus the title plus 10 on each side; the height is the taller part
    // plus 5 above and below.
    EXPECT_DOUBLE_EQ(s.width, 20 + titleSize.width + 20);
    EXPECT_DOUBLE_EQ(s.height, std::max(16.0, titleSize.height) + 10);

    // Content 40 - 20 = 20 wide equals the image width, so the title is cut to zero and the image
    // starts at content left.
    b->setFrame(gfx::Rect(0, 0, 40, 60));  // content 20 wide: room for the image only
    layout();
    EXPECT_DOUBLE_EQ(titleFrame().width(), 0);
    EXPECT_DOUBLE_EQ(imageFrame().minX(), 10);
}

}  // namespace
