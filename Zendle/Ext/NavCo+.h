// Navigation container helpers: the screen whose status-bar style counts, and a block run
// once the navigation transition under way has ended.
#pragma once

#include <functional>
#include <memory>

namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

namespace zendle {

// The controller whose status-bar style a navigation controller shows: its visible
// controller (what it presents, else its top controller).
std::shared_ptr<ui::ViewController> childForStatusBarStyle(const ui::NavigationController& nav);

// Runs `completion` once the transition just started has ended: with `animated` and a
// transition under way, when it ends (finished or cancelled); otherwise 0.5 s later on the
// main queue (not cancellable). Nothing without a completion. Main thread.
void afterTransition(ui::NavigationController& nav, bool animated, std::function<void()> completion);

}  // namespace zendle
