/*
 * Runs the recogniser state machine. Subclasses receive touches through the touches hooks and call
 * setState. Before a move out of possible, setState checks enabling, the recognisers this one must
 * outwait, the delegate and the other members of its shared sequence; then it calls targets and
 * notifies dependents. requireGestureRecognizerToFail links two recognisers both ways with weak
 * pointers, and requiredRecognizerFinished settles a state parked in pendingState_. reset bumps
 * generation_, so any afterDelay block queued before it does nothing.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

bool isTerminal(GestureState s) {
    return s == GestureState::ended || s == GestureState::cancelled || s == GestureState::failed;
}

// Began and changed mean the gesture is under way, so disabling it or cancelling its touches gives
// cancelled rather than failed.
bool isActive(GestureState s) { return s == GestureState::began || s == GestureState::changed; }

}  // namespace

// Null actions are skipped because setState calls every target, and calling an empty std::function
// throws.
GestureRecognizer::GestureRecognizer(Action action) {
    if (action) targets_.push_back(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(Action action) {
    if (action) targets_.push_back(std::move(action));
}

void GestureRecognizer::removeAllTargets() { targets_.clear(); }

void GestureRecognizer::setEnabled(bool on) {
    if (on == enabled_) return;
    if (!on) {
        if (isActive(state_)) setState(GestureState::cancelled);
        enabled_ = false;
        // setState may already have reset; this catches a remaining terminal state, held touches
        // or a decision parked on another recogniser.
        if (state_ != GestureState::possible || !touches_.empty() || pendingState_) reset();
        return;
    }
    enabled_ = true;
}

// Both links are weak, so neither recogniser keeps the other alive; duplicates are not filtered.
void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
    if (!other || other.get() == this) return;
    requiredToFail_.push_back(other);
    other->dependents_.push_back(weak_from_this());
}

gfx::Point GestureRecognizer::windowToView(gfx::Point p, const View* view) {
    if (!view) return p;
    auto w = view->window();
    if (w && w.get() == view) return p;
    return view->convertPointFrom(p, nullptr);
}

// Both ends are converted, so a pure translation cancels out: with points shifted by (-40,-20),
// vector (10,0) at (100,50) maps (100,50) to (60,30) and (110,50) to (70,30), giving (10,0).
gfx::Point GestureRecognizer::vectorInView(gfx::Point vector, gfx::Point at, const View* view) {
    const gfx::Point a = windowToView(at, view);
    const gfx::Point b = windowToView({at.x + vector.x, at.y + vector.y}, view);
    return {b.x - a.x, b.y - a.y};
}

// A plain average of the window locations: touches at (0,0) and (10,20) give (5,10).
gfx::Point GestureRecognizer::centroidInWindow() const {
    if (touches_.empty()) return lastCentroid_;
    gfx::Point sum;
    for (const auto& t : touches_) {
        sum.x += t->locationInWindow.x;
        sum.y += t->locationInWindow.y;
    }
    const double n = static_cast<double>(touches_.size());
    return {sum.x / n, sum.y / n};
}

gfx::Point GestureRecognizer::locationInView(const View* view) const { return windowToView(centroidInWindow(), view); }

gfx::Point GestureRecognizer::locationOfTouch(std::size_t index, const View* view) const {
    if (index >= touches_.size()) return locationInView(view);
    return windowToView(touches_[index]->locationInWindow, view);
}

std::size_t GestureRecognizer::numberOfTouches() const { return touches_.size(); }

void GestureRecognizer::touchesBegan(const std::vector<std::shared_ptr<Touch>>&, const Event&) {}
void GestureRecognizer::touchesMoved(const std::vector<std::shared_ptr<Touch>>&, const Event&) {}
void GestureRecognizer::touchesEnded(const std::vector<std::shared_ptr<Touch>>&, const Event&) {}

void GestureRecognizer::touchesCancelled(const std::vector<std::shared_ptr<Touch>>&, const Event&) {
    setState(isActive(state_) ? GestureState::cancelled : GestureState::failed);
}

// The centroid is saved before the touches are cleared; bumping generation_ makes earlier
// afterDelay blocks do nothing.
void GestureRecognizer::reset() {
    if (!touches_.empty()) lastCentroid_ = centroidInWindow();
    state_ = GestureState::possible;
    touches_.clear();
    pendingState_.reset();
    ++generation_;
}

// The block runs only if the recogniser still exists and kept its generation: a block queued at
// generation 3 is skipped once a reset has made it 4.
void GestureRecognizer::afterDelay(double seconds, std::function<void()> block) {
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    const std::uint64_t gen = generation_;
    dispatch::Queue::main()->asyncAfter(seconds, [weak, gen, block = std::move(block)] {
        auto self = weak.lock();
        if (self && self->generation_ == gen) block();
    });
}

bool GestureRecognizer::canRecognizeWith(GestureRecognizer& other) {
    if (auto d = delegate.lock(); d && d->shouldRecognizeSimultaneouslyWith(*this, other)) return true;
    if (auto d = other.delegate.lock(); d && d->shouldRecognizeSimultaneouslyWith(other, *this)) return true;
    return false;
}

void GestureRecognizer::setState(GestureState s) {
    // A repeated changed calls the targets again, once per movement; any other repeat does
    // nothing.
    if (s == state_) {
        if (s == GestureState::changed)
            for (const auto& t : std::vector<Action>(targets_)) t(*this);
        return;
    }
    auto keepAlive = weak_from_this().lock();  // targets may drop the last owner
    // Only leaving possible for began or ended is gated by enabling, requirements, the delegate
    // and the sequence; a disabled recogniser stays possible.
    const bool recognizing = state_ == GestureState::possible && (s == GestureState::began || s == GestureState::ended);
    if (recognizing) {
        if (!enabled_) return;
        // Wait for the recognisers this one requires to fail.
        for (const auto& weak : requiredToFail_) {
            // A gone or failed requirement is skipped; one still possible parks the wanted state
            // until requiredRecognizerFinished.
            auto other = weak.lock();
            if (!other || other->state_ == GestureState::failed) continue;
            if (other->state_ == GestureState::possible) {
                pendingState_ = s;
                return;
            }
            s = GestureState::failed;  // it recognised instead
            break;
        }
        if (s != GestureState::failed)
            if (auto d = delegate.lock(); d && !d->gestureRecognizerShouldBegin(*this)) s = GestureState::failed;
        // A recogniser of the same sequence that already began keeps this one out.
        if (s != GestureState::failed && sequence_) {
            for (const auto& weak : sequence_->members) {
                auto other = weak.lock();
                if (other && other.get() != this && isActive(other->state_) && !canRecognizeWith(*other)) {
                    s = GestureState::failed;
                    break;
                }
            }
        }
    }
    state_ = s;
    pendingState_.reset();

    // The members are copied because the nested failing setState calls run inside the loop; seq
    // keeps the sequence alive meanwhile.
    if (recognizing && s != GestureState::failed && sequence_) {
        auto seq = sequence_;
        for (const auto& weak : std::vector<std::weak_ptr<GestureRecognizer>>(seq->members)) {
            auto other = weak.lock();
            if (other && other.get() != this && other->state_ == GestureState::possible && !canRecognizeWith(*other))
                other->setState(GestureState::failed);
        }
        if (cancelsTouchesInView && seq->onRecognized) seq->onRecognized(*this);
    }

    // The targets are copied so a target may change the target list during the call.
    if (s != GestureState::failed && s != GestureState::possible)
        for (const auto& t : std::vector<Action>(targets_)) t(*this);

    // Tell the recognisers waiting on this one.
    if (recognizing || s == GestureState::failed || s == GestureState::cancelled) {
        // A cancelled recogniser reports not failed, so a dependent waiting on it fails.
        for (const auto& weak : std::vector<std::weak_ptr<GestureRecognizer>>(dependents_))
            if (auto dep = weak.lock()) dep->requiredRecognizerFinished(s == GestureState::failed);
    }

    // Outside event delivery (a timer decided), a finished recogniser without touches resets
    // at once; during delivery the dispatch resets it afterwards.
    if (isTerminal(state_) && touches_.empty() && !(sequence_ && sequence_->delivering)) reset();
}

// With a parked state, a requirement that recognised makes this one fail. A failure lets it go
// ahead only when no other requirement is still possible, and setState then rechecks every gate.
void GestureRecognizer::requiredRecognizerFinished(bool failed) {
    if (!pendingState_) return;
    const GestureState wanted = *pendingState_;
    if (!failed) {
        pendingState_.reset();
        setState(GestureState::failed);
        return;
    }
    // Still waiting on another one?
    for (const auto& weak : requiredToFail_) {
        auto other = weak.lock();
        if (other && other->state_ == GestureState::possible) return;
    }
    pendingState_.reset();
    setState(wanted);
}

}  // namespace ui
