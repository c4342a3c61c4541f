/*
 * Decides a swipe from the centroid of the tracked touches, measured from where it was when the
 * required fingers came down. The first move that carries the centroid `minimumDistance` along its
 * main axis settles the gesture: it ends or fails at once and is never judged again. A timer
 * started on the first touch-down fails a gesture that is still undecided once the distance can no
 * longer be covered at `minimumSpeed`.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include <cmath>

#include "platform/ui/Event.h"
#include "platform/ui/Touch.h"

namespace ui {

void SwipeGestureRecognizer::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
    if (state() != GestureState::possible) return;
    // Fails as soon as more fingers are tracked than required. Fewer fingers keep waiting, and
    // touchesMoved ignores moves until the count matches.
    if (touches_.size() > static_cast<std::size_t>(numberOfTouchesRequired)) {
        setState(GestureState::failed);
        return;
    }
    // The tracked touches equal this call's touches only for the first batch, so only that batch
    // sets the start time and starts the timer. With the defaults the delay is 50 / 200 = 0.25 s.
    if (touches_.size() == touches.size()) {
        start_ = centroidInWindow();
        startTime_ = event.timestamp;
        // Too slow once the distance can no longer be covered at the minimum speed.
        if (minimumSpeed > 0)
            afterDelay(minimumDistance / minimumSpeed, [this] {
                if (state() == GestureState::possible) setState(GestureState::failed);
            });
    } else {
        // A finger added later moves start_ to the new centroid but keeps startTime_ and the
        // timer, so the jump in the centroid caused by the new finger is not counted as travel.
        start_ = centroidInWindow();
    }
}

void SwipeGestureRecognizer::touchesMoved(const std::vector<std::shared_ptr<Touch>>&, const Event& event) {
    if (state() != GestureState::possible) return;
    if (touches_.size() != static_cast<std::size_t>(numberOfTouchesRequired)) return;
    const gfx::Point c = centroidInWindow();
    const double dx = c.x - start_.x, dy = c.y - start_.y;
    const double main = std::max(std::fabs(dx), std::fabs(dy));
    if (main < minimumDistance) return;
    const bool horizontal = std::fabs(dx) >= std::fabs(dy);
    const double off = horizontal ? std::fabs(dy) : std::fabs(dx);
    const unsigned dir = horizontal ? (dx > 0 ? SwipeRight : SwipeLeft) : (dy > 0 ? SwipeDown : SwipeUp);
    const double elapsed = event.timestamp - startTime_;
    // An elapsed time of zero or less counts as fast enough, which also avoids dividing by zero.
    // For example, 60 points in 0.2 s gives 300 points per second, which passes the 200 default.
    const bool fastEnough = elapsed <= 0 || main / elapsed >= minimumSpeed;
    // For example, dx 60 and dy 31 fails because 31 > 30. `direction` is a bit mask, so a
    // recognizer can accept several directions.
    if (off > main / 2 || !(direction & dir) || !fastEnough)
        setState(GestureState::failed);
    else
        setState(GestureState::ended);
}

void SwipeGestureRecognizer::touchesEnded(const std::vector<std::shared_ptr<Touch>>&, const Event&) {
    // Lifting a finger before the distance is reached fails the gesture.
    if (state() == GestureState::possible) setState(GestureState::failed);
}

void SwipeGestureRecognizer::reset() { GestureRecognizer::reset(); }

}  // namespace ui
