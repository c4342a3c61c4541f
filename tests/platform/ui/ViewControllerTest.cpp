/*
 * Tests the view controller lifecycle with Rec controllers that write each callback as a
 * "Name.event" line into a shared CallLog. The tests call take() to read and discard the lines
 * logged so far, so each check sees only the calls made since the one before. The tests cover lazy
 * view loading, showing and replacing a window's root controller, automatic and manual appearance
 * forwarding to child controllers, and size transitions through a coordinator. MainLoop::runFor is
 * used to check when transition completions fire, together with titles, memory warnings and
 * responder links.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/ControllerTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace vc_test;
using dispatch::MainLoop;

namespace {

class ViewControllerTest : public zendle_test::ManualClockTest {
protected:
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
};

TEST_F(ViewControllerTest, ViewLoadsLazilyOnceThroughLoadView) {
    struct Custom : Rec {
        using Rec::Rec;
        // This override replaces the default view with a 10 by 20 one; the load callback is logged
        // after it returns.
        void loadView() override {
            log->add(name + ".loadView");
            setView(std::make_shared<ui::View>(gfx::Rect{{0, 0}, {10, 20}}));
        }
    };
    auto vc = std::make_shared<Custom>("A", log);
    EXPECT_FALSE(vc->isViewLoaded());
    EXPECT_EQ(vc->viewIfLoaded(), nullptr);
    auto v = vc->view();
    // The view already exists at this point, so loadViewIfNeeded does nothing, and the log holds a
    // single loadView and load pair.
    vc->loadViewIfNeeded();
    EXPECT_EQ(vc->view(), v);
    EXPECT_EQ(v->bounds().size, (gfx::Size{10, 20}));
    EXPECT_EQ(log->take(), (Lines{"A.loadView", "A.load"}));
    EXPECT_EQ(ui::ViewController::controllerOfView(*v), vc);
    EXPECT_EQ(v->nextResponder(), vc);
}

TEST_F(ViewControllerTest, RootAppearsWhenWindowShowsAndDisappearsWhenReplaced) {
    auto a = rec("A", log);
    auto w = std::make_shared<ui::Window>(gfx::Rect{{0, 0}, {800, 600}});
    w->setRootViewController(a);
    EXPECT_TRUE(log->take().empty()) << "a hidden window neither loads nor shows its root";

    w->makeKeyAndVisible();
    // Showing the window loads the root, and its layout pair falls between willAppear and
    // didAppear.
    EXPECT_EQ(log->take(), (Lines{"A.load", "A.willAppear", "A.willLayout", "A.didLayout", "A.didAppear"}));
    EXPECT_EQ(a->view()->window(), w);
    EXPECT_EQ(a->viewWindow(), w);
    // The root's view is sized to the window's 800 by 600 bounds.
    EXPECT_EQ(a->view()->frame(), w->bounds());
    EXPECT_EQ(a->appearanceState(), ui::AppearanceState::appeared);
    EXPECT_EQ(a->nextResponder(), w) << "the controller's next responder is its view's superview";

    // A later layout of the view reaches the controller once per pass.
    a->view()->setNeedsLayout();
    // The view was marked as needing layout, and this single pass produces one willLayout and
    // didLayout pair.
    a->view()->layoutIfNeeded();
    EXPECT_EQ(log->take(), (Lines{"A.willLayout", "A.didLayout"}));

    auto b = rec("B", log);
    w->setRootViewController(b);
    // The old root finishes disappearing before the new root is loaded and appears.
    EXPECT_EQ(log->take(), (Lines{"A.willDisappear", "A.didDisappear", "B.load", "B.willAppear", "B.willLayout",
                                  "B.didLayout", "B.didAppear"}));
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(b->view()->superview(), w);
}

TEST_F(ViewControllerTest, AutomaticForwardingFollowsContainmentAndTheParent) {
    auto parent = rec("P", log);
    auto w = showInWindow(parent);
    auto child = rec("C", log);
    // Throws away the lines logged while the parent was shown, so the next check sees only the
    // containment calls.
    log->take();

    parent->addChild(child);
    parent->view()->addSubview(child->view());
    child->didMove(parent);
    // addChild logs willMove(P) first. Adding the child's view to a view that is on screen then
    // loads the child and makes it appear. skipLayoutOf drops the parent's layout lines that this
    // triggers.
    EXPECT_EQ(skipLayoutOf(log->take(), "P"), (Lines{"C.willMove(P)", "C.load", "C.willAppear", "C.willLayout",
                                                     "C.didLayout", "C.didAppear", "C.didMove(P)"}));
    EXPECT_EQ(child->parent(), parent);
    ASSERT_EQ(parent->children().size(), 1u);

    // The parent's own appearance reaches the child after the parent.
    w->setRootViewController(nullptr);
    // The child's calls are nested inside the parent's: parent will, child will, parent did, child
    // did.
    EXPECT_EQ(log->take(), (Lines{"P.willDisappear", "C.willDisappear", "P.didDisappear", "C.didDisappear"}));
    w->setRootViewController(parent);
    EXPECT_EQ(log->take(), (Lines{"P.willAppear", "C.willAppear", "P.willLayout", "P.didLayout", "P.didAppear",
                                  "C.didAppear"}));

    // Removing the child's view from the on-screen parent makes the child disappear, between
    // willMove(nil) and didMove(nil).
    child->willMove(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParent();
    EXPECT_EQ(log->take(), (Lines{"C.willMove(nil)", "C.willDisappear", "C.didDisappear", "C.didMove(nil)"}));
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(parent->children().empty());

    // A child whose view is not in the parent's view gets no appearance calls.
    auto hidden = rec("H", log);
    parent->addChild(hidden);
    hidden->didMove(parent);
    w->setRootViewController(nullptr);
    // H's view was never added to P's view, so P disappearing sends H nothing.
    EXPECT_EQ(log->take(), (Lines{"H.willMove(P)", "H.didMove(P)", "P.willDisappear", "P.didDisappear"}));
}

TEST_F(ViewControllerTest, ManualForwardingLeavesAppearanceToTheContainer) {
    auto container = rec("K", log, /*autoForward=*/false);
    auto w = showInWindow(container);
    log->take();
    auto child = rec("C", log);
    container->addChild(child);
    container->view()->addSubview(child->view());
    child->didMove(container);
    // With automatic forwarding off, the child's view loads when it is added, but no appearance
    // calls are sent.
    EXPECT_EQ(log->take(), (Lines{"C.willMove(K)", "C.load", "C.didMove(K)"}));

    w->setRootViewController(nullptr);
    w->setRootViewController(container);
    // rfind with position 0 checks for a "C." prefix, so this asserts that the window showing the
    // container again sent the child no non-layout calls.
    for (auto& line : skipLayoutOf(log->take(), "C")) EXPECT_EQ(line.rfind("C.", 0), std::string::npos) << line;

    // The drawer's bounce: prepared (begin appearing), then end, begin disappearing, end.
    child->beginAppearanceTransition(true, true);
    child->endAppearanceTransition();
    child->beginAppearanceTransition(false, false);
    child->endAppearanceTransition();
    EXPECT_EQ(log->take(), (Lines{"C.willAppear", "C.didAppear", "C.willDisappear", "C.didDisappear"}));

    // Calls that do not change the state do nothing.
    child->endAppearanceTransition();
    child->beginAppearanceTransition(false, false);
    child->beginAppearanceTransition(true, false);
    child->beginAppearanceTransition(true, false);
    child->endAppearanceTransition();
    child->endAppearanceTransition();
    EXPECT_EQ(log->take(), (Lines{"C.willAppear", "C.didAppear"}));

    // Turning round half-way: appearing, then disappearing before it ended.
    child->beginAppearanceTransition(false, true);
    child->beginAppearanceTransition(true, true);
    child->endAppearanceTransition();
    EXPECT_EQ(log->take(), (Lines{"C.willDisappear", "C.willAppear", "C.didAppear"}));
}

