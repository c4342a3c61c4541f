/*
 * Tests the view animation API on ManualClockTest's setup, advancing time with MainLoop::runFor
 * and sampling the layer's presentation values. ui::animate sets the model values at once and
 * attaches one layer animation per changed property, keyed by property name. Completions are
 * queued to the main loop unless the call runs with no duration, so the tests collect the finished
 * flags in vectors and check them after draining or running the loop. The cases cover delay and
 * duration timing, interruption by a later animation of the same property, interpolation along
 * curves and rotations, zero-duration and off-main-thread calls, repeat with autoreverse, and
 * springs.
 */
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/View.h"
#include "tests/support/TestSupport.h"

namespace {

using gfx::Point;
using gfx::Rect;

// Gives the tests ManualClockTest's setup, so every timing below depends on how MainLoop::runFor
// moves that clock.
class ViewAnimationTest : public zendle_test::ManualClockTest {};

// Dereferences the presentation value and uses std::get, so the layer must have a value for the
// key and it must hold a double, or the access fails.
double presentedOpacity(const ui::View& v) { return std::get<double>(*v.layer().presentationValue("opacity")); }
Point presentedPosition(const ui::View& v) { return std::get<Point>(*v.layer().presentationValue("position")); }

TEST_F(ViewAnimationTest, ModelValuesChangeAtOnceAndCompletionRunsAfterDelayPlusDuration) {
    auto v = ui::make<ui::View>(Rect(0, 0, 100, 100));
    v->setAlpha(0);
    std::vector<bool> done;
    ui::animate(0.3, 0.1, 0, [&] {
        EXPECT_TRUE(ui::isInsideAnimationBlock());
        v->setAlpha(1);
        v->setFrame({50, 50, 200, 100});
        v->setTransform(gfx::AffineTransform::scale(2, 2));
        v->setBackgroundColor(gfx::Color::red());
    }, [&](bool finished) { done.push_back(finished); });
    EXPECT_FALSE(ui::isInsideAnimationBlock());
    EXPECT_EQ(v->alpha(), 1);
    EXPECT_EQ(v->bounds().size, gfx::Size(200, 100));
    // One animation per animated property, with the block's parameters.
    EXPECT_EQ(v->layer().animationKeys(),
              (std::vector<std::string>{"opacity", "position", "bounds", "transform", "backgroundColor"}));
    const ui::Animation* a = v->layer().animation("opacity");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->duration, 0.3);
    EXPECT_EQ(std::get<double>(*a->fromValue), 0);
    EXPECT_EQ(std::get<double>(*a->toValue), 1);
    EXPECT_EQ(a->timing, ui::TimingFunction::easeInEaseOut());
    // The animation starts at the current clock time plus the 0.1 s delay.
    EXPECT_NEAR(a->startTime(), dispatch::Clock::now() + 0.1, 1e-6);
    // During the delay the old value shows.
    dispatch::MainLoop::runFor(0.05);
    EXPECT_EQ(presentedOpacity(*v), 0);

    // 0.05 + 0.34 = 0.39 s, just short of delay plus duration (0.1 + 0.3 = 0.4), so no completion
    // has run yet; 0.02 s more passes the end.
    dispatch::MainLoop::runFor(0.34);  // 0.39 s in
    EXPECT_TRUE(done.empty());
    dispatch::MainLoop::runFor(0.02);
    EXPECT_EQ(done, std::vector<bool>{true});
    // tickTree returns false here, and the finished animations have been removed from the layer.
    EXPECT_TRUE(v->layer().tickTree() == false);
    EXPECT_TRUE(v->layer().animationKeys().empty());
    EXPECT_EQ(presentedOpacity(*v), 1);
}

