/*
 * Exercises zendle's alert helpers: show, showSheet, showConfirm and showSettingsConfirm, plus
 * topCo and curKeyWindow, which choose the controller an alert is presented on. Each test starts
 * from a fixture with a fresh application and session window, a root controller, and string tables
 * that force zh-Hans, so localized button titles come from that table. Presentation and dismissal
 * are animated, so tests advance the main loop by set times before tapping or inspecting. A logged
 * error counts as the result when nothing can be shown.
 */
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Const/Options.h"
#include "Zendle/Helper/Alert.h"
#include "Zendle/Helper/Session.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

namespace {

using dispatch::MainLoop;
using gfx::Rect;
using ui::AlertActionStyle;
using ui::AlertControllerStyle;
using VC = std::shared_ptr<ui::ViewController>;

// Title and style of one alert action, compared as a whole so a test can match an alert's full
// button list in one expectation.
struct ActionShape {
    std::u16string title;
    AlertActionStyle style;
    bool operator==(const ActionShape&) const = default;
};

std::vector<ActionShape> shapeOf(const ui::AlertController& alert) {
    std::vector<ActionShape> out;
    for (auto& a : alert.actions()) out.push_back({a->title().value_or(u"<none>"), a->style()});
    return out;
}

// Reports every URL as openable and records it instead of opening it, so the settings test can see
// exactly which address was requested.
class RecordingOpener : public ui::URLOpener {
public:
    std::vector<std::string> opened;
    bool canOpen(const fnd::URL&) override { return true; }
    bool open(const fnd::URL& url) override {
        opened.push_back(url.absoluteString());
        return true;
    }
};

class AlertTest : public zendle_test::ManualClockTest {
protected:
    VC root = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<zendle_test::ScopedEnv> resources;
    zendle_test::LogCapture log;