TEST_F(ViewControllerTest, SizeTransitionRunsAlongsideAtOnceAndCompletesOnTheClock) {
    struct Sizer : Rec {
        using Rec::Rec;
        void viewWillTransition(const gfx::Size& size, const std::shared_ptr<ui::TransitionCoordinator>& c) override {
            log->add(name + ".willTransition " + std::to_string(int(size.width)));
            c->animate([this](const ui::TransitionCoordinator& tc) { log->add(name + ".alongside " +
                                                                            std::to_string(tc.transitionDuration())); },
                       [this](const ui::TransitionCoordinator& tc) {
                           log->add(name + (tc.isCancelled() ? ".cancelled" : ".completed"));
                       });
            // The base call passes the transition on to children, which is why C is told after P.
            Rec::viewWillTransition(size, c);
        }
    };
    auto parent = std::make_shared<Sizer>("P", log);
    auto child = std::make_shared<Sizer>("C", log);
    parent->addChild(child);
    child->didMove(parent);
    log->take();

    parent->performSizeTransition({1024, 700}, 0.3);
    // Alongside blocks run only after every controller has been told, in the order they
    // registered; std::to_string prints the 0.3 duration as 0.300000.
    EXPECT_EQ(log->take(), (Lines{"P.willTransition 1024", "C.willTransition 1024", "P.alongside 0.300000",
                                  "C.alongside 0.300000"}));
    // 0.29 seconds is short of the 0.3 duration, so nothing completes; the next 0.02 takes the
    // total to 0.31 and completions fire.
    MainLoop::runFor(0.29);
    EXPECT_TRUE(log->take().empty());
    MainLoop::runFor(0.02);
    EXPECT_EQ(log->take(), (Lines{"P.completed", "C.completed"}));

    parent->performSizeTransition({500, 700}, 0);
    // The 6 lines are two willTransition, two alongside and two completed lines, all logged at
    // once.
    EXPECT_EQ(log->take().size(), 6u) << "without a duration everything runs at once";
}

TEST_F(ViewControllerTest, TitleFeedsTheNavigationItemAndMemoryWarningsReachChildren) {
    struct Warned : Rec {
        using Rec::Rec;
        void didReceiveMemoryWarning() override { log->add(name + ".memory"); }
    };
    auto p = std::make_shared<Warned>("P", log);
    auto c = std::make_shared<Warned>("C", log);
    p->setTitle(u"Notes");
    // Setting the title also updates the navigation item's title.
    EXPECT_EQ(p->navigationItem()->title, u"Notes");
    p->setTitle(u"Journal");
    EXPECT_EQ(p->navigationItem()->title, u"Journal");
    // The child is added without didMove and its view is never placed, yet it still gets the
    // warning after its parent.
    p->addChild(c);
    log->take();
    p->sendMemoryWarning();
    EXPECT_EQ(log->take(), (Lines{"P.memory", "C.memory"}));
    EXPECT_EQ(c->nextResponder(), p) << "a child without a placed view answers its parent";
}

}  // namespace
