/*
 * Drives a navigation controller shown in a window under a manual clock and checks the order of
 * appearance, containment and delegate callbacks that each push, pop and stack replacement
 * produces. Each test starts with controller A as root and a delegate that logs willShow/didShow
 * and can hand out a custom animator or interaction controller. The Rec controllers write to the
 * same CallLog, so one take() returns the interleaved order of every call. Time moves only through
 * MainLoop::runFor, so an animated transition finishes exactly when a test steps the clock past
 * its duration. Tests call take() first to drop what setup already logged.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/ContextTransitioning.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PercentDrivenInteractiveTransition.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/ControllerTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace vc_test;
using dispatch::MainLoop;
using ui::NavigationOperation;

namespace {

// Logs willShow/didShow into the shared log and returns whatever animator and interaction a test
// stored. Both stay null unless a test sets them, and in that case the tests expect the default
// 0.3 s transition.
class NavDelegate : public ui::NavigationControllerDelegate {
public:
    explicit NavDelegate(std::shared_ptr<CallLog> log) : log(std::move(log)) {}
    void willShow(ui::NavigationController&, const std::shared_ptr<ui::ViewController>& vc, bool) override {
        log->add("willShow " + Rec::nameOf(vc));
    }
    void didShow(ui::NavigationController&, const std::shared_ptr<ui::ViewController>& vc, bool) override {
        log->add("didShow " + Rec::nameOf(vc));
    }
    std::shared_ptr<ui::AnimatedTransitioning> animationController(ui::NavigationController&, NavigationOperation op,
                                                                   const std::shared_ptr<ui::ViewController>& from,
                                                                   const std::shared_ptr<ui::ViewController>& to) override {
        // Keeps the operation and a "from>to" name pair, so a test can check how often the
        // delegate was consulted and for which controllers.
        asked.push_back({op, Rec::nameOf(from) + ">" + Rec::nameOf(to)});
        return animator;
    }
    std::shared_ptr<ui::InteractiveTransitioning> interactionController(
        ui::NavigationController&, const std::shared_ptr<ui::AnimatedTransitioning>&) override {
        return interaction;
    }
    std::shared_ptr<CallLog> log;
    std::vector<std::pair<NavigationOperation, std::string>> asked;
    std::shared_ptr<ui::AnimatedTransitioning> animator;
    std::shared_ptr<ui::InteractiveTransitioning> interaction;
};

// Slides for 0.5 s and completes through a timer of its own, as a view animation would.
class Slide : public ui::AnimatedTransitioning {
public:
    double transitionDuration(const ui::ContextTransitioning*) const override { return 0.5; }
    void animateTransition(ui::ContextTransitioning& ctx) override {
        ++runs;
        container = ctx.containerView();
        ctx.containerView()->addSubview(ctx.view(ui::TransitionKey::to));
        // The timer holds a shared pointer to the context, so the context outlives
        // animateTransition until it is completed. Passing !transitionWasCancelled() makes a
        // cancelled interaction complete as unfinished, which is what rolls the pop back.
        auto keep = ctx.shared_from_this();
        dispatch::Queue::main()->asyncAfter(0.5, [keep] { keep->completeTransition(!keep->transitionWasCancelled()); });
    }
    int runs = 0;
    std::shared_ptr<ui::View> container;
};

// Fields initialise in declaration order, so log exists before a, b and c are built with it. SetUp
// makes A the root and attaches the delegate before the window shows the controller, yet the
// root's first appearance logs no willShow or didShow.
class NavigationTest : public zendle_test::ManualClockTest {
protected:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<Rec> a = rec("A", log), b = rec("B", log), c = rec("C", log);
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<NavDelegate> delegate = std::make_shared<NavDelegate>(log);
    std::shared_ptr<ui::Window> w;
    void SetUp() override {
        ManualClockTest::SetUp();
        nav = std::make_shared<ui::NavigationController>(a);
        nav->delegate = delegate;
        w = showInWindow(nav);
    }
    using Stack = std::vector<std::shared_ptr<ui::ViewController>>;
};

// The root appears through the window: containment move, view load, layout, then didAppear. The
// bar sits beside the root's view inside the navigation controller's view.
TEST_F(NavigationTest, RootAppearsWithTheController) {
    EXPECT_EQ(log->take(), (Lines{"A.willMove(other)", "A.load", "A.didMove(other)", "A.willAppear", "A.willLayout",
                                  "A.didLayout", "A.didAppear"}));
    EXPECT_EQ(a->navigationController(), nav);
    EXPECT_EQ(a->view()->superview(), nav->view());
    EXPECT_EQ(nav->navigationBar()->superview(), nav->view());
}

// The stack, top controller and bar item change synchronously, while didDisappear/didAppear and
// didMove wait for the default 0.3 s transition.
TEST_F(NavigationTest, AnimatedPushAndPopCallInThePlatformOrder) {
    log->take();
    b->navigationItem()->title = u"Second";
    nav->pushViewController(b, true);
    EXPECT_EQ(nav->viewControllers(), (Stack{a, b})) << "the stack changes at once";
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(nav->navigationBar()->topItem(), b->navigationItem());
    EXPECT_EQ(log->take(), (Lines{"B.willMove(other)", "B.load", "willShow B", "A.willDisappear", "B.willAppear",
                                  "B.willLayout", "B.didLayout"}));
    ASSERT_NE(b->coordinatorDuringWillAppear, nullptr);
    EXPECT_DOUBLE_EQ(b->coordinatorDuringWillAppear->transitionDuration(), 0.3);
    // 0.29 s is just short of the 0.3 s duration, so nothing may fire yet; the next 0.02 s (0.31 s
    // in total) crosses it.
    MainLoop::runFor(0.29);
    EXPECT_TRUE(log->take().empty());
    MainLoop::runFor(0.02);
    EXPECT_EQ(log->take(), (Lines{"A.didDisappear", "B.didAppear", "B.didMove(other)", "didShow B"}));
    // Once the push ends the old top's view leaves the hierarchy, so only the top's view and the
    // bar stay in the navigation view.
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(b->view()->superview(), nav->view());
    EXPECT_EQ(nav->view()->subviews().back(), nav->navigationBar()) << "the bar stays in front";

    // A pop mirrors a push: willMove(nil) comes first and didMove(nil) only after the 0.3 s
    // transition ends.
    EXPECT_EQ(nav->popViewController(true), b);
    EXPECT_EQ(nav->viewControllers(), (Stack{a}));
    EXPECT_EQ(log->take(), (Lines{"B.willMove(nil)", "willShow A", "B.willDisappear", "A.willAppear", "A.willLayout",
                                  "A.didLayout"}));
    MainLoop::runFor(0.31);
    EXPECT_EQ(log->take(), (Lines{"B.didDisappear", "A.didAppear", "B.didMove(nil)", "didShow A"}));
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(nav->children().size(), 1u);
    // With only the root left, pop returns nullptr and the stack keeps its single entry.
    EXPECT_EQ(nav->popViewController(true), nullptr) << "the root stays";
}

// Unanimated operations run the whole callback sequence synchronously, one push after the other.
TEST_F(NavigationTest, UnanimatedOperationsAndPopToRootSkipHiddenControllers) {
    log->take();
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    EXPECT_EQ(log->take(), (Lines{"B.willMove(other)", "B.load", "willShow B", "A.willDisappear", "B.willAppear",
                                  "B.willLayout", "B.didLayout", "A.didDisappear", "B.didAppear", "B.didMove(other)",
                                  "didShow B", "C.willMove(other)", "C.load", "willShow C", "B.willDisappear",
                                  "C.willAppear", "C.willLayout", "C.didLayout", "B.didDisappear", "C.didAppear",
                                  "C.didMove(other)", "didShow C"}));

    // Returns the popped controllers bottom to top. B was hidden under C, so it gets only
    // containment calls and no willDisappear/didDisappear; only the visible C changes appearance.
    EXPECT_EQ(nav->popToRootViewController(false), (Stack{b, c}));
    EXPECT_EQ(log->take(), (Lines{"B.willMove(nil)", "C.willMove(nil)", "willShow A", "C.willDisappear",
                                  "A.willAppear", "A.willLayout", "A.didLayout", "C.didDisappear", "A.didAppear",
                                  "B.didMove(nil)", "C.didMove(nil)", "didShow A"}));
    // A controller already on the stack cannot be pushed again.
    EXPECT_THROW(nav->pushViewController(a, false), std::invalid_argument);

    // setViewControllers replacing the top is a push of the new top.
    nav->setViewControllers({a, c}, false);
    EXPECT_EQ(nav->viewControllers(), (Stack{a, c}));
    EXPECT_EQ(c->appearanceState(), ui::AppearanceState::appeared);
    EXPECT_EQ(a->appearanceState(), ui::AppearanceState::disappeared);
}

// An animated push asked for while another runs is queued: C joins the stack only when the first
// transition ends at 0.3 s. Its own transition then keeps isTransitioning true until about 0.6 s.
TEST_F(NavigationTest, OperationsDuringATransitionWaitForIt) {
    log->take();
    nav->pushViewController(b, true);
    nav->pushViewController(c, true);
    EXPECT_EQ(nav->viewControllers(), (Stack{a, b}));
    MainLoop::runFor(0.31);
    EXPECT_EQ(nav->viewControllers(), (Stack{a, b, c}));
    EXPECT_TRUE(nav->isTransitioning());
    MainLoop::runFor(0.31);
    EXPECT_FALSE(nav->isTransitioning());
    EXPECT_EQ(c->appearanceState(), ui::AppearanceState::appeared);
    EXPECT_EQ(b->appearanceState(), ui::AppearanceState::disappeared);
}

TEST_F(NavigationTest, CustomAnimatorFromTheDelegateRunsTheTransition) {
    auto slide = std::make_shared<Slide>();
    delegate->animator = slide;
    nav->pushViewController(b, true);
    ASSERT_EQ(delegate->asked.size(), 1u);
    EXPECT_EQ(delegate->asked[0], (std::pair<NavigationOperation, std::string>{NavigationOperation::push, "A>B"}));
    EXPECT_EQ(slide->runs, 1);
    EXPECT_EQ(slide->container, nav->view());
    // 0.4 s in, B is still appearing; the further 0.1 s reaches the 0.5 s timer, so the boundary
    // itself fires.
    MainLoop::runFor(0.4);
    EXPECT_EQ(b->appearanceState(), ui::AppearanceState::appearing);
    MainLoop::runFor(0.1);
    EXPECT_EQ(b->appearanceState(), ui::AppearanceState::appeared);
    EXPECT_EQ(a->view()->superview(), nullptr);

    nav->popViewController(false);  // not animated: the delegate is not asked
    EXPECT_EQ(delegate->asked.size(), 1u);
    EXPECT_EQ(nav->topViewController(), a);
}

// An interactive pop still changes the stack at once, and the coordinator seen in A's willAppear
// reports itself interactive.
TEST_F(NavigationTest, CancelledInteractivePopKeepsTheOldTop) {
    nav->pushViewController(b, false);
    auto slide = std::make_shared<Slide>();
    auto interaction = std::make_shared<ui::PercentDrivenInteractiveTransition>();
    delegate->animator = slide;
    delegate->interaction = interaction;
    log->take();

    nav->popViewController(true);
    EXPECT_EQ(nav->viewControllers(), (Stack{a}));
    ASSERT_NE(a->coordinatorDuringWillAppear, nullptr);
    EXPECT_TRUE(a->coordinatorDuringWillAppear->isInteractive());
    bool cancelledSeen = false;
    // The completion passed to the coordinator reads isCancelled, which is how a controller learns
    // the pop was rolled back.
    a->coordinatorDuringWillAppear->animate(nullptr, [&](const ui::TransitionCoordinator& tc) {
        cancelledSeen = tc.isCancelled();
    });
    interaction->update(0.4);
    EXPECT_DOUBLE_EQ(interaction->percentComplete(), 0.4);
    // After 1.0 s, twice the animator's 0.5 s, A is still appearing, so completion is held until
    // the interaction is finished or cancelled.
    MainLoop::runFor(1.0);
    EXPECT_EQ(a->appearanceState(), ui::AppearanceState::appearing) << "an interaction waits for the finger";
    log->take();

    interaction->cancel();
    // Rolling back from 0.4 takes 0.4 × 0.5 s = 0.2 s, so 0.19 s is just short and the next 0.02 s
    // crosses it.
    MainLoop::runFor(0.19);
    EXPECT_TRUE(log->take().empty());
    MainLoop::runFor(0.02);  // 0.4 of 0.5 s to go back
    // On cancel A reverses its appearance and B appears again, the stack is back to {A, B}, and B
    // stays the child with its view in place.
    EXPECT_EQ(log->take(), (Lines{"A.willDisappear", "A.didDisappear", "B.willAppear", "B.didAppear"}));
    EXPECT_TRUE(cancelledSeen);
    EXPECT_EQ(nav->viewControllers(), (Stack{a, b}));
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(b->parent(), nav);
    EXPECT_FALSE(b->isMovingFromParent());
    EXPECT_EQ(b->view()->superview(), nav->view());
    EXPECT_EQ(a->view()->superview(), nullptr);

    // A finished interaction completes the pop after the rest of the duration.
    nav->popViewController(true);
    // From 0.5, finishing leaves half of the 0.5 s, 0.25 s, so runFor(0.26) is just past the end.
    interaction->update(0.5);
    interaction->finish();
    MainLoop::runFor(0.26);
    EXPECT_EQ(nav->viewControllers(), (Stack{a}));
    EXPECT_EQ(a->appearanceState(), ui::AppearanceState::appeared);
    EXPECT_EQ(b->parent(), nullptr);
}

// A controller with no root is installed as the window's root, and its first push shows B at once
// even though animated is true.
TEST_F(NavigationTest, EmptyVisibleStackShowsItsFirstControllerAtOnce) {
    auto empty = std::make_shared<ui::NavigationController>();
    w->setRootViewController(empty);
    EXPECT_TRUE(empty->viewControllers().empty());
    log->take();
    empty->pushViewController(b, true);
    // skipLayoutOf drops B's layout lines. No willDisappear appears because nothing was on screen
    // before, and no delegate is set on this controller.
    EXPECT_EQ(skipLayoutOf(log->take(), "B"), (Lines{"B.willMove(other)", "B.load", "B.willAppear", "B.didAppear",
                                                     "B.didMove(other)"}));
    EXPECT_EQ(b->view()->superview(), empty->view());
    EXPECT_FALSE(b->isMovingFromParent());
}

// Hiding the bar is mirrored on the bar view, and a transparent-background appearance yields a
// clear background colour.
TEST_F(NavigationTest, BarModelKeepsHiddenStateAndAppearances) {
    nav->setNavigationBarHidden(true, true);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    ui::NavigationBarAppearance clear;
    clear.configureWithTransparentBackground();
    nav->navigationBar()->standardAppearance = clear;
    nav->navigationBar()->scrollEdgeAppearance = clear;
    EXPECT_EQ(nav->navigationBar()->standardAppearance->backgroundColor, gfx::Color::clear());
    // The toolbar is hidden without any call; backItem is the item just below the top, here A's.
    EXPECT_TRUE(nav->isToolbarHidden());
    nav->pushViewController(b, false);
    EXPECT_EQ(nav->navigationBar()->backItem(), a->navigationItem());
    EXPECT_EQ(nav->visibleViewController(), b);
}

}  // namespace
