/*
 * Tests the VC+.h helpers for view controllers. They cover embedding a child with a fade-in and
 * removing it after a fade-out, and dismissing a controller by pop or by dismissal depending on
 * how it is shown. They also cover the safe-area frame, focusing the first text input, and
 * content-inset updates inside an animation. The fixture puts a root controller into a visible 400
 * x 800 window on a manual clock. counter() counts completions, so a test can check that a
 * completion runs once and only after its time has passed. Child records its containment
 * callbacks, and fade() reads a layer's opacity animation.
 */
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Ext/VC+.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

namespace {

using dispatch::MainLoop;
using gfx::EdgeInsets;
using gfx::Rect;
using Lines = std::vector<std::string>;

// Records its containment calls.
class Child : public ui::ViewController {
public:
    // Containment callbacks in the order received, one string each.
    Lines calls;

protected:
    // A null parent marks a move out of the parent rather than into one.
    void willMoveToParent(const std::shared_ptr<ui::ViewController>& p) override {
        calls.push_back(p ? "willMove(parent)" : "willMove(nil)");
    }
    void didMoveToParent(const std::shared_ptr<ui::ViewController>& p) override {
        calls.push_back(p ? "didMove(parent)" : "didMove(nil)");
    }
};

class VCExtTest : public zendle_test::ManualClockTest {
protected:
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<Child> child = std::make_shared<Child>();
    std::shared_ptr<ui::Window> window;
    int completions = 0;

    void SetUp() override {
        ManualClockTest::SetUp();
        window = std::make_shared<ui::Window>(Rect{0, 0, 400, 800});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    std::function<void()> counter() {
        return [this] { ++completions; };
    }
    // Null when the view's layer has no animation under the key opacity.
    static const ui::Animation* fade(const std::shared_ptr<ui::View>& v) { return v->layer().animation("opacity"); }
};

// ---- Embedding and removal ----

TEST_F(VCExtTest, EmbeddingFadesTheChildIntoTheReceiversView) {
    // By default the child goes into root's own view with autoresizing translation on. Alpha
    // already reads 1 while the 0.2 s opacity animation plays.
    zendle::addChildCo(root, child);
    auto v = child->view();
    EXPECT_EQ(child->parent(), root);
    EXPECT_EQ(v->superview(), root->view());
    EXPECT_EQ(child->calls, (Lines{"willMove(parent)", "didMove(parent)"}));
    EXPECT_DOUBLE_EQ(v->alpha(), 1);
    ASSERT_NE(fade(v), nullptr);
    EXPECT_DOUBLE_EQ(fade(v)->duration, 0.2);
    EXPECT_TRUE(v->translatesAutoresizingMaskIntoConstraints());
}

TEST_F(VCExtTest, EmbeddingWithConstraintsSwitchesTheViewAndAddsNoConstraint) {
    auto base = std::make_shared<ui::View>(Rect{0, 0, 100, 100});
    root->view()->addSubview(base);
    // The last argument true switches off the view's autoresizing translation, yet neither view
    // gains a constraint.
    zendle::addChildCo(root, child, base, true);
    EXPECT_EQ(child->view()->superview(), base);
    EXPECT_FALSE(child->view()->translatesAutoresizingMaskIntoConstraints());
    EXPECT_TRUE(base->constraints().empty());
    EXPECT_TRUE(child->view()->constraints().empty());
}

TEST_F(VCExtTest, EmbeddingWithoutConstraintsKeepsAViewAlreadyInTheBase) {
    auto base = std::make_shared<ui::View>(Rect{0, 0, 300, 300});
    root->view()->addSubview(base);
    auto v = child->view();
    v->setFrame({5, 6, 70, 80});
    // v is already base's first subview; embedding must leave it in place rather than add it
    // again.
    base->addSubview(v);
    base->addSubview(std::make_shared<ui::View>());
    zendle::addChildCo(root, child, base, false);
    ASSERT_EQ(base->subviews().size(), 2u);
    EXPECT_EQ(base->subviews()[0], v) << "not added again (which would move it to the front)";
    EXPECT_EQ(v->frame(), (Rect{5, 6, 70, 80}));

    // A view in another superview moves to the base; its frame stays.
    auto other = std::make_shared<Child>();
    auto ov = other->view();
    ov->setFrame({1, 2, 3, 4});
    root->view()->addSubview(ov);
    zendle::addChildCo(root, other, base, false);
    EXPECT_EQ(ov->superview(), base);
    EXPECT_EQ(ov->frame(), (Rect{1, 2, 3, 4}));
}

TEST_F(VCExtTest, EmbeddingFromABackgroundThreadHappensLaterOnMain) {
    // Off the main thread, addChildCo returns before doing anything; drain then runs the queued
    // work.
    std::thread t([&] { zendle::addChildCo(root, child); });
    t.join();
    EXPECT_EQ(child->parent(), nullptr) << "the call returned before the work";
    MainLoop::drain();
    EXPECT_EQ(child->parent(), root);
    EXPECT_EQ(child->view()->superview(), root->view());
}

TEST_F(VCExtTest, RemovalFadesOutThenLeavesAfterTheFade) {
    zendle::addChildCo(root, child);
    // Lets the 0.2 s fade-in finish and clears its callbacks, so only the removal's callbacks are
    // checked.
    MainLoop::runFor(0.3);
    child->calls.clear();
    zendle::removeFromParentCo(child);
    auto v = child->view();
    EXPECT_DOUBLE_EQ(v->alpha(), 0);
    ASSERT_NE(fade(v), nullptr);
    EXPECT_DOUBLE_EQ(fade(v)->duration, 0.2);
    // 0.19 s and then 0.02 s bracket the 0.2 s fade-out: the child stays attached until it ends,
    // then leaves with will and did move to nil.
    MainLoop::runFor(0.19);
    EXPECT_EQ(child->parent(), root);
    EXPECT_EQ(v->superview(), root->view());
    MainLoop::runFor(0.02);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(v->superview(), nullptr);
    EXPECT_EQ(child->calls, (Lines{"willMove(nil)", "didMove(nil)"}));
}

// ---- Dismissal ----

TEST_F(VCExtTest, APushedScreenIsPoppedAndTheCompletionWaitsForThePop) {
    auto a = std::make_shared<ui::ViewController>();
    auto b = std::make_shared<ui::ViewController>();
    auto nav = std::make_shared<ui::NavigationController>(a);
    window->setRootViewController(nav);
    nav->pushViewController(b, false);
    // b sits on a navigation stack, so it is popped; the stack drops to a at once, while the
    // completion waits for the 0.3 s pop.
    zendle::dismissCo(b, false, counter());
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{a}));
    MainLoop::runFor(0.29);
    EXPECT_EQ(completions, 0);
    MainLoop::runFor(0.02);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(b->parent(), nullptr);
}

