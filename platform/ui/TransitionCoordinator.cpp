/*
 * Queues blocks to run alongside a view-controller transition and after it, and runs them when the
 * transition starts and finishes. animate runs a block at once if its stage has already passed,
 * and otherwise queues it. finish calls start first, so every alongside block runs before any
 * completion, and each of the two stages runs only once.
 */
#include "platform/ui/TransitionCoordinator.h"

#include "platform/ui/ViewController.h"

namespace ui {

// A non-animated transition reports a duration of 0, whatever duration was passed.
TransitionCoordinator::TransitionCoordinator(bool animated, double duration)
    : animated_(animated), duration_(animated ? duration : 0) {}

std::shared_ptr<ViewController> TransitionCoordinator::viewController(TransitionKey key) const {
    return key == TransitionKey::from ? from_.lock() : to_.lock();
}

bool TransitionCoordinator::animate(Block alongside, Block completion) {
    if (alongside) {
        if (started_)
            alongside(*this);
        else
            alongside_.push_back(std::move(alongside));
    }
    if (completion) {
        if (finished_)
            completion(*this);
        else
            completions_.push_back(std::move(completion));
    }
    return true;
}

void TransitionCoordinator::setParticipants(const std::shared_ptr<ViewController>& from,
                                            const std::shared_ptr<ViewController>& to,
                                            const std::shared_ptr<View>& container) {
    from_ = from;
    to_ = to;
    container_ = container;
}

void TransitionCoordinator::start() {
    if (started_) return;
    started_ = true;
    // Blocks may add more blocks: take them one at a time.
    while (!alongside_.empty()) {
        auto block = std::move(alongside_.front());
        alongside_.erase(alongside_.begin());
        block(*this);
    }
}

void TransitionCoordinator::finish(bool cancelled) {
    if (finished_) return;
    start();
    // Set before the completions run, so they can read whether the transition was cancelled.
    cancelled_ = cancelled;
    finished_ = true;
    // The list is moved out before the calls, so a completion added during the loop goes through
    // animate, where finished_ is already true, and runs at once.
    auto blocks = std::move(completions_);
    completions_.clear();
    for (auto& b : blocks) b(*this);
}

}  // namespace ui
