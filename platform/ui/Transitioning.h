// Protocols of custom controller transitions: an animator that moves the views of a
// transition, an interaction controller that drives one by hand, and the delegate a
// presented controller names for its own presentation and dismissal.
#pragma once

#include <memory>

namespace ui {

class ViewController;
class ContextTransitioning;
class PresentationController;

// The two sides of a transition.
enum class TransitionKey { from, to };

class AnimatedTransitioning {
public:
    virtual ~AnimatedTransitioning() = default;
    // Seconds the transition lasts (the context may be null when asked ahead of time).
    virtual double transitionDuration(const ContextTransitioning* context) const = 0;
    // Moves the views; calls context.completeTransition(...) when done.
    virtual void animateTransition(ContextTransitioning& context) = 0;
    // After the transition ended (completed or cancelled).
    virtual void animationEnded(bool transitionCompleted) { (void)transitionCompleted; }
};

class InteractiveTransitioning {
public:
    virtual ~InteractiveTransitioning() = default;
    virtual void startInteractiveTransition(ContextTransitioning& context) = 0;
    virtual double completionSpeed() const { return 1; }
};

// Custom presentation and dismissal of the controller that names it.
class TransitioningDelegate {
public:
    virtual ~TransitioningDelegate() = default;
    virtual std::shared_ptr<AnimatedTransitioning> animationControllerForPresented(
        const std::shared_ptr<ViewController>& presented, const std::shared_ptr<ViewController>& presenting,
        const std::shared_ptr<ViewController>& source) {
        (void)presented, (void)presenting, (void)source;
        return nullptr;
    }
    virtual std::shared_ptr<AnimatedTransitioning> animationControllerForDismissed(
        const std::shared_ptr<ViewController>& dismissed) {
        (void)dismissed;
        return nullptr;
    }
    virtual std::shared_ptr<InteractiveTransitioning> interactionControllerForPresentation(
        const std::shared_ptr<AnimatedTransitioning>& animator) {
        (void)animator;
        return nullptr;
    }
    virtual std::shared_ptr<InteractiveTransitioning> interactionControllerForDismissal(
        const std::shared_ptr<AnimatedTransitioning>& animator) {
        (void)animator;
        return nullptr;
    }
    // Null: the platform's own presentation controller for the style.
    virtual std::shared_ptr<PresentationController> presentationController(
        const std::shared_ptr<ViewController>& presented, const std::shared_ptr<ViewController>& presenting,
        const std::shared_ptr<ViewController>& source) {
        (void)presented, (void)presenting, (void)source;
        return nullptr;
    }
};

}  // namespace ui
