/*
 * Implements the option API over the standard user defaults, with the cloud key-value store as a
 * mirror. Every write goes through setDefaultsObject, which first sends the passcode key to the
 * secure store. Other keys skip an equal value, write to the defaults and, unless local, queue the
 * mirror on the main thread. Readers send the passcode key off before touching the defaults, each
 * running the legacy passcode migration first. setupiCloudKeyValueStore installs the intake of
 * external changes: each changed key is copied back into the defaults and handed to
 * handleOptionChanged, which posts the matching app-wide notifications.
 */
#include "Zendle/Const/Options.h"

#include <any>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Zendle/Utils/Helpers.h"
#include "Zendle/Utils/Notif.h"
#include "Zendle/Utils/Queues.h"
#include "Zendle/Utils/Report.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/CloudKeyValueStore.h"
#include "platform/foundation/SecureStore.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

namespace zendle {
namespace {

constexpr const char* kNotifUserSettingsUpdated = "notifUserSettingsUpdated";
constexpr const char* kStampKey = "localLastUpdatedAt2";

std::shared_ptr<fnd::UserDefaults> defaults() { return fnd::UserDefaults::standard(); }

// A number printed as a whole integer when it is one (and fits), else in its printed form.
std::string numberText(double v) {
    // The bound keeps the cast within the int64 range. Non-finite or fractional values fall back
    // to the platform's printed form.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.2e18) {
        return std::to_string(static_cast<std::int64_t>(v));
    }
    return fnd::formatDouble(v);
}

// The value of a number, flag or integer; nullopt for any other kind.
std::optional<double> numberOf(const fnd::Value& v) {
    // Tried in order double, int, bool, so a flag reads as 1.0 or 0.0.
    if (const auto* d = v.asDouble()) return *d;
    if (const auto* i = v.asInt()) return static_cast<double>(*i);
    if (const auto* b = v.asBool()) return *b ? 1.0 : 0.0;
    return std::nullopt;
}

// Runs `block` on the main thread: at once there, else queued at user-initiated priority.
void onMainForStore(std::function<void()> block) {
    // On the main thread the block runs synchronously, before the caller continues.
    if (dispatch::isMainThread()) {
        block();
    } else {
        dispatch::Queue::main()->async(std::move(block), dispatch::QoS::userInitiated);
    }
}

bool isPasscodeKey(const std::string& key) { return key == passcodeKey; }

// Moves a passcode that an older version left in the user defaults into the secure store
// and removes it from the user defaults and the key-value store. The value is never logged.
void migrateLegacyPasscode() {
    auto stored = defaults()->object(passcodeKey);
    if (!stored) return;
    // An existing secure-store passcode wins over the legacy copy. Empty or non-text legacy values
    // are only removed.
    if (const auto* text = stored->asText(); text && !text->empty()) {
        if (!fnd::SecureStore::shared()->hasPasscode()) fnd::SecureStore::shared()->setPasscode(fnd::u16(*text));
    }
    // Removed from the defaults in every case; the key-value store copy is cleared later on the
    // main thread.
    defaults()->removeLeavingNoTrace(passcodeKey);
    onMainForStore([] {
        auto store = fnd::CloudKeyValueStore::shared();
        if (store->object(passcodeKey)) {
            store->remove(passcodeKey);
            store->synchronize();
        }
    });
}

void writePasscode(const fnd::Value& obj, bool isUserAction) {
    migrateLegacyPasscode();
    const auto* text = obj.asText();
    if (!text) {
        er("setOption passcode expects text");
        return;
    }
    auto store = fnd::SecureStore::shared();
    // Matching the current passcode returns before any write, so no notification is posted.
    if (store->hasPasscode() && store->verifyPasscode(fnd::u16(*text))) return;  // equal: nothing changes
    store->setPasscode(fnd::u16(*text));
    if (isUserAction) postNotif(kNotifUserSettingsUpdated);
}

// Written as local and not a user action, so the stamp is never mirrored, announced or stamped
// again.
void stamp() { setDefaultsObject(kStampKey, fnd::Value(dispatch::Clock::now()), true, false); }

// Equal values in the sense of the write's equality test: numbers (flags and integers
// included) by value, texts and dates by contents; any other pair counts as different.
bool sameStoredValue(const fnd::Value& a, const fnd::Value& b) {
    auto na = numberOf(a);
    auto nb = numberOf(b);
    // A stored true and a new 1 compare equal, so that write is skipped.
    if (na && nb) return *na == *nb;
    if (a.asText() && b.asText()) return *a.asText() == *b.asText();
    if (a.asDate() && b.asDate()) return *a.asDate() == *b.asDate();
    return false;
}

}  // namespace

