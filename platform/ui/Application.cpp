/*
 * Drives the application's life cycle as a ladder of ranks: background 0, foreground inactive 1,
 * foreground active 2. Scenes use the same ranks, with unattached counting as 0. Every transition
 * moves one rank at a time, so each delegate callback and notice in between fires in order.
 * walkAllScenes moves all scenes and then the application one rank per round.
 * setSceneActivationState moves one scene and lets the application follow the highest-ranked
 * attached scene. URLs and shortcut items go to a scene delegate first and the application
 * delegate second, and key presses walk the responder chain before the main menu.
 */
#include "platform/ui/Application.h"

#include <algorithm>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Identifiers.h"
#include "platform/foundation/MemoryCache.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/KeyCommand.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Background 0, in front but inactive 1, active 2.
int rankOf(ApplicationState s) {
    switch (s) {
        case ApplicationState::background: return 0;
        case ApplicationState::inactive: return 1;
        case ApplicationState::active: return 2;
    }
    // Reached only by a value outside the enumeration, which then counts as in front but inactive.
    return 1;
}

ApplicationState appStateOfRank(int r) {
    // Ranks clamp at both ends: -1 gives background and 3 gives active.
    return r <= 0 ? ApplicationState::background : r == 1 ? ApplicationState::inactive : ApplicationState::active;
}

int rankOf(SceneActivationState s) {
    switch (s) {
        case SceneActivationState::unattached:
        // Unattached shares rank 0 with background, so stepping never moves between them; the
        // callers set that change directly.
        case SceneActivationState::background: return 0;
        case SceneActivationState::foregroundInactive: return 1;
        case SceneActivationState::foregroundActive: return 2;
    }
    return 0;
}

SceneActivationState sceneStateOfRank(int r) {
    return r <= 0 ? SceneActivationState::background
                  : r == 1 ? SceneActivationState::foregroundInactive : SceneActivationState::foregroundActive;
}

void post(const char* name) { fnd::NotificationCenter::defaultCenter().post(name); }

// A function-local static, so the slot exists from the first call on rather than depending on
// static initialisation order.
std::shared_ptr<Application>& sharedSlot() {
    static std::shared_ptr<Application> app;
    return app;
}

// The opener used until the host installs one: it opens nothing.
class NoOpener : public URLOpener {
public:
    bool canOpen(const fnd::URL&) override { return false; }
    bool open(const fnd::URL&) override { return false; }
};

}  // namespace

SceneConfiguration ApplicationDelegate::configurationForConnecting(Application& app, const SceneSession& session,
                                                                   const ConnectionOptions& options) {
    (void)app, (void)options;
    return SceneConfiguration{"Default Configuration", session.role(), nullptr};
}

std::shared_ptr<Application> Application::shared() {
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_shared<Application>();
    return slot;
}

// Replaces the slot instead of clearing it; anyone still holding the old application keeps it
// alive.
void Application::resetSharedForTesting() { sharedSlot() = std::make_shared<Application>(); }

// Starting with NoOpener keeps opener_ non-null, which canOpenURL and open rely on; setURLOpener
// keeps that rule.
Application::Application() : opener_(std::make_shared<NoOpener>()) {}

Application::~Application() = default;

// ---- Life cycle ----

bool Application::launch(const LaunchOptions& options) {
    // Without a delegate the launch reports success. The menu is built after didFinishLaunching,
    // so state the delegate sets up there is visible to its buildMenu.
    const bool answer = delegate_ ? delegate_->didFinishLaunching(*this, options) : true;
    rebuildMainMenu();
    return answer;
}

std::shared_ptr<WindowScene> Application::connectScene(const ConnectionOptions& options) {
    auto session = std::make_shared<SceneSession>(fnd::UUID::random().uuidString(), SceneRoleWindowApplication,
                                                  SceneConfiguration{});
    // The session is created with an empty configuration first because configurationForConnecting
    // takes the session itself.
    session->configuration_ = delegate_ ? delegate_->configurationForConnecting(*this, *session, options)
                                        : SceneConfiguration{"Default Configuration", session->role(), nullptr};
    auto scene = std::make_shared<WindowScene>(session);
    // The session is linked to its scene before willConnect, so the delegate can reach the scene
    // through the session.
    session->scene_ = scene;
    if (session->configuration_.makeDelegate) scene->setDelegate(session->configuration_.makeDelegate());
    sessions_.push_back(session);
    scenes_.push_back(scene);
    if (auto d = scene->delegate()) d->willConnect(scene, *session, options);
    return scene;
}

void Application::disconnectScene(const std::shared_ptr<WindowScene>& scene) {
    auto it = std::find(scenes_.begin(), scenes_.end(), scene);
    // An unknown or already removed scene is ignored, so disconnecting twice calls didDisconnect
    // once.
    if (it == scenes_.end()) return;
    if (auto d = scene->delegate()) d->didDisconnect(scene);
    scenes_.erase(std::find(scenes_.begin(), scenes_.end(), scene));
    // Marked unattached after removal so derivedState ignores it. With no attached scene left,
    // derivedState returns the current state, so the application keeps it.
    scene->state_ = SceneActivationState::unattached;
    changeAppState(derivedState());
}

