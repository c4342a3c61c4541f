// The application and its scenes: life-cycle order, URL and shortcut delivery, the URL
// opener, the main menu and key routing to the application delegate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/MemoryCache.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyCommand.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

using namespace ui;

namespace {

using Log = std::vector<std::string>;

// Writes one "scene." entry per callback into a log it shares with the application delegate, so
// scene and application calls can be checked as a single ordered sequence. Entries do not say
// which scene they came from.
class RecordingSceneDelegate : public SceneDelegate {
public:
    // Keeps only a reference, so the log must outlive the delegate; here it is the application
    // delegate's log member.
    explicit RecordingSceneDelegate(Log& log) : log_(log) {}
    void willConnect(const std::shared_ptr<WindowScene>&, SceneSession&, const ConnectionOptions& o) override {
        log_.push_back("scene.willConnect urls=" + std::to_string(o.urlContexts.size()));
    }
    void didDisconnect(const std::shared_ptr<WindowScene>&) override { log_.push_back("scene.didDisconnect"); }
    void willEnterForeground(const std::shared_ptr<WindowScene>&) override { log_.push_back("scene.willEnterForeground"); }
    void didBecomeActive(const std::shared_ptr<WindowScene>&) override { log_.push_back("scene.didBecomeActive"); }
    void willResignActive(const std::shared_ptr<WindowScene>&) override { log_.push_back("scene.willResignActive"); }
    void didEnterBackground(const std::shared_ptr<WindowScene>&) override { log_.push_back("scene.didEnterBackground"); }
    void openURLContexts(const std::shared_ptr<WindowScene>&, const std::vector<OpenURLContext>& cs) override {
        for (const auto& c : cs) log_.push_back("scene.openURL " + c.url.absoluteString());
    }
    void performActionForShortcutItem(const std::shared_ptr<WindowScene>&, const ShortcutItem& item,
                                      std::function<void(bool)> completion) override {
        log_.push_back("scene.shortcut " + item.type);
        // Completes at once with true, so a completion passed to deliverShortcutItem has already
        // run when that call returns.
        completion(true);
    }

private:
    Log& log_;
};

// Records application callbacks, gives new scenes a RecordingSceneDelegate that writes into the
// same log, edits the main menu and supplies key commands from the commands field.
class RecordingAppDelegate : public ApplicationDelegate {
public:
    Log log;
    // Read in configurationForConnecting, so changing it only affects scenes connected afterwards.
    bool withSceneDelegate = true;
    // Returned from keyCommands; tests fill it to check that these commands win over the menu's.
    std::vector<std::shared_ptr<KeyCommand>> commands;

