// Localisation: user texts by key, in the interface language that the user may force
// (the setting forceLocKey), else in the device's language.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"

namespace zendle {

// The interface language. Raw values: "System", "en", "zh-Hans", "zh-Hant".
enum class LocLang { sys, en, cn, tcn };
inline constexpr LocLang allLocLangs[] = {LocLang::sys, LocLang::en, LocLang::cn, LocLang::tcn};
std::string toString(LocLang lang);
std::optional<LocLang> locLangFromString(const std::string& text);

// The text of `key` in the table of the forced language `forced` (the main bundle's table
// when it names none), the key itself when missing. With arguments, the text is used as a
// printf-style format; when the arguments do not fit it, the problem is reported and the
// unformatted text comes back.
std::u16string localizedText(const std::string& forced, const std::string& key,
                             const std::vector<fnd::FormatArg>& args = {});
// localizedText with the forced language of the moment (read from the settings).
std::u16string loc(const std::string& key, const std::vector<fnd::FormatArg>& args = {});

// The bundle of one language's table ("<code>.lproj" in the main bundle), or null for an
// empty or blank code, "System", a code that is not one path component, or no such table.
std::shared_ptr<fnd::Bundle> locBundle(const std::string& code);

// "zh-Hans", "zh-Hant" or "en": decided by the table's "languageCode" text (应用 / 應用).
std::string curLocaleCode();
bool isEnLocale();
// Also stores its answer in cachedIsCnLocales.
bool isCnLocales();
extern std::atomic<bool> cachedIsCnLocales;
bool isSCnLocale();
bool isTCnLocale();
// Forced language other than "System": whether it is not "en"; else whether the device's
// preferred localisation starts with "zh".
bool isCnLang();
// The language in use; never sys.
LocLang curLocLang();
// The locale for formatting: "en", "zh-Hans", "zh-Hant" when forced, else the current locale.
fnd::Locale curLocale();
// The forced locale identifier, or nothing when following the device.
std::optional<std::string> curLocIdentifier();
// The picker name of the language in use ("English", "中文", "繁体", else the localized "System").
std::u16string curLocLangName();
// The picker names of all languages in case order.
std::vector<std::u16string> locLangNames();
// Whether `text` is the text of `key` in any of the four languages.
bool localizedTextsInAllLangs(const std::string& key, const std::u16string& text);

// Localized constants, each computed once at first use (thread-safe) and then kept.
const std::u16string& sp();
const std::u16string& openQuote();
const std::u16string& closeQuote();

}  // namespace zendle
