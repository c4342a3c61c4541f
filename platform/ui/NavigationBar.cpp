/*
 * Holds bar appearance presets and finds which navigation items the bar shows by asking its
 * navigation controller at call time, so the items follow stack changes. When the controller is
 * gone, both items are null.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/NavigationController.h"

namespace ui {

void NavigationBarAppearance::configureWithTransparentBackground() {
    background = BarBackground::transparent;
    backgroundColor = gfx::Color::clear();
    shadowColor = gfx::Color::clear();
    shadowImageName.clear();
}

void NavigationBarAppearance::configureWithOpaqueBackground() {
    background = BarBackground::opaque;
    backgroundColor = gfx::Color::white();
    shadowColor = gfx::Color::fromWhite(0, 0.3);
}

void NavigationBarAppearance::configureWithDefaultBackground() {
    background = BarBackground::defaultBackground;
    backgroundColor.reset();
    shadowColor.reset();
}

NavigationBar::NavigationBar() = default;

std::shared_ptr<NavigationItem> NavigationBar::topItem() const {
    auto nav = nav_.lock();
    auto top = nav ? nav->topViewController() : nullptr;
    return top ? top->navigationItem() : nullptr;
}

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
    auto nav = nav_.lock();
    if (!nav) return nullptr;
    auto vcs = nav->viewControllers();
    // The back item is second from the end: with controllers [A, B, C] it is B's item, and fewer
    // than two gives null.
    return vcs.size() >= 2 ? vcs[vcs.size() - 2]->navigationItem() : nullptr;
}

Size NavigationBar::sizeThatFits(const Size& size) const { return {size.width, kHeight}; }

}  // namespace ui