    bool didFinishLaunching(Application&, const LaunchOptions& o) override {
        log.push_back("app.didFinishLaunching" + (o.shortcutItem ? " " + o.shortcutItem->type : std::string()));
        return !o.shortcutItem;
    }
    SceneConfiguration configurationForConnecting(Application& app, const SceneSession& s,
                                                  const ConnectionOptions& o) override {
        // Starts from the base class's configuration and only adds the delegate factory.
        auto config = ApplicationDelegate::configurationForConnecting(app, s, o);
        // The factory captures this, so every scene delegate it makes writes into this delegate's
        // log.
        if (withSceneDelegate) config.makeDelegate = [this] { return std::make_shared<RecordingSceneDelegate>(log); };
        return config;
    }
    void willEnterForeground(Application&) override { log.push_back("app.willEnterForeground"); }
    void didBecomeActive(Application&) override { log.push_back("app.didBecomeActive"); }
    void willResignActive(Application&) override { log.push_back("app.willResignActive"); }
    void didEnterBackground(Application&) override { log.push_back("app.didEnterBackground"); }
    void willTerminate(Application&) override { log.push_back("app.willTerminate"); }
    void didReceiveMemoryWarning(Application&) override { log.push_back("app.memoryWarning"); }
    bool openURL(Application&, const fnd::URL& url, const OpenURLOptions&) override {
        log.push_back("app.openURL " + url.absoluteString());
        return true;
    }
    void performActionForShortcutItem(Application&, const ShortcutItem& item,
                                      std::function<void(bool)> completion) override {
        log.push_back("app.shortcut " + item.type);
        completion(true);
    }
    void buildMenu(MenuBuilder& builder) override {
        // Removing these menus makes findMenu return nothing for services and format in the menu
        // test.
        builder.removeMenu(MenuId::services);
        builder.removeMenu(MenuId::format);
        builder.removeMenu(MenuId::toolbar);
        // post turns a log label into a key command handler that appends that label when the
        // command fires.
        auto post = [this](const char* what) { return [this, what](const KeyCommand&) { log.push_back(what); }; };
        builder.insertChildAtStart(
            Menu::makeInline("app.file", {KeyCommand::make(u"New Note", "n", KeyModifierCommand, post("menu.newNote"))}),
            MenuId::file);
        builder.insertChildAtStart(
            Menu::makeInline("app.edit", {KeyCommand::make(u"Find", "f", KeyModifierCommand, post("menu.find"))}),
            MenuId::edit);
    }
    std::vector<std::shared_ptr<KeyCommand>> keyCommands() const override { return commands; }
};

class ApplicationTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // Resets the shared application before and after each test, so no delegate, scene or state
        // carries over between tests.
        Application::resetSharedForTesting();
        app = Application::shared();
        delegate = std::make_shared<RecordingAppDelegate>();
        app->setDelegate(delegate);
        // One observer per notification, each writing "notice " plus the name into the delegate's
        // log, so notifications are checked in order with the delegate calls.
        for (const char* name : {ApplicationWillEnterForegroundNotification, ApplicationDidBecomeActiveNotification,
                                 ApplicationWillResignActiveNotification, ApplicationDidEnterBackgroundNotification,
                                 ApplicationWillTerminateNotification, fnd::MemoryWarningNotification})
            tokens.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const fnd::Notification& n) { delegate->log.push_back("notice " + n.name); }));
    }
    void TearDown() override {
        // Observers capture this, so they are removed before the fixture's state goes away.
        for (const auto& t : tokens) fnd::NotificationCenter::defaultCenter().removeObserver(t);
        Application::resetSharedForTesting();
        ManualClockTest::TearDown();
    }
    // Swaps the log out and leaves it empty, so each check sees only the entries made since the
    // previous take.
    Log take() {
        Log out;
        out.swap(delegate->log);
        return out;
    }

    std::shared_ptr<Application> app;
    std::shared_ptr<RecordingAppDelegate> delegate;
    std::vector<fnd::NotificationCenter::ObserverPtr> tokens;
};

TEST_F(ApplicationTest, LifeCycleCallsDelegatesInOrder) {
    // No shortcut item in the launch options, so the delegate accepts the launch.
    EXPECT_TRUE(app->launch());
    auto scene = app->connectScene();
    // Connecting alone leaves the scene unattached until the application becomes active.
    EXPECT_EQ(scene->activationState(), SceneActivationState::unattached);
    EXPECT_EQ(take(), (Log{"app.didFinishLaunching", "scene.willConnect urls=0"}));

    // The first activation: the application was never in the background, so it announces
    // no foreground entry of its own.
    app->becomeActive();
    EXPECT_EQ(app->applicationState(), ApplicationState::active);
    EXPECT_EQ(scene->activationState(), SceneActivationState::foregroundActive);
    EXPECT_EQ(take(), (Log{"scene.willEnterForeground", "scene.didBecomeActive", "app.didBecomeActive",
                           "notice UIApplicationDidBecomeActiveNotification"}));
    // Already active: a second call logs nothing.
    app->becomeActive();
    EXPECT_TRUE(take().empty());

    // Resign entries come first, then background entries; each step runs the scene delegate first,
    // then the application delegate, then the notification.
    app->enterBackground();
    EXPECT_EQ(app->applicationState(), ApplicationState::background);
    EXPECT_EQ(scene->activationState(), SceneActivationState::background);
    EXPECT_EQ(take(), (Log{"scene.willResignActive", "app.willResignActive",
                           "notice UIApplicationWillResignActiveNotification", "scene.didEnterBackground",
                           "app.didEnterBackground", "notice UIApplicationDidEnterBackgroundNotification"}));

    // Returning from the background now logs the application's own willEnterForeground, which the
    // first activation did not.
    app->becomeActive();
    EXPECT_EQ(take(), (Log{"scene.willEnterForeground", "app.willEnterForeground",
                           "notice UIApplicationWillEnterForegroundNotification", "scene.didBecomeActive",
                           "app.didBecomeActive", "notice UIApplicationDidBecomeActiveNotification"}));

    app->receiveMemoryWarning();
    EXPECT_EQ(take(), (Log{"app.memoryWarning", "notice UIApplicationDidReceiveMemoryWarningNotification"}));

    // Terminating from active resigns first and then logs willTerminate, with no background step
    // in between.
    app->terminate();
    EXPECT_EQ(take(), (Log{"scene.willResignActive", "app.willResignActive",
                           "notice UIApplicationWillResignActiveNotification", "app.willTerminate",
                           "notice UIApplicationWillTerminateNotification"}));
}

