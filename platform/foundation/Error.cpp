/*
 * Keeps a process-wide table of per-domain callbacks that supply user-info texts an Error lacks,
 * and builds the localized description from those texts. Each lookup copies the provider out under
 * the mutex and calls it after the lock is released.
 */
#include "platform/foundation/Error.h"

#include <map>
#include <mutex>

namespace fnd {

namespace {

struct ProviderRegistry {
    std::mutex mutex;
    std::map<std::string, Error::Provider> providers;
};

ProviderRegistry& registry() {
    static ProviderRegistry r;
    return r;
}

}  // namespace

void Error::setUserInfoProvider(const std::string& domain, Provider provider) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // An empty provider unregisters the domain.
    if (provider)
        r.providers[domain] = std::move(provider);
    else
        r.providers.erase(domain);
}

Error::Provider Error::userInfoProvider(const std::string& domain) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.providers.find(domain);
    return it == r.providers.end() ? Provider{} : it->second;
}

std::optional<std::string> Error::userInfoText(const std::string& key) const {
    auto it = userInfo_.find(key);
    // A stored value that isn't text falls through to the provider, like a missing key.
    if (it != userInfo_.end())
        if (auto text = it->second.asText()) return *text;
    // The provider is called without the registry's lock held: it may itself ask for providers.
    if (Provider provider = userInfoProvider(domain_)) return provider(*this, key);
    return std::nullopt;
}

std::string Error::localizedDescription() const {
    if (auto d = userInfoText(LocalizedDescriptionKey)) return *d;
    auto failure = userInfoText(LocalizedFailureKey);
    auto reason = userInfoText(LocalizedFailureReasonKey);
    // Failure and reason join with one space; a reason alone gets the generic sentence prefixed.
    if (failure) return reason ? *failure + " " + *reason : *failure;
    if (reason) return "The operation couldn’t be completed. " + *reason;
    return "The operation couldn’t be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
}

}  // namespace fnd
