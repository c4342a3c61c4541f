/*
 * Checks modal presentation from a controller A already shown in a window: the order of appearance
 * callbacks, the presenting/presented links, where the presented view goes, and when completions
 * run. ShownControllerTest provides a, w and log, and SetUp empties the log so each test sees only
 * its own calls. Animated cases end only when MainLoop::runFor passes their duration, 0.3 s by
 * default and 0.5 s for the test animators. mark builds a completion that logs a label, so
 * completions show up in order among the lifecycle lines.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/ContextTransitioning.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/ControllerTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace vc_test;
using dispatch::MainLoop;
using ui::ModalPresentationStyle;

namespace {

class PresentationTest : public ShownControllerTest {
protected:
    void SetUp() override {
        ShownControllerTest::SetUp();
        log->take();
    }
    // Captures the shared log and the label by value, so the completion still works when it runs
    // on a later clock step.
    std::function<void()> mark(const std::string& s) {
        return [l = log, s] { l->add(s); };
    }
};

// Unanimated full screen runs synchronously: B appears before A's didDisappear, and the completion
// runs last.
TEST_F(PresentationTest, FullScreenWithoutAnimationCompletesAtOnce) {
    auto b = rec("B", log);
    b->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    a->present(b, false, mark("done"));
    EXPECT_EQ(log->take(), (Lines{"B.load", "A.willDisappear", "B.willAppear", "B.willLayout", "B.didLayout",
                                  "B.didAppear", "A.didDisappear", "done"}));
    EXPECT_TRUE(b->presentedDuringWillAppear);
    EXPECT_FALSE(b->isBeingPresented());
    EXPECT_EQ(a->presentedViewController(), b);
    EXPECT_EQ(b->presentingViewController(), a);
    // B fills the window and A's view is removed, while B still passes events to A as its next
    // responder.
    EXPECT_EQ(b->view()->superview(), w) << "a full-screen presentation covers the window";
    EXPECT_EQ(b->view()->frame(), w->bounds());
    EXPECT_EQ(a->view()->superview(), nullptr) << "the presenter's view leaves while covered";
    EXPECT_EQ(b->nextResponder(), a);

    // Dismissal reverses this and puts A's view back into the window before B's didDisappear.
    b->dismiss(false, mark("gone"));
    EXPECT_EQ(skipLayoutOf(log->take(), "B"), (Lines{"B.willDisappear", "A.willAppear", "A.willLayout", "A.didLayout",
                                                     "B.didDisappear", "A.didAppear", "gone"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_EQ(a->view()->superview(), w);
    EXPECT_EQ(b->view()->superview(), nullptr);
}

// Animated presentation links both controllers at once and keeps isBeingPresented true until the
// 0.3 s end.
TEST_F(PresentationTest, AnimatedPresentAndDismissCompleteOnTheClock) {
    auto b = rec("B", log);
    b->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    a->present(b, true, mark("done"));
    EXPECT_EQ(a->presentedViewController(), b) << "the link exists from the start";
    EXPECT_TRUE(b->isBeingPresented());
    ASSERT_NE(b->coordinatorDuringWillAppear, nullptr);
    EXPECT_TRUE(b->coordinatorDuringWillAppear->isAnimated());
    EXPECT_DOUBLE_EQ(b->coordinatorDuringWillAppear->transitionDuration(), 0.3);
    // A completion added through the coordinator runs before B.didAppear and before the present
    // completion.
    b->coordinatorDuringWillAppear->animate(nullptr, [l = log](const ui::TransitionCoordinator&) {
        l->add("coordinator.done");
    });
    log->take();
    MainLoop::runFor(0.29);
    EXPECT_TRUE(log->take().empty());
    MainLoop::runFor(0.02);
    EXPECT_EQ(log->take(), (Lines{"coordinator.done", "B.didAppear", "A.didDisappear", "done"}));
    EXPECT_FALSE(b->isBeingPresented());

    // Called on A, dismiss still takes B away, and the link holds until the full 0.3 s has passed.
    a->dismiss(true, mark("gone"));  // the presenter may dismiss too
    EXPECT_TRUE(b->isBeingDismissed());
    EXPECT_EQ(skipLayoutOf(log->take(), "B"), (Lines{"B.willDisappear", "A.willAppear", "A.willLayout", "A.didLayout"}));
    MainLoop::runFor(0.29);
    EXPECT_EQ(a->presentedViewController(), b) << "the link lasts until the dismissal ends";
    MainLoop::runFor(0.02);
    EXPECT_EQ(log->take(), (Lines{"B.didDisappear", "A.didAppear", "gone"}));
    EXPECT_FALSE(b->isBeingDismissed());
    EXPECT_EQ(a->presentedViewController(), nullptr);
}

// A child's presentation is made by the root: B's presenter is A, while the child still records B
// as presented.
TEST_F(PresentationTest, ChildrenPresentFromTheRootAndASecondPresentationIsRefused) {
    auto child = rec("K", log);
    a->addChild(child);
    a->view()->addSubview(child->view());
    child->didMove(a);
    auto b = rec("B", log);  // automatic: a sheet, the presenter stays on screen
    child->present(b, false, mark("b"));
    EXPECT_EQ(b->presentingViewController(), a);
    EXPECT_EQ(child->presentedViewController(), b);
    // The automatic style adapts to a page sheet, which leaves A on screen, so A gets no
    // willDisappear.
    EXPECT_EQ(b->presentationController()->adaptedStyle(), ModalPresentationStyle::pageSheet);
    EXPECT_EQ(a->view()->superview(), w);
    auto lines = log->take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.willDisappear"), 0);
    EXPECT_EQ(lines.back(), "b");

    auto c = rec("C", log);
    // A already has B up, so this request is dropped silently and its completion never runs.
    a->present(c, false, mark("c"));
    EXPECT_TRUE(log->take().empty()) << "nothing is presented and the completion never runs";
    EXPECT_EQ(c->presentingViewController(), nullptr);

    // B presents C on top; dismissing from A takes both away.
    b->present(c, false, mark("c"));
    EXPECT_EQ(c->presentingViewController(), b);
    log->take();
    a->dismiss(false, mark("all gone"));
    // Dismissing from A removes the whole chain: willDisappear runs top first, then didDisappear
    // in the same order, then the one completion.
    EXPECT_EQ(log->take(), (Lines{"C.willDisappear", "B.willDisappear", "C.didDisappear", "B.didDisappear",
                                  "all gone"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentedViewController(), nullptr);
}

// overCurrentContext presents from the nearest ancestor that defines a presentation context, X
// here, not from the inner child.
TEST_F(PresentationTest, OverCurrentContextStaysInsideTheDefiningController) {
    auto ctx = rec("X", log);
    ctx->definesPresentationContext = true;
    a->addChild(ctx);
    ctx->view()->setFrame({{100, 50}, {300, 200}});
    a->view()->addSubview(ctx->view());
    ctx->didMove(a);
    auto inner = rec("I", log);
    ctx->addChild(inner);
    inner->didMove(ctx);
    log->take();

    auto b = rec("B", log);
    b->setModalPresentationStyle(ModalPresentationStyle::overCurrentContext);
    inner->present(b, false);
    EXPECT_EQ(b->presentingViewController(), ctx);
    // B's view goes inside X's view and fills its bounds. Only B's calls are logged, so the
    // presenter does not disappear.
    EXPECT_EQ(b->view()->superview(), ctx->view());
    EXPECT_EQ(b->view()->frame(), ctx->view()->bounds());
    EXPECT_EQ(log->take(), (Lines{"B.load", "B.willAppear", "B.willLayout", "B.didLayout", "B.didAppear"}));
}

// Logs the transition it runs and adds the destination view only if nothing put it in the
// hierarchy yet. Completion follows a 0.5 s timer, as in the navigation tests.
class SlowAnimator : public ui::AnimatedTransitioning {
public:
    explicit SlowAnimator(std::shared_ptr<CallLog> log) : log(std::move(log)) {}
    double transitionDuration(const ui::ContextTransitioning*) const override { return 0.5; }
    void animateTransition(ui::ContextTransitioning& ctx) override {
        log->add("animate from " + Rec::nameOf(ctx.viewController(ui::TransitionKey::from)) + " to " +
                 Rec::nameOf(ctx.viewController(ui::TransitionKey::to)));
        container = ctx.containerView();
        if (auto to = ctx.view(ui::TransitionKey::to); to && !to->superview()) ctx.containerView()->addSubview(to);
        auto keep = ctx.shared_from_this();
        dispatch::Queue::main()->asyncAfter(0.5, [keep] { keep->completeTransition(!keep->transitionWasCancelled()); });
    }
    void animationEnded(bool completed) override { log->add(completed ? "ended" : "ended cancelled"); }
    std::shared_ptr<CallLog> log;
    std::shared_ptr<ui::View> container;
};

// Makes a new animator for each presentation or dismissal and keeps the last one, so the test can
// read its container.
class CustomDelegate : public ui::TransitioningDelegate {
public:
    explicit CustomDelegate(std::shared_ptr<CallLog> log) : log(std::move(log)) {}
    std::shared_ptr<ui::AnimatedTransitioning> animationControllerForPresented(
        const std::shared_ptr<ui::ViewController>&, const std::shared_ptr<ui::ViewController>&,
        const std::shared_ptr<ui::ViewController>&) override {
        return animator = std::make_shared<SlowAnimator>(log);
    }
    std::shared_ptr<ui::AnimatedTransitioning> animationControllerForDismissed(
        const std::shared_ptr<ui::ViewController>&) override {
        return animator = std::make_shared<SlowAnimator>(log);
    }
    std::shared_ptr<CallLog> log;
    std::shared_ptr<SlowAnimator> animator;
};

TEST_F(PresentationTest, CustomTransitionEndsWhenTheAnimatorCompletesIt) {
    auto b = rec("B", log);
    b->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    auto delegate = std::make_shared<CustomDelegate>(log);
    b->transitioningDelegate = delegate;
    a->present(b, true, mark("done"));
    // The coordinator takes the 0.5 s from the custom animator, and a full-screen presentation
    // animates inside the window.
    EXPECT_DOUBLE_EQ(b->coordinatorDuringWillAppear->transitionDuration(), 0.5);
    EXPECT_EQ(delegate->animator->container, w);
    EXPECT_EQ(log->take(), (Lines{"B.load", "A.willDisappear", "B.willAppear", "B.willLayout", "B.didLayout",
                                  "animate from A to B"}));
    MainLoop::runFor(0.4);
    EXPECT_TRUE(log->take().empty()) << "the default 0.3 s does not apply";
    MainLoop::runFor(0.1);
    // animationEnded runs after the present completion, and it gets true because the animator
    // completed without a cancel.
    EXPECT_EQ(log->take(), (Lines{"B.didAppear", "A.didDisappear", "done", "ended"}));

    b->dismiss(false, mark("gone"));  // not animated: the animator is not asked
    EXPECT_EQ(skipLayoutOf(log->take(), "B"), (Lines{"B.willDisappear", "A.willAppear", "A.willLayout", "A.didLayout",
                                  "B.didDisappear", "A.didAppear", "gone"}));
}

// Logs each adaptation question and answers none, which the test expects to keep the popover style
// even in a compact width.
class PopoverDelegate : public ui::AdaptivePresentationControllerDelegate {
public:
    explicit PopoverDelegate(std::shared_ptr<CallLog> log) : log(std::move(log)) {}
    ModalPresentationStyle adaptivePresentationStyle(ui::PresentationController&, const ui::TraitCollection&) override {
        log->add("adapt?");
        return ModalPresentationStyle::none;
    }
    void presentationControllerDidDismiss(ui::PresentationController&) override { log->add("didDismiss"); }
    std::shared_ptr<CallLog> log;
};

// The popover is sized by preferredContentSize and placed against the anchor rectangle set as its
// source.
TEST_F(PresentationTest, PopoverAnchorsAtItsSourceAndKeepsItsStyleWhenTheDelegateSaysNone) {
    auto anchor = std::make_shared<ui::View>(gfx::Rect{{200, 100}, {40, 30}});
    a->view()->addSubview(anchor);
    auto b = rec("B", log);
    b->setModalPresentationStyle(ModalPresentationStyle::popover);
    b->preferredContentSize = {300, 200};
    auto pop = b->popoverPresentationController();
    ASSERT_NE(pop, nullptr);
    pop->sourceView = anchor;
    pop->sourceRect = anchor->bounds();
    auto delegate = std::make_shared<PopoverDelegate>(log);
    pop->delegate = delegate;

    ui::TraitCollection compact;
    compact.horizontalSizeClass = ui::SizeClass::compact;
    w->setSystemTraits(compact);
    a->present(b, false);
    EXPECT_EQ(b->presentationController(), pop);
    EXPECT_EQ(pop->adaptedStyle(), ModalPresentationStyle::popover);
    // Anchor at (200, 100), size 40 × 30: its centre x is 220, minus half of 300 gives 70; its
    // bottom edge is 100 + 30 = 130.
    EXPECT_EQ(b->view()->frame(), (gfx::Rect{{70, 130}, {300, 200}})) << "centred below the anchor";
    EXPECT_EQ(pop->arrowDirection(), ui::PopoverArrowUp);
    EXPECT_EQ(a->view()->superview(), w) << "a popover leaves the presenter on screen";
    auto lines = log->take();
    EXPECT_EQ(lines.front(), "adapt?");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.willDisappear"), 0);

    // A user dismissal is animated: willDisappear at once, didDisappear at 0.3 s, and only then
    // the delegate's didDismiss.
    pop->dismissByUser();
    MainLoop::runFor(0.29);
    EXPECT_EQ(log->take(), (Lines{"B.willDisappear"}));
    MainLoop::runFor(0.02);
    EXPECT_EQ(log->take(), (Lines{"B.didDisappear", "didDismiss"}));

    // Programmatic dismissal does not tell the delegate.
    a->present(b, false);
    log->take();
    // The unanimated dismissal gives both callbacks at once.
    b->dismiss(false);
    EXPECT_EQ(log->take(), (Lines{"B.willDisappear", "B.didDisappear"}));
}

}  // namespace
