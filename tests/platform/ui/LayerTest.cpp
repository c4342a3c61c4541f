/*
 * Tests the layer model: timing curves, the sublayer tree and frame, and how added animations
 * change the presentation value read back for a key path. The animation tests run on the manual
 * clock, so each Clock::advance or setDate moves time by an exact amount, and presentationValue or
 * tick then evaluates the layer's animations at that time on top of the model value.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Layer.h"
#include "tests/support/TestSupport.h"

namespace {

using gfx::Point;
using gfx::Rect;

class LayerTest : public zendle_test::ManualClockTest {
protected:
    // Requires the key to have a value holding a double; std::get throws if it holds another
    // alternative.
    static double number(const ui::Layer& l, const std::string& key) {
        return std::get<double>(*l.presentationValue(key));
    }
};

TEST(TimingFunction, BezierCurvesHitTheirKnownValues) {
    EXPECT_DOUBLE_EQ(ui::TimingFunction::linear().valueAt(0.3), 0.3);
    // The symmetric curve passes through the middle; the ends clamp.
    EXPECT_NEAR(ui::TimingFunction::easeInEaseOut().valueAt(0.5), 0.5, 1e-9);
    EXPECT_EQ(ui::TimingFunction::easeIn().valueAt(-1), 0);
    EXPECT_EQ(ui::TimingFunction::easeIn().valueAt(2), 1);
    EXPECT_LT(ui::TimingFunction::easeIn().valueAt(0.5), 0.5);
    EXPECT_GT(ui::TimingFunction::easeOut().valueAt(0.5), 0.5);
    // easeIn(t) and easeOut(1 - t) mirror each other.
    for (double t : {0.1, 0.37, 0.8})
        EXPECT_NEAR(ui::TimingFunction::easeIn().valueAt(t), 1 - ui::TimingFunction::easeOut().valueAt(1 - t), 1e-7);
    // Control points outside 0..1 undershoot and overshoot.
    ui::TimingFunction back{0.5, -0.8, 0.5, 1.85};
    EXPECT_LT(back.valueAt(0.15), 0);
    EXPECT_GT(back.valueAt(0.85), 1);
}

TEST(LayerTree, SublayersAndFrame) {
    auto parent = std::make_shared<ui::Layer>();
    auto a = std::make_shared<ui::Layer>(), b = std::make_shared<ui::Layer>(), c = std::make_shared<ui::Layer>();
    parent->addSublayer(a);
    parent->addSublayer(b);
    // insertSublayer at index 1 places c between a and b.
    parent->insertSublayer(c, 1);
    EXPECT_EQ(parent->sublayers(), (std::vector<std::shared_ptr<ui::Layer>>{a, c, b}));
    EXPECT_EQ(c->superlayer(), parent.get());
    auto other = std::make_shared<ui::Layer>();
    other->addSublayer(c);  // moves it
    EXPECT_EQ(parent->sublayers(), (std::vector<std::shared_ptr<ui::Layer>>{a, b}));
    c->removeFromSuperlayer();
    EXPECT_EQ(c->superlayer(), nullptr);
    parent.reset();
    EXPECT_EQ(a->superlayer(), nullptr);  // a gone parent is no longer reported

    ui::Layer l;
    l.bounds = {0, 0, 100, 40};
    l.position = {50, 50};
    l.anchorPoint = {0, 0};
    // With anchor (0, 0) the position is the top-left corner, so the frame starts at (50, 50) with
    // the bounds' size; scaling by 2 about that anchor doubles the size and keeps the origin.
    EXPECT_EQ(l.frame(), Rect(50, 50, 100, 40));
    l.transform = gfx::Transform3D::scale(2, 2, 1);
    EXPECT_EQ(l.frame(), Rect(50, 50, 200, 80));  // scaled about the anchor
}

TEST_F(LayerTest, AnimationsByKeyStopOnceWithTheRightFlag) {
    ui::Layer l;
    std::vector<std::string> stops;
    auto make = [&](const std::string& name, double duration) {
        ui::Animation a;
        a.keyPath = "opacity";
        a.toValue = 0.0;
        a.duration = duration;
        // didStop records finished when the animation ran to its end and stopped when it was
        // replaced or removed first.
        a.didStop = [&stops, name](bool f) { stops.push_back(name + (f ? " finished" : " stopped")); };
        return a;
    };
    l.addAnimation(make("a", 1), "fade");
    l.addAnimation(make("b", 1), "fade");  // replaces a
    l.addAnimation(make("c", 2), "other");
    EXPECT_EQ(stops, std::vector<std::string>{"a stopped"});
    EXPECT_EQ(l.animationKeys(), (std::vector<std::string>{"fade", "other"}));
    // After one second b, lasting one second, finishes and is removed; c, lasting two, keeps tick
    // returning true.
    dispatch::Clock::advance(1);
    EXPECT_TRUE(l.tick());  // "other" still runs
    EXPECT_EQ(stops, (std::vector<std::string>{"a stopped", "b finished"}));
    EXPECT_EQ(l.animation("fade"), nullptr);
    l.removeAnimation("other");
    l.removeAnimation("other");  // twice: nothing more
    EXPECT_EQ(stops, (std::vector<std::string>{"a stopped", "b finished", "c stopped"}));

    // Kept after completion and filling forwards: the end value stays on screen.
    ui::Animation keep = make("d", 0.5);
    keep.fromValue = 1.0;
    keep.removedOnCompletion = false;
    keep.fillMode = ui::FillMode::forwards;
    l.addAnimation(keep, "keep");
    ui::Animation later = make("e", 5);
    later.fromValue = 0.5;
    later.toValue = 0.5;
    l.addAnimation(later, "");  // an unnamed one gets a key of its own
    EXPECT_EQ(l.animationKeys().size(), 2u);
    dispatch::Clock::advance(1);
    EXPECT_TRUE(l.tick());
    EXPECT_NE(l.animation("keep"), nullptr);
    EXPECT_EQ(number(l, "opacity"), 0.5);  // both apply; the later in the list wins
    // Removing all reports d as finished, since it ran to its end, and e as stopped; the
    // presentation then falls back to the model opacity.
    l.removeAllAnimations();
    EXPECT_EQ(stops, (std::vector<std::string>{"a stopped", "b finished", "c stopped", "d finished", "e stopped"}));
    EXPECT_EQ(number(l, "opacity"), 1);  // the model
}

TEST_F(LayerTest, TimelineCasesFromFillsRepeatsReversalAndSpeed) {
    struct Case {
        const char* name;
        double at;  // seconds after adding
        double expected;
        std::function<void(ui::Animation&)> setup;
    };
    const double t0 = 0;
    (void)t0;
    // Each case animates cornerRadius linearly from 0 to 100 over 1 s on a layer whose model value
    // is 7, then reads it c.at seconds after adding. Traced: at 1.25 s a second repeat is 25 in,
    // while autoreversing runs back to 75; 1.5 repeats stop at 1.5 s halfway, held at 50 by the
    // both fill; double speed maps 0.25 s to 0.5; speed 0 freezes at the 0.3 offset; cumulative
    // adds the first cycle's 100 to 50; a by value of 10 from 0 gives 5 at the halfway point.
    const Case cases[] = {
        {"half way", 0.5, 50, [](ui::Animation&) {}},
        {"before begin, removed fill", 0.5, 7, [](ui::Animation& a) { a.beginTime = dispatch::Clock::now() + 1; }},
        {"before begin, backwards fill", 0.5, 0,
         [](ui::Animation& a) {
             a.beginTime = dispatch::Clock::now() + 1;
             a.fillMode = ui::FillMode::backwards;
         }},
        {"after the end, removed fill", 1.5, 7, [](ui::Animation&) {}},
        {"after the end, forwards fill", 1.5, 100, [](ui::Animation& a) { a.fillMode = ui::FillMode::forwards; }},
        {"second repeat", 1.25, 25, [](ui::Animation& a) { a.repeatCount = 2; }},
        {"reversing", 1.25, 75, [](ui::Animation& a) { a.autoreverses = true; }},
        {"half a repeat ends mid way", 3, 50,
         [](ui::Animation& a) {
             a.repeatCount = 1.5;
             a.fillMode = ui::FillMode::both;
         }},
        {"double speed", 0.25, 50, [](ui::Animation& a) { a.speed = 2; }},
        {"paused at an offset", 5, 30,
         [](ui::Animation& a) {
             a.speed = 0;
             a.timeOffset = 0.3;
         }},
        {"cumulative", 1.5, 150,
         [](ui::Animation& a) {
             a.repeatCount = 3;
             a.cumulative = true;
         }},
        {"by value", 0.5, 5, [](ui::Animation& a) {
             a.toValue.reset();
             a.byValue = 10.0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Layer l;
        l.cornerRadius = 7;  // the model value
        ui::Animation a;
        a.keyPath = "cornerRadius";
        a.fromValue = 0.0;
        a.toValue = 100.0;
        a.duration = 1;
        a.timing = ui::TimingFunction::linear();
        c.setup(a);
        double start = dispatch::Clock::now();
        l.addAnimation(a, "r");
        // setDate jumps the clock to a fixed time after the add, so each case is read at exactly
        // its own point.
        dispatch::Clock::setDate(start + c.at);
        EXPECT_NEAR(number(l, "cornerRadius"), c.expected, 1e-6);
    }
}

TEST_F(LayerTest, ValuesInterpolateByKindAndSubKeys) {
    ui::Layer l;
    l.position = {10, 20};
    l.bounds = {0, 0, 100, 100};
    // Without a from value the animation starts from what is on screen.
    ui::Animation move;
    move.keyPath = "position";
    move.toValue = Point{110, 20};
    move.duration = 1;
    move.timing = ui::TimingFunction::linear();
    l.addAnimation(move, "move");
    // With no from value given, the animation picks up what is on screen when it is added, here
    // the model position (10, 20).
    EXPECT_EQ(std::get<Point>(*l.animation("move")->fromValue), (Point{10, 20}));
    // Keyframes on one component, evenly spaced.
    ui::Animation shake;
    shake.kind = ui::Animation::Kind::keyframe;
    shake.keyPath = "position.y";
    // Five values over one second make four segments of 0.25 s; at 0.125 s the y is halfway from 0
    // to 40, that is 20, added to the underlying y.
    shake.values = {0.0, 40.0, 0.0, -40.0, 0.0};
    shake.duration = 1;
    shake.timing = ui::TimingFunction::linear();
    shake.additive = true;
    l.addAnimation(shake, "shake");
    dispatch::Clock::advance(0.125);
    Point p = std::get<Point>(*l.presentationValue("position"));
    // At 0.125 s the move is 12.5 pt into its 100 pt, giving x 22.5, and the additive shake lifts
    // y from 20 by 20.
    EXPECT_NEAR(p.x, 22.5, 1e-9);
    EXPECT_NEAR(p.y, 20 + 20, 1e-9);
    EXPECT_NEAR(std::get<double>(*l.presentationValue("position.y")), 40, 1e-9);

    // Colours go through RGBA.
    l.backgroundColor = gfx::Color::white();
    ui::Animation tint;
    tint.keyPath = "backgroundColor";
    tint.fromValue = gfx::Color::fromRGBA(1, 0, 0, 1);
    tint.toValue = gfx::Color::fromRGBA(0, 0, 1, 0);
    tint.duration = 1;
    tint.timing = ui::TimingFunction::linear();
    l.addAnimation(tint, "tint");
    // 0.25 s after the tint is added each channel is a quarter of the way along: red 1 to 0.75,
    // blue 0 to 0.25, alpha 1 to 0.75.
    dispatch::Clock::advance(0.25);
    auto rgba = std::get<gfx::Color>(*l.presentationValue("backgroundColor")).rgba();
    ASSERT_TRUE(rgba);
    EXPECT_NEAR(rgba->red, 0.75, 1e-9);
    EXPECT_NEAR(rgba->blue, 0.25, 1e-9);
    EXPECT_NEAR(rgba->alpha, 0.75, 1e-9);

    // A rotation key animates the rotation inside the model transform, keeping its scale.
    l.transform = gfx::Transform3D::scale(2, 2, 1);
    ui::Animation spin;
    spin.keyPath = "transform.rotation.z";
    spin.fromValue = 0.0;
    spin.toValue = M_PI;
    spin.duration = 1;
    spin.timing = ui::TimingFunction::linear();
    l.addAnimation(spin, "spin");
    // Halfway the rotation is pi/2; with the model scale of 2 kept, m11 = 2 cos(pi/2) = 0 and m12
    // = 2 sin(pi/2) = 2, and transform.scale still reads 2.
    dispatch::Clock::advance(0.5);
    auto t = std::get<gfx::Transform3D>(*l.presentationValue("transform"));
    EXPECT_NEAR(t.m11, 0, 1e-9);
    EXPECT_NEAR(t.m12, 2, 1e-9);
    EXPECT_NEAR(std::get<double>(*l.presentationValue("transform.scale")), 2, 1e-9);
    // An unknown key path yields an empty optional rather than a default value.
    EXPECT_FALSE(l.presentationValue("noSuchKey").has_value());
}

}  // namespace