TEST_F(ViewAnimationTest, ALaterAnimationOfTheSamePropertyInterruptsTheFirst) {
    auto v = ui::make<ui::View>(Rect(0, 0, 10, 10));
    v->setCenter({0, 0});
    std::vector<std::string> log;
    // Linear over 1 s from x 0 to 100, so at 0.5 s the presented x is 50.
    ui::animate(1.0, 0, ui::AnimationCurveLinear, [&] { v->setCenter({100, 0}); },
                [&](bool f) { log.push_back(std::string("first ") + (f ? "finished" : "interrupted")); });
    dispatch::MainLoop::runFor(0.5);
    EXPECT_NEAR(presentedPosition(*v).x, 50, 1e-6);
    // The model center is (100, 0), but the new animation starts from the presented (50, 0).
    ui::animate(1.0, 0, ui::AnimationCurveLinear, [&] { v->setCenter({0, 100}); },
                [&](bool f) { log.push_back(std::string("second ") + (f ? "finished" : "interrupted")); });
    // The new animation starts where the old one was on screen.
    const ui::Animation* a = v->layer().animation("position");
    ASSERT_NE(a, nullptr);
    Point from = std::get<Point>(*a->fromValue);
    EXPECT_NEAR(from.x, 50, 1e-6);
    EXPECT_NEAR(from.y, 0, 1e-6);
    EXPECT_TRUE(log.empty());  // the completion runs on the main loop, not inside the call
    // Draining runs the queued completion of the replaced animation with false.
    dispatch::MainLoop::drain();
    EXPECT_EQ(log, std::vector<std::string>{"first interrupted"});
    dispatch::MainLoop::runFor(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"first interrupted", "second finished"}));

    // A block that animates two properties, one of them replaced: finished false at the end.
    log.clear();
    ui::animate(1.0, [&] {
        v->setAlpha(0.5);
        v->setCenter({10, 10});
    }, [&](bool f) { log.push_back(f ? "finished" : "interrupted"); });
    // Both the block's animations are running when the model changes below.
    dispatch::MainLoop::runFor(0.2);
    ui::performWithoutAnimation([&] {
        EXPECT_FALSE(ui::isInsideAnimationBlock());
        // The model changes with no new animation, so the running position animation is left in
        // place.
        v->setCenter({20, 20});  // no new animation: the old one keeps running
    });
    EXPECT_NE(v->layer().animation("position"), nullptr);
    // Replaces the block's opacity animation. The block's completion still waits for its position
    // animation, so it runs at 0.2 + 0.8 = 1.0 s and reports false.
    ui::animate(0.1, [&] { v->setAlpha(0.1); });
    dispatch::MainLoop::drain();
    EXPECT_TRUE(log.empty());  // the position animation still runs
    dispatch::MainLoop::runFor(0.8);
    EXPECT_EQ(log, std::vector<std::string>{"interrupted"});
}

TEST_F(ViewAnimationTest, PresentationValuesFollowTheCurveMidAnimation) {
    auto v = ui::make<ui::View>(Rect(0, 0, 10, 10));
    v->setAlpha(0);
    ui::animate(1.0, 0, ui::AnimationCurveLinear, [&] { v->setAlpha(1); });
    dispatch::MainLoop::runFor(0.25);
    // Linear curve: a quarter of the time gives a quarter of the way, 0 to 1 → 0.25.
    EXPECT_NEAR(presentedOpacity(*v), 0.25, 1e-6);
    // Clears the running animation so the next case starts from a fresh model value of 0.
    v->layer().removeAllAnimations();

    v->setAlpha(0);
    ui::animate(1.0, 0, ui::AnimationCurveEaseIn, [&] { v->setAlpha(1); });
    dispatch::MainLoop::runFor(0.5);
    double easeIn = presentedOpacity(*v);
    EXPECT_NEAR(easeIn, ui::TimingFunction::easeIn().valueAt(0.5), 1e-9);
    // At half time the ease-in curve has covered less than 0.4 of the change, which matches a slow
    // start.
    EXPECT_LT(easeIn, 0.4);  // slow start
    // 0.5 + 0.6 = 1.1 s, past the 1 s duration; the tick removes the finished animation, so the
    // presentation equals the model's 1.
    dispatch::MainLoop::runFor(0.6);
    v->layer().tick();
    EXPECT_EQ(presentedOpacity(*v), 1);

    // A transform turns through the angles between, not through a shrunk matrix.
    ui::animate(1.0, 0, ui::AnimationCurveLinear,
                [&] { v->setTransform(gfx::AffineTransform::rotation(M_PI / 2)); });
    dispatch::MainLoop::runFor(0.5);
    auto t = std::get<gfx::Transform3D>(*v->layer().presentationValue("transform"));
    EXPECT_NEAR(t.m11, std::cos(M_PI / 4), 1e-9);
    EXPECT_NEAR(t.m12, std::sin(M_PI / 4), 1e-9);
    EXPECT_NEAR(std::get<double>(*v->layer().presentationValue("transform.rotation.z")), M_PI / 4, 1e-9);
}