TEST_F(VCExtTest, APresentedNavigationIsDismissedNotPopped) {
    auto first = std::make_shared<ui::ViewController>();
    auto second = std::make_shared<ui::ViewController>();
    auto nav = std::make_shared<ui::NavigationController>(first);
    // nav is presented, so dismissing its controllers should dismiss nav itself rather than pop.
    root->present(nav, false);
    nav->pushViewController(second, false);
    // Called on the root of the stack, and on the navigation controller itself (which hands
    // the call to its top controller).
    for (auto receiver : {std::shared_ptr<ui::ViewController>(first), std::shared_ptr<ui::ViewController>(nav)}) {
        SCOPED_TRACE(receiver == nav ? "navigation controller" : "root of the stack");
        // The first pass dismisses nav, so the second pass presents it again before calling.
        if (!root->presentedViewController()) root->present(nav, false);
        completions = 0;
        zendle::dismissCo(receiver, false, counter());
        EXPECT_EQ(nav->viewControllers().size(), 2u) << "nothing popped";
        EXPECT_EQ(completions, 0);
        MainLoop::runFor(1);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
}

TEST_F(VCExtTest, ModalAndPlainControllersDismissThemselves) {
    for (bool isModal : {true, false}) {
        SCOPED_TRACE(isModal);
        auto shown = std::make_shared<ui::ViewController>();
        root->present(shown, false);
        completions = 0;
        // With either value of the flag, a presented controller goes away animated and the
        // completion runs after the animation.
        zendle::dismissCo(shown, isModal, counter());
        EXPECT_TRUE(shown->isBeingDismissed()) << "animated: still going away";
        EXPECT_EQ(completions, 0);
        MainLoop::runFor(1);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
}

TEST_F(VCExtTest, AnEmptyNavigationControllerDoesNothing) {
    // A navigation controller with no controllers: dismissCo neither dismisses it nor calls the
    // completion back.
    auto nav = std::make_shared<ui::NavigationController>();
    root->present(nav, false);
    zendle::dismissCo(nav, false, counter());
    MainLoop::runFor(2);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(root->presentedViewController(), nav);
}

// ---- Frames, focus, insets ----

TEST_F(VCExtTest, SafeFrameIsTheViewLessItsSafeAreaInsets) {
    auto vc = std::make_shared<ui::ViewController>();
    vc->view()->setFrame({0, 0, 400, 800});
    // Insets of 20, 10, 30 and 5 give the origin {10, 20} and the size {400 − 10 − 5, 800 − 20 −
    // 30} = {385, 750}.
    vc->view()->setSafeAreaInsetsFromContainer({20, 10, 30, 5});
    EXPECT_EQ(zendle::safeFrame(*vc), (Rect{10, 20, 385, 750}));
    vc->view()->setSafeAreaInsetsFromContainer({});
    EXPECT_EQ(zendle::safeFrame(*vc), (Rect{0, 0, 400, 800}));
}

TEST_F(VCExtTest, FocusGoesToTheFirstDirectTextInput) {
    auto vc = std::make_shared<ui::ViewController>();
    root->present(vc, false);
    auto holder = std::make_shared<ui::View>();
    auto deep = std::make_shared<ui::TextField>();
    holder->addSubview(deep);
    auto first = std::make_shared<ui::TextView>(Rect{0, 0, 100, 100});
    auto second = std::make_shared<ui::TextField>();
    vc->view()->addSubview(holder);
    vc->view()->addSubview(first);
    vc->view()->addSubview(second);
    // deep sits inside holder, not directly in the view, so first, the first direct text input,
    // takes focus.
    zendle::focusFirstTextInput(*vc);
    EXPECT_TRUE(first->isFirstResponder());
    EXPECT_FALSE(deep->isFirstResponder());

    // A controller whose view itself takes text.
    auto editor = std::make_shared<ui::ViewController>();
    auto field = std::make_shared<ui::TextField>();
    // A controller whose view is itself a text field.
    editor->setView(field);
    vc->present(editor, false);
    zendle::focusFirstTextInput(*editor);
    EXPECT_TRUE(field->isFirstResponder());

    // fullScreen sets the modal presentation style to full screen.
    zendle::fullScreen(*vc);
    EXPECT_EQ(vc->modalPresentationStyle(), ui::ModalPresentationStyle::fullScreen);
}

TEST_F(VCExtTest, FocusInAnAlertLooksOnlyAtItsContentsFirstSubview) {
    auto alert = std::make_shared<ui::AlertController>(u"T", std::nullopt, ui::AlertControllerStyle::alert);
    auto content = std::make_shared<ui::ViewController>();
    // The alert's content controller's view is where the search looks.
    alert->contentViewController = content;
    root->present(alert, false);
    alert->view()->addSubview(content->view());
    auto field = std::make_shared<ui::TextField>();
    content->view()->addSubview(field);
    zendle::focusFirstTextInput(*alert);
    EXPECT_TRUE(field->isFirstResponder());

    // A first subview that takes no text: nothing else is tried.
    field->resignFirstResponder();
    // A plain view at index 0 pushes the field to second place, where the search does not look.
    content->view()->insertSubview(std::make_shared<ui::View>(), 0);
    zendle::focusFirstTextInput(*alert);
    EXPECT_FALSE(field->isFirstResponder());
}

// Notes whether inset changes arrive inside an animation block.
class InsetWatcher : public ui::ScrollViewDelegate {
public:
    std::vector<bool> animatedChanges;
    // Records, for each inset change, whether it arrived inside an animation block.
    void scrollViewDidChangeAdjustedContentInset(ui::ScrollView&) override {
        animatedChanges.push_back(ui::isInsideAnimationBlock());
    }
};

TEST_F(VCExtTest, ContentInsetChangesAreAnimatedAndRepeatsIgnored) {
    auto sv = std::make_shared<ui::ScrollView>(Rect{0, 0, 300, 500});
    sv->setContentSize({300, 2000});
    sv->setContentOffset({0, 100});
    auto watcher = std::make_shared<InsetWatcher>();
    sv->setDelegate(watcher);
    // With both flags true the change comes inside an animation block, heard once by the delegate,
    // and the offset stays at 100.
    zendle::updateContentInset(*sv, true, true, {40, 0, 60, 0});
    EXPECT_EQ(sv->contentInset(), (EdgeInsets{40, 0, 60, 0}));
    EXPECT_EQ(watcher->animatedChanges, (std::vector<bool>{true}));
    EXPECT_EQ(sv->contentOffset(), (gfx::Point{0, 100})) << "the offset is left alone";
    // The same insets again cause no second change.
    zendle::updateContentInset(*sv, true, true, {40, 0, 60, 0});
    EXPECT_EQ(watcher->animatedChanges.size(), 1u);
}

}  // namespace
