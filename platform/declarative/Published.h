// Observable models: a publisher that announces coming changes, and a published value that
// announces through it before it changes.
//
// A subscriber receives a token; the subscription lasts while the token is held and ends when
// the last copy of the token is released (or cancel() is called). A publisher that goes away
// first leaves its tokens harmless. Announcements run synchronously on the thread that makes
// the change, in subscription order; a subscriber may cancel itself or others, or subscribe
// anew, while being called (the announcement in progress keeps the list it started with, less
// the subscriptions cancelled meanwhile).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace decl {

// The handle of one subscription.
class Cancellable {
public:
    explicit Cancellable(std::function<void()> onCancel) : onCancel_(std::move(onCancel)) {}
    ~Cancellable() { cancel(); }
    Cancellable(const Cancellable&) = delete;
    Cancellable& operator=(const Cancellable&) = delete;

    // Ends the subscription; harmless when called again.
    void cancel() {
        auto f = std::exchange(onCancel_, nullptr);
        if (f) f();
    }

private:
    std::function<void()> onCancel_;
};
using AnyCancellable = std::shared_ptr<Cancellable>;

namespace detail {

// The subscriber list shared between a publisher and its tokens.
template <class... Args>
class Subscribers {
public:
    using Fn = std::function<void(const Args&...)>;

    std::uint64_t add(Fn fn) {
        std::lock_guard lock(mutex_);
        auto id = nextId_++;
        entries_.emplace(id, std::make_shared<Fn>(std::move(fn)));
        return id;
    }
    void remove(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        entries_.erase(id);
    }
    void send(const Args&... args) {
        std::vector<std::pair<std::uint64_t, std::shared_ptr<Fn>>> snapshot;
        {
            std::lock_guard lock(mutex_);
            snapshot.assign(entries_.begin(), entries_.end());
        }
        for (auto& [id, fn] : snapshot) {
            bool live;
            {
                std::lock_guard lock(mutex_);
                live = entries_.count(id) > 0;
            }
            if (live) (*fn)(args...);
        }
    }
    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

private:
    mutable std::mutex mutex_;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, std::shared_ptr<Fn>> entries_;  // ordered by id: subscription order
};

template <class... Args>
AnyCancellable subscribe(const std::shared_ptr<Subscribers<Args...>>& subs,
                         typename Subscribers<Args...>::Fn fn) {
    auto id = subs->add(std::move(fn));
    std::weak_ptr<Subscribers<Args...>> weak = subs;
    return std::make_shared<Cancellable>([weak, id] {
        if (auto s = weak.lock()) s->remove(id);
    });
}

}  // namespace detail

// The "object will change" publisher of an observable model: it carries no value, only the
// notice that one of the model's published values is about to change.
class ObservableObjectPublisher {
public:
    ObservableObjectPublisher() = default;
    ObservableObjectPublisher(const ObservableObjectPublisher&) = delete;
    ObservableObjectPublisher& operator=(const ObservableObjectPublisher&) = delete;

    [[nodiscard]] AnyCancellable sink(std::function<void()> receive) {
        return detail::subscribe<>(subs_, [receive = std::move(receive)] { receive(); });
    }
    void send() { subs_->send(); }
    std::size_t subscriberCount() const { return subs_->count(); }

private:
    std::shared_ptr<detail::Subscribers<>> subs_ = std::make_shared<detail::Subscribers<>>();
};

// A value whose every write is announced before it is stored: first the owning model's
// objectWillChange (when the value belongs to one), then the value's own subscribers, who
// receive the coming value while value() still answers the old one. Every write announces,
// also one that stores an equal value.
template <class T>
class Published {
public:
    explicit Published(T initial = T{}, ObservableObjectPublisher* owner = nullptr)
        : value_(std::move(initial)), owner_(owner) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& value() const { return value_; }
    void set(T newValue) {
        if (owner_) owner_->send();
        subs_->send(newValue);
        value_ = std::move(newValue);
    }

    // Called with the coming value before each write.
    [[nodiscard]] AnyCancellable sink(std::function<void(const T&)> receive) {
        return detail::subscribe<T>(subs_, std::move(receive));
    }
    std::size_t subscriberCount() const { return subs_->count(); }

private:
    T value_;
    ObservableObjectPublisher* owner_;
    std::shared_ptr<detail::Subscribers<T>> subs_ = std::make_shared<detail::Subscribers<T>>();
};

}  // namespace decl
