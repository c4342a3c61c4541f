/*
 * Measures the distance between the first two fingers still down and turns it into a scale
 * relative to reference_, the spread at which the scale was base_. touchesBegan starts tracking
 * once two fingers are down. touchesMoved waits for the spread to change by hysteresis, then
 * updates scale and velocity and drives began and changed. touchesEnded ends the gesture, fails it
 * or stops tracking, and reset clears everything for the next pinch.
 */
#include "platform/ui/PinchGestureRecognizer.h"

#include <cmath>

#include "platform/ui/Event.h"
#include "platform/ui/Touch.h"

namespace ui {

gfx::CGFloat PinchGestureRecognizer::spread() const {
    const Touch* a = nullptr;
    const Touch* b = nullptr;
    for (const auto& t : touches_) {
        if (t->isFinished()) continue;
        if (!a)
            a = t.get();
        else if (!b)
            b = t.get();
    }
    if (!a || !b) return 0;
    return std::hypot(a->locationInWindow.x - b->locationInWindow.x, a->locationInWindow.y - b->locationInWindow.y);
}

void PinchGestureRecognizer::setScale(gfx::CGFloat s) {
    base_ = s;
    // Rebases on the present spread: after setScale(1) at spread 200, spreading to 300 gives 1.5.
    // With fewer than two fingers down, the old reference_ stays.
    reference_ = spread() > 0 ? spread() : reference_;
    scale_ = s;
}

void PinchGestureRecognizer::touchesBegan(const std::vector<std::shared_ptr<Touch>>&, const Event& event) {
    if (state() != GestureState::possible || tracking_) return;
    const gfx::CGFloat d = spread();
    if (d <= 0) return;  // waiting for the second finger
    tracking_ = true;
    initial_ = reference_ = d;
    base_ = scale_ = 1;
    velocity_ = 0;
    lastTime_ = event.timestamp;
}

void PinchGestureRecognizer::touchesMoved(const std::vector<std::shared_ptr<Touch>>&, const Event& event) {
    if (!tracking_) return;
    const gfx::CGFloat d = spread();
    if (d <= 0 || reference_ <= 0) return;
    // Before began, the threshold is measured from the touch-down spread, not from the last move.
    if (state() == GestureState::possible && std::fabs(d - initial_) < hysteresis) return;
    // For example, a touch-down spread of 100 moving to 150 gives 1 * 150 / 100 = 1.5.
    const gfx::CGFloat next = base_ * d / reference_;
    const double dt = event.timestamp - lastTime_;
    if (dt > 0) velocity_ = (next - scale_) / dt;
    scale_ = next;
    lastTime_ = event.timestamp;
    if (state() == GestureState::possible)
        setState(GestureState::began);
    else if (state() == GestureState::began || state() == GestureState::changed)
        setState(GestureState::changed);
}

void PinchGestureRecognizer::touchesEnded(const std::vector<std::shared_ptr<Touch>>&, const Event&) {
    std::size_t down = 0;
    for (const auto& t : touches_)
        if (!t->isFinished()) ++down;
    if (state() == GestureState::began || state() == GestureState::changed) {
        if (down < 2) setState(GestureState::ended);
    } else if (state() == GestureState::possible && down == 0) {
        setState(GestureState::failed);
    } else if (down < 2) {
        tracking_ = false;
    }
}

void PinchGestureRecognizer::reset() {
    GestureRecognizer::reset();
    tracking_ = false;
    base_ = scale_ = 1;
    velocity_ = 0;
}

}  // namespace ui
