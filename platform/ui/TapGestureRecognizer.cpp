/*
 * Counts taps through touch callbacks. touchesBegan checks each new finger against the finger
 * count and the first tap's place, and touchesMoved fails on drift from where a finger started.
 * touchesEnded counts a tap once every tracked touch has lifted, if exactly the required number of
 * fingers was seen. Between taps a delayed check fails the gesture, and waitToken_ lets a newer
 * touch or a reset cancel that check.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Touch.h"

namespace ui {

namespace {
gfx::CGFloat distance(gfx::Point a, gfx::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

void TapGestureRecognizer::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event&) {
    if (state() != GestureState::possible) return;
    // Any pending timeout from the previous lift now sees a different token and does nothing.
    ++waitToken_;  // the next tap came in time
    // Fails when more touches are tracked than the tap needs.
    if (touches_.size() > static_cast<std::size_t>(numberOfTouchesRequired)) {
        setState(GestureState::failed);
        return;
    }
    for (const auto& t : touches) {
        // The first finger of the first tap fixes the point that all later touches are measured
        // from.
        if (taps_ == 0 && starts_.empty()) firstTap_ = t->locationInWindow;
        if (distance(t->locationInWindow, firstTap_) > maximumTapDistance) {
            setState(GestureState::failed);
            return;
        }
        starts_.emplace_back(t.get(), t->locationInWindow);
    }
    // Peak count of fingers down together in this tap, checked when they all lift.
    maxTouches_ = std::max(maxTouches_, touches_.size());
}

void TapGestureRecognizer::touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches, const Event&) {
    if (state() != GestureState::possible) return;
    for (const auto& t : touches) {
        auto it = std::find_if(starts_.begin(), starts_.end(), [&](const auto& s) { return s.first == t.get(); });
        if (it != starts_.end() && distance(t->locationInWindow, it->second) > allowableMovement) {
            setState(GestureState::failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
    // Runs the movement check on the lifting touches first, so a finger that drifted before
    // lifting fails the tap.
    touchesMoved(touches, event);
    if (state() != GestureState::possible) return;
    const bool allUp = std::all_of(touches_.begin(), touches_.end(), [](const auto& t) { return t->isFinished(); });
    if (!allUp) return;
    // For example, with two fingers required, a tap where only one finger was ever down fails
    // here.
    if (maxTouches_ != static_cast<std::size_t>(numberOfTouchesRequired)) {
        setState(GestureState::failed);
        return;
    }
    ++taps_;
    // Per-tap state is cleared; taps_ and firstTap_ carry over to the next tap.
    maxTouches_ = 0;
    starts_.clear();
    if (taps_ >= numberOfTapsRequired) {
        setState(GestureState::ended);
        return;
    }
    // With two taps required, after the first lift the token becomes, say, 5. A touch that begins
    // within maximumTapInterval raises it to 6, so the timer does nothing; otherwise the timer
    // fails the gesture.
    const std::uint64_t token = ++waitToken_;
    afterDelay(maximumTapInterval, [this, token] {
        if (token == waitToken_ && state() == GestureState::possible) setState(GestureState::failed);
    });
}

void TapGestureRecognizer::reset() {
    GestureRecognizer::reset();
    taps_ = 0;
    maxTouches_ = 0;
    starts_.clear();
    // Cancels any pending timeout left by the gesture that was just reset.
    ++waitToken_;
}

}  // namespace ui
