// Host windows: the pump, pointer, wheel, keys, text input, sizes, focus and closing,
// driven with real Qt events on the offscreen platform.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/host/Host.h"
#include "platform/host/HostWindow.h"
#include "platform/host/MainLoopPump.h"
#include "platform/host/Synthetic.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyCommand.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Scene.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "tests/platform/host/HostTestSupport.h"

using host::synthetic::MouseAction;
using host_test::whiteWindow;

namespace {

// Wraps host::processEventsUntil with a fixed limit of 5; callers ASSERT on the returned bool, so
// a condition that never becomes true fails the test instead of letting it carry on.
bool processUntil(const std::function<bool()>& done) { return host::processEventsUntil(done, 5); }

class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts from a fresh shared Application and an empty main queue, so a delegate,
        // scene or item left by an earlier test cannot act during this one.
        ui::Application::resetSharedForTesting();
        dispatch::MainLoop::drain();
    }
    // Draining at the end runs any still-queued items while the test's locals exist; many of the
    // posted blocks capture those locals by reference.
    void TearDown() override { dispatch::MainLoop::drain(); }
};

TEST_F(HostWindowTest, PumpRunsMainItemsPostedFromAnotherThread) {
    host::MainLoopPump pump;
    std::atomic<int> ran{0};
    std::atomic<int> offMain{0};
    int hooks = 0;
    pump.setAfterPump([&] { ++hooks; });
    // The worker only posts. Each block bumps offMain if it finds itself off the main thread, and
    // the test expects that count to stay 0.
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i)
            dispatch::Queue::main()->async([&] {
                if (!dispatch::isMainThread()) ++offMain;
                ++ran;
            });
    });
    worker.join();
    // All 20 blocks are posted before the worker is joined, so once ran reaches 20 the pump has
    // run them all. itemsRun is compared with GE because other main-queue items may also have gone
    // through the pump.
    ASSERT_TRUE(processUntil([&] { return ran.load() == 20; }));
    EXPECT_EQ(offMain.load(), 0);
    EXPECT_GE(pump.itemsRun(), 20u);
    EXPECT_GE(hooks, 1);

    // A delayed item: the pump arms its timer for the deadline, which runs it.
    bool late = false;
    dispatch::Queue::main()->asyncAfter(0.05, [&] { late = true; });
    // Pumping runs nothing yet because the item is not due. Instead it arms the deadline timer,
    // with an interval no longer than the 0.05 delay expressed as 50.
    pump.pumpNow();
    EXPECT_TRUE(pump.deadlineTimerActive());
    EXPECT_LE(pump.deadlineTimerInterval(), 50);
    ASSERT_TRUE(processUntil([&] { return late; }));
}

TEST_F(HostWindowTest, MousePressAndReleaseReachAButton) {
    auto window = whiteWindow(200, 100);
    auto button = std::make_shared<ui::Button>(gfx::Rect{20, 20, 80, 40});
    int inside = 0, outside = 0;
    button->addTarget([&](ui::Control&, const ui::Event*) { ++inside; }, ui::ControlEvent::touchUpInside);
    button->addTarget([&](ui::Control&, const ui::Event*) { ++outside; }, ui::ControlEvent::touchUpOutside);
    window->addSubview(button);
    host::HostWindow hw(window);
    hw.show();

    // (40, 40) lies inside the button frame, which spans x 20 to 100 and y 20 to 60, so the press
    // lands on it and highlights it.
    EXPECT_TRUE(host::synthetic::mouse(hw, MouseAction::press, {40, 40}));
    EXPECT_TRUE(button->isHighlighted());
    // (45, 42) is still inside the frame, so the release counts as touchUpInside.
    host::synthetic::mouse(hw, MouseAction::move, {45, 42});
    host::synthetic::mouse(hw, MouseAction::release, {45, 42});
    EXPECT_EQ(inside, 1);
    EXPECT_FALSE(button->isHighlighted());

    // Dragged far away before release: no tap.
    host::synthetic::mouse(hw, MouseAction::press, {40, 40});
    // (190, 95) is inside the 200 x 100 window but outside the button, so the release fires
    // touchUpOutside and not touchUpInside.
    host::synthetic::mouse(hw, MouseAction::move, {190, 95});
    host::synthetic::mouse(hw, MouseAction::release, {190, 95});
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(outside, 1);

    // Other buttons do not touch.
    EXPECT_FALSE(host::synthetic::rightClick(hw, {40, 40}));
    // rightClick returns false, meaning the event went unhandled, and the button's highlight stays
    // off.
    EXPECT_FALSE(button->isHighlighted());
}

