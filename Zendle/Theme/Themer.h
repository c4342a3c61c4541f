// The theme store: one object for the whole process through which screens resolve their
// colours. It holds the colour tables of every light and dark theme, knows the current light
// theme, the current dark theme and whether the dark theme is on, and when that last answer
// changes it refreshes what depends on it and announces notifThemeChanged, then
// notifReloadData. It also keeps the fixed colours that do not depend on the theme.
//
// The dark answer comes from the setting optMacDarkMode: 1 dark, any other non-zero value
// light, 0 the system appearance (isDarkSystemTrait). Every colour lookup decides it anew.
// Main thread only, except updateKeyboardAppearance.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zendle/Theme/Theme.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextField.h"

namespace zendle {

// The colour callers use whenever a lookup answers none (the base theme's "tint").
inline constexpr const char* defaultHex = "f0a453";
// The side of a square thumbnail, in points.
inline constexpr double thumbWidth = 60;
// The appearance setting: 0 follow the system, 1 dark, any other value light.
inline constexpr const char* optMacDarkMode = "optMacDarkMode";

class Themer {
public:
    using HexTables = std::map<std::string, ColorTable>;
    using ImageCaches = std::map<std::string, std::map<std::string, std::shared_ptr<gfx::Image>>>;

    // The one process-wide store, made on first use: fills the tables of every theme, reads
    // the current theme from the settings, and 3.02 s later applies the interface style to
    // the session's window.
    static Themer& shared();

    // The navigation-bar look: white background in the light style and black in the dark one
    // (a dynamic colour), no shadow. Built on first use.
    const ui::NavigationBarAppearance& navBarAppearance();

    // Fixed colours, the same in every theme.
    gfx::Color journalColor = gfx::Color::fromRGBA32(0x7FB2EDFF);
    gfx::Color noteColor = gfx::Color::fromRGBA32(0xFAC539FF);
    gfx::Color todoColor = gfx::Color::fromRGBA32(0x9BD25EFF);
    gfx::Color calendarColor = gfx::Color::fromRGBA32(0xE07A75FF);
    gfx::Color shareColor = gfx::Color::fromRGBA32(0x6971DEFF);
    gfx::Color goldColor = gfx::Color::fromRGBA32(0xE4B849FF);
    gfx::Color numListColor = gfx::Color::fromRGBA32(0x76BB36FF);
    gfx::Color bulletColor = gfx::Color::fromRGBA32(0x96CD63FF);
    gfx::Color markColor = gfx::Color::fromRGBA32(0x96CD63FF);
    gfx::Color darkMarkColor = gfx::Color::fromRGBA32(0x96CD63FF);
    gfx::Color highlightColor;      // veskGreenHighlight
    gfx::Color darkHighlightColor;  // veskDarkGreenHighlight

    // The last answer of isDarkTheme.
    bool cachedIsDarkTheme = false;
    // The tables by theme raw value, and the themed-image caches beside them.
    HexTables themeToNameToHexes;
    ImageCaches themeToNameToImages;
    HexTables darkThemeToNameToHexes;
    ImageCaches darkThemeToNameToImages;
    // The current light and dark theme; cachedCurTheme changes only through updateCurTheme.
    Theme cachedCurTheme = Theme::base;
    DarkTheme cachedCurDarkTheme = DarkTheme::base;

    // Whether the system appearance is dark; the session keeps it current from the traits of
    // its window's scene.
    bool isDarkSystemTrait = false;
    // The keyboard look text fields take (the appearance every text field adopts), set by
    // updateKeyboardAppearance.
    ui::KeyboardAppearance textFieldKeyboardAppearance = ui::KeyboardAppearance::default_;

    // The colour text of `key` in the table in force (the current dark theme's while the dark
    // theme is on, else the current light theme's), or none when that table lacks the key.
    // A missing table is reported ("Missing theme:warm") and answers none.
    std::optional<std::string> hex(const std::string& key);
    // The "tint" and "inline" entries of the table in force (defaultHex if the table is missing).
    std::string tintHex();
    std::string inlineHex();

    // Decides whether the dark theme is on, keeps it in cachedIsDarkTheme, and when it differs
    // from the answer kept before: schedules applyInterfaceStyle 3 s later, runs the
    // dark-change work (addDarkChangeWork) and posts notifThemeChanged and then
    // notifReloadData (each 0.02 s later on the main queue).
    bool isDarkTheme();

    // Work that must run when the dark answer changes (emptying caches of colours and images
    // drawn for the old answer), run in the order added, before the announcements.
    void addDarkChangeWork(std::function<void()> work);

    // cachedCurTheme from "optThemeName" (base for a text naming no theme), then the dark
    // theme too; an empty setting gives base and leaves the dark theme as it is.
    void updateCurTheme();
    // cachedCurDarkTheme from "optDarkThemeName": cooba when it reads exactly "cooba", else base.
    void updateCurDarkTheme();
    // Dark keyboards while the dark theme is on or the light theme is one of
    // darkKeyboardThemes. From another thread the change itself moves to the main queue.
    bool updateKeyboardAppearance();
    // The session window's style forced to the store's answer; given back to the system.
    void applyInterfaceStyle();
    void resetInterfaceStyle();

    // One entry stored into the light or the dark tables (the theme's empty image cache made
    // when missing).
    void setHex(const std::string& theme, const std::string& key, const std::string& hex);
    void setDarkHex(const std::string& darkTheme, const std::string& key, const std::string& hex);

    // A random menu-header colour from the set of the dark theme, of warm/cooba/pink/
    // yellowPurple, or of the other light themes.
    gfx::Color randomHeaderColor();
    // The green of to-do repeat information: 82C638 in the dark theme, else 5B8A27.
    gfx::Color greenText();

private:
    Themer();
    std::optional<ui::NavigationBarAppearance> navBarAppearance_;
    std::vector<std::function<void()>> darkChangeWork_;
    const ColorTable* tableInForce();
};

}  // namespace zendle