TEST_F(ViewAnimationTest, ZeroDurationAndDelayRunAtOnceWithSynchronousCompletion) {
    auto v = ui::make<ui::View>(Rect(0, 0, 10, 10));
    std::vector<bool> done;
    // Zero duration and zero delay: the block runs outside an animation block, the completion runs
    // inside the call with true, and no animation is added.
    ui::animate(0, 0, 0, [&] {
        EXPECT_FALSE(ui::isInsideAnimationBlock());
        v->setAlpha(0.3);
    }, [&](bool f) { done.push_back(f); });
    EXPECT_EQ(done, std::vector<bool>{true});
    EXPECT_EQ(v->alpha(), 0.3);
    EXPECT_TRUE(v->layer().animationKeys().empty());

    // Off the main thread the whole call hops to main first.
    std::thread other([&] { ui::animate(-1, 0, 0, [&] { v->setAlpha(0.6); }, [&](bool f) { done.push_back(f); }); });
    other.join();
    EXPECT_EQ(done.size(), 1u);
    EXPECT_EQ(v->alpha(), 0.3);
    dispatch::MainLoop::drain();
    EXPECT_EQ(done, (std::vector<bool>{true, true}));
    EXPECT_EQ(v->alpha(), 0.6);
}

TEST_F(ViewAnimationTest, RepeatAndAutoreverseReachTheRecordAndEndOnlyWhenRemoved) {
    auto v = ui::make<ui::View>(Rect(0, 0, 10, 10));
    v->setAlpha(0);
    std::vector<bool> done;
    // The repeat option gives an infinite repeatCount, and autoreverse makes each cycle go 0 → 1 →
    // 0 over 2 s.
    ui::animate(1.0, 0, ui::AnimationRepeat | ui::AnimationAutoreverse | ui::AnimationCurveLinear |
                            ui::AnimationAllowUserInteraction,
                [&] { v->setAlpha(1); }, [&](bool f) { done.push_back(f); });
    const ui::Animation* a = v->layer().animation("opacity");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(std::isinf(a->repeatCount));
    EXPECT_TRUE(a->autoreverses);
    EXPECT_EQ(a->timing, ui::TimingFunction::linear());
    // At 1.5 s the value is half way back down: 0.5. At 2.25 s it is 0.25 into the next cycle,
    // which starts again from 0.
    dispatch::MainLoop::runFor(1.5);  // half way back
    EXPECT_NEAR(presentedOpacity(*v), 0.5, 1e-6);
    dispatch::MainLoop::runFor(0.75);  // 2.25 s: a quarter into the next cycle
    EXPECT_NEAR(presentedOpacity(*v), 0.25, 1e-6);
    // tick returns true while the animation still runs.
    EXPECT_TRUE(v->layer().tick());
    // A repeating animation never ends by itself; after 10 s more there is still no completion,
    // and only removal ends it, with false.
    dispatch::MainLoop::runFor(10);
    EXPECT_TRUE(done.empty());
    v->layer().removeAnimation("opacity");
    dispatch::MainLoop::drain();
    EXPECT_EQ(done, std::vector<bool>{false});
}

TEST_F(ViewAnimationTest, SpringSettlesOnTheTargetByTheEnd) {
    auto v = ui::make<ui::View>(Rect(0, 0, 10, 10));
    v->setCenter({0, 0});
    bool finished = false;
    ui::animateWithSpring(0.5, 0, 0.3, 0, 0, [&] { v->setCenter({100, 0}); }, [&](bool f) { finished = f; });
    const ui::Animation* a = v->layer().animation("position");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind, ui::Animation::Kind::spring);
    // Tuned so the oscillation has died down (to 0.1 %) by the end of the duration.
    EXPECT_LE(a->settlingDuration(), 0.5);
    EXPECT_GT(a->settlingDuration(), 0.4);
    double maxX = 0;
    // 24 samples 0.02 s apart cover 0.48 s; a peak x above 101 means an overshoot of more than 1 %
    // past 100.
    for (int i = 0; i < 24; ++i) {
        dispatch::MainLoop::runFor(0.02);
        maxX = std::max(maxX, presentedPosition(*v).x);
    }
    EXPECT_GT(maxX, 101);  // a light damping overshoots
    // At 0.53 s, past the 0.5 s duration, the completion has run with true and the presented x
    // lies within 0.2 of 100.
    dispatch::MainLoop::runFor(0.05);
    EXPECT_TRUE(finished);
    EXPECT_NEAR(presentedPosition(*v).x, 100, 0.2);
}

}  // namespace
