/*
 * Keeps a window's root controller, scene, first responder and system traits in a private
 * WindowImpl. The key window is held in one file-wide weak pointer, so only the last window made
 * key reports isKeyWindow. First-responder changes all go through setFirstResponder, which the
 * force-resign helper reuses with a flag that bypasses the current responder's veto.
 */
#include "platform/ui/Window.h"

#include "platform/ui/Application.h"
#include "platform/ui/Scene.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewInternal.h"

namespace ui {

namespace {
std::weak_ptr<Window> gKeyWindow;
// Set only during forceResignFirstResponder's call; setFirstResponder reads it to skip
// canResignFirstResponder.
bool gForceResign = false;
}  // namespace

struct Window::WindowImpl {
    std::shared_ptr<ViewController> root;
    std::weak_ptr<WindowScene> scene;
    std::weak_ptr<Responder> firstResponder;
    TraitCollection systemTraits;
};

namespace detail {
void forceResignFirstResponder(Window& window) {
    gForceResign = true;
    window.setFirstResponder(nullptr);
    gForceResign = false;
}
}  // namespace detail

Window::Window() : w_(std::make_unique<WindowImpl>()) { setHidden(true); }

Window::Window(const Rect& frame) : Window() { View::setFrame(frame); }

Window::~Window() = default;

std::shared_ptr<ViewController> Window::rootViewController() const { return w_->root; }

void Window::setRootViewController(const std::shared_ptr<ViewController>& vc) {
    if (vc == w_->root) return;
    auto previous = w_->root;
    // The previous controller is detached before the new one is installed. An identical controller
    // returns early, so it is never removed and reinstalled.
    if (previous) previous->removeAsRoot(*this);
    w_->root = vc;
    if (vc) vc->installAsRoot(*this);
    setNeedsLayout();
}

std::shared_ptr<WindowScene> Window::windowScene() const { return w_->scene.lock(); }

void Window::setWindowScene(const std::shared_ptr<WindowScene>& scene) {
    auto old = w_->scene.lock();
    if (old == scene) return;
    // The window leaves its old scene before joining the new one. A window with no size yet takes
    // the scene's bounds, and its system traits come from the scene.
    if (old) old->removeWindow(this);
    w_->scene = scene;
    if (!scene) return;
    if (auto self = std::static_pointer_cast<Window>(selfPtr())) scene->addWindow(self);
    if (frame().size == Size{}) setFrame(scene->coordinateSpaceBounds());
    setSystemTraits(scene->traitCollection());
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    if (auto self = std::static_pointer_cast<Window>(selfPtr())) gKeyWindow = self;
    layoutIfNeeded();
    if (w_->root) w_->root->rootWindowDidBecomeVisible(*this);
}

bool Window::isKeyWindow() const { return gKeyWindow.lock().get() == this; }

std::shared_ptr<Responder> Window::firstResponder() const { return w_->firstResponder.lock(); }

bool Window::setFirstResponder(const std::shared_ptr<Responder>& responder) {
    auto current = w_->firstResponder.lock();
    if (responder == current) return true;
    // A refusal leaves everything unchanged and returns false. The field is updated before the
    // callbacks, so firstResponder() inside them already reports the new one.
    if (responder && !responder->canBecomeFirstResponder()) return false;
    if (current && !gForceResign && !current->canResignFirstResponder()) return false;
    w_->firstResponder = responder;
    if (current) current->didResignFirstResponder();
    if (responder) responder->didBecomeFirstResponder();
    return true;
}

gfx::InterfaceStyle Window::overrideUserInterfaceStyle() const { return View::overrideUserInterfaceStyle(); }

void Window::setOverrideUserInterfaceStyle(gfx::InterfaceStyle style) { View::setOverrideUserInterfaceStyle(style); }

TraitCollection Window::windowTraits() const {
    TraitCollection t = w_->systemTraits;
    auto style = View::overrideUserInterfaceStyle();
    if (style != gfx::InterfaceStyle::unspecified) t.userInterfaceStyle = style;
    return t;
}

void Window::setSystemTraits(const TraitCollection& traits) {
    if (w_->systemTraits == traits) return;
    changeTraits([&] { w_->systemTraits = traits; });
}

void Window::layoutAndTick() {
    layoutIfNeeded();
    layer().tickTree();
}

std::shared_ptr<Responder> Window::nextResponder() const { return Application::shared(); }

}  // namespace ui
