/*
 * Exercises ui::View with Google Test: frame, center, bounds and transform geometry; subview
 * ordering and the callbacks fired when a view moves between parents; hit testing and coordinate
 * conversion through transformed ancestors; the layout pass, autoresizing, sizing defaults,
 * safe-area insets and tint inheritance. LogView records each overridden callback into a shared
 * vector of strings, so a test can compare the exact order of calls. The vector is cleared just
 * before each checked step, which drops the setup calls. Expected geometry is worked out by hand
 * for each case and compared with a tolerance where trigonometry enters.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

using gfx::AffineTransform;
using gfx::Color;
using gfx::EdgeInsets;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

constexpr double kEps = 1e-9;

// Compares the four components one by one with a tolerance, because rotated frames carry
// floating-point error; both rects are streamed so a failure shows them side by side.
void expectRectNear(const Rect& a, const Rect& b, double eps = 1e-6) {
    EXPECT_NEAR(a.origin.x, b.origin.x, eps) << a << " vs " << b;
    EXPECT_NEAR(a.origin.y, b.origin.y, eps) << a << " vs " << b;
    EXPECT_NEAR(a.size.width, b.size.width, eps) << a << " vs " << b;
    EXPECT_NEAR(a.size.height, b.size.height, eps) << a << " vs " << b;
}

// Point counterpart of expectRectNear, with the same default tolerance of 1e-6.
void expectPointNear(const Point& a, const Point& b, double eps = 1e-6) {
    EXPECT_NEAR(a.x, b.x, eps) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, eps) << a << " vs " << b;
}

// A view that writes its call-backs into a shared log.
class LogView : public ui::View {
public:
    // The log pointer is borrowed, not owned: each test declares its log before its views so the
    // vector outlives them.
    LogView(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    // Each entry reads "name.callback(argument)", with the argument rendered by nameOf, so an
    // expectation names both the receiving view and its peer.
    void willMoveToSuperview(const std::shared_ptr<View>& s) override {
        log_->push_back(name_ + ".willMoveToSuperview(" + nameOf(s.get()) + ")");
    }
    void didMoveToSuperview() override { log_->push_back(name_ + ".didMoveToSuperview"); }
    // Only whether a window is passed is logged, not which window.
    void willMoveToWindow(const std::shared_ptr<ui::Window>& w) override {
        log_->push_back(name_ + ".willMoveToWindow(" + std::string(w ? "window" : "null") + ")");
    }
    void didMoveToWindow() override { log_->push_back(name_ + ".didMoveToWindow"); }
    void didAddSubview(const std::shared_ptr<View>& s) override {
        log_->push_back(name_ + ".didAddSubview(" + nameOf(s.get()) + ")");
    }
    void willRemoveSubview(const std::shared_ptr<View>& s) override {
        log_->push_back(name_ + ".willRemoveSubview(" + nameOf(s.get()) + ")");
    }
    // The entry is logged before the hook runs, so any calls the hook causes on other views come
    // after it in the log.
    void layoutSubviews() override {
        log_->push_back(name_ + ".layoutSubviews");
        if (onLayout) onLayout();
    }
    void updateConstraints() override { log_->push_back(name_ + ".updateConstraints"); }
    void tintColorDidChange() override { log_->push_back(name_ + ".tintColorDidChange"); }

    // Test hook run from inside layoutSubviews; empty by default, and set to nullptr to turn it
    // off again.
    std::function<void()> onLayout;

private:
    // Labels a view for the log: "null" for no view, the view's own name for a LogView, and "view"
    // for any other View.
    static std::string nameOf(const View* v) {
        if (!v) return "null";
        if (auto l = dynamic_cast<const LogView*>(v)) return l->name_;
        return "view";
    }
    std::string name_;
    std::vector<std::string>* log_;
};

// ---- Geometry ----

TEST(ViewGeometry, FrameIsTheBoundingBoxOfTheTransformedBoundsAroundTheCenter) {
    // One case: bounds of the given size centred on center, with transform t, must give the
    // expected frame.
    struct Case {
        const char* name;
        AffineTransform t;
        Size size;
        Point center;
        Rect frame;
    };
    // r = 100√2 is the side of the box around a 100 x 100 square turned by 45 degrees, because the
    // square's diagonals then lie along the axes.
    const double r = 100 * std::sqrt(2.0);
    // Worked cases: scale 2 makes 200 x 100 around (50, 25), so the origin is (-50, -25); a
    // quarter turn makes 50 x 100 around the same center, so the origin is (25, -25); the mirror
    // flips in place, so the frame is unchanged; the translation shifts the frame by (10, 20)
    // while the center stays put.
    const Case cases[] = {
        {"identity", AffineTransform::identity(), {100, 50}, {50, 25}, {0, 0, 100, 50}},
        {"scale 2", AffineTransform::scale(2, 2), {100, 50}, {50, 25}, {-50, -25, 200, 100}},
        {"mirror", AffineTransform::scale(-1, 1), {100, 50}, {50, 25}, {0, 0, 100, 50}},
        {"quarter turn", AffineTransform::rotation(M_PI / 2), {100, 50}, {50, 25}, {25, -25, 50, 100}},
        {"eighth turn", AffineTransform::rotation(M_PI / 4), {100, 100}, {0, 0}, {-r / 2, -r / 2, r, r}},
        {"translation", AffineTransform::translation(10, 20), {100, 50}, {50, 25}, {10, 20, 100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = ui::make<ui::View>();
        v->setBounds({5, 7, c.size.width, c.size.height});  // the bounds origin never moves the frame
        v->setCenter(c.center);
        v->setTransform(c.t);
        expectRectNear(v->frame(), c.frame);
        // The transform changes only the derived frame; the stored center and bounds keep exactly
        // what was set.
        EXPECT_EQ(v->center(), c.center);
        EXPECT_EQ(v->bounds(), Rect(5, 7, c.size.width, c.size.height));
    }
}

TEST(ViewGeometry, SettingTheFrameSetsCenterAndBoundsSizeAndRoundTrips) {
    // For each transform, setFrame must invert the frame computation, so reading frame() back
    // gives the rect that was set.
    const AffineTransform transforms[] = {AffineTransform::identity(), AffineTransform::scale(2, 0.5),
                                          AffineTransform::rotation(M_PI / 2),
                                          AffineTransform::translation(30, -10)};
    for (const auto& t : transforms) {
        SCOPED_TRACE(gfx::toString(t));
        auto v = ui::make<ui::View>(Rect(0, 0, 10, 10));
        v->setBounds({3, 4, 10, 10});
        v->setTransform(t);
        const Rect f(20, 40, 120, 60);
        // setFrame stores the frame's midpoint as center and a bounds size that spans the frame
        // once transformed.
        v->setFrame(f);
        expectRectNear(v->frame(), f);
        EXPECT_EQ(v->bounds().origin, Point(3, 4));  // the bounds origin is kept
    }
    auto v = ui::make<ui::View>(Rect(10, 20, 100, 50));
    // A view made from a frame gets its center at the midpoint, (10 + 50, 20 + 25) = (60, 45), and
    // a bounds origin of zero.
    EXPECT_EQ(v->center(), Point(60, 45));
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
    // The scale halves the stored size of a frame set through it.
    v->setTransform(AffineTransform::scale(2, 2));
    v->setFrame({0, 0, 100, 100});
    EXPECT_EQ(v->bounds().size, Size(50, 50));
    // The center is still the frame's midpoint, (50, 50), whatever the scale does to the size.
    EXPECT_EQ(v->center(), Point(50, 50));
}

// ---- Hierarchy ----

TEST(ViewHierarchy, MovingBetweenParentsCallsBackInPlatformOrder) {
    std::vector<std::string> log;
    auto window = ui::make<ui::Window>(Rect(0, 0, 300, 300));
    auto a = std::make_shared<LogView>("a", &log);
    auto b = std::make_shared<LogView>("b", &log);
    auto v = std::make_shared<LogView>("v", &log);
    auto inner = std::make_shared<LogView>("inner", &log);
    window->addSubview(a);
    v->addSubview(inner);
    // inner joins v before v is in a window; adding v to a then passes the window down to inner as
    // well.
    a->addSubview(v);
    EXPECT_EQ(v->window(), window);
    EXPECT_EQ(inner->window(), window);

    // Cleared so that only the move's callbacks are compared.
    log.clear();
    b->addSubview(v);  // from a (in the window) to b (outside any window)
    // Order: the old parent's willRemoveSubview, then the moved view's willMoveToSuperview, then
    // willMoveToWindow for the whole subtree top-down before any didMoveToWindow, then
    // didMoveToSuperview, and last the new parent's didAddSubview.
    const std::vector<std::string> expected = {
        "a.willRemoveSubview(v)", "v.willMoveToSuperview(b)", "v.willMoveToWindow(null)",
        "inner.willMoveToWindow(null)", "v.didMoveToWindow", "inner.didMoveToWindow",
        "v.didMoveToSuperview", "b.didAddSubview(v)",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(v->superview(), b);
    EXPECT_TRUE(a->subviews().empty());
    // Leaving the window clears the window of descendants too, not just of the moved view.
    EXPECT_EQ(inner->window(), nullptr);

    log.clear();
    v->removeFromSuperview();
    // Removal follows the same sequence as a move, with a null superview and no didAddSubview.
    const std::vector<std::string> removal = {"b.willRemoveSubview(v)", "v.willMoveToSuperview(null)",
                                              "v.didMoveToSuperview"};
    EXPECT_EQ(log, removal);  // no window calls: it had none
    EXPECT_EQ(v->superview(), nullptr);
}

TEST(ViewHierarchy, OrderingOperationsKeepSubviewsAndLayersInStep) {
    auto p = ui::make<ui::View>();
    auto a = ui::make<ui::View>(), b = ui::make<ui::View>(), c = ui::make<ui::View>(), d = ui::make<ui::View>();
    auto extra = std::make_shared<ui::Layer>();
    p->layer().addSublayer(extra);  // a layer of its own stays where it is, behind later views
    p->addSubview(a);
    p->addSubview(b);
    // Index 0 puts c behind the views already added.
    p->insertSubview(c, 0);
    // d goes directly above c, at index 1.
    p->insertSubviewAbove(d, c);
    using Vs = std::vector<std::shared_ptr<ui::View>>;
    EXPECT_EQ(p->subviews(), (Vs{c, d, a, b}));
    // Bringing c to the front moves it to the end of the list; sending b to the back then moves it
    // to index 0.
    p->bringSubviewToFront(c);
    EXPECT_EQ(p->subviews(), (Vs{d, a, b, c}));
    p->sendSubviewToBack(b);
    EXPECT_EQ(p->subviews(), (Vs{b, d, a, c}));
    // c is placed directly below d, giving b, c, d, a.
    p->insertSubviewBelow(c, d);
    EXPECT_EQ(p->subviews(), (Vs{b, c, d, a}));
    p->addSubview(b);  // adding a subview again brings it to the front
    EXPECT_EQ(p->subviews(), (Vs{c, d, a, b}));

    // The view layers must sit among the parent layer's sublayers in the same order as subviews;
    // extra is filtered out because no view owns it.
    std::vector<const ui::Layer*> viewLayers;
    for (auto& l : p->layer().sublayers())
        if (l != extra) viewLayers.push_back(l.get());
    std::vector<const ui::Layer*> expected;
    for (auto& v : p->subviews()) expected.push_back(&v->layer());
    EXPECT_EQ(viewLayers, expected);
    EXPECT_EQ(a->layer().superlayer(), &p->layer());

    // Removing a view also detaches its layer from the parent's layer.
    a->removeFromSuperview();
    EXPECT_EQ(a->layer().superlayer(), nullptr);
    EXPECT_EQ(p->subviews(), (Vs{c, d, b}));

    // A view cannot hold itself or an ancestor.
    EXPECT_THROW(b->addSubview(p), std::invalid_argument);
    EXPECT_THROW(b->addSubview(b), std::invalid_argument);
    // b is inside p, which is what makes b->addSubview(p) a cycle that throws.
    EXPECT_TRUE(b->isDescendantOf(*p));
    b->setTag(7);
    // viewWithTag finds the subview carrying the tag; a tag nobody carries gives nullptr.
    EXPECT_EQ(p->viewWithTag(7), b);
    EXPECT_EQ(p->viewWithTag(8), nullptr);
}

// ---- Hit testing and conversion ----

TEST(ViewHitTest, FindsTheFrontMostEligibleViewThroughTransforms) {
    auto root = ui::make<ui::View>(Rect(0, 0, 400, 400));
    // A 200 x 100 view turned a quarter: it covers x 150..250, y 100..300.
    auto rotated = ui::make<ui::View>(Rect(0, 0, 200, 100));
    rotated->setCenter({200, 200});
    rotated->setTransform(AffineTransform::rotation(M_PI / 2));
    root->addSubview(rotated);
    // A 50 x 50 view scaled twice: it covers 50..150 in x and 250..350 in y.
    auto scaled = ui::make<ui::View>(Rect(0, 0, 50, 50));
    scaled->setCenter({100, 300});
    scaled->setTransform(AffineTransform::scale(2, 2));
    root->addSubview(scaled);
    auto leaf = ui::make<ui::View>(Rect(40, 40, 10, 10));  // the scaled view's lower right corner
    scaled->addSubview(leaf);

    // (200, 120) lies inside the turned shape, so hitTest must map the point through the inverse
    // transform rather than test the untransformed box.
    EXPECT_EQ(root->hitTest({200, 120}, nullptr), rotated);   // only inside the turned shape
    // (120, 200) lies in the untransformed 200 x 100 box centred at (200, 200), x 100..300 and y
    // 150..250, but outside the turned shape, so root itself answers.
    EXPECT_EQ(root->hitTest({120, 200}, nullptr), root);      // inside the untransformed box only
    EXPECT_EQ(root->hitTest({60, 260}, nullptr), scaled);
    // leaf's bounds 40..50 in scaled's coordinates map to x 130..150 and y 330..350 on root, so
    // (145, 345) reaches the deeper leaf rather than scaled.
    EXPECT_EQ(root->hitTest({145, 345}, nullptr), leaf);
    // A point outside root gives nullptr, not root.
    EXPECT_EQ(root->hitTest({500, 10}, nullptr), nullptr);

    // Front-most first, and what cannot take touches is skipped.
    auto front = ui::make<ui::View>(Rect(150, 100, 100, 40));
    root->addSubview(front);
    // front covers (200, 120) and was added last, so it is tried before rotated.
    EXPECT_EQ(root->hitTest({200, 120}, nullptr), front);
    // An alpha this close to zero takes front out of hit testing, as do hidden, disabled
    // interaction and a zero-width scale below; each setting is undone before the next is tried.
    front->setAlpha(0.005);
    EXPECT_EQ(root->hitTest({200, 120}, nullptr), rotated);
    front->setAlpha(1);
    front->setHidden(true);
    EXPECT_EQ(root->hitTest({200, 120}, nullptr), rotated);
    front->setHidden(false);
    front->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({200, 120}, nullptr), rotated);
    front->setUserInteractionEnabled(true);
    front->setTransform(AffineTransform::scale(0, 1));  // flattened: cannot be touched
    EXPECT_EQ(root->hitTest({200, 120}, nullptr), rotated);
    // pointInside uses the bounds: a subview sticking out is not hit outside its parent.
    auto outside = ui::make<ui::View>(Rect(390, 390, 50, 50));
    root->addSubview(outside);
    EXPECT_EQ(root->hitTest({395, 395}, nullptr), outside);
    // (420, 420) lies in outside's frame but beyond root's 400 x 400 bounds, so root's pointInside
    // rejects it before any subview is tried.
    EXPECT_EQ(root->hitTest({420, 420}, nullptr), nullptr);
}

TEST(ViewConversion, PointsAndRectsGoThroughTransformedAncestors) {
    auto root = ui::make<ui::View>(Rect(0, 0, 400, 400));
    auto turned = ui::make<ui::View>(Rect(0, 0, 100, 100));
    turned->setCenter({200, 200});
    turned->setTransform(AffineTransform::rotation(M_PI / 4));
    root->addSubview(turned);
    auto zoomed = ui::make<ui::View>(Rect(0, 0, 100, 100));
    zoomed->setBounds({50, 0, 100, 100});  // scrolled by 50
    zoomed->setCenter({50, 350});
    zoomed->setTransform(AffineTransform::scale(2, 2));
    root->addSubview(zoomed);
    auto child = ui::make<ui::View>(Rect(10, 10, 20, 20));
    turned->addSubview(child);

    // The centre of the turned view's bounds sits at its center.
    expectPointNear(turned->convertPointTo({50, 50}, root.get()), {200, 200});
    // Its corner (0, 0) is 50√2 straight above the center.
    expectPointNear(turned->convertPointTo({0, 0}, nullptr), {200, 200 - 50 * std::sqrt(2.0)});
    // The zoomed view: bounds origin 50 maps to its left edge; each point is two.
    expectPointNear(zoomed->convertPointTo({50, 0}, root.get()), {-50, 250});
    // zoomed's bounds centre (100, 50) maps to its center (50, 350); a bounds point at offset
    // (-50, -50) from it lands at twice that offset, which gave (-50, 250) for (50, 0).
    expectPointNear(zoomed->convertPointTo({100, 50}, root.get()), {50, 350});
    // Round trips through both, sibling to sibling.
    Point p{12, 34};
    // child is inside turned and zoomed is turned's sibling, so the conversion undoes the rotation
    // up to root and applies the scale down again.
    Point there = child->convertPointTo(p, zoomed.get());
    // Both convertPointTo in the other direction and convertPointFrom on child must invert it.
    expectPointNear(zoomed->convertPointTo(there, child.get()), p);
    expectPointNear(child->convertPointFrom(there, zoomed.get()), p);

    // A rect comes back as the bounding box of its turned corners.
    double d = 100 * std::sqrt(2.0);
    // d = 100√2 is the side of the box around the 100 x 100 bounds turned 45 degrees, centred at
    // (200, 200); root's convertRectFrom gives the same box.
    expectRectNear(turned->convertRectTo(turned->bounds(), root.get()), {200 - d / 2, 200 - d / 2, d, d});
    expectRectNear(root->convertRectFrom(turned->bounds(), turned.get()), {200 - d / 2, 200 - d / 2, d, d});
    // The width 10 doubles to 20, and the origin maps as the point (50, 0) did.
    expectRectNear(zoomed->convertRectTo({50, 0, 10, 10}, root.get()), {-50, 250, 20, 20});
    // Through two levels the corners go through the whole chain (not box of a box).
    expectRectNear(child->convertRectTo(child->bounds(), turned.get()), {10, 10, 20, 20});
}

// ---- Layout ----

TEST(ViewLayout, PassRunsConstraintsBottomUpThenLayoutTopDownAndStartsAtTheHighestDirtyView) {
    std::vector<std::string> log;
    auto parent = std::make_shared<LogView>("parent", &log);
    auto child = std::make_shared<LogView>("child", &log);
    auto grandchild = std::make_shared<LogView>("grandchild", &log);
    parent->setFrame({0, 0, 100, 100});
    parent->addSubview(child);
    child->addSubview(grandchild);
    log.clear();
    // After setup all three views need layout, so one pass lays each out, parent first.
    parent->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"parent.layoutSubviews", "child.layoutSubviews", "grandchild.layoutSubviews"}));
    EXPECT_FALSE(parent->needsLayout());

    // Nothing dirty: nothing runs.
    log.clear();
    // With nothing marked dirty, the pass makes no callbacks.
    parent->layoutIfNeeded();
    EXPECT_TRUE(log.empty());

    // The parent's layout resizes the child, whose layout then runs in the same pass.
    parent->onLayout = [&] { child->setFrame({0, 0, 50, 50}); };
    parent->setNeedsLayout();
    parent->setNeedsUpdateConstraints();
    child->setNeedsUpdateConstraints();
    log.clear();
    grandchild->layoutIfNeeded();  // the pass starts at the dirty parent
    // Constraints update child before parent, all of them before any layoutSubviews; grandchild is
    // not laid out because only child was resized.
    EXPECT_EQ(log, (std::vector<std::string>{"child.updateConstraints", "parent.updateConstraints",
                                             "parent.layoutSubviews", "child.layoutSubviews"}));

    // Moving a view only (same size) does not lay it out again.
    parent->onLayout = nullptr;
    log.clear();
    child->setCenter({70, 70});
    parent->layoutIfNeeded();
    EXPECT_TRUE(log.empty());
}

TEST(ViewLayout, AutoresizingSharesTheChangeAmongFlexibleParts) {
    struct Case {
        const char* name;
        unsigned mask;
        Rect start;
        Rect expected;
    };
    using namespace ui;
    // The parent grows from 100 x 100 to 200 x 150, so +100 horizontally and +50 vertically are
    // shared among the flexible parts in proportion to their current sizes; for {10, 10, 50, 50}
    // the right margin is 100 - 60 = 40. A flexible width alone takes all +100, giving 150; a
    // flexible left margin alone moves x to 110.
    const Case cases[] = {
        {"none", AutoresizingNone, {10, 10, 50, 50}, {10, 10, 50, 50}},
        {"width", FlexibleWidth, {10, 10, 50, 50}, {10, 10, 150, 50}},
        {"left margin", FlexibleLeftMargin, {10, 10, 50, 50}, {110, 10, 50, 50}},
        {"right margin", FlexibleRightMargin, {10, 10, 50, 50}, {10, 10, 50, 50}},
        // Left 10 and right 40 share +100 as 1 : 4.
        {"both margins", FlexibleLeftMargin | FlexibleRightMargin, {10, 10, 50, 50}, {30, 10, 50, 50}},
        // 10 : 50 : 40.
        {"all three", FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin, {10, 10, 50, 50}, {20, 10, 100, 50}},
        // Vertical +50 shared 10 : 50 between top margin and height.
        {"top and height", FlexibleTopMargin | FlexibleHeight, {10, 10, 50, 50},
         {10, 10 + 50.0 * 10 / 60, 50, 50 + 50.0 * 50 / 60}},
        // Flexible parts all zero: equal shares (a full-width view stays centred).
        {"zero margins", FlexibleLeftMargin | FlexibleRightMargin, {0, 0, 100, 100}, {50, 0, 100, 100}},
        {"fill", FlexibleWidth | FlexibleHeight, {0, 0, 100, 100}, {0, 0, 200, 150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = ui::make<ui::View>(Rect(0, 0, 100, 100));
        auto sub = ui::make<ui::View>(c.start);
        sub->setAutoresizingMask(c.mask);
        parent->addSubview(sub);
        // Autoresizing is applied as soon as the parent's size changes; the frame is checked
        // without a layout pass.
        parent->setFrame({0, 0, 200, 150});
        expectRectNear(sub->frame(), c.expected);
        // Back to the old size restores the old frame.
        parent->setBounds({0, 0, 100, 100});
        expectRectNear(sub->frame(), c.start);
    }
    auto parent = ui::make<ui::View>(Rect(0, 0, 100, 100));
    auto sub = ui::make<ui::View>(Rect(0, 0, 100, 100));
    sub->setAutoresizingMask(ui::FlexibleWidth);
    parent->addSubview(sub);
    // With autoresizesSubviews off, the subview's flexible width is ignored.
    parent->setAutoresizesSubviews(false);
    parent->setFrame({0, 0, 300, 100});
    EXPECT_EQ(sub->frame(), Rect(0, 0, 100, 100));
}

TEST(ViewLayout, SizingDefaults) {
    auto v = ui::make<ui::View>(Rect(5, 6, 30, 40));
    // The default sizeThatFits returns the current bounds size whatever size is offered, so
    // sizeToFit leaves the frame as it was.
    EXPECT_EQ(v->sizeThatFits({1000, 1000}), Size(30, 40));
    v->sizeToFit();
    EXPECT_EQ(v->frame(), Rect(5, 6, 30, 40));
    EXPECT_EQ(v->intrinsicContentSize(), Size(ui::NoIntrinsicMetric, ui::NoIntrinsicMetric));

    class Fitting : public ui::View {
    public:
        // A fixed answer of 12 x 8, which sizeToFit applies to the size while keeping the origin.
        Size sizeThatFits(const Size&) const override { return {12, 8}; }
    };
    auto f = std::make_shared<Fitting>();
    f->setFrame({5, 6, 30, 40});
    f->sizeToFit();
    EXPECT_EQ(f->frame(), Rect(5, 6, 12, 8));  // origin kept

    EXPECT_EQ(v->effectiveUserInterfaceLayoutDirection(), ui::LayoutDirection::leftToRight);
    auto parent = ui::make<ui::View>();
    parent->addSubview(v);
    // An unspecified view inherits the direction forced on its parent; its own forced attribute
    // then takes precedence.
    parent->setSemanticContentAttribute(ui::SemanticContentAttribute::forceRightToLeft);
    EXPECT_EQ(v->effectiveUserInterfaceLayoutDirection(), ui::LayoutDirection::rightToLeft);
    v->setSemanticContentAttribute(ui::SemanticContentAttribute::forceLeftToRight);
    EXPECT_EQ(v->effectiveUserInterfaceLayoutDirection(), ui::LayoutDirection::leftToRight);
}

TEST(ViewLayout, SafeAreaComesFromTheContainerClippedToEachView) {
    class Watch : public ui::View {
    public:
        // Counts safe-area change notifications.
        void safeAreaInsetsDidChange() override { ++changes; }
        int changes = 0;
    };
    auto window = ui::make<ui::Window>(Rect(0, 0, 300, 400));
    auto top = std::make_shared<Watch>();
    top->setFrame({0, 0, 300, 100});
    auto lower = std::make_shared<Watch>();
    lower->setFrame({0, 50, 300, 100});
    auto inBar = std::make_shared<Watch>();
    inBar->setFrame({0, 0, 300, 10});
    window->addSubview(top);
    window->addSubview(lower);
    window->addSubview(inBar);
    // On the 300 x 400 window, the container's insets cover the bands y 0..20 at the top and y
    // 370..400 at the bottom.
    window->setSafeAreaInsetsFromContainer({20, 0, 30, 0});
    EXPECT_EQ(window->safeAreaInsets(), (EdgeInsets{20, 0, 30, 0}));
    // top spans y 0..100: it covers the whole top band and never reaches the bottom one.
    EXPECT_EQ(top->safeAreaInsets(), (EdgeInsets{20, 0, 0, 0}));
    // lower spans y 50..150 and touches neither band.
    EXPECT_EQ(lower->safeAreaInsets(), (EdgeInsets{}));
    EXPECT_EQ(inBar->safeAreaInsets(), (EdgeInsets{10, 0, 0, 0}));  // no more than its height
    window->layoutIfNeeded();
    // After the pass top has heard one change and lower none, its insets having stayed zero.
    EXPECT_EQ(top->changes, 1);
    EXPECT_EQ(lower->changes, 0);
    // Own (additional) insets add to what the container gives.
    top->setSafeAreaInsetsFromContainer({0, 5, 0, 0});
    EXPECT_EQ(top->safeAreaInsets(), (EdgeInsets{20, 5, 0, 0}));
    // This change is heard at once, without a layout pass.
    EXPECT_EQ(top->changes, 2);
}

// ---- Tint ----

TEST(ViewTint, InheritsAndTellsOnlyTheViewsWhoseColourChanged) {
    std::vector<std::string> log;
    auto parent = std::make_shared<LogView>("parent", &log);
    auto child = std::make_shared<LogView>("child", &log);
    auto own = std::make_shared<LogView>("own", &log);
    auto grandchild = std::make_shared<LogView>("grandchild", &log);
    parent->addSubview(child);
    parent->addSubview(own);
    child->addSubview(grandchild);
    // own has its own colour, so it ignores later changes on its parent.
    own->setTintColor(Color::green());
    log.clear();

    // No view up the chain sets a colour, so the default systemBlue applies.
    EXPECT_EQ(grandchild->tintColor(), Color::systemBlue());
    parent->setTintColor(Color::red());
    EXPECT_EQ(grandchild->tintColor(), Color::red());
    EXPECT_EQ(own->tintColor(), Color::green());
    // Only views whose effective colour changed are told: own keeps its green and hears nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"parent.tintColorDidChange", "child.tintColorDidChange",
                                             "grandchild.tintColorDidChange"}));
    log.clear();
    parent->setTintColor(Color::red());  // same colour: nobody hears
    EXPECT_TRUE(log.empty());

    // Moving to a parent of another colour tells the moved subtree.
    auto other = std::make_shared<LogView>("other", &log);
    other->setTintColor(Color::orange());
    log.clear();
    // The move callbacks all come first; the tint notices for the moved subtree follow after
    // didAddSubview.
    other->addSubview(child);
    EXPECT_EQ(grandchild->tintColor(), Color::orange());
    EXPECT_EQ(log, (std::vector<std::string>{"parent.willRemoveSubview(child)", "child.willMoveToSuperview(other)",
                                             "child.didMoveToSuperview", "other.didAddSubview(child)",
                                             "child.tintColorDidChange", "grandchild.tintColorDidChange"}));
    log.clear();
    child->setTintColor(std::nullopt);  // was inheriting already: no change
    EXPECT_TRUE(log.empty());
}

}  // namespace
