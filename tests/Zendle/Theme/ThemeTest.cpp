/*
 * Checks the theme catalogue and the shared Themer store: the raw names of the light and dark
 * themes, their display names, the colour tables each theme holds, and how the store picks a table
 * from the saved settings. The store tests run on the ThemeStoreTest fixture, which starts on a
 * manual clock with a light system appearance and no theme chosen. Its helpers setThemes and
 * setMode write the settings and then call updateCurTheme, updateCurDarkTheme or isDarkTheme, so
 * each check sees the settings just written. Timed effects, such as announcements and the window
 * style, are observed by advancing the main loop with runFor.
 */
#include <atomic>
#include <cctype>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Const/Options.h"
#include "Zendle/Ext/Color+.h"
#include "Zendle/Helper/Session.h"
#include "Zendle/Theme/Theme.h"
#include "Zendle/Theme/Themer.h"
#include "Zendle/Utils/Notif.h"
#include "Zendle/Utils/NotifNames.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Window.h"
#include "tests/Zendle/Theme/ThemeTestSupport.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

// ---- The themes and their tables ----

TEST(ThemeTest, RawValuesMatchExactly) {
    // Raw values are case-sensitive: "Base" is rejected though "base" exists, and the empty string
    // maps to no theme.
    EXPECT_EQ(themeFromRawValue("yellowPurple"), Theme::yellowPurple);
    EXPECT_EQ(themeFromRawValue("Base"), std::nullopt);
    EXPECT_EQ(themeFromRawValue(""), std::nullopt);
    // The dark set is smaller: "pink" exists only as a light theme, while "cooba" is in both sets.
    EXPECT_EQ(darkThemeFromRawValue("pink"), std::nullopt);
    EXPECT_EQ(darkThemeFromRawValue("cooba"), DarkTheme::cooba);
    // Every theme must survive a round trip from its raw value and back to the same enum value.
    for (Theme theme : allThemes) EXPECT_EQ(themeFromRawValue(rawValue(theme)), theme);
    for (DarkTheme theme : allDarkThemes) EXPECT_EQ(darkThemeFromRawValue(rawValue(theme)), theme);
    std::vector<std::string> order;
    for (Theme theme : allThemes) order.push_back(rawValue(theme));
    // Pins the exact order of allThemes, so adding or reordering a theme makes this check fail.
    EXPECT_EQ(order, (std::vector<std::string>{"base", "warm", "cooba", "pink", "yellowPurple", "grayGreen", "fay",
                                               "everlast"}));
}

TEST(ThemeTest, DisplayNamesLocalizeOnlyBaseAndWarm) {
    // Builds a resource folder whose English and Simplified Chinese tables name only base and
    // warm, and points ZENDLE_RESOURCES at it for the scope of the test.
    std::string root = zendle_test::testHome() + "/theme-names";
    zendle_test::writeLocTable(root, "en", R"({"base": "Classic", "warm": "Warm"})");
    zendle_test::writeLocTable(root, "zh-Hans", R"({"base": "经典", "warm": "暖色"})");
    zendle_test::ScopedEnv resources{"ZENDLE_RESOURCES", root};
    for (const char* lang : {"en", "zh-Hans"}) {
        SCOPED_TRACE(lang);
        // forceLocKey overrides the language used for lookup. It is removed at the end so later
        // tests see the default language.
        fnd::UserDefaults::standard()->set(forceLocKey, std::string(lang));
        bool cn = std::string(lang) == "zh-Hans";
        EXPECT_EQ(localizedName(Theme::base), cn ? u"经典" : u"Classic");
        EXPECT_EQ(localizedName(Theme::warm), cn ? u"暖色" : u"Warm");
        // Themes missing from the tables get the same English name in both languages.
        EXPECT_EQ(localizedName(Theme::yellowPurple), u"Yellow Purple");
        EXPECT_EQ(localizedName(Theme::grayGreen), u"Gray Green");
    }
    fnd::UserDefaults::standard()->remove(forceLocKey);
}

