// App-wide notifications on the default notification centre: an observation is a token
// whose release ends it, and a post is deferred to the main queue unless asked otherwise.
#pragma once

#include <any>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Zendle/Utils/NotifNames.h"
#include "platform/foundation/NotificationCenter.h"

namespace zendle {

using NotifBlock = std::function<void(const fnd::Notification&)>;
using NotifUserInfo = std::map<std::string, std::any>;

// One observer registration. Released: the observer is removed and its block is never
// called again (a call already running finishes). Made only by addNotifObserver; components
// keep theirs in a `notifTokens` list.
class NotifToken {
    struct Key {
        explicit Key() = default;
    };

public:
    NotifToken(Key, fnd::NotificationCenter* center, fnd::NotificationCenter::ObserverPtr token,
               std::shared_ptr<std::atomic<bool>> alive);
    ~NotifToken();
    NotifToken(const NotifToken&) = delete;
    NotifToken& operator=(const NotifToken&) = delete;

    fnd::NotificationCenter& notifCenter() const { return *notifCenter_; }
    const fnd::NotificationCenter::ObserverPtr& token() const { return token_; }

private:
    friend std::shared_ptr<NotifToken> addNotifObserver(const std::optional<std::string>& name, const void* obj,
                                                        bool dispatchToMain, NotifBlock block);
    fnd::NotificationCenter* notifCenter_;
    fnd::NotificationCenter::ObserverPtr token_;
    std::shared_ptr<std::atomic<bool>> alive_;
};
using NotifTokenPtr = std::shared_ptr<NotifToken>;

// Observes `name` (nothing: every name) from `obj` (null: any sender). With dispatchToMain
// the block runs on the main queue (at once when posted there), else on the posting thread.
NotifTokenPtr addNotifObserver(const std::optional<std::string>& name, const void* obj, bool dispatchToMain,
                               NotifBlock block);
// The text-name forms; obj defaults to any sender, dispatchToMain to true.
NotifTokenPtr addNotifObserver(const std::string& name, const void* obj, bool dispatchToMain, NotifBlock block);
inline NotifTokenPtr addNotifObserver(const char* name, const void* obj, bool dispatchToMain, NotifBlock block) {
    return addNotifObserver(std::string(name), obj, dispatchToMain, std::move(block));
}
inline NotifTokenPtr addNotifObserver(const std::string& name, const void* obj, NotifBlock block) {
    return addNotifObserver(name, obj, true, std::move(block));
}
inline NotifTokenPtr addNotifObserver(const char* name, const void* obj, NotifBlock block) {
    return addNotifObserver(std::string(name), obj, true, std::move(block));
}
inline NotifTokenPtr addNotifObserver(const std::string& name, NotifBlock block) {
    return addNotifObserver(name, nullptr, true, std::move(block));
}
inline NotifTokenPtr addNotifObserver(const char* name, NotifBlock block) {
    return addNotifObserver(std::string(name), nullptr, true, std::move(block));
}

// Posts on the main queue 0.02 s later, or at once on the calling thread when immediate.
void postNotif(const std::string& name, std::shared_ptr<void> obj = nullptr, NotifUserInfo userInfo = {},
               bool immediate = false);
// Posts at once on the calling thread.
void postNotifNow(const std::string& name, std::shared_ptr<void> obj = nullptr, NotifUserInfo userInfo = {});

// Removes an observer from the default centre for `name`, or for every name.
void unobserveNotif(const fnd::NotificationCenter::ObserverPtr& observer,
                    const std::optional<std::string>& name = std::nullopt);
inline void unobserveNotif(const NotifToken& token, const std::optional<std::string>& name = std::nullopt) {
    unobserveNotif(token.token(), name);
}

}  // namespace zendle