// A view that can take focus and offers its own Command-F.
class FocusView : public ui::View {
public:
    using View::View;
    int finds = 0;
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override {
        // keyCommands is const but the command's action must change finds, so the block captures a
        // non-const pointer to this view.
        auto self = const_cast<FocusView*>(this);
        return {ui::KeyCommand::make(u"Find Here", "f", ui::KeyModifierCommand, [self](const ui::KeyCommand&) { ++self->finds; })};
    }
};

class MenuDelegate : public ui::ApplicationDelegate {
public:
    std::vector<std::string> performed;
    void buildMenu(ui::MenuBuilder& builder) override {
        // record(name) makes an action that appends name to performed, so each test can check
        // exactly which command ran and how many times.
        auto record = [this](std::string name) {
            return [this, name](const ui::KeyCommand&) { performed.push_back(name); };
        };
        using ui::KeyCommand;
        // Commands go into the file, view and find menus. Command-F is offered here under find and
        // also by FocusView, which the key test uses to show which of the two wins.
        builder.insertChildAtStart(
            ui::Menu::makeInline("notes", {KeyCommand::make(u"New Note", "n", ui::KeyModifierCommand, record("new")),
                                           KeyCommand::make(u"Delete Note", "\b", ui::KeyModifierCommand, record("delete"))}),
            ui::MenuId::file);
        builder.insertChildAtEnd(
            ui::Menu::makeInline("zoom", {KeyCommand::make(u"Bigger", "=", ui::KeyModifierCommand, record("bigger")),
                                          KeyCommand::make(u"Smaller", "-", ui::KeyModifierCommand, record("smaller")),
                                          KeyCommand::make(u"Up", ui::KeyInput::upArrow, ui::KeyModifierAlternate, record("up")),
                                          KeyCommand::make(u"Next", ui::KeyInput::rightArrow, 0, record("next"))}),
            ui::MenuId::view);
        builder.insertChildAtStart(
            ui::Menu::makeInline("find", {KeyCommand::make(u"Find", "f", ui::KeyModifierCommand, record("find"))}),
            ui::MenuId::find);
    }
};

TEST_F(HostWindowTest, KeyPressesRouteToKeyCommands) {
    auto app = ui::Application::shared();
    auto delegate = std::make_shared<MenuDelegate>();
    app->setDelegate(delegate);
    app->rebuildMainMenu();
    auto window = whiteWindow(200, 100);
    host::HostWindow hw(window);
    hw.show();

    struct Case {
        std::string input;
        unsigned flags;
        std::string expected;
    };
    const Case cases[] = {
        {"=", ui::KeyModifierCommand, "bigger"},
        {"-", ui::KeyModifierCommand, "smaller"},
        {"n", ui::KeyModifierCommand, "new"},
        {"\b", ui::KeyModifierCommand, "delete"},
        {"f", ui::KeyModifierCommand, "find"},
        {ui::KeyInput::upArrow, ui::KeyModifierAlternate, "up"},
        {ui::KeyInput::rightArrow, 0, "next"},
    };
    // Each case clears performed first and expects exactly one entry, so a key that fired two
    // commands, or the wrong one, fails. SCOPED_TRACE names the case in the failure message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        delegate->performed.clear();
        EXPECT_TRUE(host::synthetic::key(hw, c.input, c.flags));
        EXPECT_EQ(delegate->performed, std::vector<std::string>{c.expected});
    }
    // Keys nobody offers are left alone; a missing modifier does not match.
    delegate->performed.clear();
    EXPECT_FALSE(host::synthetic::key(hw, "q", ui::KeyModifierCommand | ui::KeyModifierShift));
    // "n" is only offered with Command, so without it nothing matches and key returns false.
    EXPECT_FALSE(host::synthetic::key(hw, "n", 0));
    EXPECT_TRUE(delegate->performed.empty());

    // The first responder's own command wins over the menu's.
    auto focus = std::make_shared<FocusView>(gfx::Rect{0, 0, 50, 50});
    window->addSubview(focus);
    // Once the focus view is first responder, its own Command-F is found before the menu's Find:
    // finds goes to 1 and performed stays empty.
    ASSERT_TRUE(focus->becomeFirstResponder());
    EXPECT_TRUE(host::synthetic::key(hw, "f", ui::KeyModifierCommand));
    EXPECT_EQ(focus->finds, 1);
    EXPECT_TRUE(delegate->performed.empty());

    // The menu bar shows the same commands and performs them when chosen.
    EXPECT_TRUE(hw.triggerMenuItem({u"File", u"New Note"}));
    EXPECT_EQ(delegate->performed, std::vector<std::string>{"new"});
    auto titles = hw.menuTitles();
    EXPECT_NE(std::find(titles.begin(), titles.end(), u"View"), titles.end());
}