TEST(ThemeTest, TablesHoldTheirKeysAndOnlySixDigitHex) {
    for (Theme theme : allThemes) {
        SCOPED_TRACE(rawValue(theme));
        // Only the themes other than base, warm and cooba carry a menuHeader colour, which is why
        // their tables hold 56 keys against 55.
        bool hasHeader = theme != Theme::base && theme != Theme::warm && theme != Theme::cooba;
        EXPECT_EQ(colorTable(theme).size(), hasHeader ? 56u : 55u);
        EXPECT_EQ(colorTable(theme).count("menuHeader"), hasHeader ? 1u : 0u);
        // Keys that only dark tables hold must never appear in a light table.
        for (const char* darkOnly : {"markElemDivider", "Todo/checkbox", "Todo/checkboxCheck", "Todo/checkboxCross"})
            EXPECT_EQ(colorTable(theme).count(darkOnly), 0u) << darkOnly;
        // fay is the one light theme with its own to-do cross colour; every other light theme uses
        // 0b8640.
        EXPECT_EQ(colorTable(theme).at("todoCross"), theme == Theme::fay ? "0C9548" : "0b8640");
        // Getting the same address from two calls shows that each table is built once and returned
        // by reference.
        EXPECT_EQ(&colorTable(theme), &colorTable(theme)) << "built once";
    }
    EXPECT_EQ(colorTable(Theme::pink).at("menuHeader"), "f3c6c1");
    EXPECT_EQ(colorTable(Theme::everlast).at("menuHeader"), "b4d1cd");
    EXPECT_EQ(colorTable(Theme::warm).at("Type/calendar text"), "cb6651");
    EXPECT_EQ(colorTable(Theme::cooba).at("Timeline/dashedLine"), "a3a3a3");

    // 59 keys: every key of the base light table (checked below) plus four more, among them
    // markElemDivider.
    EXPECT_EQ(colorTable(DarkTheme::base).size(), 59u);
    // The cooba dark theme has a table equal to the base dark table, entry for entry.
    EXPECT_EQ(colorTable(DarkTheme::base), colorTable(DarkTheme::cooba));
    EXPECT_EQ(colorTable(DarkTheme::base).at("markElemDivider"), "f1f1f1");
    EXPECT_EQ(colorTable(DarkTheme::base).at("tint"), "ca8131");
    EXPECT_EQ(colorTable(DarkTheme::base).count("menuHeader"), 0u);

    // Every table shares the light vocabulary (less menuHeader) and holds only RRGGBB texts.
    std::vector<const ColorTable*> all;
    for (Theme theme : allThemes) all.push_back(&colorTable(theme));
    for (DarkTheme theme : allDarkThemes) all.push_back(&colorTable(theme));
    for (const ColorTable* table : all) {
        // Base is the reference vocabulary because it has no menuHeader, which only some tables
        // hold; every table must contain each of its keys.
        for (const auto& [key, hex] : colorTable(Theme::base)) EXPECT_EQ(table->count(key), 1u) << key;
        for (const auto& [key, hex] : *table) {
            EXPECT_EQ(hex.size(), 6u) << key;
            // The cast to unsigned char keeps isxdigit defined for chars with the high bit set.
            for (char c : hex) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c))) << key << " " << hex;
        }
    }
}

// ---- The store ----

class ThemerTest : public zendle_test::ThemeStoreTest {};

TEST_F(ThemerTest, AnswersEveryKeyOfTheTableInForceAndNoOther) {
    // The union of all light and dark keys, so each theme is also asked for keys it lacks.
    std::set<std::string> vocabulary;
    for (Theme theme : allThemes)
        for (const auto& [key, hex] : colorTable(theme)) vocabulary.insert(key);
    for (const auto& [key, hex] : colorTable(DarkTheme::base)) vocabulary.insert(key);

    for (Theme theme : allThemes) {
        SCOPED_TRACE(rawValue(theme));
        setThemes(rawValue(theme), "");
        ASSERT_EQ(themer().cachedCurTheme, theme);
        for (const std::string& key : vocabulary) {
            auto it = colorTable(theme).find(key);
            // hex answers exactly what the table in force holds, and nullopt for any other key.
            EXPECT_EQ(themer().hex(key), it == colorTable(theme).end() ? std::nullopt : std::optional(it->second))
                << key;
        }
        // tintHex and inlineHex are read from the "tint" and "inline" keys of the same table.
        EXPECT_EQ(themer().tintHex(), colorTable(theme).at("tint"));
        EXPECT_EQ(themer().inlineHex(), colorTable(theme).at("inline"));
    }
    // Mode 1 forces dark, so the dark table is in force whatever light theme is set. Base and pink
    // stand for a light theme without and with menuHeader.
    setMode(1);
    for (Theme light : {Theme::base, Theme::pink}) {
        for (DarkTheme dark : allDarkThemes) {
            SCOPED_TRACE(rawValue(light) + "/" + rawValue(dark));
            setThemes(rawValue(light), rawValue(dark));
            ASSERT_EQ(themer().cachedCurDarkTheme, dark);
            for (const std::string& key : vocabulary) {
                auto it = colorTable(dark).find(key);
                EXPECT_EQ(themer().hex(key), it == colorTable(dark).end() ? std::nullopt : std::optional(it->second))
                    << key;
            }
            EXPECT_EQ(themer().hex("menuHeader"), std::nullopt) << "the light table is never consulted";
            // ca8131 is the tint of both dark tables, which are equal.
            EXPECT_EQ(themer().tintHex(), "ca8131");
        }
    }
}

