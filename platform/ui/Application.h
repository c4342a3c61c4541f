// The one application: its delegate, its state, its scenes, the main menu, key routing and
// the opening of URLs. The host drives the life cycle (launch, scene connection, foreground,
// active, resign, background, terminate, memory warning) and hands over URLs, shortcut items
// and key presses. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Scene.h"

namespace ui {

class Application;
class Window;

enum class ApplicationState { active = 0, inactive = 1, background = 2 };
enum class BackgroundFetchResult { newData = 0, noData = 1, failed = 2 };

// Notices posted on the default notification centre (the memory warning posts
// fnd::MemoryWarningNotification).
inline constexpr const char* ApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* ApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* ApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* ApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* ApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* ApplicationSignificantTimeChangeNotification = "UIApplicationSignificantTimeChangeNotification";

struct LaunchOptions {
    std::optional<ShortcutItem> shortcutItem;
    std::optional<fnd::URL> url;
    std::optional<fnd::ValueDict> remoteNotification;
};

// The application delegate: a responder at the end of the responder chain. Every call has
// a default.
class ApplicationDelegate : public Responder {
public:
    virtual bool didFinishLaunching(Application& app, const LaunchOptions& options) {
        (void)app, (void)options;
        return true;
    }
    // The configuration for a connecting scene (default: "Default Configuration", no delegate).
    virtual SceneConfiguration configurationForConnecting(Application& app, const SceneSession& session,
                                                          const ConnectionOptions& options);
    virtual void didDiscardSceneSessions(Application& app, const std::vector<std::shared_ptr<SceneSession>>& sessions) {
        (void)app, (void)sessions;
    }
    virtual void willEnterForeground(Application& app) { (void)app; }
    virtual void didBecomeActive(Application& app) { (void)app; }
    virtual void willResignActive(Application& app) { (void)app; }
    virtual void didEnterBackground(Application& app) { (void)app; }
    virtual void willTerminate(Application& app) { (void)app; }
    virtual void didReceiveMemoryWarning(Application& app) { (void)app; }
    virtual void significantTimeChange(Application& app) { (void)app; }
    // A URL handed to an application without a scene able to take it.
    virtual bool openURL(Application& app, const fnd::URL& url, const OpenURLOptions& options) {
        (void)app, (void)url, (void)options;
        return false;
    }
    virtual void performActionForShortcutItem(Application& app, const ShortcutItem& item,
                                              std::function<void(bool)> completion) {
        (void)app, (void)item;
        if (completion) completion(false);
    }
    virtual bool continueUserActivity(Application& app, const UserActivity& activity) {
        (void)app, (void)activity;
        return false;
    }
    virtual void performFetch(Application& app, std::function<void(BackgroundFetchResult)> completion) {
        (void)app;
        if (completion) completion(BackgroundFetchResult::noData);
    }
    virtual void didReceiveRemoteNotification(Application& app, const fnd::ValueDict& userInfo,
                                              std::function<void(BackgroundFetchResult)> completion) {
        (void)app, (void)userInfo;
        if (completion) completion(BackgroundFetchResult::noData);
    }
    virtual void didRegisterForRemoteNotifications(Application& app, const std::string& deviceToken) {
        (void)app, (void)deviceToken;
    }
    virtual void didFailToRegisterForRemoteNotifications(Application& app, const fnd::Error& error) {
        (void)app, (void)error;
    }
    virtual void handleEventsForBackgroundURLSession(Application& app, const std::string& identifier,
                                                     std::function<void()> completion) {
        (void)app, (void)identifier;
        if (completion) completion();
    }
    // Edits the main menu system before the host shows it.
    virtual void buildMenu(MenuBuilder& builder) { (void)builder; }
};

// Opens URLs outside the application (the host installs one that starts the desktop's
// handler without a shell). The default opener opens nothing.
class URLOpener {
public:
    virtual ~URLOpener() = default;
    virtual bool canOpen(const fnd::URL& url) = 0;
    virtual bool open(const fnd::URL& url) = 0;
};

class Application : public Responder {
public:
    // The process's application (created on first use).
    static std::shared_ptr<Application> shared();
    // Tests: replaces the process's application with a fresh one.
    static void resetSharedForTesting();

    Application();
    ~Application() override;

    // The application keeps its delegate alive, as the platform's application main does.
    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> d) { delegate_ = std::move(d); }

    ApplicationState applicationState() const { return state_; }

