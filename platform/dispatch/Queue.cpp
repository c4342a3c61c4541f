// Background queues (serial and concurrent), queue-specific values and the record of the
// queue whose work runs on each thread.
//
// A serial queue is a concurrent queue whose every item is a barrier: one item at a time,
// in order. Items wait in `pending_` in submission order; the head starts when it may
// (a reader: no barrier running; a barrier: nothing running). Started asynchronous items
// go to `runnable_`, served by worker threads spawned on demand (at most `maxThreads_`,
// each leaving after a while without work). A synchronous item is a ticket: when it
// starts, its caller runs the block on its own thread.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Internal.h"

namespace dispatch {
namespace detail {
namespace {
thread_local std::vector<Frame> tlFrames;
}

FrameGuard::FrameGuard(Queue* queue, bool exclusive) { tlFrames.push_back(Frame{queue, exclusive}); }
FrameGuard::~FrameGuard() { tlFrames.pop_back(); }

const Frame* findFrame(const Queue* queue) {
    for (auto it = tlFrames.rbegin(); it != tlFrames.rend(); ++it) {
        if (it->queue == queue) return &*it;
    }
    return nullptr;
}

static Queue* innermostQueue() { return tlFrames.empty() ? nullptr : tlFrames.back().queue; }

}  // namespace detail

namespace {

constexpr auto kWorkerLinger = std::chrono::seconds(2);

class BackgroundQueue final : public Queue {
public:
    BackgroundQueue(std::string label, Kind kind, std::size_t maxThreads)
        : Queue(std::move(label), kind), maxThreads_(maxThreads) {}

    void async(Block block, QoS) override { submit(std::move(block), kind() == Kind::serial); }
    void asyncBarrier(Block block, QoS) override { submit(std::move(block), true); }
    void sync(Block block) override { runSync(block, kind() == Kind::serial); }
    void syncBarrier(Block block) override { runSync(block, true); }

    void drain() override {
        if (detail::findFrame(this)) {
            throw std::logic_error("dispatch: drain of queue '" + label() + "' from work running on it");
        }
        std::unique_lock<std::mutex> lock(mutex_);
        idleCv_.wait(lock, [&] { return idleLocked(); });
    }

private:
    struct Ticket {
        bool started = false;
    };
    struct Item {
        Block block;
        bool exclusive;
        std::shared_ptr<Ticket> ticket;  // set for a synchronous item
    };

    void submit(Block block, bool exclusive) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(Item{std::move(block), exclusive, nullptr});
        pumpLocked();
    }

    void runSync(const Block& block, bool exclusive) {
        if (const detail::Frame* frame = detail::findFrame(this)) {
            // A reader inside a reader of this queue already holds a share of it.
            if (!exclusive && !frame->exclusive) {
                detail::FrameGuard guard(this, false);
                block();
                return;
            }
            throw std::logic_error("dispatch: sync onto queue '" + label() +
                                   "' from work running on it would deadlock");
        }
        auto ticket = std::make_shared<Ticket>();
        {
            std::unique_lock<std::mutex> lock(mutex_);
            pending_.push_back(Item{nullptr, exclusive, ticket});
            pumpLocked();
            startedCv_.wait(lock, [&] { return ticket->started; });
        }
        std::exception_ptr error;
        {
            detail::FrameGuard guard(this, exclusive);
            try {
                block();
            } catch (...) {
                error = std::current_exception();
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finishLocked(exclusive);
        }
        if (error) std::rethrow_exception(error);
    }

    bool idleLocked() const {
        return pending_.empty() && runnable_.empty() && readers_ == 0 && !exclusiveRunning_;
    }

    // Starts every head item that may start now and makes sure workers serve them.
    void pumpLocked() {
        bool grantedTicket = false;
        while (!pending_.empty() && !exclusiveRunning_) {
            Item& head = pending_.front();
            if (head.exclusive && readers_ > 0) break;
            if (head.exclusive) {
                exclusiveRunning_ = true;
            } else {
                ++readers_;
            }
            Item item = std::move(head);
            pending_.pop_front();
            if (item.ticket) {
                item.ticket->started = true;
                grantedTicket = true;
            } else {
                runnable_.push_back(std::move(item));
            }
        }
        if (grantedTicket) startedCv_.notify_all();
        if (runnable_.empty()) return;
        while (runnable_.size() > idle_ + starting_ && threads_ < maxThreads_) {
            ++threads_;
            ++starting_;
            auto self = std::static_pointer_cast<BackgroundQueue>(shared_from_this());
            std::thread([self] { self->workerLoop(); }).detach();
        }
        workCv_.notify_all();
    }

    void finishLocked(bool exclusive) {
        if (exclusive) {
            exclusiveRunning_ = false;
        } else {
            --readers_;
        }
        pumpLocked();
        if (idleLocked()) idleCv_.notify_all();
    }

    void workerLoop() {
        std::unique_lock<std::mutex> lock(mutex_);
        --starting_;
        for (;;) {
            if (runnable_.empty()) {
                ++idle_;
                bool got = workCv_.wait_for(lock, kWorkerLinger, [&] { return !runnable_.empty(); });
                --idle_;
                if (!got) {
                    --threads_;
                    return;
                }
            }
            Item item = std::move(runnable_.front());
            runnable_.pop_front();
            lock.unlock();
            runItem(item);
            item.block = nullptr;  // release what the block holds outside the lock
            lock.lock();
            finishLocked(item.exclusive);
        }
    }

    void runItem(Item& item) {
        detail::FrameGuard guard(this, item.exclusive);
        try {
            item.block();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "dispatch: uncaught exception in work item on '%s': %s\n", label().c_str(), e.what());
        } catch (...) {
            std::fprintf(stderr, "dispatch: uncaught exception in work item on '%s'\n", label().c_str());
        }
    }

