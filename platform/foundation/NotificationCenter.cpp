#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace fnd {

namespace {

// One registration; it is also the handle handed to the caller.
struct Registration : NotificationCenter::Observer {
    std::optional<std::string> name;
    const void* sender = nullptr;
    NotificationCenter::Handler block;
    bool removed = false;  // guarded by the centre's mutex
};

}  // namespace

struct NotificationCenter::Impl {
    std::mutex mutex;
    // In registration order. Posts work on a snapshot, so registering or removing from inside
    // a block never disturbs the delivery in progress.
    std::vector<std::shared_ptr<Registration>> registrations;
};

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter();  // never destroyed: posts may come late
    return *center;
}

NotificationCenter::NotificationCenter() : impl_(std::make_unique<Impl>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter::ObserverPtr NotificationCenter::addObserver(std::optional<std::string> name,
                                                                const void* sender, Handler block) {
    auto reg = std::make_shared<Registration>();
    reg->name = std::move(name);
    reg->sender = sender;
    reg->block = std::move(block);
    std::lock_guard lock(impl_->mutex);
    impl_->registrations.push_back(reg);
    return reg;
}

void NotificationCenter::removeObserver(const ObserverPtr& observer, std::optional<std::string> name,
                                        const void* sender) {
    if (!observer) return;
    std::lock_guard lock(impl_->mutex);
    auto& regs = impl_->registrations;
    auto it = std::find_if(regs.begin(), regs.end(), [&](const auto& r) { return r.get() == observer.get(); });
    if (it == regs.end()) return;
    Registration& r = **it;
    if (name && r.name != name) return;
    if (sender && r.sender != sender) return;
    r.removed = true;
    regs.erase(it);
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard lock(impl_->mutex);
        for (const auto& r : impl_->registrations) {
            if (r->name && *r->name != notification.name) continue;
            if (r->sender && r->sender != notification.object.get()) continue;
            matching.push_back(r);
        }
    }
    for (const auto& r : matching) {
        // A registration removed by an earlier block of this post (or by another thread) is
        // skipped; the check and the removal meet under the same lock. The block itself runs
        // without the lock, so it may post, register and remove freely.
        {
            std::lock_guard lock(impl_->mutex);
            if (r->removed) continue;
        }
        if (r->block) r->block(notification);
    }
}

void NotificationCenter::post(const std::string& name, std::shared_ptr<void> object,
                              std::map<std::string, std::any> userInfo) {
    post(Notification{name, std::move(object), std::move(userInfo)});
}

}  // namespace fnd
