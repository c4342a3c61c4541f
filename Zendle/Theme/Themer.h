// The theme store: colour texts by name for the current light or dark state.
//
// This is the base the settings work grows into the full store (several light and dark themes,
// themed images, the interface-style override of the window). For now there is one theme,
// read from the colour table "Colors.json" of the main bundle:
//   { "name": "RRGGBB[AA]", "other": { "light": "RRGGBB[AA]", "dark": "RRGGBB[AA]" } }
// A plain entry serves both states; an entry with variants answers the variant of the state
// in force (none when that variant is missing). Each bundle folder's table is read once.
//
// The dark state comes from the setting optMacDarkMode: 1 dark, any other non-zero value light,
// 0 the system appearance (isDarkSystemTrait). Main thread only, as every screen reads
// colours there.
#pragma once

#include <optional>
#include <string>

namespace zendle {

// The colour callers use whenever a lookup answers none.
inline constexpr const char* defaultHex = "f0a453";
// The side of a square thumbnail, in points.
inline constexpr double thumbWidth = 60;
// The appearance setting: 0 follow the system, 1 dark, any other value light.
inline constexpr const char* optMacDarkMode = "optMacDarkMode";

class Themer {
public:
    // The one process-wide store, made on first use.
    static Themer& shared();

    // The colour text of `name` in the table in force, or none when the name (or its variant
    // for the state) is missing. A missing or unreadable table is reported
    // ("Missing theme:base") and answers none. Decides the dark state first (isDarkTheme).
    std::optional<std::string> hex(const std::string& name);

    // Decides the dark state from the setting and the system appearance, keeps it in
    // cachedIsDarkTheme, and when it differs from the state kept before announces
    // notifThemeChanged and then notifReloadData (each 0.02 s later on the main queue).
    bool isDarkTheme();

    // The last decided dark state, for callers that do not want it decided again.
    bool cachedIsDarkTheme = false;
    // Whether the system appearance is dark; the session keeps it current from the traits of
    // its window's scene.
    bool isDarkSystemTrait = false;

private:
    Themer() = default;
};

}  // namespace zendle
