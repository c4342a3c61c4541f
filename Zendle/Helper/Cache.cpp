/*
 * The type-independent state of a named cache behind one mutex: each accessor copies its value in
 * or out under the lock, so no caller holds it. A memory warning reaches handleLowMemory through
 * an observer that holds the cache weakly. Its token is stored among the cache's own tokens, so
 * dropping the cache also drops the observation.
 */
#include "Zendle/Helper/Cache.h"

#include "Zendle/Utils/Report.h"

namespace zendle {

std::string NamedCache::cacheName() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so the caller keeps no reference into guarded state.
    return cacheName_;
}

void NamedCache::setCacheName(std::string name) {
    std::lock_guard<std::mutex> lock(mutex_);
    cacheName_ = std::move(name);
}

std::optional<std::string> NamedCache::notifNameForCachedCleared() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return notifNameForCachedCleared_;
}

void NamedCache::setNotifNameForCachedCleared(std::optional<std::string> name) {
    std::lock_guard<std::mutex> lock(mutex_);
    notifNameForCachedCleared_ = std::move(name);
}

std::vector<NotifTokenPtr> NamedCache::notifTokens() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return notifTokens_;
}

void NamedCache::setNotifTokens(std::vector<NotifTokenPtr> tokens) {
    std::vector<NotifTokenPtr> old;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The old tokens move to a local first and are released after the lock ends, so any
        // observer removal they trigger runs unlocked.
        old.swap(notifTokens_);
        notifTokens_ = std::move(tokens);
    }
    // `old` is released here, outside the lock: releasing a token removes its observer.
}

void NamedCache::appendNotifToken(NotifTokenPtr token) {
    std::lock_guard<std::mutex> lock(mutex_);
    notifTokens_.push_back(std::move(token));
}

void NamedCache::handleLowMemory() {
    er("Cache received memory warning");
    removeAllCachedObjects();
    // The name is copied out under the lock, so the post happens without holding it.
    if (auto name = notifNameForCachedCleared()) postNotif(*name);
}

void NamedCache::observeMemoryWarnings(const std::shared_ptr<NamedCache>& cache) {
    // Weak, because the cache owns the observer's token: a strong capture would keep the cache
    // alive through its own observer.
    std::weak_ptr<NamedCache> weak = cache;
    cache->appendNotifToken(addNotifObserver(fnd::MemoryWarningNotification, nullptr, true,
                                             [weak](const fnd::Notification&) {
                                                 // A warning that arrives after the cache is gone
                                                 // does nothing.
                                                 if (auto strong = weak.lock()) strong->handleLowMemory();
                                             }));
}

}  // namespace zendle
