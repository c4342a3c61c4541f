/*
 * Converts themes to and from their stored raw strings and their picker names. Parsing scans the
 * theme arrays and compares each case's raw value, so an unknown or differently cased string
 * yields none.
 */
#include "Zendle/Theme/Theme.h"

#include <algorithm>

#include "Zendle/Utils/Loc.h"

namespace zendle {

std::string rawValue(Theme theme) {
    switch (theme) {
        case Theme::base: return "base";
        case Theme::warm: return "warm";
        case Theme::cooba: return "cooba";
        case Theme::pink: return "pink";
        case Theme::yellowPurple: return "yellowPurple";
        case Theme::grayGreen: return "grayGreen";
        case Theme::fay: return "fay";
        case Theme::everlast: return "everlast";
    }
    // Reached only for a value outside the declared cases; it reads as "base".
    return "base";
}

std::optional<Theme> themeFromRawValue(const std::string& raw) {
    for (Theme theme : allThemes)
        if (rawValue(theme) == raw) return theme;
    return std::nullopt;
}

std::u16string localizedName(Theme theme) {
    switch (theme) {
        case Theme::base: return loc("base");
        case Theme::warm: return loc("warm");
        case Theme::cooba: return u"Cooba";
        case Theme::pink: return u"Pink";
        case Theme::yellowPurple: return u"Yellow Purple";
        case Theme::grayGreen: return u"Gray Green";
        case Theme::fay: return u"Fay";
        case Theme::everlast: return u"Everlast";
    }
    // Reached only for a value outside the declared cases.
    return u"";
}

// A linear scan of the four dark-keyboard themes.
bool isDarkKeyboardTheme(Theme theme) {
    return std::find(std::begin(darkKeyboardThemes), std::end(darkKeyboardThemes), theme) !=
           std::end(darkKeyboardThemes);
}

// Every value other than cooba reads as "base".
std::string rawValue(DarkTheme theme) { return theme == DarkTheme::cooba ? "cooba" : "base"; }

std::optional<DarkTheme> darkThemeFromRawValue(const std::string& raw) {
    for (DarkTheme theme : allDarkThemes)
        if (rawValue(theme) == raw) return theme;
    return std::nullopt;
}

}  // namespace zendle
