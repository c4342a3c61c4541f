// The option API: every setting is read and written here, over the standard user defaults.
// Writes of synced keys are mirrored into the cloud key-value store (on the main thread); a
// user's own change is stamped under "localLastUpdatedAt2" and announced with
// "notifUserSettingsUpdated". Readers never fail: missing or unreadable values read as 0,
// false, empty text or nullopt.
//
// The passcode key "userPasscode" never reaches the user defaults or the key-value store: it
// lives in the secure store as a salted hash, so it cannot be read back. stringForOption and
// objForOption of it answer nothing, isOption answers whether a passcode is set, and
// verifyPasscode checks an entered code. A value left in the user defaults by an older
// version is moved into the secure store on first read and removed from both stores.
#pragma once

#include <optional>
#include <string>

#include "Zendle/Const/UserSetting.h"
#include "platform/foundation/Value.h"

namespace zendle {

// The setting that holds the forced interface language (a LocLang raw value, or nothing).
inline constexpr const char* forceLocKey = "forceLocKey";
// The key of the app-lock passcode (kept in the secure store only).
inline constexpr const char* passcodeKey = "userPasscode";

using OptionValue = std::optional<fnd::Value>;

// Writes `value` under `key` unless an equal value is stored (numbers compare by value,
// texts and dates by contents). Synced keys (isLocal false) are mirrored to the key-value
// store; a user action also stamps "localLastUpdatedAt2" and, for a synced key that changed,
// posts "notifUserSettingsUpdated". A missing key or value is reported and stores nothing.
void setOption(const OptionValue& value, const std::optional<std::string>& key, bool isLocal, bool isUserAction);
void setOption(const OptionValue& value, UserSetting key, bool isUserAction);
void setOption(const OptionValue& value, LocalUserSetting key);
// The same with a number; a missing or empty key does nothing and reports nothing.
void setOptionValue(double value, const std::optional<std::string>& key, bool isLocal, bool isUserAction);
void setOptionValue(double value, UserSetting key, bool isUserAction);
void setOptionValue(double value, LocalUserSetting key);

// The store step of setOption: equality test, write, mirror, notification (no stamp).
void setDefaultsObject(const std::string& key, const fnd::Value& obj, bool isLocal, bool isUserAction);
// Removes the key from the user defaults and, when not local, from the key-value store.
void removeDefaults(const std::string& key, bool isLocal);
// removeDefaults, then the stamp for a user action.
void removeOption(const std::string& key, bool isLocal, bool isUserAction);
void removeOption(UserSetting key, bool isUserAction);
// Removes the key from the user defaults only (never the key-value store).
void removeOption(LocalUserSetting key, bool isUserAction);

// Numbers as stored (a flag as 1 or 0); a text by the integer before its first blank ("5 min"
// reads 5); nothing stored: 0; anything else is reported as "Unexpected object:" and reads 0.
double valueForOption(const std::optional<std::string>& key);
double valueForOption(UserSetting key);
double valueForOption(LocalUserSetting key);
// True for a stored number greater than 0; anything else but a number is reported; false.
bool isOption(const std::optional<std::string>& key);
bool isOption(UserSetting key);
bool isOption(LocalUserSetting key);
// A text unchanged; a whole number as its integer ("7"); another number printed ("7.5");
// empty text for nothing stored or anything else.
std::string stringForOption(const std::string& key);
std::string stringForOption(UserSetting key);
std::string stringForOption(LocalUserSetting key);
// The stored object, or nullopt.
OptionValue objForOption(const std::optional<std::string>& key);
OptionValue objForOption(UserSetting key);
OptionValue objForOption(LocalUserSetting key);
OptionValue defaultsObject(const std::string& key);

// True while "veryFirstTime" has no stored value.
bool isVeryFirstTimeRun();
// "H:m" for 24-hour times, "h:m a" otherwise; nullopt follows the stored "isMilitaryTime".
std::string timeFormat(std::optional<bool> is24Hour = std::nullopt);

// The app-lock passcode: whether one is set, and whether `code` matches it.
bool hasPasscode();
bool verifyPasscode(const std::string& code);

// Asks the key-value store to synchronise, on the main thread.
void saveDefaultsToCloud();
// Installs (once per process) the intake of the key-value store's external changes: each
// changed key is copied into the user defaults and handed to handleOptionChanged.
void setupiCloudKeyValueStore();
// Posts the app-wide notifications that a change of `key` causes.
void handleOptionChanged(const std::string& key);

}  // namespace zendle