TEST_F(HostWindowTest, TypingAndCompositionGoToTheEditingTextField) {
    auto app = ui::Application::shared();
    auto delegate = std::make_shared<MenuDelegate>();
    app->setDelegate(delegate);
    app->rebuildMainMenu();
    auto window = whiteWindow(300, 100);
    auto field = std::make_shared<ui::TextField>(gfx::Rect{10, 10, 200, 30});
    window->addSubview(field);
    host::HostWindow hw(window);
    hw.show();
    ASSERT_TRUE(field->becomeFirstResponder());

    host::synthetic::key(hw, "a");
    // Shift makes the letter upper case, giving "aBc" after three keys.
    host::synthetic::key(hw, "b", ui::KeyModifierShift);
    host::synthetic::key(hw, "c");
    EXPECT_EQ(field->text(), u"aBc");
    host::synthetic::key(hw, "\b");
    EXPECT_EQ(field->text(), u"aB");
    // After the backspace the caret sits at 2, at the end of "aB". The left arrow moves it to 1,
    // so "x" goes between the two letters.
    host::synthetic::key(hw, ui::KeyInput::leftArrow);
    EXPECT_EQ(field->selectedRange().location, 1);
    host::synthetic::key(hw, "x");
    EXPECT_EQ(field->text(), u"axB");
    // Plain "n" types; Command-N is still a command while editing.
    host::synthetic::key(hw, "n");
    EXPECT_EQ(field->text(), u"axnB");
    EXPECT_TRUE(delegate->performed.empty());
    host::synthetic::key(hw, "n", ui::KeyModifierCommand);
    EXPECT_EQ(delegate->performed, std::vector<std::string>{"new"});
    EXPECT_EQ(field->text(), u"axnB");

    // An input method: the preedit is not typed (a text field shows no marked text), the
    // committed text is.
    host::synthetic::preedit(hw, u"ni", 2);
    EXPECT_EQ(field->text(), u"axnB");
    host::synthetic::commit(hw, u"你好");
    EXPECT_EQ(field->text(), u"axn你好B");
}

TEST_F(HostWindowTest, WheelAndTrackpadScrollTheScrollViewUnderThePointer) {
    auto window = whiteWindow(300, 200);
    auto scroll = std::make_shared<ui::ScrollView>(gfx::Rect{0, 0, 150, 200});
    scroll->setContentSize({150, 1000});
    auto content = std::make_shared<ui::View>(gfx::Rect{0, 0, 150, 1000});
    scroll->addSubview(content);
    window->addSubview(scroll);
    host::HostWindow hw(window);
    hw.show();

    // One notch of -120 scrolls down by 40 points. The trackpad delta of -25 adds 25 points, for
    // 65.
    EXPECT_TRUE(host::synthetic::wheel(hw, {50, 50}, 0, -120));  // one notch down
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 40);
    EXPECT_TRUE(host::synthetic::trackpad(hw, {50, 50}, 0, -25));
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 65);
    // +240 would be two notches up, 80 points, taking the offset from 65 to -15; it is clamped at
    // the top to 0.
    EXPECT_TRUE(host::synthetic::wheel(hw, {50, 50}, 0, 240));  // back up, stopping at the top
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
    // At the top, a further upward notch scrolls nothing and returns false. At x 250 the pointer
    // is past the 150-wide scroll view, so nothing handles the wheel and the offset stays 0.
    EXPECT_FALSE(host::synthetic::wheel(hw, {50, 50}, 0, 120)) << "nothing left to scroll";
    EXPECT_FALSE(host::synthetic::wheel(hw, {250, 50}, 0, -120)) << "no scroll view there";
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
}

