/*
 * Keeps the application's pending notification requests and the options of its permission requests
 * in memory behind one mutex, and delivers every completion as a block on a private serial queue,
 * in the order queued. Each call changes state under the lock and only then queues its completion,
 * so the change is already made when the completion runs. Tests wait for those answers with drain
 * and clear the state with resetForTesting.
 */
#include "platform/notifications/NotificationCenter.h"

#include <algorithm>
#include <utility>

namespace notif {

NotificationCenter& NotificationCenter::current() {
    static NotificationCenter* center = new NotificationCenter();  // lives for the process
    return *center;
}

// A serial queue runs the answers one at a time, in the order they were queued.
NotificationCenter::NotificationCenter() : queue_(dispatch::Queue::makeSerial("notif.center")) {}

void NotificationCenter::answer(std::function<void()> block) {
    // A null block is dropped, so calls without a completion queue nothing.
    if (block) queue_->async(std::move(block));
}

void NotificationCenter::requestAuthorization(unsigned options,
                                              std::function<void(bool, std::optional<fnd::Error>)> completion) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        authorizationRequests_.push_back(options);
    }
    if (completion) answer([completion = std::move(completion)] { completion(true, std::nullopt); });
}

void NotificationCenter::add(const NotificationRequest& request,
                             std::function<void(std::optional<fnd::Error>)> completion) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Removing any entry with the same identifier before appending keeps identifiers unique
        // and puts the replacement at the end.
        std::erase_if(pending_, [&](const NotificationRequest& r) { return r.identifier == request.identifier; });
        pending_.push_back(request);
    }
    if (completion) answer([completion = std::move(completion)] { completion(std::nullopt); });
}

void NotificationCenter::removePendingNotificationRequests(const std::vector<std::string>& identifiers) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(pending_, [&](const NotificationRequest& r) {
        return std::find(identifiers.begin(), identifiers.end(), r.identifier) != identifiers.end();
    });
}

void NotificationCenter::removeAllPendingNotificationRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.clear();
}

void NotificationCenter::getPendingNotificationRequests(
    std::function<void(std::vector<NotificationRequest>)> completion) {
    if (!completion) return;
    // The copy is taken now, so requests added or removed after the call do not show in what the
    // completion gets.
    auto snapshot = pendingRequests();
    answer([completion = std::move(completion), snapshot = std::move(snapshot)] { completion(snapshot); });
}

std::vector<NotificationRequest> NotificationCenter::pendingRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_;
}

void NotificationCenter::drain() { queue_->drain(); }

std::vector<unsigned> NotificationCenter::authorizationRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return authorizationRequests_;
}

void NotificationCenter::resetForTesting() {
    // Drains before taking the mutex: answers still queued finish first, and any of them that call
    // back into the centre can take the lock.
    drain();
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.clear();
    authorizationRequests_.clear();
}

}  // namespace notif