TEST_F(ThemerTest, CurrentThemesComeFromTheSettings) {
    struct Case {
        const char* light;
        const char* dark;
        Theme theme;
        DarkTheme darkTheme;
    };
    // Unknown or wrongly cased names fall back to base. A dark name that is valid only for light,
    // such as "pink", also gives the base dark theme.
    for (const Case& c : {Case{"pink", "cooba", Theme::pink, DarkTheme::cooba},
                          Case{"Pink", "", Theme::base, DarkTheme::base},
                          Case{"nothing", "Cooba", Theme::base, DarkTheme::base},
                          Case{"fay", "pink", Theme::fay, DarkTheme::base}}) {
        SCOPED_TRACE(std::string(c.light) + "/" + c.dark);
        fnd::UserDefaults::standard()->set("optThemeName", std::string(c.light));
        fnd::UserDefaults::standard()->set("optDarkThemeName", std::string(c.dark));
        // Only updateCurTheme is called here, yet the dark cache follows its setting too, except
        // when the light setting is empty, as checked below.
        themer().updateCurTheme();
        EXPECT_EQ(themer().cachedCurTheme, c.theme);
        EXPECT_EQ(themer().cachedCurDarkTheme, c.darkTheme);
    }
    // An empty light setting gives base and leaves the dark theme as it was.
    setThemes("warm", "cooba");
    fnd::UserDefaults::standard()->set("optThemeName", std::string());
    fnd::UserDefaults::standard()->set("optDarkThemeName", std::string("base"));
    themer().updateCurTheme();
    EXPECT_EQ(themer().cachedCurTheme, Theme::base);
    EXPECT_EQ(themer().cachedCurDarkTheme, DarkTheme::cooba);
    // updateCurDarkTheme reads the dark setting on its own and brings the dark cache up to date.
    themer().updateCurDarkTheme();
    EXPECT_EQ(themer().cachedCurDarkTheme, DarkTheme::base);
}

TEST_F(ThemerTest, DarkDecisionFromTheSettingAndTheSystem) {
    struct Case {
        double mode;
        bool system;
        bool dark;
    };
    // Mode 0 follows the system trait, and 1 and 1.5 read as dark whatever the system says. 2, -1
    // and 1e300 read as light even with a dark system, so these out-of-range values count as
    // light.
    for (const Case& c : {Case{0, false, false}, Case{0, true, true}, Case{0.9, true, true}, Case{1, false, true},
                          Case{1.5, false, true}, Case{2, true, false}, Case{-1, true, false},
                          Case{1e300, true, false}}) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.system ? " system dark" : " system light"));
        themer().isDarkSystemTrait = c.system;
        fnd::UserDefaults::standard()->set(optMacDarkMode, c.mode);
        EXPECT_EQ(themer().isDarkTheme(), c.dark);
        // isDarkTheme also stores its answer in cachedIsDarkTheme.
        EXPECT_EQ(themer().cachedIsDarkTheme, c.dark);
    }
    fnd::UserDefaults::standard()->remove(optMacDarkMode);
    themer().isDarkSystemTrait = true;
    EXPECT_TRUE(themer().isDarkTheme()) << "no setting reads as 0";
}

