// The coordinator of a running transition (a push, pop, presentation, dismissal or size
// change): callers add work to run alongside the transition and after it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Transitioning.h"

namespace ui {

class View;
class ViewController;

class TransitionCoordinator {
public:
    using Block = std::function<void(const TransitionCoordinator&)>;

    TransitionCoordinator(bool animated, double duration);

    bool isAnimated() const { return animated_; }
    double transitionDuration() const { return duration_; }
    bool isInteractive() const { return interactive_; }
    bool isCancelled() const { return cancelled_; }
    bool isFinished() const { return finished_; }
    std::shared_ptr<ViewController> viewController(TransitionKey key) const;
    std::shared_ptr<View> containerView() const { return container_.lock(); }

    // `alongside` runs with the transition's animations (at once when they have started);
    // `completion` runs when the transition ends (at once when it has ended). Always true.
    bool animate(Block alongside, Block completion = nullptr);

    // ---- For the owner of the transition ----
    void setParticipants(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                         const std::shared_ptr<View>& container);
    void setInteractive(bool on) { interactive_ = on; }
    void setDuration(double d) { duration_ = d; }
    // The animations start: runs the alongside blocks added so far.
    void start();
    // The transition ended: runs the completion blocks once.
    void finish(bool cancelled);

private:
    bool animated_;
    double duration_;
    bool interactive_ = false;
    bool started_ = false;
    bool finished_ = false;
    bool cancelled_ = false;
    std::weak_ptr<ViewController> from_, to_;
    std::weak_ptr<View> container_;
    std::vector<Block> alongside_;
    std::vector<Block> completions_;
};

}  // namespace ui