    const std::size_t maxThreads_;
    std::mutex mutex_;
    std::condition_variable workCv_;     // workers wait for runnable items
    std::condition_variable startedCv_;  // sync callers wait for their ticket to start
    std::condition_variable idleCv_;     // drain waits for the queue to empty
    std::deque<Item> pending_;
    std::deque<Item> runnable_;
    std::size_t readers_ = 0;
    bool exclusiveRunning_ = false;
    std::size_t threads_ = 0;
    std::size_t idle_ = 0;
    std::size_t starting_ = 0;
};

std::size_t concurrentWidth() {
    std::size_t cores = std::thread::hardware_concurrency();
    return std::max<std::size_t>(8, 2 * cores);
}

}  // namespace

QueuePtr Queue::global() {
    static QueuePtr* queue =
        new QueuePtr(std::make_shared<BackgroundQueue>("global", Kind::concurrent, concurrentWidth()));
    return *queue;
}

QueuePtr Queue::makeSerial(const std::string& label) {
    return std::make_shared<BackgroundQueue>(label, Kind::serial, 1);
}

QueuePtr Queue::makeConcurrent(const std::string& label) {
    return std::make_shared<BackgroundQueue>(label, Kind::concurrent, concurrentWidth());
}

void Queue::asyncAfter(double seconds, Block block, QoS qos) {
    QueuePtr self = shared_from_this();
    bool mainBound = kind() == Kind::main;
    detail::Timers::scheduleAfter(
        seconds, [self, block = std::move(block), qos]() mutable { self->async(std::move(block), qos); }, mainBound);
}

void Queue::setSpecific(const QueueKey& key, std::optional<std::string> value) {
    std::lock_guard<std::mutex> lock(specificMutex_);
    auto it = std::find_if(specifics_.begin(), specifics_.end(), [&](const auto& p) { return p.first == &key; });
    if (!value) {
        if (it != specifics_.end()) specifics_.erase(it);
    } else if (it != specifics_.end()) {
        it->second = std::move(*value);
    } else {
        specifics_.emplace_back(&key, std::move(*value));
    }
}

std::optional<std::string> Queue::getSpecific(const QueueKey& key) const {
    std::lock_guard<std::mutex> lock(specificMutex_);
    for (const auto& [k, v] : specifics_) {
        if (k == &key) return v;
    }
    return std::nullopt;
}

std::optional<std::string> Queue::currentSpecific(const QueueKey& key) {
    if (Queue* queue = detail::innermostQueue()) return queue->getSpecific(key);
    if (MainLoop::isMainThread()) return main()->getSpecific(key);
    return std::nullopt;
}

QueuePtr Queue::current() {
    if (Queue* queue = detail::innermostQueue()) return queue->shared_from_this();
    if (MainLoop::isMainThread()) return main();
    return nullptr;
}

}  // namespace dispatch