TEST_F(HostWindowTest, RendersOnlyWhenSomethingChanged) {
    auto window = whiteWindow(120, 80);
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    host::HostWindow hw(window);
    hw.show();
    // The first call after show renders; the second has nothing to do, so the count stays 1 until
    // markDirty.
    EXPECT_TRUE(hw.renderIfNeeded());
    EXPECT_FALSE(hw.renderIfNeeded());
    EXPECT_EQ(hw.renderCount(), 1u);
    hw.markDirty();
    EXPECT_TRUE(hw.renderIfNeeded());

    // Resizing marks the window dirty and carries the new size to the window bounds and to the
    // root view controller's view. The next frame is drawn at that size.
    hw.resize({200, 150});
    EXPECT_TRUE(hw.isDirty());
    EXPECT_EQ(window->bounds().size, (gfx::Size{200, 150}));
    EXPECT_EQ(root->view()->frame().size, (gfx::Size{200, 150}));
    EXPECT_TRUE(hw.renderIfNeeded());
    ASSERT_TRUE(hw.lastFrame());
    EXPECT_EQ(hw.lastFrame()->size(), (gfx::Size{200, 150}));

    // Main-loop turns mark the shell's windows dirty, and Qt's paint then renders them.
    host::Shell shell;
    host::HostWindow& shown = shell.addWindow(whiteWindow(50, 50));
    shown.renderIfNeeded();
    EXPECT_FALSE(shown.isDirty());
    const std::size_t before = shown.renderCount();
    bool ran = false;
    dispatch::Queue::main()->async([&] { ran = true; });
    // By the time processUntil checks, Qt's paint may already have rendered the window and cleared
    // its dirty mark. Either a dirty window or a higher render count therefore shows the main-loop
    // turn reached it.
    ASSERT_TRUE(processUntil([&] { return ran && (shown.isDirty() || shown.renderCount() > before); }));
}

TEST_F(HostWindowTest, SceneSizeFocusAndClose) {
    auto app = ui::Application::shared();
    auto scene = app->connectScene();
    ASSERT_TRUE(scene);
    scene->sizeRestrictions.minimumSize = {1000, 380};
    auto window = std::make_shared<ui::Window>();
    window->setWindowScene(scene);
    host::HostWindow hw(window);
    hw.show();
    EXPECT_EQ(hw.minimumSize(), (gfx::Size{1000, 380}));
    // 500 x 200 is below the scene's 1000 x 380 minimum in both directions, so the window is held
    // at the minimum. The same size reaches the window bounds and the scene's coordinate space.
    hw.resize({500, 200});
    EXPECT_EQ(hw.size(), (gfx::Size{1000, 380}));
    EXPECT_EQ(window->bounds().size, (gfx::Size{1000, 380}));
    EXPECT_EQ(scene->coordinateSpaceBounds().size, (gfx::Size{1000, 380}));

    // Window activation maps onto the scene's activation state (foregroundActive or
    // foregroundInactive) and from there onto the application state.
    hw.setActive(true);
    EXPECT_EQ(scene->activationState(), ui::SceneActivationState::foregroundActive);
    EXPECT_EQ(app->applicationState(), ui::ApplicationState::active);
    hw.setActive(false);
    EXPECT_EQ(scene->activationState(), ui::SceneActivationState::foregroundInactive);
    EXPECT_EQ(app->applicationState(), ui::ApplicationState::inactive);

    // Clicking the close box closes the host window and removes its scene from the application's
    // connected scenes.
    EXPECT_TRUE(host::synthetic::closeBox(hw));
    EXPECT_TRUE(hw.isClosed());
    auto connected = app->connectedScenes();
    EXPECT_EQ(std::find(connected.begin(), connected.end(), scene), connected.end());
}

}  // namespace
