// Bundles, localisation tables and locales.
//
// A bundle is a folder. The main bundle is the resources/ folder: $ZENDLE_RESOURCES when
// set, else the folder the build was configured with. Localisation tables live in
// "<code>.lproj/Localizable.json" (a flat JSON object of key -> text); "<code>.lproj" is also
// a bundle of its own, as on the platform.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fnd {

class Bundle {
public:
    static std::shared_ptr<Bundle> main();
    // Null when the folder does not exist.
    static std::shared_ptr<Bundle> atPath(const std::string& path);

    const std::string& bundlePath() const;
    // "<bundlePath>/<name>.<type>" when it exists (file or folder), else nullopt; nullopt too
    // when "<name>.<type>" is not a single file name (holds "/", or is "." or "..").
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;

    // The table's text for `key`. Main bundle: the table of the first preferred localisation,
    // then the "en" table; an ".lproj" bundle: its own table. A missing key gives `value`
    // when it is non-empty, else the key itself.
    std::u16string localizedString(const std::string& key, const std::u16string& value = u"",
                                   const std::string& table = "Localizable") const;

    // The bundle's localisations ("en", "zh-Hans", "zh-Hant").
    std::vector<std::string> localizations() const;
    // The localisations ordered by the user's preferred languages (Locale::preferredLanguages),
    // best first; "en" when nothing matches. "zh" without a script takes Hant for TW, HK and MO
    // and Hans otherwise; "en-GB" matches "en".
    std::vector<std::string> preferredLocalizations() const;

    // Info values: "CFBundleName", "CFBundleShortVersionString", "CFBundleVersion".
    std::optional<std::string> infoValue(const std::string& key) const;

    explicit Bundle(std::string path);

private:
    std::string path_;
};

class Locale {
public:
    explicit Locale(std::string identifier) : identifier_(std::move(identifier)) {}
    // The device locale: from LC_ALL / LC_MESSAGES / LANG ("en_US.UTF-8" -> "en_US"),
    // "en_US" when none is set, unless a test override is in place.
    static Locale current();
    // The user's preferred languages, best first, as language tags ("en-US", "zh-Hans-CN",
    // "zh-Hant-TW"): from LANGUAGE ("zh_CN:en"), else from the current locale.
    // setCurrentForTesting: nullopt restores the environment's answer for that part.
    static std::vector<std::string> preferredLanguages();
    static void setCurrentForTesting(std::optional<std::string> identifier,
                                     std::optional<std::vector<std::string>> preferredLanguages);

    const std::string& identifier() const { return identifier_; }
    bool operator==(const Locale&) const = default;

private:
    std::string identifier_;
};

}  // namespace fnd
