/*
 * Resolves the two web host names from the main bundle's info entries, builds the link bases and
 * URL prefixes from them, and turns an opened URL into a route and then into an action. Each
 * accessor caches its value in a function-local static on its first call. The bundle is therefore
 * read at most once per key, and later changes to the entries are not seen. pathFromAppUrl strips
 * the first matching prefix of zendleHosts(). routeAction then tries the exact fixed paths, then
 * the privacy path, then the two id prefixes.
 */
#include "Zendle/Const/Routes.h"

#include <array>
#include <utility>

#include "Zendle/Utils/NotifNames.h"
#include "platform/foundation/Bundle.h"

namespace zendle {
namespace {

// An absent or empty info entry falls back to the compiled default, so a build without the entry
// still gets a host.
std::string buildSetting(const char* key, const char* fallback) {
    auto value = fnd::Bundle::main()->infoValue(key);
    if (!value || value->empty()) return fallback;
    return *value;
}

}  // namespace

const std::string& zendleWebHost() {
    static const std::string host = buildSetting("ZendleWebHost", defaultZendleWebHost);
    return host;
}

const std::string& zendleMakerHost() {
    static const std::string host = buildSetting("ZendleMakerHost", defaultZendleMakerHost);
    return host;
}

const std::string& zendleLinkBase() {
    static const std::string base = "https://" + zendleWebHost() + "/";
    return base;
}

const std::vector<std::string>& zendleHosts() {
    // The order matters because pathFromAppUrl takes the first prefix that matches, and the scheme
    // is tried before any web address.
    static const std::vector<std::string> hosts{
        zendleHost,
        zendleLinkBase(),
        "https://www." + zendleWebHost() + "/",
        "https://" + zendleMakerHost() + "/",
        "https://www." + zendleMakerHost() + "/",
    };
    return hosts;
}

const fnd::URL& zendleUrlNow() {
    static const fnd::URL url = [] {
        const std::string text = zendleLinkBase() + pathNow;
        auto parsed = fnd::URL::parse(text);
        // If the built text does not parse, a fixed localhost URL is used instead, so the returned
        // reference always holds a parsed URL.
        return parsed ? *parsed : fnd::URL::parse("https://localhost/now").value();
    }();
    return url;
}

const std::string& zendlePrivacyURL() {
    static const std::string url = "https://" + zendleMakerHost() + "/#/zendle/" + zendlePrivacySuffix;
    return url;
}

std::optional<std::string> pathFromAppUrl(std::string_view url) {
    for (const auto& prefix : zendleHosts()) {
        if (url.starts_with(prefix)) {
            std::string_view rest = url.substr(prefix.size());
            if (rest.empty()) return std::nullopt;
            return std::string(rest);
        }
    }
    return std::nullopt;
}

// Matching runs on the full absolute text, so any query or fragment stays in the returned route.
std::optional<std::string> pathFromAppUrl(const fnd::URL& url) { return pathFromAppUrl(url.absoluteString()); }

std::optional<RouteAction> routeAction(std::string_view route) {
    using Kind = RouteAction::Kind;
    static constexpr std::array<std::pair<const char*, const char*>, 10> fixed{{
        {pathAddNote, notifShortcutNewIdea},
        {pathAddPhoto, notifShortcutNewPhoto},
        {pathAddTodo, notifShortcutAddTodo},
        {pathAddCalEvent, notifShortcutAddCalEvent},
        {pathSearch, notifShortcutSearch},
        {pathNow, notifShortcutNow},
        {pathToday, notifShortcutToday},
        {pathTodos, notifShortcutTodoList},
        {pathThemeNight, notifShortcutDarkMode},
        {pathThemeDay, notifShortcutDayMode},
    }};
    for (const auto& [path, notif] : fixed) {
        // An exact, case-sensitive comparison: "now/" and "Now" match nothing here.
        if (route == path) return RouteAction{Kind::postNotif, notif, std::nullopt};
    }
    if (route == pathPrivacy) return RouteAction{Kind::openPrivacy, {}, std::nullopt};

    // For example, with prefix "id", the route "id/abc" leaves "/abc", whose slash is dropped to
    // give "abc". "id" and "id/" give nullopt, and "idabc" gives "abc".
    auto withId = [&](std::string_view prefix, const char* notif) -> std::optional<RouteAction> {
        std::string_view id = route.substr(prefix.size());
        if (id.starts_with('/')) id.remove_prefix(1);
        if (id.empty()) return std::nullopt;
        return RouteAction{Kind::postNotif, notif, std::string(id)};
    };
    // "about-id" does not begin with "id", so the order of these two tests is free.
    if (route.starts_with(pathToAboutId)) return withId(pathToAboutId, notifShortcutToAboutId);
    if (route.starts_with(pathToId)) return withId(pathToId, notifShortcutToId);
    return std::nullopt;
}

}  // namespace zendle
