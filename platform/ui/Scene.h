// Scenes: one window scene per desktop window, with its session, its delegate (which builds
// the window and its controllers) and its activation state. The application connects and
// drives them (Application.h); the host reports geometry changes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/TraitCollection.h"

namespace ui {

class Window;
class WindowScene;
class SceneDelegate;

// The platform's raw values.
enum class SceneActivationState { unattached = -1, foregroundActive = 0, foregroundInactive = 1, background = 2 };
enum class InterfaceOrientation { unknown = 0, portrait = 1, portraitUpsideDown = 2, landscapeRight = 3, landscapeLeft = 4 };

// A quick action (home-screen shortcut or its desktop stand-in).
struct ShortcutItem {
    std::string type;
    std::u16string localizedTitle;
    std::optional<std::u16string> localizedSubtitle;
    std::string iconName;  // a template image name
    fnd::ValueDict userInfo;
    bool operator==(const ShortcutItem&) const = default;
};

struct OpenURLOptions {
    std::string sourceApplication;
    bool openInPlace = false;
};

struct OpenURLContext {
    fnd::URL url;
    OpenURLOptions options;
};

// Work the user continues from elsewhere (a web page, another device).
struct UserActivity {
    std::string activityType;
    std::optional<fnd::URL> webpageURL;
    std::u16string title;
    fnd::ValueDict userInfo;
};

// What a scene connects with.
struct ConnectionOptions {
    std::vector<OpenURLContext> urlContexts;
    std::optional<ShortcutItem> shortcutItem;
    std::vector<UserActivity> userActivities;
};

inline constexpr const char* SceneRoleWindowApplication = "windowApplication";

// Which delegate a new scene gets: the application delegate answers it per connection.
struct SceneConfiguration {
    std::string name;
    std::string role = SceneRoleWindowApplication;
    std::function<std::shared_ptr<SceneDelegate>()> makeDelegate;
};

// The lasting record of a scene (it outlives a disconnected scene).
class SceneSession {
public:
    SceneSession(std::string persistentIdentifier, std::string role, SceneConfiguration configuration);
    const std::string& persistentIdentifier() const { return persistentIdentifier_; }
    const std::string& role() const { return role_; }
    const SceneConfiguration& configuration() const { return configuration_; }
    std::shared_ptr<WindowScene> scene() const { return scene_.lock(); }
    std::optional<UserActivity> stateRestorationActivity;
    fnd::ValueDict userInfo;

private:
    friend class Application;
    std::string persistentIdentifier_;
    std::string role_;
    SceneConfiguration configuration_;
    std::weak_ptr<WindowScene> scene_;
};

// The scene's delegate. Every call has an empty default.
class SceneDelegate {
public:
    virtual ~SceneDelegate() = default;
    virtual void willConnect(const std::shared_ptr<WindowScene>& scene, SceneSession& session,
                             const ConnectionOptions& options) {
        (void)scene, (void)session, (void)options;
    }
    virtual void didDisconnect(const std::shared_ptr<WindowScene>& scene) { (void)scene; }
    virtual void willEnterForeground(const std::shared_ptr<WindowScene>& scene) { (void)scene; }
    virtual void didBecomeActive(const std::shared_ptr<WindowScene>& scene) { (void)scene; }
    virtual void willResignActive(const std::shared_ptr<WindowScene>& scene) { (void)scene; }
    virtual void didEnterBackground(const std::shared_ptr<WindowScene>& scene) { (void)scene; }
    virtual void openURLContexts(const std::shared_ptr<WindowScene>& scene, const std::vector<OpenURLContext>& contexts) {
        (void)scene, (void)contexts;
    }
    virtual void performActionForShortcutItem(const std::shared_ptr<WindowScene>& scene, const ShortcutItem& item,
                                              std::function<void(bool)> completion) {
        (void)scene, (void)item;
        if (completion) completion(false);
    }
    virtual void willContinueUserActivity(const std::shared_ptr<WindowScene>& scene, const std::string& type) {
        (void)scene, (void)type;
    }
    virtual void continueUserActivity(const std::shared_ptr<WindowScene>& scene, const UserActivity& activity) {
        (void)scene, (void)activity;
    }
    virtual void didFailToContinueUserActivity(const std::shared_ptr<WindowScene>& scene, const std::string& type,
                                               const fnd::Error& error) {
        (void)scene, (void)type, (void)error;
    }
    virtual void didUpdateUserActivity(const std::shared_ptr<WindowScene>& scene, const UserActivity& activity) {
        (void)scene, (void)activity;
    }
    virtual std::optional<UserActivity> stateRestorationActivity(const std::shared_ptr<WindowScene>& scene) {
        (void)scene;
        return std::nullopt;
    }
    virtual void didUpdateCoordinateSpace(const std::shared_ptr<WindowScene>& scene, const gfx::Rect& previousBounds,
                                          InterfaceOrientation previousOrientation,
                                          const TraitCollection& previousTraits) {
        (void)scene, (void)previousBounds, (void)previousOrientation, (void)previousTraits;
    }
};

// Size limits of the scene's desktop window.
struct SceneSizeRestrictions {
    gfx::Size minimumSize{0, 0};
    gfx::Size maximumSize{gfx::kGreatestFiniteMagnitude, gfx::kGreatestFiniteMagnitude};
    bool allowsFullScreen = true;
};

// The desktop title bar of the scene's window.
struct SceneTitlebar {
    bool hasToolbar = true;  // the app removes the toolbar
    bool titleVisible = true;
};

class WindowScene : public std::enable_shared_from_this<WindowScene> {
public:
    explicit WindowScene(std::shared_ptr<SceneSession> session);
    ~WindowScene();

    std::shared_ptr<SceneSession> session() const { return session_; }
    // The scene keeps its delegate alive.
    std::shared_ptr<SceneDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<SceneDelegate> d) { delegate_ = std::move(d); }
    SceneActivationState activationState() const { return state_; }
    std::u16string title;

    // Windows of the scene (held weakly: the scene delegate keeps its window). Adding is
    // idempotent; Window::setWindowScene calls it.
    std::vector<std::shared_ptr<Window>> windows() const;
    void addWindow(const std::shared_ptr<Window>& window);
    void removeWindow(const Window* window);
    // The window that is key, else null.
    std::shared_ptr<Window> keyWindow() const;

    // Geometry as the host reports it; a change calls the delegate's didUpdateCoordinateSpace
    // with the previous values.
    gfx::Rect coordinateSpaceBounds() const { return bounds_; }
    InterfaceOrientation interfaceOrientation() const { return orientation_; }
    TraitCollection traitCollection() const { return traits_; }
    void updateGeometry(const gfx::Rect& bounds, InterfaceOrientation orientation, const TraitCollection& traits);

    SceneSizeRestrictions sizeRestrictions;
    SceneTitlebar titlebar;

private:
    friend class Application;
    std::shared_ptr<SceneSession> session_;
    std::shared_ptr<SceneDelegate> delegate_;
    SceneActivationState state_ = SceneActivationState::unattached;
    std::vector<std::weak_ptr<Window>> windows_;
    gfx::Rect bounds_{0, 0, 1280, 800};
    InterfaceOrientation orientation_ = InterfaceOrientation::landscapeLeft;
    TraitCollection traits_;
};

}  // namespace ui
