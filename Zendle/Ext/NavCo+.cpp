/*
 * Navigation helpers: the status-bar child is the visible controller. A completion runs at the end
 * of the running transition, or else after a fixed delay on the main queue.
 */
#include "Zendle/Ext/NavCo+.h"

#include "Zendle/Utils/Queues.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TransitionCoordinator.h"

namespace zendle {

std::shared_ptr<ui::ViewController> childForStatusBarStyle(const ui::NavigationController& nav) {
    return nav.visibleViewController();
}

void afterTransition(ui::NavigationController& nav, bool animated, std::function<void()> completion) {
    if (!completion) return;
    if (animated) {
        if (auto coordinator = nav.transitionCoordinator()) {
            // The animation block is null, so the coordinator is used only for its completion,
            // which runs whether the transition finished or was cancelled.
            coordinator->animate(nullptr, [completion](const ui::TransitionCoordinator&) { completion(); });
            return;
        }
    }
    delay(0.5, dispatch::Queue::main(), std::move(completion));
}

}  // namespace zendle