TEST_F(ThemerTest, ADarkChangeDoesItsWorkThenAnnouncesInOrder) {
    std::vector<std::string> events;
    auto a = addNotifObserver(notifThemeChanged, [&](const fnd::Notification&) { events.push_back("theme"); });
    auto b = addNotifObserver(notifReloadData, [&](const fnd::Notification&) { events.push_back("reload"); });
    // The dark-change work is registered once per process and never removed here. It writes
    // through a static pointer that each run aims at its own vector and clears at the end, so a
    // later run never touches a dead vector.
    static std::vector<std::string>* sink = nullptr;
    sink = &events;
    static bool added = false;
    if (!added) {
        themer().addDarkChangeWork([] {
            if (sink) sink->push_back("work");
        });
        added = true;
    }
    auto window = std::make_shared<ui::Window>();
    Sessioner::shared()->setWindow(window);

    // The fixture already set mode 2 with a light system, so mode 0 with a light system gives the
    // same light answer and nothing fires.
    setMode(0);
    EXPECT_TRUE(events.empty()) << "same answer: nothing to do";
    // Flipping the system trait changes the answer. The second call sees no change, so the work
    // runs only once.
    themer().isDarkSystemTrait = true;
    EXPECT_TRUE(themer().isDarkTheme());
    EXPECT_TRUE(themer().isDarkTheme());
    EXPECT_EQ(events, std::vector<std::string>{"work"}) << "the work runs at once, once";
    dispatch::MainLoop::runFor(0.01);
    EXPECT_EQ(events, std::vector<std::string>{"work"}) << "announcements wait 0.02 s";
    dispatch::MainLoop::runFor(0.02);
    EXPECT_EQ(events, (std::vector<std::string>{"work", "theme", "reload"}));
    // The window style lags behind the announcements; only after 3 more seconds does it turn dark.
    EXPECT_NE(window->overrideUserInterfaceStyle(), gfx::InterfaceStyle::dark);
    dispatch::MainLoop::runFor(3);
    EXPECT_EQ(window->overrideUserInterfaceStyle(), gfx::InterfaceStyle::dark) << "the style follows 3 s later";

    events.clear();
    // Back to light mode: within 3.1 s the work, both announcements in order and the light window
    // style have all happened.
    setMode(2);
    dispatch::MainLoop::runFor(3.1);
    EXPECT_EQ(events, (std::vector<std::string>{"work", "theme", "reload"}));
    EXPECT_EQ(window->overrideUserInterfaceStyle(), gfx::InterfaceStyle::light);
    // resetInterfaceStyle clears the override on the session's window at once, with no wait.
    themer().resetInterfaceStyle();
    EXPECT_EQ(window->overrideUserInterfaceStyle(), gfx::InterfaceStyle::unspecified);
    sink = nullptr;
}

TEST_F(ThemerTest, MissingTableIsReportedAndAnswersNone) {
    setThemes("warm", "");
    // Takes the warm table out of the store, keeping its node, to simulate a missing theme. It is
    // put back afterwards so later tests find it.
    auto saved = themer().themeToNameToHexes.extract("warm");
    {
        zendle_test::LogCapture log;
        EXPECT_EQ(themer().hex("text"), std::nullopt);
        // With the table missing, hex gives nullopt while tintHex falls back to defaultHex, and
        // the missing theme is logged.
        EXPECT_EQ(themer().tintHex(), defaultHex);
        EXPECT_GE(log.count("Missing theme:warm"), 1u);
    }
    themer().themeToNameToHexes.insert(std::move(saved));
    // With the table back, an unknown key gives nullopt without any log line.
    zendle_test::LogCapture log;
    EXPECT_EQ(themer().hex("no such key"), std::nullopt);
    EXPECT_EQ(log.count("Missing theme"), 0u) << "a missing key is not reported";
}

TEST_F(ThemerTest, SetHexStoresOneEntryAndMakesTheCaches) {
    // setHex and setDarkHex create a store entry for a theme name the store did not know, along
    // with an empty image cache beside it.
    themer().setHex("test-theme", "tint", "123456");
    themer().setDarkHex("test-dark", "bg", "abcdef");
    EXPECT_EQ(themer().themeToNameToHexes.at("test-theme").at("tint"), "123456");
    EXPECT_EQ(themer().darkThemeToNameToHexes.at("test-dark").at("bg"), "abcdef");
    EXPECT_TRUE(themer().themeToNameToImages.at("test-theme").empty());
    EXPECT_TRUE(themer().darkThemeToNameToImages.at("test-dark").empty());
    // The test entries are removed so no later test sees extra themes.
    themer().themeToNameToHexes.erase("test-theme");
    themer().themeToNameToImages.erase("test-theme");
    themer().darkThemeToNameToHexes.erase("test-dark");
    themer().darkThemeToNameToImages.erase("test-dark");
    // Each real light and dark theme still has its own image cache entry.
    for (Theme theme : allThemes) EXPECT_EQ(themer().themeToNameToImages.count(rawValue(theme)), 1u);
    for (DarkTheme theme : allDarkThemes) EXPECT_EQ(themer().darkThemeToNameToImages.count(rawValue(theme)), 1u);
}

