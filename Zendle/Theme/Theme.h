// The colour themes: eight light themes and two dark ones, each with a fixed colour table
// from colour key to a six-digit hex text (RRGGBB, no "#", no alpha; letter case carries no
// meaning). A key holding "/" names an image asset and gives the colour that image is tinted
// in; every other key names a colour that screens read by key through the theme store.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zendle {

using ColorTable = std::map<std::string, std::string>;

// The light theme. Raw values are the case names.
enum class Theme { base, warm, cooba, pink, yellowPurple, grayGreen, fay, everlast };
inline constexpr Theme allThemes[] = {Theme::base,         Theme::warm,      Theme::cooba, Theme::pink,
                                      Theme::yellowPurple, Theme::grayGreen, Theme::fay,   Theme::everlast};
// The themes whose keyboard is dark even while the dark theme is off.
inline constexpr Theme darkKeyboardThemes[] = {Theme::pink, Theme::grayGreen, Theme::fay, Theme::everlast};

std::string rawValue(Theme theme);
// The theme of a raw value (exact, case-sensitive), or none.
std::optional<Theme> themeFromRawValue(const std::string& raw);
// The picker name: base and warm through the localisation of the forced interface language
// (keys "base" and "warm"), the others fixed English texts in every language.
std::u16string localizedName(Theme theme);
bool isDarkKeyboardTheme(Theme theme);
// The theme's colour table, built once on first use (safe against concurrent first use).
const ColorTable& colorTable(Theme theme);

// The dark theme. Raw values are the case names.
enum class DarkTheme { base, cooba };
inline constexpr DarkTheme allDarkThemes[] = {DarkTheme::base, DarkTheme::cooba};

std::string rawValue(DarkTheme theme);
std::optional<DarkTheme> darkThemeFromRawValue(const std::string& raw);
const ColorTable& colorTable(DarkTheme theme);

}  // namespace zendle
