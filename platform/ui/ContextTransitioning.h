// The context of one controller transition, handed to an animator: the container view,
// the controllers and views on both sides, their frames, and the call that ends it.
//
// Without an animator the context moves the views itself: the incoming view takes its final
// frame in the container at once, and the transition completes after its duration on the
// main loop (at once when not animated). While an interaction controller drives the
// transition, completeTransition() from the animator is held back: the transition ends when
// the interaction has finished or cancelled and the rest of the duration has passed
// ((1 - percent) x duration after finish, percent x duration after cancel), with the
// interaction's outcome.
#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Transitioning.h"

namespace ui {

class View;
class ViewController;
class TransitionCoordinator;

class ContextTransitioning : public std::enable_shared_from_this<ContextTransitioning> {
public:
    struct Setup {
        std::shared_ptr<ViewController> from, to;
        std::shared_ptr<View> container;
        gfx::Rect fromFinalFrame;   // where the outgoing view ends (when it stays)
        gfx::Rect toFinalFrame;     // where the incoming view ends
        bool animated = false;
        // Whether the incoming view goes into the container (false for a dismissal, where the
        // presenter's view stays where it is).
        bool addsToView = true;
        std::shared_ptr<AnimatedTransitioning> animator;          // null: the default
        std::shared_ptr<InteractiveTransitioning> interactor;     // null: not interactive
        std::shared_ptr<TransitionCoordinator> coordinator;
        std::function<void(bool didComplete)> onComplete;
    };
    explicit ContextTransitioning(Setup setup);

    std::shared_ptr<View> containerView() const;
    std::shared_ptr<ViewController> viewController(TransitionKey key) const;
    std::shared_ptr<View> view(TransitionKey key) const;
    gfx::Rect initialFrame(const ViewController& vc) const;
    gfx::Rect finalFrame(const ViewController& vc) const;
    bool isAnimated() const { return s_.animated; }
    bool isInteractive() const { return interactive_; }
    bool transitionWasCancelled() const { return cancelled_; }
    std::shared_ptr<AnimatedTransitioning> animator() const { return s_.animator; }
    // Seconds the transition lasts (the animator's, else 0.3 s animated and 0 not).
    double duration() const { return duration_; }

    // Interactive progress (0...1) and its end.
    void updateInteractiveTransition(double percentComplete);
    double percentComplete() const { return percent_; }
    // Ends the interaction; the transition completes after the rest of its duration.
    void finishInteractiveTransition(double completionSpeed = 1);
    void cancelInteractiveTransition(double completionSpeed = 1);

    // Ends the transition (once; later calls do nothing).
    void completeTransition(bool didComplete);
    bool isComplete() const { return completed_; }

    // Starts the transition (the owner calls it after the will-appear calls).
    void start();

private:
    void deliver(bool didComplete);
    void endInteraction(bool cancel, double remaining);

    Setup s_;
    double duration_ = 0;
    bool interactive_ = false;
    bool interactionEnded_ = false;
    bool cancelled_ = false;
    bool animatorCompleted_ = false;
    bool interactionSettled_ = false;
    bool completed_ = false;
    double percent_ = 0;
};

}  // namespace ui
