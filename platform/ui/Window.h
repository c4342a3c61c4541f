// A window: the root of a view tree, one per scene. It holds the root view controller, the
// first responder and the traits its views inherit; the host shows it in a desktop window.
#pragma once

#include <memory>
#include <optional>

#include "platform/ui/TraitCollection.h"
#include "platform/ui/View.h"

namespace ui {

class ViewController;
class WindowScene;

class Window : public View {
public:
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    // The root controller: its view fills the window.
    std::shared_ptr<ViewController> rootViewController() const;
    void setRootViewController(const std::shared_ptr<ViewController>& vc);

    std::shared_ptr<WindowScene> windowScene() const;
    void setWindowScene(const std::shared_ptr<WindowScene>& scene);

    void makeKeyAndVisible();
    bool isKeyWindow() const;

    // The first responder (held weakly) and the change of it.
    std::shared_ptr<Responder> firstResponder() const;
    bool setFirstResponder(const std::shared_ptr<Responder>& responder);  // null resigns

    // Interface style override (unspecified: follow the system) and the resulting traits.
    gfx::InterfaceStyle overrideUserInterfaceStyle() const;
    void setOverrideUserInterfaceStyle(gfx::InterfaceStyle style);
    TraitCollection windowTraits() const;
    // The system's traits (the host sets them from the desktop theme; tests set them).
    void setSystemTraits(const TraitCollection& traits);

    // Lays out the whole tree and ticks layer animations (the host calls it each frame).
    void layoutAndTick();

    std::shared_ptr<Responder> nextResponder() const override;  // the application

private:
    struct WindowImpl;
    std::unique_ptr<WindowImpl> w_;
};

}  // namespace ui