TEST_F(ApplicationTest, ApplicationStateFollowsItsScenesAndKeyWindow) {
    app->launch();
    auto a = app->connectScene();
    auto b = app->connectScene();
    auto windowA = std::make_shared<Window>();
    windowA->setWindowScene(a);
    auto windowB = std::make_shared<Window>();
    windowB->setWindowScene(b);
    windowB->makeKeyAndVisible();
    // Discards the launch and connection entries so the checks below see only activation.
    take();

    app->setSceneActivationState(a, SceneActivationState::foregroundActive);
    EXPECT_EQ(app->applicationState(), ApplicationState::active);
    // Scene a is the first active scene; its window is not the key one.
    EXPECT_EQ(app->keyWindow(), nullptr);
    // Once windowA is made key, with its scene active, the application reports it as key window.
    windowA->makeKeyAndVisible();
    EXPECT_EQ(app->keyWindow(), windowA);
    EXPECT_EQ(take(), (Log{"scene.willEnterForeground", "scene.didBecomeActive", "app.didBecomeActive",
                           "notice UIApplicationDidBecomeActiveNotification"}));

    // Focus moves from a to b: the application resigns and becomes active again.
    app->setSceneActivationState(a, SceneActivationState::foregroundInactive);
    app->setSceneActivationState(b, SceneActivationState::foregroundActive);
    windowB->makeKeyAndVisible();
    EXPECT_EQ(take(), (Log{"scene.willResignActive", "app.willResignActive",
                           "notice UIApplicationWillResignActiveNotification", "scene.willEnterForeground",
                           "scene.didBecomeActive", "app.didBecomeActive",
                           "notice UIApplicationDidBecomeActiveNotification"}));
    EXPECT_EQ(app->keyWindow(), windowB);

    // Scene a is still foregroundInactive, so the application becomes inactive, not background,
    // and there is no key window.
    app->setSceneActivationState(b, SceneActivationState::background);
    EXPECT_EQ(app->applicationState(), ApplicationState::inactive);  // a is still in front
    EXPECT_EQ(app->keyWindow(), nullptr);
    app->setSceneActivationState(a, SceneActivationState::background);
    EXPECT_EQ(app->applicationState(), ApplicationState::background);

    app->disconnectScene(b);
    // Disconnecting removes the scene but keeps its session, so two sessions remain open.
    EXPECT_EQ(app->connectedScenes(), (std::vector<std::shared_ptr<WindowScene>>{a}));
    EXPECT_EQ(app->openSessions().size(), 2u);  // the session outlives its scene
}

