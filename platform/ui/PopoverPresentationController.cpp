/*
 * Places a popover below or above its source rect inside the container and records the arrow it
 * used. Any other adapted style uses the base presentation frame.
 */
#include "platform/ui/PopoverPresentationController.h"

#include <algorithm>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

gfx::Rect PopoverPresentationController::frameOfPresentedViewInContainerView() const {
    if (adapted_ != ModalPresentationStyle::popover) return PresentationController::frameOfPresentedViewInContainerView();
    auto c = containerView();
    gfx::Rect b = c ? c->bounds() : gfx::Rect{};
    auto vc = presentedViewController();
    gfx::Size s = vc ? vc->preferredContentSize : gfx::Size{};
    // Without a preferred size it falls back to 320 by 480, then shrinks to fit the container.
    if (s.width <= 0 || s.height <= 0) s = {320, 480};
    s.width = std::min(s.width, b.size.width);
    s.height = std::min(s.height, b.size.height);

    // Without a source view the anchor is the container's centre point.
    gfx::Rect anchor{{b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2}, {0, 0}};
    if (auto src = sourceView.lock()) anchor = src->convertRectTo(sourceRect, c.get());

    auto clampX = [&](CGFloat x) { return std::clamp(x, b.origin.x, b.origin.x + b.size.width - s.width); };
    auto clampY = [&](CGFloat y) { return std::clamp(y, b.origin.y, b.origin.y + b.size.height - s.height); };
    CGFloat midX = anchor.origin.x + anchor.size.width / 2;
    CGFloat below = anchor.origin.y + anchor.size.height;
    CGFloat maxY = b.origin.y + b.size.height;
    // Example: container 0,0 1000x800, size 320x480, anchor at 100,100 sized 40x20. Then midX and
    // below are both 120, and 120 + 480 fits within 800, so the arrow points up and x clamps from
    // -40 to 0.
    if ((permittedArrowDirections & PopoverArrowUp) && below + s.height <= maxY) {
        arrow_ = PopoverArrowUp;
        return {{clampX(midX - s.width / 2), below}, s};
    }
    if ((permittedArrowDirections & PopoverArrowDown) && anchor.origin.y - s.height >= b.origin.y) {
        arrow_ = PopoverArrowDown;
        return {{clampX(midX - s.width / 2), anchor.origin.y - s.height}, s};
    }
    // When neither side fits, the up arrow is kept if allowed. The frame goes below the anchor
    // with y clamped so that it stays inside the container.
    arrow_ = permittedArrowDirections & PopoverArrowUp ? PopoverArrowUp : PopoverArrowDown;
    return {{clampX(midX - s.width / 2), clampY(below)}, s};
}

}  // namespace ui
