// An interaction controller driven by a percentage: the caller updates it as a gesture
// moves, then finishes or cancels it. The animator's animation runs (as data) from the start;
// the transition completes when the rest of its duration has passed after finish/cancel.
#pragma once

#include <memory>

#include "platform/ui/Transitioning.h"

namespace ui {

class PercentDrivenInteractiveTransition : public InteractiveTransitioning {
public:
    void startInteractiveTransition(ContextTransitioning& context) override;
    double completionSpeed() const override { return completionSpeed_; }
    void setCompletionSpeed(double s) { completionSpeed_ = s; }

    double duration() const;
    double percentComplete() const { return percent_; }
    // Before the transition started: remembered and applied when it starts.
    void update(double percentComplete);
    void finish();
    void cancel();

private:
    std::weak_ptr<ContextTransitioning> context_;
    double percent_ = 0;
    double completionSpeed_ = 1;
    enum class Pending { none, finish, cancel } pending_ = Pending::none;
};

}  // namespace ui