void setOption(const OptionValue& value, const std::optional<std::string>& key, bool isLocal, bool isUserAction) {
    if (!key || key->empty()) {
        er("setOption without a key");
        return;
    }
    // Covers both a missing optional and a stored null value.
    if (!value || value->isNull()) {
        er("setOption failed with key:" + *key + " - obj is nil");
        return;
    }
    setDefaultsObject(*key, *value, isLocal, isUserAction);
    // The stamp follows even when the write was skipped as equal.
    if (isUserAction) stamp();
}

void setOption(const OptionValue& value, UserSetting key, bool isUserAction) {
    setOption(value, rawValue(key), false, isUserAction);
}

void setOption(const OptionValue& value, LocalUserSetting key) { setOption(value, rawValue(key), true, false); }

void setOptionValue(double value, const std::optional<std::string>& key, bool isLocal, bool isUserAction) {
    // Unlike setOption, a missing or empty key returns without a report.
    if (!key || key->empty()) return;
    setOption(fnd::Value(value), key, isLocal, isUserAction);
}

void setOptionValue(double value, UserSetting key, bool isUserAction) {
    setOptionValue(value, rawValue(key), false, isUserAction);
}

void setOptionValue(double value, LocalUserSetting key) { setOptionValue(value, rawValue(key), true, false); }

void setDefaultsObject(const std::string& key, const fnd::Value& obj, bool isLocal, bool isUserAction) {
    if (isPasscodeKey(key)) {
        writePasscode(obj, isUserAction);
        return;
    }
    // Checked after the passcode routing, so the passcode never reaches the defaults.
    if (auto stored = defaults()->object(key); stored && sameStoredValue(*stored, obj)) return;
    defaults()->set(key, obj);
    // Local keys stop here, so a user action on them posts no settings notification.
    if (isLocal) return;
    // Key and value are captured by copy because the block may run after this call returns.
    onMainForStore([key, obj] { fnd::CloudKeyValueStore::shared()->set(key, obj); });
    if (isUserAction) postNotif(kNotifUserSettingsUpdated);
}

void removeDefaults(const std::string& key, bool isLocal) {
    if (isPasscodeKey(key)) {
        migrateLegacyPasscode();
        fnd::SecureStore::shared()->removePasscode();
        return;
    }
    defaults()->remove(key);
    if (isLocal) return;
    onMainForStore([key] { fnd::CloudKeyValueStore::shared()->remove(key); });
    // Removal asks for a synchronise; the write path does not.
    saveDefaultsToCloud();
}

void removeOption(const std::string& key, bool isLocal, bool isUserAction) {
    removeDefaults(key, isLocal);
    if (isUserAction) stamp();
}

void removeOption(UserSetting key, bool isUserAction) { removeOption(rawValue(key), false, isUserAction); }

void removeOption(LocalUserSetting key, bool isUserAction) {
    // Goes straight to the defaults, bypassing removeDefaults and its passcode routing.
    defaults()->remove(rawValue(key));
    if (isUserAction) stamp();
}