TEST_F(ApplicationTest, URLsAndShortcutItemsReachTheSceneElseTheApplication) {
    ShortcutItem item{"tovrin.zendle.search", u"Search", std::nullopt, "shortcutList", {{"k", fnd::Value("v")}}};
    LaunchOptions launch;
    launch.shortcutItem = item;
    // The delegate sees the shortcut type in its launch log entry and returns false.
    EXPECT_FALSE(app->launch(launch));  // this delegate declines launches from a shortcut

    auto url = *fnd::URL::parse("zendle://add/todo");
    // No scene yet: the application delegate takes them.
    EXPECT_TRUE(app->deliverURLContexts({{url, {}}}));
    bool done = false;
    app->deliverShortcutItem(item, [&](bool ok) { done = ok; });
    EXPECT_TRUE(done);
    EXPECT_EQ(take(), (Log{"app.didFinishLaunching tovrin.zendle.search", "app.openURL zendle://add/todo",
                           "app.shortcut tovrin.zendle.search"}));

    ConnectionOptions options;
    options.urlContexts.push_back({url, {}});
    auto scene = app->connectScene(options);
    app->becomeActive();
    take();
    // With a connected scene, URLs and shortcut items go to its delegate and not to the
    // application delegate.
    EXPECT_TRUE(app->deliverURLContexts({{*fnd::URL::parse("https://example.org/now"), {}}}));
    done = false;
    app->deliverShortcutItem(item, [&](bool ok) { done = ok; });
    EXPECT_TRUE(done);
    EXPECT_EQ(take(), (Log{"scene.openURL https://example.org/now", "scene.shortcut tovrin.zendle.search"}));

    // A scene without a delegate passes them on to the application.
    delegate->withSceneDelegate = false;
    auto bare = app->connectScene();
    // Delivered to a named scene that has no delegate, so the application delegate handles the
    // URL.
    EXPECT_TRUE(app->deliverURLContexts({{url, {}}}, bare));
    EXPECT_EQ(take(), (Log{"app.openURL zendle://add/todo"}));
}

TEST_F(ApplicationTest, OpeningURLsGoesThroughTheReplaceableOpener) {
    auto url = *fnd::URL::parse("https://example.org/privacy");
    EXPECT_FALSE(app->canOpenURL(url));  // the default opener opens nothing

    // Records every open request and accepts only the https scheme, so mailto is refused.
    struct Opener : URLOpener {
        std::vector<std::string> opened;
        bool canOpen(const fnd::URL& u) override { return u.scheme() == "https"; }
        bool open(const fnd::URL& u) override {
            opened.push_back(u.absoluteString());
            // open answers through canOpen, so its result follows the same scheme rule.
            return canOpen(u);
        }
    };
    auto opener = std::make_shared<Opener>();
    app->setURLOpener(opener);
    EXPECT_TRUE(app->canOpenURL(url));
    EXPECT_FALSE(app->canOpenURL(*fnd::URL::parse("mailto:a@b.c")));
    std::optional<bool> result;
    app->open(url, {}, [&](bool ok) { result = ok; });
    // Still unset after the call returns; draining the main loop delivers true.
    EXPECT_FALSE(result);  // answered on the main queue, not inside the call
    dispatch::MainLoop::drain();
    EXPECT_EQ(result, true);
    EXPECT_EQ(opener->opened, std::vector<std::string>{"https://example.org/privacy"});
}

TEST_F(ApplicationTest, MainMenuAndKeysReachTheApplicationDelegate) {
    app->launch();
    // After launch, the main menu reflects the delegate's buildMenu edits.
    auto menu = app->mainMenu();
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->findMenu(MenuId::services));
    EXPECT_FALSE(menu->findMenu(MenuId::format));
    EXPECT_TRUE(menu->findMenu(MenuId::edit));
    EXPECT_EQ(menu->findMenu(MenuId::file)->children().front(), menu->findMenu("app.file"));

    auto scene = app->connectScene();
    auto window = std::make_shared<Window>(Rect{0, 0, 800, 600});
    window->setWindowScene(scene);
    window->makeKeyAndVisible();
    app->becomeActive();
    take();

    // The delegate's own command beats the menu's for the same keys; the menu answers the rest.
    delegate->commands = {KeyCommand::make(u"Find here", "f", KeyModifierCommand,
                                           [this](const KeyCommand&) { delegate->log.push_back("delegate.find"); })};
    // Only "delegate.find" is logged for Command-f: the delegate's command is used and the menu's
    // Find does not run.
    EXPECT_TRUE(app->handleKeyInput("f", KeyModifierCommand));
    // No delegate command matches Command-n, so the menu's New Note handles it.
    EXPECT_TRUE(app->handleKeyInput("n", KeyModifierCommand));
    // The added Shift matches no command, so the key is not handled and nothing is logged.
    EXPECT_FALSE(app->handleKeyInput("n", KeyModifierCommand | KeyModifierShift));
    EXPECT_EQ(take(), (Log{"delegate.find", "menu.newNote"}));
}

}  // namespace
