// Dispatch groups.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/dispatch/Dispatch.h"

namespace dispatch {

// Copies of a Group share this one State through `state_`, so the copy captured by Group::async
// reaches the same count. `mutex` guards every field, and `cv` wakes wait().
struct Group::State {
    std::mutex mutex;
    std::condition_variable cv;
    // Enters not yet matched by a leave. It never goes below zero, because leave() throws at zero.
    long count = 0;
    // Leaves that are handing notify blocks to their queues: wait() returns after the
    // hand-over, so a drain of the notify queue after wait() sees the blocks.
    long handingOver = 0;
    // Blocks registered by notify() while `count` > 0. They are handed over by the leave that
    // takes the count to zero.
    std::vector<std::pair<QueuePtr, Block>> notifies;
};

Group::Group() : state_(std::make_shared<State>()) {}

void Group::enter() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    ++state_->count;
}

void Group::leave() {
    std::vector<std::pair<QueuePtr, Block>> ready;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (state_->count == 0) throw std::logic_error("dispatch::Group: leave() without a matching enter()");
        // Only the leave that reaches zero hands over. For example, after two enters, the first
        // leave takes 2 to 1 and returns; the second takes 1 to 0 and goes on.
        if (--state_->count > 0) return;
        // The blocks are swapped out and `handingOver` is raised under the same lock, so wait()
        // keeps blocking until the async calls below, made outside the lock, have queued them.
        ready.swap(state_->notifies);
        ++state_->handingOver;
    }
    try {
        for (auto& [queue, block] : ready) queue->async(std::move(block));
    } catch (...) {
        finishHandOver();
        throw;
    }
    finishHandOver();
}

void Group::finishHandOver() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    --state_->handingOver;
    // Every waiter is woken to recheck both `count` and `handingOver`.
    state_->cv.notify_all();
}

void Group::notify(const QueuePtr& queue, Block block) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // The count is read under the lock. At zero, the block is queued directly, after the lock
        // is released.
        if (state_->count > 0) {
            state_->notifies.emplace_back(queue, std::move(block));
            return;
        }
    }
    queue->async(std::move(block));
}

bool Group::wait(double timeoutSeconds) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    auto empty = [&] { return state_->count == 0 && state_->handingOver == 0; };
    if (timeoutSeconds < 0) {
        state_->cv.wait(lock, empty);
        return true;
    }
    // On timeout, wait_for returns the predicate's value at that moment.
    return state_->cv.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), empty);
}

void Group::async(const QueuePtr& queue, Block block) {
    enter();
    // The captured copy of the group shares its State, so the leave lands on the same count even
    // if the caller's Group object is gone.
    queue->async([group = *this, block = std::move(block)]() mutable {
        try {
            block();
        } catch (...) {
            // A throwing block still leaves, so its enter stays balanced. The rethrow then gets
            // the queue's own handling.
            group.leave();
            throw;
        }
        group.leave();
    });
}

}  // namespace dispatch
