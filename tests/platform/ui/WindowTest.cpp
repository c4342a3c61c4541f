/*
 * Tests Window in three areas: the first responder held by the window, trait changes passed down
 * to the views whose traits change, and key-window handling, the root view controller and the
 * per-frame layoutAndTick under a manual clock. Field always accepts first responder, refuses to
 * resign while holdOn is set, and logs responder and trait callbacks, so tests compare exact call
 * sequences.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

namespace {

using gfx::InterfaceStyle;
using gfx::Rect;

// A view that can take the first responder (or refuse to give it up) and logs what it hears.
class Field : public ui::View {
public:
    Field(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    bool canBecomeFirstResponder() const override { return true; }
    // Refusing to resign lets a test pin the first responder in place.
    bool canResignFirstResponder() const override { return !holdOn; }
    void didBecomeFirstResponder() override { log_->push_back(name_ + " became"); }
    void didResignFirstResponder() override { log_->push_back(name_ + " resigned"); }
    // Logs previous and current style, as in "outer traits light->dark".
    void traitCollectionDidChange(const ui::TraitCollection* previous) override {
        log_->push_back(name_ + " traits " + style(previous->userInterfaceStyle) + "->" +
                        style(traitCollection().userInterfaceStyle));
    }
    bool holdOn = false;

private:
    static std::string style(InterfaceStyle s) {
        return s == InterfaceStyle::dark ? "dark" : s == InterfaceStyle::light ? "light" : "unspecified";
    }
    std::string name_;
    std::vector<std::string>* log_;
};

TEST(Window, FirstResponderSwitchesThroughTheWindow) {
    std::vector<std::string> log;
    auto window = ui::make<ui::Window>(Rect(0, 0, 300, 300));
    auto box = ui::make<ui::View>(Rect(0, 0, 300, 300));
    auto a = std::make_shared<Field>("a", &log);
    auto b = std::make_shared<Field>("b", &log);
    auto loose = std::make_shared<Field>("loose", &log);
    window->addSubview(box);
    box->addSubview(a);
    box->addSubview(b);

    // loose is in no window; box is in one but keeps the default refusal.
    EXPECT_FALSE(loose->becomeFirstResponder());  // in no window
    EXPECT_FALSE(box->becomeFirstResponder());    // cannot become
    EXPECT_TRUE(a->becomeFirstResponder());
    EXPECT_TRUE(a->isFirstResponder());
    EXPECT_EQ(window->firstResponder(), a);
    EXPECT_TRUE(b->becomeFirstResponder());
    // On a switch the old responder resigns after the new one is accepted but before it becomes.
    EXPECT_EQ(log, (std::vector<std::string>{"a became", "a resigned", "b became"}));
    EXPECT_FALSE(a->isFirstResponder());

    // A first responder that will not resign keeps its place, unless forced.
    b->holdOn = true;
    EXPECT_FALSE(a->becomeFirstResponder());
    EXPECT_FALSE(b->resignFirstResponder());
    // Clearing through the window also asks the current responder to resign, so holdOn blocks it.
    EXPECT_FALSE(window->setFirstResponder(nullptr));
    EXPECT_EQ(window->firstResponder(), b);
    // endEditing(true) acts only on a first responder inside the receiver; b is not inside a, so
    // nothing changes and it still returns true.
    EXPECT_TRUE(a->endEditing(true));  // not inside a: nothing to do
    EXPECT_EQ(window->firstResponder(), b);
    // b lies inside box, so forcing takes it off despite holdOn.
    EXPECT_TRUE(box->endEditing(true));
    EXPECT_EQ(window->firstResponder(), nullptr);
    b->holdOn = false;

    // Leaving the window gives the first responder up.
    log.clear();
    EXPECT_TRUE(a->becomeFirstResponder());
    // Taking the ancestor out of the window makes a resign.
    box->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a became", "a resigned"}));

    // The responder chain: view, superview, window, then the application.
    EXPECT_EQ(a->nextResponder(), box);
    window->addSubview(box);
    EXPECT_EQ(box->nextResponder(), window);
    EXPECT_NE(window->nextResponder(), nullptr);
}

TEST(Window, TraitChangesReachTheViewsWhoseTraitsChanged) {
    std::vector<std::string> log;
    auto window = ui::make<ui::Window>(Rect(0, 0, 300, 300));
    auto outer = std::make_shared<Field>("outer", &log);
    auto inner = std::make_shared<Field>("inner", &log);
    auto pinned = std::make_shared<Field>("pinned", &log);
    window->addSubview(outer);
    outer->addSubview(inner);
    outer->addSubview(pinned);
    pinned->setOverrideUserInterfaceStyle(InterfaceStyle::light);
    log.clear();

    ui::TraitCollection dark;
    dark.userInterfaceStyle = InterfaceStyle::dark;
    window->setSystemTraits(dark);
    // pinned overrides its style to light, so it neither changes nor hears; the others start
    // light, per the log.
    EXPECT_EQ(log, (std::vector<std::string>{"outer traits light->dark", "inner traits light->dark"}));
    EXPECT_EQ(inner->traitCollection().userInterfaceStyle, InterfaceStyle::dark);
    EXPECT_EQ(pinned->traitCollection().userInterfaceStyle, InterfaceStyle::light);

    log.clear();
    // The window's own override takes precedence over the system traits.
    window->setOverrideUserInterfaceStyle(InterfaceStyle::light);
    EXPECT_EQ(window->windowTraits().userInterfaceStyle, InterfaceStyle::light);
    EXPECT_EQ(log, (std::vector<std::string>{"outer traits dark->light", "inner traits dark->light"}));

    // Moving into a window of other traits tells the moved views.
    auto night = ui::make<ui::Window>(Rect(0, 0, 100, 100));
    night->setSystemTraits(dark);
    log.clear();
    // inner leaves a window overridden to light for one with dark system traits.
    night->addSubview(inner);
    EXPECT_EQ(log, (std::vector<std::string>{"inner traits light->dark"}));
    log.clear();
    window->setSystemTraits(dark);  // the window's own override still wins: no change
    EXPECT_TRUE(log.empty());
}

class WindowClockTest : public zendle_test::ManualClockTest {};

TEST_F(WindowClockTest, KeyWindowRootControllerAndLayoutAndTick) {
    auto first = ui::make<ui::Window>(ui::Screen::main()->bounds());
    auto second = ui::make<ui::Window>(Rect(0, 0, 200, 100));
    // Windows start hidden until makeKeyAndVisible.
    EXPECT_TRUE(first->isHidden());
    auto vc = std::make_shared<ui::ViewController>();
    first->setRootViewController(vc);
    EXPECT_EQ(first->rootViewController(), vc);
    first->makeKeyAndVisible();
    EXPECT_FALSE(first->isHidden());
    EXPECT_TRUE(first->isKeyWindow());
    ASSERT_TRUE(vc->isViewLoaded());
    EXPECT_EQ(vc->view()->window(), first);
    // makeKeyAndVisible loads the root controller's view and places it in the window, sized to the
    // window's bounds.
    EXPECT_EQ(vc->view()->frame(), first->bounds());
    // Only one window is key at a time, so second takes it from first.
    second->makeKeyAndVisible();
    EXPECT_FALSE(first->isKeyWindow());
    EXPECT_TRUE(second->isKeyWindow());

    // Each frame: layout, then the layers' clocks.
    auto v = ui::make<ui::View>(Rect(0, 0, 10, 10));
    second->addSubview(v);
    // The 0.2 s alpha animation exists after one tick; once the manual clock runs 0.25 s it has
    // finished and the next tick removes it.
    ui::animate(0.2, [&] { v->setAlpha(0); });
    EXPECT_TRUE(second->needsLayout());
    second->layoutAndTick();
    EXPECT_FALSE(second->needsLayout());
    EXPECT_NE(v->layer().animation("opacity"), nullptr);
    dispatch::MainLoop::runFor(0.25);
    second->layoutAndTick();
    EXPECT_EQ(v->layer().animation("opacity"), nullptr);

    // Between windows, points go through their places on the screen.
    second->setFrame({100, 50, 200, 100});
    // The expected value adds second's new origin (100, 50) to (5, 5).
    EXPECT_EQ(v->convertPointTo({5, 5}, first.get()), gfx::Point(105, 55));
}

}  // namespace
