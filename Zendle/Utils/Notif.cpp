/*
 * Wraps the default notification centre. addNotifObserver registers a closure that holds the block
 * and a shared alive flag, and returns a NotifToken. The token's destructor clears that flag and
 * then removes the observer, so a delivery already queued for the main queue is dropped. postNotif
 * defers the post by 0.02 s on the main queue unless asked to post immediately.
 */
#include "Zendle/Utils/Notif.h"

#include "Zendle/Utils/Queues.h"

namespace zendle {

NotifToken::NotifToken(Key, fnd::NotificationCenter* center, fnd::NotificationCenter::ObserverPtr token,
                       std::shared_ptr<std::atomic<bool>> alive)
    : notifCenter_(center), token_(std::move(token)), alive_(std::move(alive)) {}

NotifToken::~NotifToken() {
    // The flag is cleared before removal, so a hop to main that was queued just before this line
    // still sees false when it runs.
    alive_->store(false);
    notifCenter_->removeObserver(token_);
}

NotifTokenPtr addNotifObserver(const std::optional<std::string>& name, const void* obj, bool dispatchToMain,
                               NotifBlock block) {
    auto& center = fnd::NotificationCenter::defaultCenter();
    // A delivery already hopping to the main queue when the token is released is dropped.
    auto alive = std::make_shared<std::atomic<bool>>(true);
    // The block sits in a shared_ptr, so the centre's closure and every main-queue hop share one
    // instance instead of copying the std::function.
    auto shared = std::make_shared<NotifBlock>(std::move(block));
    auto observer = center.addObserver(name, obj, [shared, alive, dispatchToMain](const fnd::Notification& n) {
        if (!dispatchToMain) {
            (*shared)(n);
            return;
        }
        // The notification is captured by value because the reference given to the centre's
        // closure does not outlive the post.
        toMain(false, [shared, alive, n] {
            if (alive->load()) (*shared)(n);
        });
    });
    return std::make_shared<NotifToken>(NotifToken::Key{}, &center, std::move(observer), std::move(alive));
}

NotifTokenPtr addNotifObserver(const std::string& name, const void* obj, bool dispatchToMain, NotifBlock block) {
    return addNotifObserver(std::optional<std::string>(name), obj, dispatchToMain, std::move(block));
}

void postNotif(const std::string& name, std::shared_ptr<void> obj, NotifUserInfo userInfo, bool immediate) {
    if (immediate) {
        postNotifNow(name, std::move(obj), std::move(userInfo));
        return;
    }
    // The name is copied and obj and userInfo are moved into the closure, so they live until the
    // delayed post runs.
    delay(0.02, dispatch::Queue::main(),
          [name, obj = std::move(obj), userInfo = std::move(userInfo)] { postNotifNow(name, obj, userInfo); });
}

void postNotifNow(const std::string& name, std::shared_ptr<void> obj, NotifUserInfo userInfo) {
    fnd::NotificationCenter::defaultCenter().post(name, std::move(obj), std::move(userInfo));
}

void unobserveNotif(const fnd::NotificationCenter::ObserverPtr& observer, const std::optional<std::string>& name) {
    fnd::NotificationCenter::defaultCenter().removeObserver(observer, name, nullptr);
}

}  // namespace zendle
