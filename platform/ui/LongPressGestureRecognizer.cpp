/*
 * Recognizes a press held still by a set number of touches. touchesBegan arms a delayed check once
 * exactly that many touches are down, touchesMoved fails the press or reports changes, and
 * touchesEnded fails or ends it. A counter in pressToken_ ties each delayed check to the press
 * that armed it.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include <cmath>

#include "platform/ui/Touch.h"

namespace ui {

void LongPressGestureRecognizer::touchesBegan(const std::vector<std::shared_ptr<Touch>>&, const Event&) {
    if (state() != GestureState::possible) return;
    const auto required = static_cast<std::size_t>(numberOfTouchesRequired);
    if (touches_.size() > required) {
        setState(GestureState::failed);
        return;
    }
    if (touches_.size() < required) return;
    // This centroid is the origin for the movement limit that touchesMoved checks.
    start_ = centroidInWindow();
    // Any later arming or reset() bumps the token, so an older delayed check finds a mismatch and
    // does nothing.
    const std::uint64_t token = ++pressToken_;
    afterDelay(minimumPressDuration, [this, token, required] {
        if (token == pressToken_ && state() == GestureState::possible && touches_.size() == required)
            setState(GestureState::began);
    });
}

void LongPressGestureRecognizer::touchesMoved(const std::vector<std::shared_ptr<Touch>>&, const Event&) {
    if (state() == GestureState::possible) {
        const gfx::Point c = centroidInWindow();
        if (std::hypot(c.x - start_.x, c.y - start_.y) > allowableMovement) setState(GestureState::failed);
    } else if (state() == GestureState::began || state() == GestureState::changed) {
        setState(GestureState::changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const std::vector<std::shared_ptr<Touch>>&, const Event&) {
    if (state() == GestureState::possible)
        setState(GestureState::failed);  // lifted too early
    else if (state() == GestureState::began || state() == GestureState::changed)
        setState(GestureState::ended);
}

void LongPressGestureRecognizer::reset() {
    GestureRecognizer::reset();
    ++pressToken_;
}

}  // namespace ui
