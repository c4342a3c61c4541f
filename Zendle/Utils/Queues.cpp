/*
 * Routes blocks onto the main queue, a serial background queue and a concurrent read-write queue,
 * and schedules cancellable delayed calls. Each private queue is a function-local static built on
 * first use and tagged with its key the first time work is submitted. isOnBg and isOnReadWrite
 * then check the current queue's specific value. The read-write helpers use that check to report
 * re-entry and run the block inline, and the timed helpers build on delay(seconds, queue, block).
 */
#include "Zendle/Utils/Queues.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "Zendle/Utils/Report.h"
#include "platform/dispatch/Task.h"

namespace zendle {
namespace {

// Tags a queue with a key whose value is the queue's label.
void tag(const dispatch::QueuePtr& queue, const dispatch::QueueKey& key) {
    // The key is set only when absent, so repeated calls change nothing. The tag must be in place
    // before work is submitted, or a block running on the queue would not be recognised as being
    // there.
    if (!queue->getSpecific(key)) queue->setSpecific(key, queue->label());
}

}  // namespace

const dispatch::QueuePtr& bgQueue() {
    static const dispatch::QueuePtr queue = dispatch::Queue::makeSerial(bgQueueLabel);
    return queue;
}

const dispatch::QueueKey& bgQueueKey() {
    static const dispatch::QueueKey key;
    return key;
}

const dispatch::QueuePtr& readWriteQueue() {
    static const dispatch::QueuePtr queue = dispatch::Queue::makeConcurrent(readWriteQueueLabel);
    return queue;
}

const dispatch::QueueKey& readWriteQueueKey() {
    static const dispatch::QueueKey key;
    return key;
}

void toMain(bool forceAsync, Block block) {
    // Running inline keeps the block in step with the caller's own code, while forceAsync always
    // defers it to a later turn of the main queue.
    if (!forceAsync && dispatch::MainLoop::isMainThread()) {
        block();
        return;
    }
    dispatch::Queue::main()->async(std::move(block), dispatch::QoS::userInitiated);
}

void toBg(Block block) {
    // Already on bgQueue, the block is rescheduled through delay with zero seconds rather than run
    // inline; the returned cancel block is dropped, so this hop cannot be cancelled.
    if (isOnBg()) {
        delay(0, bgQueue(), std::move(block));
        return;
    }
    tag(bgQueue(), bgQueueKey());
    bgQueue()->async(std::move(block), dispatch::QoS::userInitiated);
}

bool isOnBg() { return dispatch::Queue::currentSpecific(bgQueueKey()).has_value(); }

bool isOnReadWrite() { return dispatch::Queue::currentSpecific(readWriteQueueKey()).has_value(); }

void read(const Block& block) {
    if (isOnReadWrite()) {
        er("read but already on readWrite");
        block();
        return;
    }
    tag(readWriteQueue(), readWriteQueueKey());
    // sync makes read wait for the block; on the concurrent queue, reads may overlap each other
    // but not a barrier submitted by toWrite or write.
    readWriteQueue()->sync(block);
}

void toWrite(Block block) {
    if (isOnReadWrite()) {
        er("toWrite but already on readWrite");
        block();
        return;
    }
    tag(readWriteQueue(), readWriteQueueKey());
    readWriteQueue()->asyncBarrier(std::move(block), dispatch::QoS::defaultQoS);
}

void write(Block block, Block completion) {
    if (isOnReadWrite()) {
        er("toWrite but already on readWrite");
        block();
        // The inline path still hands the completion to toMain, so it runs on the main queue after
        // the block.
        toMain(false, std::move(completion));
        return;
    }
    tag(readWriteQueue(), readWriteQueueKey());
    // The group is entered before submission and left inside the barrier after the block, so
    // notify runs the completion on the main queue only once the write has finished.
    dispatch::Group group;
    group.enter();
    readWriteQueue()->asyncBarrier(
        [block = std::move(block), group]() mutable {
            block();
            group.leave();
        },
        dispatch::QoS::defaultQoS);
    group.notify(dispatch::Queue::main(), std::move(completion));
}

CancelBlock delay(double seconds, const dispatch::QueuePtr& queue, Block block) {
    // The flag is shared by the scheduled closure and the returned cancel block and is read only
    // when the delay fires. Cancelling before then skips the block; cancelling after it has
    // started does not stop that run.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    queue->asyncAfter(
        seconds,
        [cancelled, block = std::move(block)] {
            if (!cancelled->load()) block();
        },
        dispatch::QoS::defaultQoS);
    return [cancelled] { cancelled->store(true); };
}

std::optional<CancelBlock> delay(double seconds, bool isFromNext, Block block) {
    if (!isFromNext && seconds <= 0) {
        // "At once" means on the main queue: inline on the main thread, else a hop there.
        toMain(false, std::move(block));
        return std::nullopt;
    }
    return delay(seconds, dispatch::Queue::main(), std::move(block));
}

CancelBlock delayToBg(double seconds, Block block) { return delay(seconds, bgQueue(), std::move(block)); }

CancelBlock delayNext(Block block) { return delay(0, dispatch::Queue::main(), std::move(block)); }
CancelBlock delayTad(Block block) { return delay(0.02, dispatch::Queue::main(), std::move(block)); }
CancelBlock delaySoon(Block block) { return delay(0.15, dispatch::Queue::main(), std::move(block)); }
CancelBlock delaySooon(Block block) { return delay(0.3, dispatch::Queue::main(), std::move(block)); }
CancelBlock delayKbDur(Block block) { return delay(0.45, dispatch::Queue::main(), std::move(block)); }
CancelBlock delayAnime(Block block) { return delay(0.5, dispatch::Queue::main(), std::move(block)); }
CancelBlock delayAnimee(Block block) { return delay(0.7, dispatch::Queue::main(), std::move(block)); }
CancelBlock delaySec(Block block) { return delay(1, dispatch::Queue::main(), std::move(block)); }
CancelBlock delay2Sec(Block block) { return delay(2, dispatch::Queue::main(), std::move(block)); }
CancelBlock delay3Sec(Block block) { return delay(3, dispatch::Queue::main(), std::move(block)); }
CancelBlock delay5Sec(Block block) { return delay(5, dispatch::Queue::main(), std::move(block)); }

void delayAnime() {
    if (dispatch::MainLoop::isMainThread()) {
        // The main thread keeps serving its queue while it pauses.
        dispatch::MainLoop::runFor(0.5);
        return;
    }
    try {
        dispatch::Task::sleepNanoseconds(500000000);
    } catch (const dispatch::CancellationError&) {
        // A cancelled pause simply ends.
    }
}

double nextRetryDelay(double previous) {
    double twice = previous * 2;
    // Doubling shrinks the value only when previous is negative, and then the result becomes 10: 4
    // gives 8, 20 gives 40 capped to 30, -3 gives 10, and 0 stays 0.
    double next = (twice <= 10 && twice < previous) ? 10 : twice;
    return std::min(next, 30.0);
}

}  // namespace zendle
