// The URL scheme, the web link bases and the route paths that open the application at a
// place, with the reduction of an opened URL to its route and the action each route asks for.
// The widget and share programs must use the same texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/URL.h"

namespace zendle {

// The application's URL scheme prefix.
inline constexpr const char* zendleHost = "zendle://";

// The web host names are settings of the build: the main bundle's info entries
// "ZendleWebHost" (the product's host) and "ZendleMakerHost" (the maker's host), read once.
inline constexpr const char* defaultZendleWebHost = "zendle.app";
inline constexpr const char* defaultZendleMakerHost = "tovrin.com";
const std::string& zendleWebHost();
const std::string& zendleMakerHost();

// "https://<product host>/".
const std::string& zendleLinkBase();
// The prefixes pathFromAppUrl strips, in this order: the scheme, the product's host, its www
// subdomain, the maker's host, its www subdomain (each web address ending in "/").
const std::vector<std::string>& zendleHosts();
// zendleLinkBase() + "now".
const fnd::URL& zendleUrlNow();

inline constexpr const char* zendlePrivacySuffix = "privacy_policy";
// The privacy-policy page on the maker's host; its fragment path ends in zendlePrivacySuffix.
const std::string& zendlePrivacyURL();

// Route paths.
inline constexpr const char* pathAddNote = "add/note";
inline constexpr const char* pathAddPhoto = "add/photo";
inline constexpr const char* pathAddTodo = "add/todo";
inline constexpr const char* pathAddCalEvent = "add/calEvent";
inline constexpr const char* pathSearch = "search";
inline constexpr const char* pathNow = "now";
inline constexpr const char* pathToday = "today";
inline constexpr const char* pathTodos = "todos";
inline constexpr const char* pathThemeNight = "theme/night";
inline constexpr const char* pathThemeDay = "theme/day";
inline constexpr const char* pathPrivacy = "privacy";
// Prefixes of the routes that carry an item id after them.
inline constexpr const char* pathToId = "id";
inline constexpr const char* pathToAboutId = "about-id";

// The route of an opened URL: the text after the first of zendleHosts() that the URL text
// begins with (case-sensitive). None when no prefix matches or nothing follows it.
std::optional<std::string> pathFromAppUrl(std::string_view url);
std::optional<std::string> pathFromAppUrl(const fnd::URL& url);

// What a route asks for: a notification to post (with the item id for the id routes), or the
// privacy-policy page to open.
struct RouteAction {
    enum class Kind { postNotif, openPrivacy };
    Kind kind = Kind::postNotif;
    std::string notifName;          // empty for openPrivacy
    std::optional<std::string> id;  // the item id of the "id" and "about-id" routes
    bool operator==(const RouteAction&) const = default;
};

// The action of a route: the fixed paths match exactly; a route beginning "about-id" or "id"
// carries the rest as the item id (one leading "/" dropped). None for an unknown route and for
// an id route without an id.
std::optional<RouteAction> routeAction(std::string_view route);

}  // namespace zendle
