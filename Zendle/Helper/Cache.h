// The in-house memory cache: the platform's memory cache with a name, a purge on every
// memory warning of the application, and an optional app-wide notification after each purge
// so that the owners of the cached objects can rebuild what they show.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Zendle/Utils/Notif.h"
#include "platform/foundation/MemoryCache.h"

namespace zendle {

// The part of the cache that does not depend on the value type.
class NamedCache {
public:
    virtual ~NamedCache() = default;

    virtual std::string cacheName() const;
    virtual void setCacheName(std::string name);
    virtual std::optional<std::string> notifNameForCachedCleared() const;
    virtual void setNotifNameForCachedCleared(std::optional<std::string> name);
    virtual std::vector<NotifTokenPtr> notifTokens() const;
    virtual void setNotifTokens(std::vector<NotifTokenPtr> tokens);
    virtual void appendNotifToken(NotifTokenPtr token);

    // Reports "Cache received memory warning", removes every object and, when a notification
    // name is set, posts it on the main queue 0.02 s later.
    virtual void handleLowMemory();

protected:
    virtual void removeAllCachedObjects() = 0;
    // Registers the memory-warning observer (delivered on the main thread, holding the cache
    // weakly); its token joins notifTokens, so releasing the cache ends the observation.
    static void observeMemoryWarnings(const std::shared_ptr<NamedCache>& cache);

private:
    mutable std::mutex mutex_;
    std::string cacheName_;
    std::optional<std::string> notifNameForCachedCleared_;
    std::vector<NotifTokenPtr> notifTokens_;
};

// Objects by text key. Made only through make(), which registers the memory-warning observer.
template <typename Value = std::shared_ptr<void>>
class Cache : public NamedCache, public fnd::MemoryCache<std::string, Value> {
protected:
    struct Key {
        explicit Key() = default;
    };

public:
    explicit Cache(Key) {}

    static std::shared_ptr<Cache> make() {
        auto cache = std::make_shared<Cache>(Key{});
        observeMemoryWarnings(cache);
        return cache;
    }
    static std::shared_ptr<Cache> make(std::string cacheName, std::optional<std::string> notifNameForCachedCleared) {
        auto cache = make();
        cache->setCacheName(std::move(cacheName));
        cache->setNotifNameForCachedCleared(std::move(notifNameForCachedCleared));
        return cache;
    }

protected:
    void removeAllCachedObjects() override { this->removeAllObjects(); }
};

}  // namespace zendle
