/*
 * Checks zendle::afterTransition, which runs a completion once a navigation controller's pop is
 * over, and zendle::childForStatusBarStyle. The fixture runs on a manual clock, so
 * MainLoop::runFor moves time forward and fires timers at chosen points. Its counter() closure
 * bumps runs, which lets a test see whether the completion ran and when. When no transition is
 * under way, the completion runs after a 0.5 s delay. After an animated pop on screen, it runs
 * when the transition ends, and that includes an interactive pop that is cancelled through the
 * Interactive delegate.
 */
#include <memory>

#include <gtest/gtest.h>

#include "Zendle/Ext/NavCo+.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/ContextTransitioning.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PercentDrivenInteractiveTransition.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

namespace {

using dispatch::MainLoop;
using VC = std::shared_ptr<ui::ViewController>;

// A 0.5 s transition that ends through a timer, and an interaction the test drives.
class Slide : public ui::AnimatedTransitioning {
public:
    double transitionDuration(const ui::ContextTransitioning*) const override { return 0.5; }
    void animateTransition(ui::ContextTransitioning& ctx) override {
        ctx.containerView()->addSubview(ctx.view(ui::TransitionKey::to));
        // Holding a shared pointer to the context keeps it alive until the timer fires; the
        // transition reports success unless the interaction was cancelled.
        auto keep = ctx.shared_from_this();
        dispatch::Queue::main()->asyncAfter(0.5, [keep] { keep->completeTransition(!keep->transitionWasCancelled()); });
    }
};

// Makes every navigation transition use Slide, driven by a percent-driven interaction, so the pop
// stays open until the test calls update and cancel.
class Interactive : public ui::NavigationControllerDelegate {
public:
    std::shared_ptr<ui::AnimatedTransitioning> animationController(ui::NavigationController&, ui::NavigationOperation,
                                                                   const VC&, const VC&) override {
        return slide;
    }
    std::shared_ptr<ui::InteractiveTransitioning> interactionController(
        ui::NavigationController&, const std::shared_ptr<ui::AnimatedTransitioning>&) override {
        return interaction;
    }
    std::shared_ptr<Slide> slide = std::make_shared<Slide>();
    std::shared_ptr<ui::PercentDrivenInteractiveTransition> interaction =
        std::make_shared<ui::PercentDrivenInteractiveTransition>();
};

// The window exists only after show(), so anything done before that call works on a navigation
// controller that is not on screen.
class NavCoExtTest : public zendle_test::ManualClockTest {
protected:
    VC a = std::make_shared<ui::ViewController>();
    VC b = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ui::Window> window;
    int runs = 0;

    void SetUp() override {
        ManualClockTest::SetUp();
        nav = std::make_shared<ui::NavigationController>(a);
    }
    void show() {
        window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 400, 800});
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    // The closure captures the fixture's this pointer and must not run after the fixture is gone.
    std::function<void()> counter() {
        return [this] { ++runs; };
    }
};

TEST_F(NavCoExtTest, WithoutATransitionTheCompletionWaitsHalfASecond) {
    // A pop without animation, an animated pop of a navigation controller that is not on
    // screen (no transition under way): both wait 0.5 s, never run inside the call.
    for (bool animated : {false, true}) {
        // The loop runs the same checks once without animation and once with it; no window has
        // been shown yet.
        SCOPED_TRACE(animated);
        runs = 0;
        nav->pushViewController(b, false);
        nav->popViewController(animated);
        zendle::afterTransition(*nav, animated, counter());
        EXPECT_EQ(runs, 0);
        // 0.49 s and then 0.02 s bracket the 0.5 s wait: nothing at 0.49, one run at 0.51.
        MainLoop::runFor(0.49);
        EXPECT_EQ(runs, 0);
        MainLoop::runFor(0.02);
        EXPECT_EQ(runs, 1);
    }
    show();
    runs = 0;
    nav->pushViewController(b, false);
    nav->popViewController(false);
    zendle::afterTransition(*nav, false, counter());
    MainLoop::runFor(0.49);
    EXPECT_EQ(runs, 0) << "a shown controller popped without animation still waits";
    MainLoop::runFor(0.02);
    EXPECT_EQ(runs, 1);
}

TEST_F(NavCoExtTest, AnAnimatedPopRunsTheCompletionWhenItsTransitionEnds) {
    show();
    nav->pushViewController(b, false);
    nav->popViewController(true);  // the default slide: 0.3 s
    zendle::afterTransition(*nav, true, counter());
    // 0.29 s and then 0.02 s bracket the 0.3 s default slide.
    MainLoop::runFor(0.29);
    EXPECT_EQ(runs, 0);
    EXPECT_NE(b->parent(), nullptr) << "the pop is still under way";
    MainLoop::runFor(0.02);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(b->parent(), nullptr);
    MainLoop::runFor(1);
    EXPECT_EQ(runs, 1) << "no second run from a fallback timer";
}

TEST_F(NavCoExtTest, ACancelledInteractivePopStillRunsTheCompletion) {
    show();
    auto delegate = std::make_shared<Interactive>();
    nav->pushViewController(b, false);
    nav->delegate = delegate;
    nav->popViewController(true);
    zendle::afterTransition(*nav, true, counter());
    // Half way through the interaction, the transition stays open however long the clock runs,
    // until cancel is called.
    delegate->interaction->update(0.5);
    MainLoop::runFor(2);
    EXPECT_EQ(runs, 0) << "the interaction waits for the finger";
    delegate->interaction->cancel();
    MainLoop::runFor(1);
    EXPECT_EQ(runs, 1);
    // Cancelling leaves b on top, and the completion still ran exactly once.
    EXPECT_EQ(nav->topViewController(), b);
}

TEST_F(NavCoExtTest, StatusBarStyleComesFromTheVisibleController) {
    show();
    // Before any push the root controller a is the visible one; once a controller is presented
    // over the stack, it takes precedence.
    EXPECT_EQ(zendle::childForStatusBarStyle(*nav), a);
    nav->pushViewController(b, false);
    EXPECT_EQ(zendle::childForStatusBarStyle(*nav), b);
    auto cover = std::make_shared<ui::ViewController>();
    nav->present(cover, false);
    EXPECT_EQ(zendle::childForStatusBarStyle(*nav), cover);
}

}  // namespace