    // The tables must be written before ZENDLE_RESOURCES points at them. The forced zh-Hans
    // setting is why a sheet's Cancel button reads from the zh-Hans table while caller-given
    // titles stay as passed.
    void SetUp() override {
        ManualClockTest::SetUp();
        const std::string tables = zendle_test::testHome() + "/alert-tables";
        zendle_test::writeLocTable(tables, "en", R"({"languageCode": "app", "OK": "OK", "Cancel": "Cancel", "Settings": "Settings"})");
        zendle_test::writeLocTable(tables, "zh-Hans", R"({"languageCode": "应用", "OK": "好", "Cancel": "取消", "Settings": "设置"})");
        resources = std::make_unique<zendle_test::ScopedEnv>("ZENDLE_RESOURCES", tables);
        fnd::UserDefaults::standard()->set(zendle::forceLocKey, std::string("zh-Hans"));
        ui::Application::resetSharedForTesting();
        // The shared session is cleared before the new window is given to Sessioner::shared(), so
        // no window from an earlier test is used as the presenting base.
        zendle::Sessioner::setShared(nullptr);
        window = std::make_shared<ui::Window>(Rect{0, 0, 400, 800});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        zendle::Sessioner::shared()->setWindow(window);
    }
    // Undoes SetUp roughly in reverse, so the forced language, the session and the environment
    // variable do not leak into the next test.
    void TearDown() override {
        fnd::UserDefaults::standard()->remove(zendle::forceLocKey);
        zendle::Sessioner::setShared(nullptr);
        ui::Application::resetSharedForTesting();
        resources.reset();
        ManualClockTest::TearDown();
    }
    // The alert the controller presents (null when it presents none or something else).
    static std::shared_ptr<ui::AlertController> alertOn(const VC& vc) {
        // dynamic_pointer_cast yields null both when nothing is presented and when the presented
        // controller is not an AlertController.
        return std::dynamic_pointer_cast<ui::AlertController>(vc->presentedViewController());
    }
    // Lets an animated presentation end (a user cannot tap before it has).
    static void settle() { MainLoop::runFor(0.5); }
};

// Called on the main thread, show presents at once, before returning. The single button gets the
// default style and only closes the alert; runFor(1) gives the dismissal time to finish.
TEST_F(AlertTest, OneButtonAlertWithATitleOnly) {
    zendle::show(u"Saved", std::nullopt, u"OK");
    auto alert = alertOn(root);
    ASSERT_NE(alert, nullptr) << "presented inside the call on the main thread";
    EXPECT_EQ(alert->alertTitle(), std::optional<std::u16string>(u"Saved"));
    EXPECT_EQ(alert->message, std::nullopt);
    EXPECT_EQ(alert->preferredStyle(), AlertControllerStyle::alert);
    EXPECT_EQ(shapeOf(*alert), (std::vector<ActionShape>{{u"OK", AlertActionStyle::defaultStyle}}));
    settle();
    EXPECT_TRUE(alert->tapAction(0));
    MainLoop::runFor(1);
    EXPECT_EQ(root->presentedViewController(), nullptr) << "the button only dismisses";
}

// With neither title nor message, nothing is presented and one error is logged. With no session
// window and no key window, both show and showSheet find no controller and log once each, hence
// the count of 2.
TEST_F(AlertTest, NothingToShowOrNowhereToShowItIsReported) {
    zendle::show(std::nullopt, std::nullopt, u"OK");
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(log.count("er: alert with both title & msg nil"), 1u);

    zendle::Sessioner::shared()->setWindow(nullptr);  // and no key window either
    zendle::show(u"T", u"M", u"OK");
    zendle::showSheet(u"T", std::nullopt, AlertControllerStyle::alert, true, nullptr, {}, {}, nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(log.count("er: alert without topCo"), 2u);
}

// Off the main thread, show only queues the presentation; MainLoop::drain runs it.
TEST_F(AlertTest, ACallFromABackgroundThreadShowsLaterOnMain) {
    std::thread t([] { zendle::show(u"T", u"M", u"OK"); });
    t.join();
    EXPECT_EQ(root->presentedViewController(), nullptr) << "the call returned before the alert existed";
    MainLoop::drain();
    auto alert = alertOn(root);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message, std::optional<std::u16string>(u"M"));
}

TEST_F(AlertTest, SheetWithCancelListsCancelFirstAndRunsTheBlocks) {
    std::vector<std::string> ran;
    // Blocks run once the alert has begun to go away.
    auto note = [&](const std::string& name) {
        return [&ran, name, root = root] {
            auto shown = root->presentedViewController();
            ran.push_back(name + (shown && shown->isBeingDismissed() ? " (dismissing)" : ""));
        };
    };
    // Presents a fresh sheet and lets it settle, so the three taps below each hit a new alert.
    auto sheet = [&] {
        zendle::showSheet(u"Photo", u"Pick", AlertControllerStyle::alert, true, note("cancel"),
                          {{u"Save", AlertActionStyle::defaultStyle, note("save")},
                           {u"Delete", AlertActionStyle::destructive, nullptr}},
                          Rect{1, 2, 3, 4}, nullptr);
        settle();
        return alertOn(root);
    };
    auto alert = sheet();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), std::optional<std::u16string>(u"Photo"));
    EXPECT_EQ(alert->message, std::optional<std::u16string>(u"Pick"));
    // Cancel is passed as a flag, not an action, yet it comes first, takes the cancel style, and
    // takes its title from the zh-Hans table.
    EXPECT_EQ(shapeOf(*alert), (std::vector<ActionShape>{{u"取消", AlertActionStyle::cancel},
                                                         {u"Save", AlertActionStyle::defaultStyle},
                                                         {u"Delete", AlertActionStyle::destructive}}));
    // The rect is ignored for the alert style: only an action sheet on the pad gets a popover.
    EXPECT_EQ(alert->popoverPresentationController(), nullptr) << "an alert is no popover";
    alert->tapAction(0);
    MainLoop::runFor(1);
    sheet()->tapAction(1);
    MainLoop::runFor(1);
    sheet()->tapAction(2);
    MainLoop::runFor(1);
    // Delete has a null block, so its tap records nothing; the two entries show cancel and save
    // running while their alert was dismissing.
    EXPECT_EQ(ran, (std::vector<std::string>{"cancel (dismissing)", "save (dismissing)"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(AlertTest, ActionSheetOnThePadIsAnchoredInTheBaseControllersView) {
    // Anchoring is only checked when the main screen reports the pad idiom.
    ASSERT_EQ(ui::Screen::main()->traitCollection().userInterfaceIdiom, ui::UserInterfaceIdiom::pad);
    auto base = std::make_shared<ui::ViewController>();
    // The sheet is given base explicitly, so it is presented on base rather than on the top
    // controller found by topCo.
    root->present(base, false);
    zendle::showSheet(std::nullopt, std::nullopt, AlertControllerStyle::actionSheet, false, nullptr,
                      {{u"Share", AlertActionStyle::defaultStyle, nullptr}}, Rect{10, 20, 30, 40}, base);
    auto alert = alertOn(base);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->preferredStyle(), AlertControllerStyle::actionSheet);
    auto popover = alert->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->sourceView.lock(), base->view());
    EXPECT_EQ(popover->sourceRect, (Rect{10, 20, 30, 40}));
}

TEST_F(AlertTest, ConfirmationsPrefixTheMessageAndOrderTheButtons) {
    int first = 0, second = 0;
    zendle::showConfirm(u"Delete?", std::nullopt, false, u"No", u"Yes", [&] { ++first; }, [&] { ++second; });
    auto alert = alertOn(root);
    ASSERT_NE(alert, nullptr);
    // A null message stays null instead of becoming the line feed that a non-null message gets as
    // a prefix.
    EXPECT_EQ(alert->message, std::nullopt) << "no lone line feed";
    EXPECT_EQ(alert->preferredStyle(), AlertControllerStyle::alert);
    EXPECT_EQ(shapeOf(*alert), (std::vector<ActionShape>{{u"No", AlertActionStyle::defaultStyle},
                                                         {u"Yes", AlertActionStyle::defaultStyle}}));
    settle();
    alert->tapAction(1);
    // The second button's block has already run inside tapAction, before any main-loop time
    // passes, while the first block stays untouched.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    MainLoop::runFor(1);

    zendle::showConfirm(u"Delete?", u"M", true, u"No", u"Yes", nullptr, nullptr);
    alert = alertOn(root);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message, std::optional<std::u16string>(u"\nM"));
    // The true flag switches to an action sheet and makes the second button destructive.
    EXPECT_EQ(alert->preferredStyle(), AlertControllerStyle::actionSheet);
    EXPECT_EQ(alert->actions().at(1)->style(), AlertActionStyle::destructive);
    auto popover = alert->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    const Rect screen = ui::Screen::main()->bounds();
    // Anchored to root's view in a strip 60 high starting at the bottom edge of the screen: for a
    // screen 400 × 800 the rect is {0, 800, 400, 60}.
    EXPECT_EQ(popover->sourceRect, (Rect{0, screen.size.height, screen.size.width, 60}));
    EXPECT_EQ(popover->sourceView.lock(), root->view());
}