void Application::discardSessions(const std::vector<std::shared_ptr<SceneSession>>& sessions) {
    for (const auto& s : sessions) {
        // Each scene is disconnected before its session goes. The delegate hears once for the
        // whole batch, and not at all for an empty list.
        if (auto scene = s->scene()) disconnectScene(scene);
        sessions_.erase(std::remove(sessions_.begin(), sessions_.end(), s), sessions_.end());
    }
    if (delegate_ && !sessions.empty()) delegate_->didDiscardSceneSessions(*this, sessions);
}

std::vector<std::shared_ptr<SceneSession>> Application::openSessions() const { return sessions_; }

void Application::stepScene(const std::shared_ptr<WindowScene>& scene, SceneActivationState to) {
    const int from = rankOf(scene->state_);
    const int target = rankOf(to);
    if (from == target) {
        if (scene->state_ == SceneActivationState::unattached && to == SceneActivationState::background)
            scene->state_ = to;  // connected straight into the background: nothing to announce
        return;
    }
    auto d = scene->delegate();
    // One rank per call; callers loop until the rank matches. Example: background to active takes
    // two calls, first willEnterForeground at rank 1, then didBecomeActive at rank 2.
    const int next = from + (target > from ? 1 : -1);
    // The state changes before the callback, so a delegate already sees the new state.
    scene->state_ = sceneStateOfRank(next);
    if (!d) return;
    if (next > from) {
        if (next == 1) d->willEnterForeground(scene);
        if (next == 2) d->didBecomeActive(scene);
    } else {
        if (next == 1) d->willResignActive(scene);
        if (next == 0) d->didEnterBackground(scene);
    }
}

void Application::changeAppState(ApplicationState target) {
    // Example: active to background passes through inactive, giving willResignActive and its
    // notice, then didEnterBackground and its notice; each time the delegate comes before the
    // notice.
    while (state_ != target) {
        const int from = rankOf(state_);
        const int next = from + (rankOf(target) > from ? 1 : -1);
        // Set before the callbacks so applicationState() reports the new state inside them.
        state_ = appStateOfRank(next);
        if (next > from) {
            if (next == 1) {
                if (delegate_) delegate_->willEnterForeground(*this);
                post(ApplicationWillEnterForegroundNotification);
            } else {
                if (delegate_) delegate_->didBecomeActive(*this);
                post(ApplicationDidBecomeActiveNotification);
            }
        } else {
            if (next == 1) {
                if (delegate_) delegate_->willResignActive(*this);
                post(ApplicationWillResignActiveNotification);
            } else {
                if (delegate_) delegate_->didEnterBackground(*this);
                post(ApplicationDidEnterBackgroundNotification);
            }
        }
    }
}

void Application::walkAllScenes(SceneActivationState to) {
    const int target = rankOf(to);
    // One level at a time: every scene takes the step, then the application does.
    while (rankOf(state_) != target) {
        const int from = rankOf(state_);
        const int next = from + (target > from ? 1 : -1);
        // Iterates a copy, so a delegate that connects or disconnects scenes during a callback
        // cannot break the loop.
        for (const auto& scene : std::vector<std::shared_ptr<WindowScene>>(scenes_))
            while (rankOf(scene->state_) != next) stepScene(scene, sceneStateOfRank(next));
        changeAppState(appStateOfRank(next));
    }
    // Scenes that lag behind the application (a fresh scene at launch).
    for (const auto& scene : std::vector<std::shared_ptr<WindowScene>>(scenes_)) {
        while (rankOf(scene->state_) != target) stepScene(scene, to);
        // A scene already at the target rank may still be unattached, for example when the target
        // is background; it gets the target state without callbacks.
        if (scene->state_ == SceneActivationState::unattached) scene->state_ = to;
    }
}

void Application::enterForeground() {
    // When the application is already in front it does not move; only scenes at rank 0, unattached
    // ones included, step up to foreground inactive.
    if (rankOf(state_) >= 1) {
        // Already in front: bring along scenes that are not.
        for (const auto& scene : std::vector<std::shared_ptr<WindowScene>>(scenes_))
            if (rankOf(scene->state_) == 0) stepScene(scene, SceneActivationState::foregroundInactive);
        return;
    }
    walkAllScenes(SceneActivationState::foregroundInactive);
}

void Application::becomeActive() { walkAllScenes(SceneActivationState::foregroundActive); }

void Application::resignActive() {
    // Resigning below active does nothing, so terminate() from the background walks no scenes.
    if (rankOf(state_) < 2) return;
    walkAllScenes(SceneActivationState::foregroundInactive);
}

void Application::enterBackground() { walkAllScenes(SceneActivationState::background); }

void Application::terminate() {
    resignActive();
    if (delegate_) delegate_->willTerminate(*this);
    post(ApplicationWillTerminateNotification);
}