double valueForOption(const std::optional<std::string>& key) {
    if (!key) return 0;
    // The passcode never reads as a number.
    if (isPasscodeKey(*key)) {
        migrateLegacyPasscode();
        return 0;
    }
    auto value = defaults()->object(*key);
    if (!value || value->isNull()) return 0;
    if (auto n = numberOf(*value)) return *n;
    if (const auto* s = value->asText()) {
        // Example: "5 min" reads 5; text without a leading integer falls through to the report.
        if (auto n = numBeforeSpace(fnd::u16(*s))) return static_cast<double>(*n);
    }
    er("Unexpected object:" + value->description());
    return 0;
}

double valueForOption(UserSetting key) { return valueForOption(rawValue(key)); }
double valueForOption(LocalUserSetting key) { return valueForOption(rawValue(key)); }

bool isOption(const std::optional<std::string>& key) {
    if (!key) return false;
    if (isPasscodeKey(*key)) return hasPasscode();
    auto value = defaults()->object(*key);
    if (!value || value->isNull()) return false;
    if (auto n = numberOf(*value)) return *n > 0;
    er("Unexpected object:" + value->description());
    return false;
}

bool isOption(UserSetting key) { return isOption(rawValue(key)); }
bool isOption(LocalUserSetting key) { return isOption(rawValue(key)); }

std::string stringForOption(const std::string& key) {
    if (isPasscodeKey(key)) {
        migrateLegacyPasscode();
        return {};
    }
    auto value = defaults()->object(key);
    if (!value) return {};
    if (const auto* s = value->asText()) return *s;
    if (const auto* i = value->asInt()) return std::to_string(*i);
    // Whole doubles print without a fraction, for example 7.0 as "7".
    if (const auto* d = value->asDouble()) return numberText(*d);
    if (const auto* b = value->asBool()) return *b ? "1" : "0";
    return {};
}

std::string stringForOption(UserSetting key) { return stringForOption(rawValue(key)); }
std::string stringForOption(LocalUserSetting key) { return stringForOption(rawValue(key)); }

OptionValue objForOption(const std::optional<std::string>& key) {
    if (!key) return std::nullopt;
    return defaultsObject(*key);
}

OptionValue objForOption(UserSetting key) { return objForOption(rawValue(key)); }
OptionValue objForOption(LocalUserSetting key) { return objForOption(rawValue(key)); }

OptionValue defaultsObject(const std::string& key) {
    if (isPasscodeKey(key)) {
        migrateLegacyPasscode();
        return std::nullopt;
    }
    auto value = defaults()->object(key);
    if (!value || value->isNull()) return std::nullopt;
    return value;
}

bool isVeryFirstTimeRun() { return !defaultsObject(rawValue(UserSetting::flagVeryFirstTime)).has_value(); }

std::string timeFormat(std::optional<bool> is24Hour) {
    // Any stored value above 0 counts as 24-hour.
    bool h24 = is24Hour ? *is24Hour : valueForOption(rawValue(UserSetting::optIsMilitaryTime)) > 0;
    return h24 ? "H:m" : "h:m a";
}

bool hasPasscode() {
    migrateLegacyPasscode();
    return fnd::SecureStore::shared()->hasPasscode();
}

bool verifyPasscode(const std::string& code) {
    migrateLegacyPasscode();
    auto store = fnd::SecureStore::shared();
    return store->hasPasscode() && store->verifyPasscode(fnd::u16(code));
}

void saveDefaultsToCloud() {
    onMainForStore([] { fnd::CloudKeyValueStore::shared()->synchronize(); });
}

