/*
 * Tests the View+.h helpers on ui::View. The first group covers frame reads and writes by edge,
 * placement in a superview, size-to-fit with extra width, corners, borders and masks, and reuse
 * identifiers. Layer animations follow: spin, wiggle, shadow glow, squeeze, fade and moveTo. Then
 * come rendering a view, or a scroll view's whole content, into an image, the ReusableView tag
 * icon and how it is handed over between cells, and focus. The fixture runs on a manual clock and
 * sets the main screen scale to 1; TearDown also clears the snapshot provider, so a renderer
 * installed by one test never reaches the next. Rendering tests install paintTree through
 * installTestRenderer, which paints background colours only.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Ext/View+.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

using gfx::Color;
using gfx::Point;
using gfx::Rect;
using gfx::Size;
using zendle_test::LogCapture;

class ViewExtTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        ui::Screen::main()->setScale(1);
    }
    void TearDown() override {
        ui::setSnapshotProvider(nullptr);
        ui::Screen::main()->setScale(1);
        ManualClockTest::TearDown();
    }
};

// A view that needs 90 x 20 points, or less width when less is offered.
class FixedFitView : public ui::View {
public:
    // Width is min(90, offered) and height is always 20, so the size-to-fit cases can see the
    // extra width and the cap separately.
    Size sizeThatFits(const Size& size) const override { return {std::min<CGFloat>(90, size.width), 20}; }
};

TEST_F(ViewExtTest, GeometryReadsAndWritesByEdge) {
    // Frame {10, 20, 30, 40}: right 10 + 30 = 40, bottom 20 + 40 = 60, centre {25, 40}.
    // boundsCenter is in the view's own coordinates, {15, 20}.
    auto v = ui::make<ui::View>(Rect(10, 20, 30, 40));
    EXPECT_EQ(left(*v), 10);
    EXPECT_EQ(x(*v), 10);
    EXPECT_EQ(top(*v), 20);
    EXPECT_EQ(y(*v), 20);
    EXPECT_EQ(right(*v), 40);
    EXPECT_EQ(bottom(*v), 60);
    EXPECT_EQ(width(*v), 30);
    EXPECT_EQ(height(*v), 40);
    EXPECT_EQ(size(*v), (Size{30, 40}));
    EXPECT_EQ(centerX(*v), 25);
    EXPECT_EQ(centerY(*v), 40);
    EXPECT_EQ(boundsCenter(*v), (Point{15, 20}));

    struct Case {
        const char* name;
        std::function<void(ui::View&)> write;
        Rect expected;
    };
    // Edge and centre writers keep the size: setRight(100) gives x = 100 − 30 = 70, and
    // setCenterX(0) gives x = −15. anchoredResize to 10 x 10 keeps the centre {25, 40}, so the
    // origin becomes {20, 35}. For integral, the origin moves down to whole points and the far
    // edges 10.6 and 10.8 move up to 11.
    const Case cases[] = {
        {"left", [](ui::View& w) { setLeft(w, 5); }, {5, 20, 30, 40}},
        {"top", [](ui::View& w) { setTop(w, 5); }, {10, 5, 30, 40}},
        {"right", [](ui::View& w) { setRight(w, 100); }, {70, 20, 30, 40}},
        {"bottom", [](ui::View& w) { setBottom(w, 100); }, {10, 60, 30, 40}},
        {"width", [](ui::View& w) { setWidth(w, 50); }, {10, 20, 50, 40}},
        {"height", [](ui::View& w) { setHeight(w, 50); }, {10, 20, 30, 50}},
        {"size", [](ui::View& w) { setSize(w, {1, 2}); }, {10, 20, 1, 2}},
        {"centerX", [](ui::View& w) { setCenterX(w, 0); }, {-15, 20, 30, 40}},
        {"centerY", [](ui::View& w) { setCenterY(w, 0); }, {10, -20, 30, 40}},
        {"anchoredResize", [](ui::View& w) { anchoredResize(w, {10, 10}); }, {20, 35, 10, 10}},
        {"integral", [](ui::View& w) { w.setFrame({0.4, 0.6, 10.2, 10.2}); makeFrameIntegral(w); }, {0, 0, 11, 11}},
    };
    // A fresh view for every case, so no write carries over to the next.
    for (const Case& c : cases) {
        auto w = ui::make<ui::View>(Rect(10, 20, 30, 40));
        c.write(*w);
        EXPECT_EQ(w->frame(), c.expected) << c.name;
    }
    setBgColor(*v, Color::red());
    EXPECT_EQ(bgColor(*v), Color::red());
    // orange sets the background colour to orange.
    orange(*v);
    EXPECT_EQ(bgColor(*v), Color::orange());
}

TEST_F(ViewExtTest, PlacementInTheSuperview) {
    auto parent = ui::make<ui::View>(Rect(0, 0, 200, 100));
    auto a = ui::make<ui::View>(Rect(0, 0, 10, 10));
    auto b = ui::make<ui::View>(Rect(0, 0, 10, 10));
    addSubviewIfNeeded(*parent, a);
    addSubviewIfNeeded(*parent, b);
    addSubviewIfNeeded(*parent, a);  // already there: stays behind b
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<ui::View>>{a, b}));
    // The last argument true brings a subview that is already there to the front.
    addSubviewIfNeeded(*parent, a, true);
    EXPECT_EQ(parent->subviews().back(), a);
    auto other = ui::make<ui::View>();
    // Adding b to another view takes it out of parent.
    addSubviewIfNeeded(*other, b);
    EXPECT_EQ(b->superview(), other);
    EXPECT_EQ(parent->subviews().size(), 1u);

    // parent is 200 x 100, so the centre is {100, 50}; centerVertically changes only y and
    // centerHorizontally only x.
    centerInSuperview(*a);
    EXPECT_EQ(a->center(), (Point{100, 50}));
    a->setCenter({0, 0});
    centerVertically(*a);
    EXPECT_EQ(a->center(), (Point{0, 50}));
    centerHorizontally(*a);
    EXPECT_EQ(a->center(), (Point{100, 50}));
    auto loose = ui::make<ui::View>(Rect(1, 2, 3, 4));
    // A view with no superview keeps its frame.
    centerInSuperview(*loose);
    EXPECT_EQ(loose->frame(), Rect(1, 2, 3, 4));

    removeAllSubviews(*parent);
    EXPECT_TRUE(parent->subviews().empty());
    EXPECT_EQ(a->superview(), nullptr);
}

TEST_F(ViewExtTest, SizeToFitWithExtraWidthAndSafeFrame) {
    struct Case {
        CGFloat extra, max;
        Size expected;
    };
    // The fitted width 90 plus extra is capped at max: 90 + 20 = 110 becomes 100, 90 + 5 = 95, and
    // with max 50 the result is 50.
    const Case cases[] = {{20, 100, {100, 20}}, {5, 100, {95, 20}}, {0, 100, {90, 20}}, {20, 50, {50, 20}}};
    for (const Case& c : cases) {
        auto v = ui::make<FixedFitView>();
        v->setFrame({7, 8, 1, 1});
        sizeToFit(*v, c.extra, c.max);
        // The origin {7, 8} is kept; only the size changes.
        EXPECT_EQ(v->frame(), Rect({7, 8}, c.expected)) << c.extra << " / " << c.max;
    }

    auto v = ui::make<ui::View>(Rect(0, 0, 390, 844));
    v->setSafeAreaInsetsFromContainer({20, 0, 34, 0});
    // Height 844 − 20 − 34 = 790, starting below the top inset.
    EXPECT_EQ(safeFrame(*v), Rect(0, 20, 390, 790));
}

TEST_F(ViewExtTest, CornersBordersAndMasks) {
    auto v = ui::make<ui::View>(Rect(0, 0, 40, 20));
    // With only a radius given, masksToBounds turns on and no border is drawn.
    setCornerRadius(*v, 6);
    EXPECT_EQ(v->layer().cornerRadius, 6);
    EXPECT_TRUE(v->layer().masksToBounds);
    EXPECT_EQ(v->layer().borderWidth, 0);
    setCornerRadius(*v, 4, Color::blue(), 2);
    EXPECT_EQ(v->layer().borderWidth, 2);
    EXPECT_EQ(v->layer().borderColor, Color::blue());
    // setBorder takes colour, width and then radius.
    setBorder(*v, Color::red(), 3, 5);
    EXPECT_EQ(v->layer().cornerRadius, 5);
    EXPECT_EQ(v->layer().borderWidth, 3);
    EXPECT_EQ(v->layer().borderColor, Color::red());

    // Masks only the two top corners with a shape layer the size of the bounds.
    const unsigned top = gfx::kCornerTopLeft | gfx::kCornerTopRight;
    setFramedRoundedCorners(*v, 8, top);
    auto mask = std::dynamic_pointer_cast<ui::ShapeLayer>(v->layer().mask);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->frame(), v->bounds());
    ASSERT_TRUE(mask->path);
    EXPECT_EQ(*mask->path, gfx::Path::roundedRect(Rect(0, 0, 40, 20), top, {8, 8}));
    EXPECT_FALSE(mask->path->contains({0.5, 0.5}));   // a rounded corner
    EXPECT_TRUE(mask->path->contains({0.5, 19.5}));   // a square one
    EXPECT_EQ(mask->fillColor, Color::black());
    setFramedRoundedCorners(*v, 8, top, Color::green(), 0);  // no width: colour unused
    EXPECT_EQ(std::dynamic_pointer_cast<ui::ShapeLayer>(v->layer().mask)->fillColor, Color::black());
    setFramedRoundedCorners(*v, 8, top, Color::green(), 1);
    mask = std::dynamic_pointer_cast<ui::ShapeLayer>(v->layer().mask);
    EXPECT_EQ(mask->fillColor, Color::green());
    // A nonzero width fills both the mask and its background with the colour.
    EXPECT_EQ(mask->backgroundColor, Color::green());

    // Removing clears the mask, the radius and masksToBounds together.
    removeRoundedCorners(*v);
    EXPECT_EQ(v->layer().mask, nullptr);
    EXPECT_EQ(v->layer().cornerRadius, 0);
    EXPECT_FALSE(v->layer().masksToBounds);
}

namespace cells {
// Empty types, used only for their names.
struct NoteCell {};
template <typename T>
struct Boxed {};
}  // namespace cells

TEST_F(ViewExtTest, ReuseIdentifiersAreTheTypesOwnNames) {
    // The identifier is the bare type name, without namespace or template arguments.
    EXPECT_EQ(defaultReuseID<cells::NoteCell>(), "NoteCell");
    EXPECT_EQ(defaultReuseID<cells::Boxed<int>>(), "Boxed");
    EXPECT_EQ(defaultReuseID<ReusableView>(), "ReusableView");
}

TEST_F(ViewExtTest, SpinAddsACumulativeRotation) {
    auto v = ui::make<ui::View>(Rect(0, 0, 10, 10));
    // The arguments are duration, rotations and repeat count: 2 rotations give a toValue of 2 × 2π
    // = 4π, added on each repeat.
    spin(v, 1.5, 2, 3);
    const ui::Animation* a = v->layer().animation("spin");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->keyPath, "transform.rotation.z");
    EXPECT_DOUBLE_EQ(std::get<double>(*a->toValue), 4 * std::numbers::pi);
    EXPECT_EQ(a->duration, 1.5);
    EXPECT_TRUE(a->cumulative);
    EXPECT_EQ(a->repeatCount, 3);
    // A new spin replaces the running one.
    spin(v, 0.5, 1, 1, Point{1, 1}, Point{0.5, 0.5});
    EXPECT_EQ(v->layer().animation("spin")->duration, 0.5);
    EXPECT_EQ(v->layer().animationKeys(), std::vector<std::string>{"spin"});
    EXPECT_EQ(v->frame(), Rect(0, 0, 10, 10));  // the points move nothing
}

TEST_F(ViewExtTest, SpinWithResetFirstTurnsTheViewBack) {
    auto v = ui::make<ui::View>(Rect(0, 0, 10, 10));
    v->setTransform(gfx::AffineTransform::rotation(0.5));
    // With the last flag, the transform first animates back to identity over 0.2 s; the spin
    // starts only after that, so it is missing at first and present after 0.25 s.
    spin(v, 1, 1, 1000, std::nullopt, std::nullopt, true);
    EXPECT_TRUE(v->transform().isIdentity());
    EXPECT_EQ(v->layer().animation("spin"), nullptr);
    const ui::Animation* back = v->layer().animation("transform");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->duration, 0.2);
    dispatch::MainLoop::runFor(0.25);
    ASSERT_NE(v->layer().animation("spin"), nullptr);
    EXPECT_EQ(v->layer().animation("spin")->repeatCount, 1000);

    // Without the flag the spin starts at once.
    auto w = ui::make<ui::View>(Rect(0, 0, 10, 10));
    w->setTransform(gfx::AffineTransform::rotation(0.5));
    spin(w, 1, 1, 1);
    EXPECT_NE(w->layer().animation("spin"), nullptr);
}

TEST_F(ViewExtTest, StopSpinRemovesEveryLayerAnimation) {
    auto v = ui::make<ui::View>(Rect(0, 0, 10, 10));
    spin(v, 1, 1, 1000);
    wiggle(*v, false, std::nullopt, 0.1, 0.05);
    // stopSpin removes every animation on the layer, the wiggle included.
    stopSpin(v);
    EXPECT_TRUE(v->layer().animationKeys().empty());

    v->setTransform(gfx::AffineTransform::rotation(0.3));
    spin(v, 1, 1, 1000);
    // With true, the spin keeps running while the transform returns to identity, and all
    // animations go once that 0.2 s reset is done.
    stopSpin(v, true);
    EXPECT_NE(v->layer().animation("spin"), nullptr);  // still turning while the transform resets
    dispatch::MainLoop::runFor(0.25);
    EXPECT_TRUE(v->layer().animationKeys().empty());
    EXPECT_TRUE(v->transform().isIdentity());
}

TEST_F(ViewExtTest, WiggleRocksAboutZ) {
    struct Case {
        std::optional<int> count;
        float expected;
    };
    // A missing count means 1000 repeats; 0 and 4 are used as given.
    for (const Case& c : {Case{std::nullopt, 1000}, Case{0, 0}, Case{4, 4}}) {
        auto v = ui::make<ui::View>(Rect(0, 0, 10, 10));
        wiggle(*v, false, c.count, 0.12, 0.05);
        const ui::Animation* a = v->layer().animation("wiggle");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->keyPath, "transform");
        // Rocks by the given angle, 0.05, about the z axis, reversing each time.
        EXPECT_EQ(std::get<gfx::Transform3D>(*a->toValue), gfx::Transform3D::rotation(0.05, 0, 0, 1));
        EXPECT_TRUE(a->autoreverses);
        EXPECT_EQ(a->duration, 0.12);
        EXPECT_EQ(a->repeatCount, c.expected);
        // A first argument of true stops the wiggle and removes its animation.
        wiggle(*v, true, std::nullopt, 0, 0);
        EXPECT_EQ(v->layer().animation("wiggle"), nullptr);
    }
}

TEST_F(ViewExtTest, ShadowGlowPulsesTheRadius) {
    auto v = ui::make<ui::View>(Rect(0, 0, 10, 10));
    v->layer().masksToBounds = true;
    // Sets an opaque shadow with zero offset and turns masksToBounds off; the radius then pulses
    // from 0 to the size's radius and back.
    startShadowGlowing(*v, Color::yellow(), GlowSize::medium);
    const ui::Layer& l = v->layer();
    EXPECT_FALSE(l.masksToBounds);
    EXPECT_EQ(l.shadowColor, Color::yellow());
    EXPECT_EQ(l.shadowOpacity, 1);
    EXPECT_EQ(l.shadowOffset, (Size{0, 0}));
    EXPECT_EQ(l.shadowRadius, 0);
    const ui::Animation* a = l.animation("shadowGlowingAnimation");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->keyPath, "shadowRadius");
    EXPECT_EQ(std::get<double>(*a->fromValue), 0);
    EXPECT_EQ(std::get<double>(*a->toValue), 6);
    EXPECT_EQ(a->duration, 0.9);
    EXPECT_EQ(a->beginTime, dispatch::Clock::now());
    EXPECT_TRUE(a->autoreverses);
    EXPECT_TRUE(a->removedOnCompletion);
    EXPECT_EQ(a->repeatCount, 1000);
    // The radius shows at its peak after 0.9 s.
    dispatch::MainLoop::runFor(0.9);
    // At 0.9 s, one duration in, the autoreversing pulse is at its peak.
    EXPECT_NEAR(std::get<double>(*l.presentationValue("shadowRadius")), 6, 1e-6);

    const GlowSize sizes[] = {GlowSize::tiny, GlowSize::small, GlowSize::medium, GlowSize::large};
    // The radius for each GlowSize, in order; the last argument sets the repeat count.
    const double radii[] = {1.4, 2, 6, 15};
    for (int i = 0; i < 4; ++i) {
        startShadowGlowing(*v, Color::red(), sizes[i], 2);
        EXPECT_EQ(std::get<double>(*l.animation("shadowGlowingAnimation")->toValue), radii[i]);
        EXPECT_EQ(l.animation("shadowGlowingAnimation")->repeatCount, 2);
    }
}

TEST_F(ViewExtTest, SqueezeAlternatesGrowAndShrink) {
    auto v = ui::make<ui::View>(Rect(0, 0, 100, 100));
    // The arguments are amount, step duration and step count: the frame grows by 10 in width and
    // height, 5 on each side, then toggles every 0.2 s.
    squeeze(v, 10, 0.2, 3);
    const Rect grown(-5, -5, 110, 110), plain(0, 0, 100, 100);
    EXPECT_EQ(v->frame(), grown);
    EXPECT_EQ(v->layer().animation("bounds")->timing, ui::TimingFunction::linear());
    dispatch::MainLoop::runFor(0.21);
    EXPECT_EQ(v->frame(), plain);
    dispatch::MainLoop::runFor(0.21);
    EXPECT_EQ(v->frame(), grown);
    dispatch::MainLoop::runFor(1);
    EXPECT_EQ(v->frame(), grown);  // three steps in all

    // The steps hold the view weakly: releasing it ends the repetition.
    auto gone = ui::make<ui::View>(Rect(0, 0, 10, 10));
    std::weak_ptr<ui::View> weak = gone;
    squeeze(gone, 4, 0.2, 5);
    gone.reset();
    EXPECT_TRUE(weak.expired());
    // Runs the pending steps after the view is gone, which must not bring it back or touch it.
    dispatch::MainLoop::runFor(1);
}

TEST_F(ViewExtTest, FadeAlternatesAndKeepsTheViewAlive) {
    auto v = ui::make<ui::View>(Rect(0, 0, 10, 10));
    v->setAlpha(0);
    // Fading in first sets alpha to 1; the second step takes it back to 0, and a count of 2 stops
    // there.
    fade(v, true, 0.3, 2);
    EXPECT_EQ(v->alpha(), 1);
    dispatch::MainLoop::runFor(0.31);
    EXPECT_EQ(v->alpha(), 0);
    dispatch::MainLoop::runFor(1);
    EXPECT_EQ(v->alpha(), 0);

    auto kept = ui::make<ui::View>(Rect(0, 0, 10, 10));
    std::weak_ptr<ui::View> weak = kept;
    // Unlike squeeze, fade keeps the view alive until its steps are done.
    fade(kept, false, 0.3, 3);
    kept.reset();
    EXPECT_FALSE(weak.expired());
    dispatch::MainLoop::runFor(0.31);
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(weak.lock()->alpha(), 1);
    dispatch::MainLoop::runFor(0.62);
    // The finished animations leave the layer when the renderer ticks it; then nothing holds
    // the view any more.
    if (auto v = weak.lock()) v->layer().tick();
    EXPECT_TRUE(weak.expired());
}

TEST_F(ViewExtTest, MoveToSetsOrShiftsTheCentre) {
    auto v = ui::make<ui::View>(Rect(0, 0, 10, 10));
    std::vector<bool> done;
    // With no offset argument, the centre is set to the point straight away, and the completion
    // gets true once the 0.3 s animation ends.
    moveTo(v, {50, 60}, std::nullopt, 0.3, 0, false, [&](bool f) { done.push_back(f); });
    EXPECT_EQ(v->center(), (Point{50, 60}));
    EXPECT_EQ(v->alpha(), 1);
    EXPECT_TRUE(done.empty());
    dispatch::MainLoop::runFor(0.31);
    EXPECT_EQ(done, std::vector<bool>{true});

    // With an offset argument the point shifts the centre, {50 + 10, 60 + 5}, and the flag true
    // takes alpha to 0.
    moveTo(v, {10, 5}, Point{0, 0}, 0.3, 0, true);
    EXPECT_EQ(v->center(), (Point{60, 65}));
    EXPECT_EQ(v->alpha(), 0);
}

// Paints background colours of the view tree, each view at its frame within its superview's
// bounds: enough to see what toImage and snapshotImage hand to the renderer.
void paintTree(gfx::Context& ctx, ui::View& view, Point origin) {
    // Only views with a background colour paint; others leave what is beneath them.
    if (auto bg = view.backgroundColor()) {
        ctx.setFillColor(*bg);
        ctx.fillRect(Rect(origin, view.bounds().size));
    }
    for (const auto& sub : view.subviews()) {
        const Rect f = sub->frame();
        // A child's origin is its frame origin less the parent's bounds origin, so a scrolled
        // parent draws its children shifted up.
        paintTree(ctx, *sub,
                  {origin.x + f.origin.x - view.bounds().origin.x, origin.y + f.origin.y - view.bounds().origin.y});
    }
}

void installTestRenderer(std::vector<Size>* sizes = nullptr) {
    // Records each requested size, then paints the tree into a context of that size, scale and
    // opacity.
    ui::setSnapshotProvider([sizes](ui::View& root, Size size, double scale, bool opaque) {
        if (sizes) sizes->push_back(size);
        gfx::Context ctx(size, scale, opaque);
        paintTree(ctx, root, {0, 0});
        return ctx.makeImage();
    });
}

TEST_F(ViewExtTest, ToImageRendersAScrollViewsWholeContent) {
    std::vector<Size> rendered;
    installTestRenderer(&rendered);
    auto parent = ui::make<ui::View>(Rect(0, 0, 320, 480));
    auto sibling = ui::make<ui::View>(Rect(0, 0, 5, 5));
    auto scroll = ui::make<ui::ScrollView>(Rect(0, 40, 320, 400));
    scroll->setOpaque(false);
    parent->addSubview(scroll);
    parent->addSubview(sibling);
    scroll->setContentSize({320, 1000});
    scroll->setContentOffset({0, 200});
    auto band = ui::make<ui::View>(Rect(0, 500, 320, 100));
    band->setBackgroundColor(Color::red());
    scroll->addSubview(band);
    ui::Screen::main()->setScale(2);

    // The band at content y 500 comes out red at 550 points, so the 20 + 30 extra points lie above
    // the content; pixel rows are points × 2 at scale 2.
    gfx::ImagePtr image = toImage(scroll, 0, 0, 20);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size{320, 1050}));  // 20 + 30 + 1000
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(rendered, std::vector<Size>{Size(320, 1050)});
    EXPECT_EQ(image->pixel(10, 2 * 550), (gfx::Pixel{255, 0, 0, 255}));  // content drawn from its top
    EXPECT_EQ(image->pixel(10, 2 * 450).alpha, 0);
    // Rendering sets the content scale factor to the screen's scale on the scroll view and its
    // subviews.
    EXPECT_EQ(scroll->contentScaleFactor(), 2);
    EXPECT_EQ(band->contentScaleFactor(), 2);
    // The scroll view is back where it was, on top of its siblings.
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 200}));
    EXPECT_EQ(scroll->frame(), Rect(0, 40, 320, 400));
    EXPECT_EQ(scroll->superview(), parent);
    EXPECT_EQ(parent->subviews().back(), scroll);

    // A maximum of 600 caps the height.
    gfx::ImagePtr capped = toImage(scroll, 0, 600);
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->size(), (Size{320, 600}));
    // With no extra the height is 30 + 1000 = 1030; the insets take 10 off it (1020) and 20 + 30
    // off the width (270).
    gfx::ImagePtr inset = toImage(scroll, 0, 0, 0, {10, 20, 0, 30});
    ASSERT_TRUE(inset);
    EXPECT_EQ(inset->size(), (Size{270, 1020}));
    // The minimum height wins over a shorter content.
    EXPECT_EQ(toImage(scroll, 2000)->size(), (Size{320, 2030}));
}

TEST_F(ViewExtTest, ToImageOfAPlainViewAndItsRefusals) {
    auto v = ui::make<ui::View>(Rect(0, 0, 100, 50));
    v->setBackgroundColor(Color::blue());
    LogCapture log;
    EXPECT_EQ(toImage(v), nullptr);  // no renderer installed
    EXPECT_EQ(log.count("No snapshot renderer"), 1u);

    installTestRenderer();
    gfx::ImagePtr image = toImage(v);
    ASSERT_TRUE(image);
    // A 100 x 50 view gives a 100 x 80 image, with 30 points added below the view.
    EXPECT_EQ(image->size(), (Size{100, 80}));
    EXPECT_EQ(image->pixel(50, 25), (gfx::Pixel{0, 0, 255, 255}));
    EXPECT_EQ(image->pixel(50, 60), (gfx::Pixel{0, 0, 0, 255}));  // an opaque view: opaque picture
    EXPECT_EQ(v->superview(), nullptr);
    v->setOpaque(false);
    EXPECT_EQ(toImage(v)->pixel(50, 60).alpha, 0);

    gfx::ImagePtr offMain;
    // Off the main thread toImage returns null and logs once.
    std::thread([&] { offMain = toImage(v); }).join();
    EXPECT_EQ(offMain, nullptr);
    EXPECT_EQ(log.count("Expect onMain for toImage"), 1u);
}

TEST_F(ViewExtTest, SnapshotImageCropsARegionAtTheScreenScale) {
    auto v = ui::make<ui::View>(Rect(0, 0, 40, 40));
    v->setBackgroundColor(Color::red());
    auto inner = ui::make<ui::View>(Rect(10, 10, 10, 10));
    inner->setBackgroundColor(Color::blue());
    v->addSubview(inner);
    EXPECT_EQ(snapshotImage(v, Rect(10, 10, 10, 10)), nullptr);  // nothing to render with

    installTestRenderer();
    ui::Screen::main()->setScale(2);
    // The crop {10, 10, 10, 10} is exactly inner, so every pixel is blue; at scale 2 it is 20
    // pixels wide.
    gfx::ImagePtr shot = snapshotImage(v, Rect(10, 10, 10, 10));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->size(), (Size{10, 10}));
    EXPECT_EQ(shot->pixelWidth(), 20);
    EXPECT_EQ(shot->pixel(0, 0), (gfx::Pixel{0, 0, 255, 255}));
    EXPECT_EQ(shot->pixel(19, 19), (gfx::Pixel{0, 0, 255, 255}));
    EXPECT_EQ(snapshotImage(v, Rect(100, 100, 10, 10)), nullptr);  // outside the view
}

// When told that its view is moving, the Holder takes that view out of its superview and stops
// holding it.
struct Holder : ReusableViewDelegate {
    std::shared_ptr<ReusableView> held;
    int told = 0;
    void reusableViewWillMove(ReusableView& view) override {
        ++told;
        if (held.get() == &view) {
            held->removeFromSuperview();
            held = nullptr;
        }
    }
};

TEST_F(ViewExtTest, TagIconViewAndItsHandOver) {
    auto icon = gfx::Image::blank({16, 16}, 1, Color::black());
    int loads = 0;
    // The loader counts its calls, so the test can check the icon is loaded at most once and then
    // kept.
    ReusableView::setTagIconLoader([&] {
        ++loads;
        return icon;
    });
    auto tag = ReusableView::tagIconView(Color::red(), 24);
    EXPECT_EQ(tag->frame(), Rect(0, 0, 24, 24));
    ASSERT_EQ(tag->subviews().size(), 1u);
    EXPECT_EQ(tag->subviews()[0], tag->iconView);
    EXPECT_EQ(tag->iconView->frame(), tag->bounds());
    EXPECT_EQ(tag->iconView->tintColor(), Color::red());
    ASSERT_TRUE(tag->iconView->image());
    EXPECT_EQ(tag->iconView->image()->renderingMode(), gfx::ImageRenderingMode::alwaysTemplate);
    EXPECT_LE(loads, 1);  // none when an earlier test in this process loaded it already
    const int loadsBefore = loads;
    auto again = ReusableView::tagIconView(Color::blue(), 12);
    EXPECT_EQ(again->iconView->image(), tag->iconView->image());
    EXPECT_EQ(loads, loadsBefore);  // kept, not loaded again
    // Clears the loader so that it reaches no later test.
    ReusableView::setTagIconLoader(nullptr);

    auto cellA = ui::make<ui::View>(), cellB = ui::make<ui::View>();
    auto holderA = std::make_shared<Holder>(), holderB = std::make_shared<Holder>();
    // Puts tag into cellA and records holderA as its delegate; no earlier delegate exists, so
    // nobody is told.
    takeReusableView(*cellA, holderA, tag);
    holderA->held = tag;
    EXPECT_EQ(tag->superview(), cellA);
    EXPECT_EQ(holderA->told, 0);
    // Moving tag to cellB tells holderA first, which removes tag from cellA; then tag lands in
    // cellB with holderB as its delegate.
    takeReusableView(*cellB, holderB, tag);
    holderB->held = tag;
    EXPECT_EQ(holderA->told, 1);
    EXPECT_EQ(holderA->held, nullptr);
    EXPECT_EQ(tag->superview(), cellB);
    EXPECT_EQ(tag->reusableViewDelegate.lock(), holderB);
    takeReusableView(*cellB, holderB, tag);  // already there: nobody is told
    EXPECT_EQ(holderB->told, 0);
}

TEST_F(ViewExtTest, FocusAndResignAskTheResponder) {
    // A view that accepts first responder, unlike a plain view.
    struct Field : ui::View {
        bool canBecomeFirstResponder() const override { return true; }
    };
    auto window = ui::make<ui::Window>(Rect(0, 0, 10, 10));
    auto field = ui::make<Field>();
    window->addSubview(field);
    focus(*field);
    EXPECT_TRUE(field->isFirstResponder());
    resign(*field);
    EXPECT_FALSE(field->isFirstResponder());
    auto plain = ui::make<ui::View>();
    window->addSubview(plain);
    focus(*plain);  // refused, quietly
    EXPECT_FALSE(plain->isFirstResponder());
}

}  // namespace
}  // namespace zendle
