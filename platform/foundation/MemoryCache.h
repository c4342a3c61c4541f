// A thread-safe key-value memory cache (the platform's memory cache): objects by key, with
// an optional cost limit and count limit (0: none) and removal of everything at once.
//
// The application's memory-warning notification is named by `MemoryWarningNotification`;
// the host posts it on the default notification centre when the system runs low on memory.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace fnd {

inline constexpr const char* MemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";

template <typename Key, typename Value>
class MemoryCache {
public:
    virtual ~MemoryCache() = default;

    std::optional<Value> object(const Key& key) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = map_.find(key);
        if (it == map_.end()) return std::nullopt;
        order_.splice(order_.end(), order_, it->second.pos);  // most recently used last
        return it->second.value;
    }

    void setObject(const Key& key, Value value, std::size_t cost = 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = map_.find(key);
        if (it != map_.end()) {
            totalCost_ -= it->second.cost;
            order_.erase(it->second.pos);
            map_.erase(it);
        }
        order_.push_back(key);
        map_.emplace(key, Entry{std::move(value), cost, std::prev(order_.end())});
        totalCost_ += cost;
        evictLocked();
    }

    void removeObject(const Key& key) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = map_.find(key);
        if (it == map_.end()) return;
        totalCost_ -= it->second.cost;
        order_.erase(it->second.pos);
        map_.erase(it);
    }

    void removeAllObjects() {
        std::lock_guard<std::mutex> lock(mutex_);
        map_.clear();
        order_.clear();
        totalCost_ = 0;
    }

    std::size_t count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return map_.size();
    }

    void setCountLimit(std::size_t limit) {
        std::lock_guard<std::mutex> lock(mutex_);
        countLimit_ = limit;
        evictLocked();
    }
    void setTotalCostLimit(std::size_t limit) {
        std::lock_guard<std::mutex> lock(mutex_);
        costLimit_ = limit;
        evictLocked();
    }

private:
    struct Entry {
        Value value;
        std::size_t cost;
        typename std::list<Key>::iterator pos;
    };

    // Least recently used first.
    void evictLocked() {
        while (!order_.empty() && ((countLimit_ > 0 && map_.size() > countLimit_) ||
                                   (costLimit_ > 0 && totalCost_ > costLimit_))) {
            auto it = map_.find(order_.front());
            totalCost_ -= it->second.cost;
            map_.erase(it);
            order_.pop_front();
        }
    }

    mutable std::mutex mutex_;
    std::unordered_map<Key, Entry> map_;
    mutable std::list<Key> order_;
    std::size_t totalCost_ = 0;
    std::size_t countLimit_ = 0;
    std::size_t costLimit_ = 0;
};

}  // namespace fnd
