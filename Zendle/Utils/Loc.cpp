/*
 * Resolves user texts by key. A language forced through the setting forceLocKey picks a
 * "<code>.lproj" table, and each table's bundle is opened once and kept. Otherwise the main
 * bundle's table is used. The locale queries look up "languageCode" in that table, or use the
 * device's preferred localisations, to decide which language is in use. Every call reads the
 * forced language from the settings again, so a change applies at the next call. The exceptions
 * are sp, openQuote and closeQuote, which keep their first value.
 */
#include "Zendle/Utils/Loc.h"

#include <map>
#include <mutex>

#include "Zendle/Const/Options.h"
#include "Zendle/Utils/Report.h"
#include "platform/foundation/Text.h"

namespace zendle {

// Only isCnLocales writes this, on each of its calls. It stays false until the first call, and
// after that it holds the answer of the most recent call, not a live value.
std::atomic<bool> cachedIsCnLocales{false};

namespace {

std::string forcedLang() { return stringForOption(forceLocKey); }

// A language code names one resource folder: it must stay a single path component.
bool isSafeCode(const std::string& code) {
    // A NUL byte is also refused, along with both slash kinds, so that the code is passed on as
    // exactly one folder name.
    return code.find('/') == std::string::npos && code.find('\\') == std::string::npos &&
           code.find('\0') == std::string::npos;
}

std::optional<LocLang> forcedLocLang() { return locLangFromString(forcedLang()); }

}  // namespace

std::string toString(LocLang lang) {
    switch (lang) {
        case LocLang::sys: return "System";
        case LocLang::en: return "en";
        case LocLang::cn: return "zh-Hans";
        case LocLang::tcn: return "zh-Hant";
    }
    return {};
}

std::optional<LocLang> locLangFromString(const std::string& text) {
    for (LocLang lang : allLocLangs) {
        if (toString(lang) == text) return lang;
    }
    return std::nullopt;
}

std::shared_ptr<fnd::Bundle> locBundle(const std::string& code) {
    // The blank test trims the UTF-16 form, so "  " gives null just like "". A null bundle makes
    // localizedText fall back to the main bundle's table.
    if (code.empty() || fnd::trimWhitespaceAndNewlines(fnd::u16(code)).empty() || code == "System") return nullptr;
    if (!isSafeCode(code)) return nullptr;
    auto path = fnd::Bundle::main()->pathForResource(code, "lproj");
    if (!path) return nullptr;
    // Tables are read-only resources: one open bundle per folder for the life of the process.
    static std::mutex mutex;
    // The map is keyed by the resolved path, not by the code. A failed open is not stored, so the
    // next call tries again.
    static std::map<std::string, std::shared_ptr<fnd::Bundle>> opened;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = opened.find(*path);
    if (it != opened.end()) return it->second;
    auto bundle = fnd::Bundle::atPath(*path);
    if (bundle) opened.emplace(*path, bundle);
    return bundle;
}

std::u16string localizedText(const std::string& forced, const std::string& key,
                             const std::vector<fnd::FormatArg>& args) {
    auto bundle = locBundle(forced);
    std::u16string text = bundle ? bundle->localizedString(key) : fnd::Bundle::main()->localizedString(key, u"");
    // Without arguments the text is not run through fnd::format, so a "%" in it comes back as
    // written.
    if (args.empty()) return text;
    auto formatted = fnd::format(text, args);
    if (!formatted.ok) {
        er("localizedText format mismatch key:" + key + " problem:" + formatted.problem);
        return text;
    }
    return formatted.text;
}

std::u16string loc(const std::string& key, const std::vector<fnd::FormatArg>& args) {
    return localizedText(forcedLang(), key, args);
}

std::string curLocaleCode() {
    std::u16string code = localizedText(forcedLang(), "languageCode");
    // Any other value gives "en", including the key itself when the table lacks it. Each call does
    // a full lookup.
    if (code == u"应用") return "zh-Hans";
    if (code == u"應用") return "zh-Hant";
    return "en";
}

bool isEnLocale() { return curLocaleCode() == "en"; }

bool isCnLocales() {
    std::string code = curLocaleCode();
    bool cn = code == "zh-Hans" || code == "zh-Hant";
    cachedIsCnLocales.store(cn);
    return cn;
}

bool isSCnLocale() { return curLocaleCode() == "zh-Hans"; }

bool isTCnLocale() { return curLocaleCode() == "zh-Hant"; }

bool isCnLang() {
    std::string forced = forcedLang();
    // A forced value that is not empty, "System" or "en" counts as Chinese. This includes texts
    // that name none of the four languages.
    if (!forced.empty() && forced != "System") return forced != "en";
    auto preferred = fnd::Bundle::main()->preferredLocalizations();
    return !preferred.empty() && preferred.front().starts_with("zh");
}

LocLang curLocLang() {
    // An unrecognised forced text gives none here and falls through to the device's preference.
    if (auto forced = forcedLocLang(); forced && *forced != LocLang::sys) return *forced;
    auto preferred = fnd::Bundle::main()->preferredLocalizations();
    if (!preferred.empty() && preferred.front().starts_with("zh")) {
        // Only a "zh-Hans" prefix gives cn. "zh-Hant-TW", "zh-HK" or a bare "zh" all give tcn.
        return preferred.front().starts_with("zh-Hans") ? LocLang::cn : LocLang::tcn;
    }
    return LocLang::en;
}

fnd::Locale curLocale() {
    if (auto id = curLocIdentifier()) return fnd::Locale(*id);
    return fnd::Locale::current();
}

std::optional<std::string> curLocIdentifier() {
    auto forced = forcedLocLang();
    if (!forced || *forced == LocLang::sys) return std::nullopt;
    return toString(*forced);
}

std::u16string curLocLangName() {
    std::string forced = forcedLang();
    // An empty or unrecognised forced text is treated as sys.
    switch (locLangFromString(forced).value_or(LocLang::sys)) {
        case LocLang::en: return u"English";
        case LocLang::cn: return u"中文";
        case LocLang::tcn: return u"繁体";
        case LocLang::sys: break;
    }
    // For sys, "System" is read through the forced text. If that text names no table, locBundle
    // gives null and the main bundle's table is used.
    return localizedText(forced, "System");
}

std::vector<std::u16string> locLangNames() {
    return {localizedText(forcedLang(), "System"), u"English", u"中文", u"繁体"};
}

bool localizedTextsInAllLangs(const std::string& key, const std::u16string& text) {
    for (LocLang lang : allLocLangs) {
        // The sys pass asks with "System", which locBundle turns away, so that pass compares
        // against the main bundle's table.
        if (localizedText(toString(lang), key) == text) return true;
    }
    return false;
}

const std::u16string& sp() {
    // Computed on the first call under the forced language of that moment. A later language change
    // does not alter it.
    static const std::u16string value = loc("sp");
    return value;
}

const std::u16string& openQuote() {
    static const std::u16string value = loc("openQuote");
    return value;
}

const std::u16string& closeQuote() {
    static const std::u16string value = loc("closeQuote");
    return value;
}

}  // namespace zendle