ApplicationState Application::derivedState() const {
    // -1 marks "no attached scene", in which case the current state stands.
    int best = -1;
    for (const auto& s : scenes_)
        if (s->state_ != SceneActivationState::unattached) best = std::max(best, rankOf(s->state_));
    // Example: scenes in background and foregroundActive give best 2, so the application is
    // active.
    return best < 0 ? state_ : appStateOfRank(best);
}

void Application::setSceneActivationState(const std::shared_ptr<WindowScene>& scene, SceneActivationState target) {
    if (std::find(scenes_.begin(), scenes_.end(), scene) == scenes_.end()) return;
    while (rankOf(scene->state_) != rankOf(target)) {
        stepScene(scene, target);
        // The application follows after every scene step. For a lone scene going from background
        // to active the order is: scene willEnterForeground, application willEnterForeground,
        // scene didBecomeActive, application didBecomeActive.
        changeAppState(derivedState());
    }
    // Covers unattached to background, which has the same rank and so takes no step.
    if (scene->state_ == SceneActivationState::unattached) scene->state_ = target;
}

void Application::receiveMemoryWarning() {
    if (delegate_) delegate_->didReceiveMemoryWarning(*this);
    post(fnd::MemoryWarningNotification);
}

void Application::significantTimeChange() {
    if (delegate_) delegate_->significantTimeChange(*this);
    post(ApplicationSignificantTimeChangeNotification);
}

// ---- Incoming URLs and shortcut items ----

std::shared_ptr<WindowScene> Application::defaultSceneForDelivery() const {
    for (const auto& s : scenes_)
        if (rankOf(s->state_) >= 1) return s;
    return scenes_.empty() ? nullptr : scenes_.front();
}

bool Application::deliverURLContexts(const std::vector<OpenURLContext>& contexts, std::shared_ptr<WindowScene> scene) {
    if (contexts.empty()) return false;
    if (!scene) scene = defaultSceneForDelivery();
    // A scene delegate gets every context in one call and always counts as taking them.
    if (scene && scene->delegate()) {
        scene->delegate()->openURLContexts(scene, contexts);
        return true;
    }
    bool taken = false;
    if (delegate_)
        for (const auto& c : contexts) taken = delegate_->openURL(*this, c.url, c.options) || taken;
    return taken;
}

void Application::deliverShortcutItem(const ShortcutItem& item, std::function<void(bool)> completion,
                                      std::shared_ptr<WindowScene> scene) {
    // An empty completion lets every later path call it without a null check.
    if (!completion) completion = [](bool) {};
    if (!scene) scene = defaultSceneForDelivery();
    if (scene && scene->delegate()) {
        scene->delegate()->performActionForShortcutItem(scene, item, std::move(completion));
    } else if (delegate_) {
        delegate_->performActionForShortcutItem(*this, item, std::move(completion));
    } else {
        // No one to handle the item, so the completion reports false at once.
        completion(false);
    }
}

// ---- Outgoing URLs ----

bool Application::canOpenURL(const fnd::URL& url) const { return opener_->canOpen(url); }

void Application::open(const fnd::URL& url, const OpenURLOptions& options, std::function<void(bool)> completion) {
    (void)options;
    const bool ok = opener_->open(url);
    // The result is known now, but the completion is queued so that it never runs inside open().
    if (completion) dispatch::Queue::main()->async([completion, ok] { completion(ok); });
}

void Application::setURLOpener(std::shared_ptr<URLOpener> opener) {
    opener_ = opener ? std::move(opener) : std::make_shared<NoOpener>();
}

// ---- Scenes and windows ----

std::vector<std::shared_ptr<WindowScene>> Application::connectedScenes() const { return scenes_; }

std::shared_ptr<Window> Application::keyWindow() const {
    for (const auto& s : scenes_)
        if (s->state_ == SceneActivationState::foregroundActive) return s->keyWindow();
    return nullptr;
}

// ---- Menus and keys ----

void Application::rebuildMainMenu() {
    MenuBuilder builder(MenuBuilder::standardMainMenu());
    if (delegate_) delegate_->buildMenu(builder);
    mainMenu_ = builder.root();
}

bool Application::handleKeyInput(const std::string& input, unsigned modifierFlags) {
    std::shared_ptr<Responder> start;
    if (auto w = keyWindow()) {
        start = w->firstResponder();
        if (!start) start = w;
    }
    // Falls back to the application itself, so routing still reaches it and, through
    // nextResponder, its delegate.
    if (!start) start = std::const_pointer_cast<Responder>(shared_from_this());
    if (routeKeyInput(start, input, modifierFlags)) return true;
    if (mainMenu_)
        for (const auto& cmd : mainMenu_->allCommands())
            if (!(cmd->attributes & MenuAttributeDisabled) && cmd->matches(input, modifierFlags))
                return performKeyCommand(*cmd, start);
    return false;
}

void Application::setAlternateIconName(std::optional<std::string> name,
                                       std::function<void(std::optional<fnd::Error>)> completion) {
    alternateIconName_ = std::move(name);
    // The name is stored without any check, so the completion always reports no error.
    if (completion) dispatch::Queue::main()->async([completion] { completion(std::nullopt); });
}

}  // namespace ui