TEST_F(AlertTest, SettingsConfirmationOpensTheSettingsPage) {
    auto opener = std::make_shared<RecordingOpener>();
    ui::Application::shared()->setURLOpener(opener);
    zendle::showSettingsConfirm(u"Photos", u"Allow access");
    auto alert = alertOn(root);
    ASSERT_NE(alert, nullptr);
    // Both titles come from the zh-Hans table, the first being OK and the second Settings.
    EXPECT_EQ(shapeOf(*alert), (std::vector<ActionShape>{{u"好", AlertActionStyle::defaultStyle},
                                                         {u"设置", AlertActionStyle::defaultStyle}}));
    settle();
    alert->tapAction(0);
    MainLoop::runFor(1);
    // The first button only dismisses; no URL is opened.
    EXPECT_TRUE(opener->opened.empty());
    zendle::showSettingsConfirm(u"Photos", u"Allow access");
    settle();
    ASSERT_NE(alertOn(root), nullptr);
    ASSERT_NE(alertOn(root), alert);
    alertOn(root)->tapAction(1);
    MainLoop::drain();
    // The settings button asks the application's URL opener for openSettingsURLString, which
    // arrives only after the main queue drains.
    EXPECT_EQ(opener->opened, (std::vector<std::string>{ui::Application::openSettingsURLString}));
}

TEST_F(AlertTest, TopCoStartsAtTheFirstScreenOfTheStackAndFollowsPresentations) {
    auto first = std::make_shared<ui::ViewController>();
    auto nav = std::make_shared<ui::NavigationController>(first);
    window->setRootViewController(nav);
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    // Inside a navigation controller, topCo starts at the first screen of the stack, not at the
    // two pushed on top of it.
    EXPECT_EQ(zendle::topCo(), first);

    zendle::show(u"One", std::nullopt, u"OK");
    auto one = alertOn(first);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(zendle::topCo(), one);
    zendle::show(u"Two", std::nullopt, u"OK");
    auto two = alertOn(one);
    // topCo then follows presentations, so a second alert stacks on the first instead of waiting
    // for it.
    ASSERT_NE(two, nullptr) << "presented on top of the alert already showing";
    EXPECT_EQ(two->alertTitle(), std::optional<std::u16string>(u"Two"));
    EXPECT_EQ(zendle::topCo(), two);

    window->setRootViewController(std::make_shared<ui::NavigationController>());
    // A navigation controller with no screens gives no top controller, just as a null root does.
    EXPECT_EQ(zendle::topCo(), nullptr) << "an empty stack";
    window->setRootViewController(nullptr);
    EXPECT_EQ(zendle::topCo(), nullptr);
}

// Without a session window, topCo falls back to the key window, but only once that window's scene
// is in the foregroundActive state.
TEST_F(AlertTest, WithoutASessionWindowTheKeyWindowServes) {
    zendle::Sessioner::shared()->setWindow(nullptr);
    EXPECT_EQ(zendle::topCo(), nullptr);
    auto app = ui::Application::shared();
    auto scene = app->connectScene();
    auto keyRoot = std::make_shared<ui::ViewController>();
    auto key = std::make_shared<ui::Window>(Rect{0, 0, 300, 300});
    key->setRootViewController(keyRoot);
    key->setWindowScene(scene);
    key->makeKeyAndVisible();
    EXPECT_EQ(zendle::topCo(), nullptr) << "the scene is not active yet";
    app->setSceneActivationState(scene, ui::SceneActivationState::foregroundActive);
    EXPECT_EQ(zendle::curKeyWindow(), key);
    EXPECT_EQ(zendle::topCo(), keyRoot);
}

}  // namespace