namespace {

// Copies one externally changed key into the user defaults (a missing value removes it).
void takeInExternalChange(fnd::CloudKeyValueStore& store, const std::string& key) {
    // Every changed key is logged through er, whatever its value.
    er("iCloudKeyValueStore changedKey:" + key);
    auto value = store.object(key);
    if (isPasscodeKey(key)) {
        // Never kept in the user defaults: an older device's copy moves into the secure store.
        if (value && value->asText() && !value->asText()->empty()) {
            fnd::SecureStore::shared()->setPasscode(fnd::u16(*value->asText()));
        }
        if (value) {
            store.remove(key);
            store.synchronize();
        }
        return;
    }
    // A missing or null remote value removes the local key.
    if (value && !value->isNull()) {
        defaults()->set(key, *value);
    } else {
        defaults()->remove(key);
    }
    // Called after the defaults are updated, so observers read the new value.
    handleOptionChanged(key);
}

std::optional<std::int64_t> anyInteger(const std::any& a) {
    if (const auto* i = std::any_cast<std::int64_t>(&a)) return *i;
    if (const auto* i = std::any_cast<int>(&a)) return *i;
    // The reason may arrive as any of these integer-like types; anything else is rejected.
    if (const auto* i = std::any_cast<fnd::CloudKeyValueStore::ChangeReason>(&a)) return static_cast<std::int64_t>(*i);
    return std::nullopt;
}

void handleExternalChange(const fnd::Notification& notif) {
    auto store = fnd::CloudKeyValueStore::shared();
    // A notification from another store object is ignored; one with no object is accepted.
    if (notif.object && notif.object.get() != static_cast<void*>(store.get())) return;  // another store
    const auto& info = notif.userInfo;
    auto reasonIt = info.find(fnd::CloudKeyValueStore::ChangeReasonKey);
    if (info.empty() || reasonIt == info.end()) {
        er("Expect fields");
        return;
    }
    auto reason = anyInteger(reasonIt->second);
    if (!reason) {
        er("Expect fields");
        return;
    }
    // Reasons of 2 or more are only reported; the keys are still taken in.
    if (*reason >= 2) er("iCloudKeyValue changeReason:" + std::to_string(*reason));
    auto keysIt = info.find(fnd::CloudKeyValueStore::ChangedKeysKey);
    // The changed keys must be a vector of strings; any other type is reported and nothing is
    // copied.
    const auto* keys = keysIt == info.end() ? nullptr : std::any_cast<std::vector<std::string>>(&keysIt->second);
    if (!keys) {
        er("Unexpected changeKeys");
        return;
    }
    for (const auto& key : *keys) takeInExternalChange(*store, key);
}

}  // namespace

void setupiCloudKeyValueStore() {
    static std::once_flag once;
    static NotifTokenPtr token;
    // The observer is added once per process. The static token keeps it registered.
    std::call_once(once, [] {
        token = addNotifObserver(std::string(fnd::CloudKeyValueStore::DidChangeExternallyNotification), nullptr,
                                 true, handleExternalChange);
    });
    // The synchronise runs on every call, not just the first.
    saveDefaultsToCloud();
}

void handleOptionChanged(const std::string& key) {
    auto later = [](const char* name) {
        std::string n = name;
        // Posted 0.5 seconds later on the main queue. The name is copied into a string because the
        // block outlives this call.
        delay(0.5, dispatch::Queue::main(), [n] { postNotif(n); });
    };
    if (key == "kUserName") {
        later(notifUnameChanged);
    } else if (key == "kUserAvatar") {
        later(notifUserAvatarChanged);
    } else if (key == "fontName") {
        later(notifFontChanged);
    } else if (key == "optThemeName" || key == "optDarkThemeName") {
        later(notifThemeChanged);
    } else if (key == "leftAlignTimeline" || key == "optPadLeftAlignTimeline" || key == "optMacLeftAlignTimeline") {
        later(notifTimelineLayoutChanged);
    } else if (key == "isMilitaryTime" || key == "dateFormat") {
        // These three keys post at once rather than after the delay.
        postNotif(notifDateFormatChanged);
    } else if (key == "optIsWeekStartsOnSunday") {
        postNotif(notifWeekStartChanged);
    } else if (key == "reverseTimelineOrder") {
        postNotif(notifRefetchData);
    }
}

}  // namespace zendle
