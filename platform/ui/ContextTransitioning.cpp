/*
 * Runs one controller transition. The constructor fixes the duration and interactivity and passes
 * them, with the participants, to the coordinator. start() hands control to the interactor, else
 * the animator, else a built-in default that places the incoming view. Every ending path converges
 * on deliver(), which runs once and notifies the coordinator, then onComplete, then the animator.
 * In an interactive transition the outcome comes from finish or cancel, not from the animator's
 * report.
 */
#include "platform/ui/ContextTransitioning.h"

#include <algorithm>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {
constexpr double kDefaultDuration = 0.3;
}

ContextTransitioning::ContextTransitioning(Setup setup) : s_(std::move(setup)) {
    // A transition is interactive exactly when an interactor was supplied.
    interactive_ = s_.interactor != nullptr;
    // A non-animated transition has zero duration; otherwise the animator's duration is used, with
    // a negative value raised to 0, and with no animator the default applies.
    if (!s_.animated)
        duration_ = 0;
    else if (s_.animator)
        duration_ = std::max(0.0, s_.animator->transitionDuration(this));
    else
        duration_ = kDefaultDuration;
    // The coordinator gets the duration and participants before start() calls its start().
    if (s_.coordinator) {
        s_.coordinator->setDuration(duration_);
        s_.coordinator->setInteractive(interactive_);
        s_.coordinator->setParticipants(s_.from, s_.to, s_.container);
    }
}

std::shared_ptr<View> ContextTransitioning::containerView() const { return s_.container; }

std::shared_ptr<ViewController> ContextTransitioning::viewController(TransitionKey key) const {
    return key == TransitionKey::from ? s_.from : s_.to;
}

std::shared_ptr<View> ContextTransitioning::view(TransitionKey key) const {
    auto vc = viewController(key);
    // Uses viewIfLoaded() rather than view(), so this can return null for a controller whose view
    // isn't loaded.
    return vc ? vc->viewIfLoaded() : nullptr;
}

gfx::Rect ContextTransitioning::initialFrame(const ViewController& vc) const {
    // Only the outgoing controller has an initial frame: its view's current frame, or an empty
    // rectangle if the view isn't loaded.
    if (s_.from.get() == &vc) {
        auto v = vc.viewIfLoaded();
        return v ? v->frame() : gfx::Rect{};
    }
    return gfx::Rect{};  // the incoming controller starts nowhere in particular
}

gfx::Rect ContextTransitioning::finalFrame(const ViewController& vc) const {
    // The incoming controller is checked first, so a controller on both sides gets toFinalFrame.
    if (s_.to.get() == &vc) return s_.toFinalFrame;
    if (s_.from.get() == &vc) return s_.fromFinalFrame;
    return gfx::Rect{};
}

void ContextTransitioning::updateInteractiveTransition(double percentComplete) {
    // Progress freezes once the interaction has ended; otherwise it is clamped, so 1.3 is stored
    // as 1.
    if (interactionEnded_) return;
    percent_ = std::clamp(percentComplete, 0.0, 1.0);
}

void ContextTransitioning::finishInteractiveTransition(double completionSpeed) {
    if (!interactive_ || interactionEnded_) return;
    // The remaining time is the part not yet done, divided by the speed: percent 0.4, duration 0.3
    // and speed 1 give 0.18 s, and speed 2 gives 0.09 s. A speed of 0 or less is raised to 1e-6.
    endInteraction(false, (1 - percent_) * duration_ / std::max(completionSpeed, 1e-6));
}

void ContextTransitioning::cancelInteractiveTransition(double completionSpeed) {
    if (!interactive_ || interactionEnded_) return;
    // Cancelling runs back over the part already done: percent 0.4 and duration 0.3 give 0.12 s at
    // speed 1.
    endInteraction(true, percent_ * duration_ / std::max(completionSpeed, 1e-6));
}

void ContextTransitioning::endInteraction(bool cancel, double remaining) {
    // Marked as ended first, so a second finish or cancel returns early.
    interactionEnded_ = true;
    cancelled_ = cancel;
    // The captured strong reference keeps the context alive until the delayed settle runs.
    auto self = shared_from_this();
    // Once the rest of the duration has passed the animation has ended, whether or not the
    // animator's own timer (which ran from the start) has reported: the outcome is the
    // interaction's, and a later report from the animator is ignored.
    auto settle = [self] {
        self->interactionSettled_ = true;
        self->deliver(!self->cancelled_);
    };
    // With nothing left, for example finishing at percent 1, the transition settles synchronously
    // inside the call.
    if (remaining > 0)
        dispatch::Queue::main()->asyncAfter(remaining, settle);
    else
        settle();
}

void ContextTransitioning::completeTransition(bool didComplete) {
    // Only the animator's first report counts, and none counts after delivery.
    if (completed_ || animatorCompleted_) return;
    animatorCompleted_ = true;
    // In an interactive transition the animator's didComplete is ignored; cancelled_ set by the
    // interaction decides the outcome.
    if (interactive_) {
        if (interactionSettled_) deliver(!cancelled_);
        return;  // else delivered when the interaction settles
    }
    // A non-interactive transition takes its outcome from the animator or default path, and
    // records it for transitionWasCancelled().
    cancelled_ = !didComplete;
    deliver(didComplete);
}

void ContextTransitioning::deliver(bool didComplete) {
    if (completed_) return;
    // Set before any callback, so re-entrant calls from the callbacks do nothing.
    completed_ = true;
    // Keeps the context alive while the callbacks run, in case one of them drops the last other
    // owner.
    auto keep = shared_from_this();
    // The coordinator takes a cancelled flag, the inverse of didComplete.
    if (s_.coordinator) s_.coordinator->finish(!didComplete);
    if (s_.onComplete) s_.onComplete(didComplete);
    if (s_.animator) s_.animator->animationEnded(didComplete);
}

void ContextTransitioning::start() {
    // The coordinator starts before any animation or interaction begins.
    if (s_.coordinator) s_.coordinator->start();
    auto self = shared_from_this();
    if (s_.interactor) {
        // An interactor takes precedence over the animator, and the default path is skipped.
        s_.interactor->startInteractiveTransition(*this);
        return;
    }
    if (s_.animator) {
        s_.animator->animateTransition(*this);
        return;
    }
    // Default transition: the incoming view takes its place at once; the transition ends
    // after its duration.
    if (s_.addsToView && s_.container && s_.to) {
        auto toView = s_.to->view();
        // Not re-added if it is already in the container.
        if (toView->superview() != s_.container) s_.container->addSubview(toView);
        toView->setFrame(s_.toFinalFrame);
    }
    // With zero duration, completion runs synchronously inside start(), so onComplete fires before
    // start() returns.
    if (duration_ > 0)
        dispatch::Queue::main()->asyncAfter(duration_, [self] { self->completeTransition(true); });
    else
        completeTransition(true);
}

}  // namespace ui
