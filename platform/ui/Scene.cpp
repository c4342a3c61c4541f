/*
 * Keeps a scene's windows as weak references along with its reported geometry, and tells the
 * delegate when that geometry changes. Windows are pruned lazily: windows() skips expired entries,
 * and addWindow and removeWindow erase them as they go. updateGeometry stores the new bounds,
 * orientation and traits before calling the delegate, so the delegate sees the new values on the
 * scene and the old ones as arguments.
 */
#include "platform/ui/Scene.h"

#include <algorithm>

#include "platform/ui/Window.h"

namespace ui {

SceneSession::SceneSession(std::string persistentIdentifier, std::string role, SceneConfiguration configuration)
    : persistentIdentifier_(std::move(persistentIdentifier)),
      role_(std::move(role)),
      configuration_(std::move(configuration)) {}

WindowScene::WindowScene(std::shared_ptr<SceneSession> session) : session_(std::move(session)) {}

WindowScene::~WindowScene() = default;

std::vector<std::shared_ptr<Window>> WindowScene::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (const auto& w : windows_)
        if (auto strong = w.lock()) out.push_back(std::move(strong));
    return out;
}

void WindowScene::addWindow(const std::shared_ptr<Window>& window) {
    if (!window) return;
    // Forget windows that are gone while looking for this one.
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [](const auto& w) { return w.expired(); }),
                   windows_.end());
    // The duplicate check makes adding the same window twice a no-op.
    for (const auto& w : windows_)
        if (w.lock() == window) return;
    windows_.push_back(window);
}

void WindowScene::removeWindow(const Window* window) {
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                  [&](const auto& w) {
                                      auto strong = w.lock();
                                      // Expired entries are dropped along with the given window; a
                                      // pointer not in the list only triggers the pruning.
                                      return !strong || strong.get() == window;
                                  }),
                   windows_.end());
}

std::shared_ptr<Window> WindowScene::keyWindow() const {
    // The first key window in insertion order wins.
    for (const auto& w : windows())
        if (w->isKeyWindow()) return w;
    return nullptr;
}

void WindowScene::updateGeometry(const gfx::Rect& bounds, InterfaceOrientation orientation,
                                 const TraitCollection& traits) {
    // An identical report makes no delegate call.
    if (bounds == bounds_ && orientation == orientation_ && traits == traits_) return;
    const gfx::Rect previousBounds = bounds_;
    const InterfaceOrientation previousOrientation = orientation_;
    const TraitCollection previousTraits = traits_;
    bounds_ = bounds;
    orientation_ = orientation;
    traits_ = traits;
    // shared_from_this needs the scene to be owned by a shared_ptr.
    if (delegate_)
        delegate_->didUpdateCoordinateSpace(shared_from_this(), previousBounds, previousOrientation, previousTraits);
}

}  // namespace ui