TEST_F(ThemerTest, KeyboardIsDarkForDarkThemesAndTheDarkKeyboardThemes) {
    struct Case {
        const char* theme;
        double mode;
        bool dark;
    };
    // In light mode fay and pink get the dark keyboard, while base and yellowPurple keep the
    // default. Dark mode gives the dark keyboard for base too.
    for (const Case& c : {Case{"fay", 2, true}, Case{"pink", 2, true}, Case{"base", 2, false},
                          Case{"yellowPurple", 2, false}, Case{"base", 1, true}}) {
        SCOPED_TRACE(c.theme);
        setThemes(c.theme, "");
        setMode(c.mode);
        // updateKeyboardAppearance returns its decision and also stores it in
        // textFieldKeyboardAppearance.
        EXPECT_EQ(themer().updateKeyboardAppearance(), c.dark);
        EXPECT_EQ(themer().textFieldKeyboardAppearance,
                  c.dark ? ui::KeyboardAppearance::dark : ui::KeyboardAppearance::default_);
    }
    // From another thread the answer comes at once and the change waits for the main queue.
    setThemes("base", "");
    setMode(2);
    // The stored value is preset to dark so the deferred change to default can be seen.
    themer().textFieldKeyboardAppearance = ui::KeyboardAppearance::dark;
    bool answer = true;
    // Called off the main thread, the decision is returned at once, but the stored value changes
    // only when the main loop runs.
    std::thread([&] { answer = themer().updateKeyboardAppearance(); }).join();
    EXPECT_FALSE(answer);
    EXPECT_EQ(themer().textFieldKeyboardAppearance, ui::KeyboardAppearance::dark);
    // Running the main loop with no delay applies the queued change.
    dispatch::MainLoop::runFor(0);
    EXPECT_EQ(themer().textFieldKeyboardAppearance, ui::KeyboardAppearance::default_);
}

TEST_F(ThemerTest, RandomHeaderColoursComeFromTheThemesSet) {
    auto colours = [](std::initializer_list<const char*> hexes) {
        std::vector<gfx::Color> out;
        // Converts each expected hex with the same colorWithHex the store uses, so colours compare
        // exactly.
        for (const char* h : hexes) out.push_back(colorWithHex(std::string(h)));
        return out;
    };
    struct Case {
        const char* theme;
        double mode;
        std::vector<gfx::Color> set;
    };
    // Each theme and mode has its own four-colour set; warm has separate light and dark sets.
    for (const Case& c : {Case{"grayGreen", 2, colours({"c4e997", "8ebd92", "518687", "56435e"})},
                          Case{"warm", 2, colours({"ed9f9e", "f2bbb9", "f8ecc7", "a79c8d"})},
                          Case{"warm", 1, colours({"bd7f7e", "e67c78", "daaa1a", "837665"})}}) {
        SCOPED_TRACE(std::string(c.theme) + (c.mode == 1 ? " dark" : ""));
        setThemes(c.theme, "");
        setMode(c.mode);
        std::vector<bool> seen(c.set.size(), false);
        // If each colour were drawn a quarter of the time, the chance of missing one of the four
        // in 400 draws would be about 4 × 0.75^400, which is negligible.
        for (int i = 0; i < 400; ++i) {
            gfx::Color got = themer().randomHeaderColor();
            auto it = std::find(c.set.begin(), c.set.end(), got);
            ASSERT_NE(it, c.set.end());
            seen[static_cast<std::size_t>(it - c.set.begin())] = true;
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 4) << "each of the four turns up";
    }
}

TEST_F(ThemerTest, FixedColours) {
    // greenText switches between two fixed hexes by mode; the fixture's mode 2 gives the light
    // one.
    EXPECT_EQ(themer().greenText(), colorWithHex(std::string("5B8A27")));
    setMode(1);
    EXPECT_EQ(themer().greenText(), colorWithHex(std::string("82C638")));
    // journalColor is 127, 178, 237 on a 0–255 scale.
    EXPECT_EQ(themer().journalColor, gfx::Color::fromRGBA(127 / 255.0, 178 / 255.0, 237 / 255.0));
    // markColor equals darkMarkColor while dark mode is in force.
    EXPECT_EQ(themer().markColor, themer().darkMarkColor);
    EXPECT_EQ(themer().highlightColor, veskGreenHighlight());
    EXPECT_EQ(themer().darkHighlightColor, veskDarkGreenHighlight());
    // The navigation bar background resolves to white for light and black for dark, and the bar
    // has neither a shadow image nor a shadow colour.
    const auto& bar = themer().navBarAppearance();
    ASSERT_TRUE(bar.backgroundColor);
    EXPECT_EQ(bar.backgroundColor->resolved(gfx::InterfaceStyle::light), gfx::Color::white());
    EXPECT_EQ(bar.backgroundColor->resolved(gfx::InterfaceStyle::dark), gfx::Color::black());
    EXPECT_TRUE(bar.shadowImageName.empty());
    EXPECT_EQ(bar.shadowColor, gfx::Color::clear());
}

}  // namespace
}  // namespace zendle
