/*
 * Builds the shared values that need work at run time. Fonts, names and the application identity
 * are made once in function-local statics and returned by reference, so the references stay valid
 * for the whole run. The identity is read from the main bundle's info entries through appIdentity
 * and cached by mainIdentity. That cached identity feeds curAppName, curVersion, curBuild,
 * curAppId and the version key. The intro flag goes through the option API, and the device id
 * through the device helper.
 */
#include "Zendle/Const/Constants.h"

#include <cmath>

#include "Zendle/Const/Options.h"
#include "Zendle/Helper/Device.h"
#include "platform/foundation/Identifiers.h"

namespace zendle {
namespace {

// Settings keys this file reads (their texts equal the keys of the settings tables).
constexpr const char* kFlagVersionIntro = "flagVersionIntro";
constexpr const char* kPrefixVersionFirstStart = "versionFirstStart";

const AppIdentity& mainIdentity() {
    // Read on the first call only; later changes to the bundle's entries are not seen.
    static const AppIdentity identity = appIdentity(*fnd::Bundle::main());
    return identity;
}

}  // namespace

const gfx::Font& displayTagFont() {
    static const gfx::Font font = gfx::Font::systemFont(12, gfx::FontWeight::light);
    return font;
}

const gfx::Font& tagFont() {
    static const gfx::Font font{"Helvetica Neue", 14, gfx::FontWeight::light};
    return font;
}

const std::string& dialogsTableName() {
    static const std::string name = "dialogs";
    return name;
}

const std::string& zendleAppID() {
    // A missing entry yields empty text, and that empty text is cached like any other value.
    static const std::string id = fnd::Bundle::main()->infoValue("ZendleAppID").value_or("");
    return id;
}

std::string AppIdentity::appId() const { return appName + "-" + version + "-" + build; }

AppIdentity appIdentity(const fnd::Bundle& bundle) {
    return AppIdentity{
        bundle.infoValue("CFBundleName").value_or("NA_appName"),
        bundle.infoValue("CFBundleShortVersionString").value_or("NA_curVersion"),
        bundle.infoValue("CFBundleVersion").value_or("NA_curBuild"),
    };
}

const std::string& curAppName() { return mainIdentity().appName; }
const std::string& curVersion() { return mainIdentity().version; }
const std::string& curBuild() { return mainIdentity().build; }

const std::string& curAppId() {
    static const std::string id = mainIdentity().appId();
    return id;
}

std::string curVersionKey(const std::string& suffix) {
    // Example: version "2.1", build "40" and suffix "x" give "versionFirstStart2.140x".
    return kPrefixVersionFirstStart + curVersion() + curBuild() + suffix;
}

bool hasSeenIntroVer(int version) {
    // Example: a stored 3.7 counts as 3, so version 3 is seen and version 4 is not. Nothing stored
    // reads 0, so every version above 0 is unseen.
    return std::floor(valueForOption(std::string(kFlagVersionIntro))) >= static_cast<double>(version);
}

void setSeenIntroVer(int version) {
    setOptionValue(static_cast<double>(version), std::optional<std::string>(kFlagVersionIntro), false, false);
}

std::optional<std::string> deviceId() {
    auto uuid = fnd::UUID::parse(vendorId());
    // None when the vendor identifier does not parse as a UUID.
    if (!uuid) return std::nullopt;
    return uuid->uuidString();
}

gfx::Size limitedImageSize(CGFloat width, CGFloat height, CGFloat scale) {
    // Example: 3000 x 2000 at scale 2 gives a limit of 600. Both sides exceed it and the ratio is
    // 2000/3000, so the result is {600 / 0.667 = 900, 600}: the shorter height becomes 600.
    const CGFloat limit = maxImageSide / (scale > 0 ? scale : 1);
    if (!(limit < width && limit < height)) return {width, height};
    const CGFloat ratio = width > 0 ? height / width : 1;
    if (ratio > 1) return {limit, ratio * limit};
    return {limit / ratio, limit};
}

}  // namespace zendle
