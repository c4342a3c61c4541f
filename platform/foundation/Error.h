// Errors (domain, code, user info) and runtime exceptions with name and reason.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/foundation/Value.h"

namespace fnd {

class Error {
public:
    static constexpr const char* LocalizedDescriptionKey = "NSLocalizedDescription";
    static constexpr const char* LocalizedFailureKey = "NSLocalizedFailure";
    static constexpr const char* LocalizedFailureReasonKey = "NSLocalizedFailureReason";

    Error() = default;
    Error(std::string domain, std::int64_t code, ValueDict userInfo = {})
        : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}

    const std::string& domain() const { return domain_; }
    std::int64_t code() const { return code_; }
    const ValueDict& userInfo() const { return userInfo_; }

    // The user-info text under `key`, else the domain's registered provider's answer.
    std::optional<std::string> userInfoText(const std::string& key) const;
    // The platform's localized description: the description text, else a generic
    // "The operation couldn’t be completed. (<domain> error <code>.)".
    std::string localizedDescription() const;

    // Per-domain user-info providers: asked for a key when the user info lacks it.
    using Provider = std::function<std::optional<std::string>(const Error&, const std::string& key)>;
    static void setUserInfoProvider(const std::string& domain, Provider provider);
    static Provider userInfoProvider(const std::string& domain);

    bool operator==(const Error& o) const {
        return domain_ == o.domain_ && code_ == o.code_ && userInfo_ == o.userInfo_;
    }

private:
    std::string domain_;
    std::int64_t code_ = 0;
    ValueDict userInfo_;
};

// A runtime exception of the platform's object runtime: a name, a reason and user info.
class Exception : public std::runtime_error {
public:
    Exception(std::string name, std::string reason, ValueDict userInfo = {})
        : std::runtime_error(reason), name_(std::move(name)), reason_(std::move(reason)),
          userInfo_(std::move(userInfo)) {}
    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }
    const ValueDict& userInfo() const { return userInfo_; }

private:
    std::string name_;
    std::string reason_;
    ValueDict userInfo_;
};

}  // namespace fnd
