/*
 * Holds the percentage, plus any finish or cancel asked for before the transition starts, and
 * hands them to the context in startInteractiveTransition. The context is held weakly. While there
 * is none, update only stores the clamped percentage, and finish or cancel are remembered as
 * pending.
 */
#include "platform/ui/PercentDrivenInteractiveTransition.h"

#include <algorithm>

#include "platform/ui/ContextTransitioning.h"

namespace ui {

void PercentDrivenInteractiveTransition::startInteractiveTransition(ContextTransitioning& context) {
    context_ = context.weak_from_this();
    // The stored percentage is applied before the animator runs, so the animation starts from it.
    context.updateInteractiveTransition(percent_);
    if (auto animator = context.animator()) animator->animateTransition(context);
    auto pending = pending_;
    // Cleared before the context is called, so a pending finish or cancel is acted on once.
    pending_ = Pending::none;
    if (pending == Pending::finish)
        context.finishInteractiveTransition(completionSpeed_);
    else if (pending == Pending::cancel)
        context.cancelInteractiveTransition(completionSpeed_);
}

double PercentDrivenInteractiveTransition::duration() const {
    auto c = context_.lock();
    return c ? c->duration() : 0;
}

void PercentDrivenInteractiveTransition::update(double percentComplete) {
    // Clamped to the 0 to 1 range, so 1.4 becomes 1.0 and -0.2 becomes 0.0.
    percent_ = std::clamp(percentComplete, 0.0, 1.0);
    if (auto c = context_.lock()) c->updateInteractiveTransition(percent_);
}

void PercentDrivenInteractiveTransition::finish() {
    if (auto c = context_.lock())
        c->finishInteractiveTransition(completionSpeed_);
    else
        pending_ = Pending::finish;
}

void PercentDrivenInteractiveTransition::cancel() {
    if (auto c = context_.lock())
        c->cancelInteractiveTransition(completionSpeed_);
    else
        pending_ = Pending::cancel;
}

}  // namespace ui
