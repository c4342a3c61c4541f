/*
 * Tracks the centroid of the touches still down, in window coordinates, and keeps start_ so that
 * current_ minus start_ is the translation. Each touch callback moves current_; when a finger
 * joins or lifts, start_ shifts by the same jump so the translation stays steady. Every begin and
 * move also goes to sample(), which keeps a short time window for the velocity. The state goes
 * from possible to began once the centroid has moved hysteresis points, then to changed on each
 * move, and to ended or failed as fingers lift. Translation and velocity become view coordinates
 * only when read.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include <cmath>

#include "platform/ui/Event.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
constexpr double kVelocityWindow = 0.1;  // seconds of moves the velocity looks at

// A point already in window space is returned as is when there is no view or the view is the
// window itself. Otherwise converting to a null target maps it into window space.
gfx::Point viewToWindow(gfx::Point p, const View* view) {
    if (!view) return p;
    auto w = view->window();
    if (w && w.get() == view) return p;
    return view->convertPointTo(p, nullptr);
}
}  // namespace

gfx::Point PanGestureRecognizer::liveCentroid() const {
    gfx::Point sum;
    std::size_t n = 0;
    for (const auto& t : touches_) {
        if (t->isFinished()) continue;
        sum.x += t->locationInWindow.x;
        sum.y += t->locationInWindow.y;
        ++n;
    }
    // With no finger down, the last centroid stands, so reads after the final lift keep the last
    // position.
    if (n == 0) return current_;
    return {sum.x / static_cast<double>(n), sum.y / static_cast<double>(n)};
}

void PanGestureRecognizer::sample(double time, gfx::Point p) {
    samples_.emplace_back(time, p);
    while (samples_.size() > 2 && samples_.front().first < time - kVelocityWindow) samples_.pop_front();
    const auto& first = samples_.front();
    const double dt = time - first.first;
    // A zero time span keeps the previous velocity instead of dividing by zero.
    if (dt > 0) velocity_ = {(p.x - first.second.x) / dt, (p.y - first.second.y) / dt};
}

gfx::Point PanGestureRecognizer::translationInView(const View* view) const {
    return vectorInView({current_.x - start_.x, current_.y - start_.y}, current_, view);
}

void PanGestureRecognizer::setTranslation(gfx::Point translation, const View* view) {
    const gfx::Point here = windowToView(current_, view);
    const gfx::Point a = viewToWindow(here, view);
    const gfx::Point b = viewToWindow({here.x + translation.x, here.y + translation.y}, view);
    // Maps the view-space translation to a window-space offset through two converted points, then
    // moves start_ so that current_ minus start_ equals it. setTranslation({0,0}, view) makes
    // start_ equal current_.
    start_ = {current_.x - (b.x - a.x), current_.y - (b.y - a.y)};
}

gfx::Point PanGestureRecognizer::velocityInView(const View* view) const {
    return vectorInView(velocity_, current_, view);
}

void PanGestureRecognizer::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
    (void)touches;
    if (state() == GestureState::possible && touches_.size() > maximumNumberOfTouches) {
        setState(GestureState::failed);
        return;
    }
    const gfx::Point c = liveCentroid();
    // Equal counts mean every touch now tracked arrived in this call: the gesture's first fingers.
    if (touches_.size() == touches.size()) {
        start_ = c;  // the first fingers of the gesture
        samples_.clear();
        velocity_ = {};
    } else {
        // Another finger joined: keep the translation from jumping with the centroid.
        start_ = {start_.x + c.x - current_.x, start_.y + c.y - current_.y};
    }
    current_ = c;
    sample(event.timestamp, c);
}

void PanGestureRecognizer::touchesMoved(const std::vector<std::shared_ptr<Touch>>&, const Event& event) {
    current_ = liveCentroid();
    sample(event.timestamp, current_);
    if (state() == GestureState::possible) {
        if (touches_.size() >= minimumNumberOfTouches &&
            std::hypot(current_.x - start_.x, current_.y - start_.y) >= hysteresis)
            setState(GestureState::began);
    } else if (state() == GestureState::began || state() == GestureState::changed) {
        setState(GestureState::changed);
    }
}

void PanGestureRecognizer::touchesEnded(const std::vector<std::shared_ptr<Touch>>&, const Event&) {
    std::size_t down = 0;
    for (const auto& t : touches_)
        if (!t->isFinished()) ++down;
    const bool active = state() == GestureState::began || state() == GestureState::changed;
    if (down == 0) {
        if (active)
            setState(GestureState::ended);
        else if (state() == GestureState::possible)
            setState(GestureState::failed);
        return;
    }
    const gfx::Point c = liveCentroid();
    start_ = {start_.x + c.x - current_.x, start_.y + c.y - current_.y};
    current_ = c;
    // Fingers are still down, but fewer than minimumNumberOfTouches, so an active pan ends here.
    if (active && down < minimumNumberOfTouches) setState(GestureState::ended);
}

void PanGestureRecognizer::reset() {
    GestureRecognizer::reset();
    samples_.clear();
}

}  // namespace ui
