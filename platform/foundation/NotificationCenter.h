// The notification centre: named notifications with an optional sender and user info,
// observed by blocks. Safe from any thread; removing an observer (even from inside its own
// running block) never leaves a dangling call: a block already running finishes, and no
// later post reaches it.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace fnd {

struct Notification {
    std::string name;
    // The sender, compared by identity; may be null.
    std::shared_ptr<void> object;
    std::map<std::string, std::any> userInfo;
};

class NotificationCenter {
public:
    // The opaque handle of one registration.
    class Observer {
    public:
        virtual ~Observer() = default;
    };
    using ObserverPtr = std::shared_ptr<Observer>;
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();
    NotificationCenter();
    ~NotificationCenter();

    // name nullopt: every name; sender null: any sender. The block runs on the posting thread.
    ObserverPtr addObserver(std::optional<std::string> name, const void* sender, Handler block);
    // Removes the registration (for `name` only when given, for `sender` only when given: a
    // registration for every name is not removed by a call naming one). Does not wait for a
    // block that has already started on another thread; no call starts after it returns.
    void removeObserver(const ObserverPtr& observer, std::optional<std::string> name = {},
                        const void* sender = nullptr);
    // Delivers at once, on the calling thread, to every matching observer in registration order.
    void post(const Notification& notification);
    void post(const std::string& name, std::shared_ptr<void> object = nullptr,
              std::map<std::string, std::any> userInfo = {});

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace fnd