    // ---- Life cycle, driven by the host ----
    // Builds the main menu and calls didFinishLaunching; returns its answer.
    bool launch(const LaunchOptions& options = {});
    // Creates a session and a scene with the delegate the application delegate configures,
    // then calls the scene delegate's willConnect. The scene starts unattached.
    std::shared_ptr<WindowScene> connectScene(const ConnectionOptions& options = {});
    // Calls didDisconnect and drops the scene (its session stays open).
    void disconnectScene(const std::shared_ptr<WindowScene>& scene);
    // Removes sessions for good and tells the delegate.
    void discardSessions(const std::vector<std::shared_ptr<SceneSession>>& sessions);
    std::vector<std::shared_ptr<SceneSession>> openSessions() const;

    // Application-wide transitions: every connected scene takes the step, then the
    // application's own state changes; each step calls the scene delegates first, then the
    // application delegate, then posts the notice. Steps in between are taken in order
    // (becomeActive from the background first enters the foreground; enterBackground from
    // active first resigns). Repeating the current state does nothing.
    void enterForeground();
    void becomeActive();
    void resignActive();
    void enterBackground();
    // Resigns when active, then willTerminate and its notice.
    void terminate();
    // One scene's transition (a desktop window gaining or losing focus); the application's
    // state follows its scenes: active when one is active, inactive when one is in front,
    // else in the background.
    void setSceneActivationState(const std::shared_ptr<WindowScene>& scene, SceneActivationState target);

    void receiveMemoryWarning();       // delegate, then fnd::MemoryWarningNotification
    void significantTimeChange();      // delegate, then its notice

    // ---- Incoming URLs, shortcut items, activities ----
    // To the scene given, else the first foreground scene, else the first connected one;
    // without a scene (or scene delegate), each URL goes to the application delegate.
    // Returns whether a delegate took it (a scene delegate always counts as taking it).
    bool deliverURLContexts(const std::vector<OpenURLContext>& contexts, std::shared_ptr<WindowScene> scene = nullptr);
    // The same routing for a shortcut item; completion(handled).
    void deliverShortcutItem(const ShortcutItem& item, std::function<void(bool)> completion = nullptr,
                             std::shared_ptr<WindowScene> scene = nullptr);

    // ---- Outgoing URLs ----
    bool canOpenURL(const fnd::URL& url) const;
    // Opens through the opener; the completion gets the result on the main queue.
    void open(const fnd::URL& url, const OpenURLOptions& options = {}, std::function<void(bool)> completion = nullptr);
    void setURLOpener(std::shared_ptr<URLOpener> opener);  // null: the default (opens nothing)
    // The URL of the application's settings page.
    static constexpr const char* openSettingsURLString = "app-settings:";

    // ---- Scenes and windows ----
    std::vector<std::shared_ptr<WindowScene>> connectedScenes() const;
    // The key window of the first foreground-active scene (null when none).
    std::shared_ptr<Window> keyWindow() const;

    // ---- Menus and keys ----
    // Rebuilds the main menu from the standard menus through the delegate's buildMenu().
    void rebuildMainMenu();
    std::shared_ptr<Menu> mainMenu() const { return mainMenu_; }
    // Routes a key press: the responder chain from the key window's first responder (else the
    // key window, else the application), then the main menu's commands. Whether it was handled.
    bool handleKeyInput(const std::string& input, unsigned modifierFlags);

    // ---- Stored settings ----
    bool isIdleTimerDisabled = false;
    int applicationIconBadgeNumber = 0;
    std::vector<ShortcutItem> shortcutItems;
    void registerForRemoteNotifications() { registeredForRemoteNotifications_ = true; }
    void unregisterForRemoteNotifications() { registeredForRemoteNotifications_ = false; }
    bool isRegisteredForRemoteNotifications() const { return registeredForRemoteNotifications_; }
    void ignoreSnapshotOnNextApplicationLaunch() {}
    bool supportsAlternateIcons() const { return true; }
    std::optional<std::string> alternateIconName() const { return alternateIconName_; }
    // Stores the name (null: the primary icon); the completion runs on the main queue.
    void setAlternateIconName(std::optional<std::string> name,
                              std::function<void(std::optional<fnd::Error>)> completion = nullptr);

    // ---- Responder ----
    std::shared_ptr<Responder> nextResponder() const override { return delegate_; }

private:
    void changeAppState(ApplicationState target);
    void stepScene(const std::shared_ptr<WindowScene>& scene, SceneActivationState to);
    void walkAllScenes(SceneActivationState to);
    ApplicationState derivedState() const;
    std::shared_ptr<WindowScene> defaultSceneForDelivery() const;

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::inactive;
    std::vector<std::shared_ptr<WindowScene>> scenes_;
    std::vector<std::shared_ptr<SceneSession>> sessions_;
    std::shared_ptr<URLOpener> opener_;
    std::shared_ptr<Menu> mainMenu_;
    bool registeredForRemoteNotifications_ = false;
    std::optional<std::string> alternateIconName_;
};

}  // namespace ui
