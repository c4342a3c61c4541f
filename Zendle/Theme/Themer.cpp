/*
 * Resolves colours for the current theme. The constructor loads every light and dark colour table
 * and reads the current themes from the settings. Each colour lookup goes through tableInForce,
 * which calls isDarkTheme again. When that answer changes, isDarkTheme runs the registered
 * dark-change work, posts the notifications and schedules applyInterfaceStyle.
 */
#include "Zendle/Theme/Themer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "Zendle/Const/Options.h"
#include "Zendle/Ext/Color+.h"
#include "Zendle/Helper/Session.h"
#include "Zendle/Utils/Notif.h"
#include "Zendle/Utils/NotifNames.h"
#include "Zendle/Utils/Queues.h"
#include "Zendle/Utils/Report.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Window.h"

namespace zendle {

namespace {

constexpr const char* kThemeNameKey = "optThemeName";
constexpr const char* kDarkThemeNameKey = "optDarkThemeName";

// Returns one of the four choices with equal chance. The engine is seeded once from random_device
// and shared by every call.
const std::string& pick(const std::array<std::string, 4>& choices) {
    static std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> index(0, choices.size() - 1);
    return choices[index(engine)];
}

}  // namespace

// A function-local static, built on the first call and kept for the life of the process.
Themer& Themer::shared() {
    static Themer store;
    return store;
}

Themer::Themer() : highlightColor(veskGreenHighlight()), darkHighlightColor(veskDarkGreenHighlight()) {
    for (Theme theme : allThemes)
        for (const auto& [key, hex] : colorTable(theme)) setHex(rawValue(theme), key, hex);
    for (DarkTheme theme : allDarkThemes)
        for (const auto& [key, hex] : colorTable(theme)) setDarkHex(rawValue(theme), key, hex);
    // Sets cachedCurTheme before any lookup, so the first lookup uses the stored setting.
    updateCurTheme();
    // The two delays on the main queue make the inner lambda call Themer::shared() only after this
    // constructor has finished.
    delay(0.02, dispatch::Queue::main(), [] {
        delay(3, dispatch::Queue::main(), [] { Themer::shared().applyInterfaceStyle(); });
    });
}

const ui::NavigationBarAppearance& Themer::navBarAppearance() {
    // Built once and kept in navBarAppearance_. The returned reference stays valid because the
    // store itself is never destroyed.
    if (!navBarAppearance_) {
        ui::NavigationBarAppearance appearance;
        appearance.configureWithOpaqueBackground();
        appearance.backgroundColor = gfx::Color::dynamic([](gfx::InterfaceStyle style) {
            return style == gfx::InterfaceStyle::dark ? gfx::Color::black() : gfx::Color::white();
        });
        appearance.shadowColor = gfx::Color::clear();
        appearance.shadowImageName.clear();
        navBarAppearance_ = std::move(appearance);
    }
    return *navBarAppearance_;
}

void Themer::setHex(const std::string& theme, const std::string& key, const std::string& hex) {
    // try_emplace creates the theme's empty image cache without touching an existing one. A
    // repeated key then overwrites the earlier hex, so the last write wins.
    themeToNameToImages.try_emplace(theme);
    themeToNameToHexes[theme][key] = hex;
}

void Themer::setDarkHex(const std::string& darkTheme, const std::string& key, const std::string& hex) {
    darkThemeToNameToImages.try_emplace(darkTheme);
    darkThemeToNameToHexes[darkTheme][key] = hex;
}

void Themer::updateCurTheme() {
    std::string name = stringForOption(kThemeNameKey);
    // An empty setting returns early and leaves the dark theme unread.
    if (name.empty()) {
        cachedCurTheme = Theme::base;
        return;
    }
    // A name that matches no theme also falls back to base.
    cachedCurTheme = themeFromRawValue(name).value_or(Theme::base);
    updateCurDarkTheme();
}

void Themer::updateCurDarkTheme() {
    cachedCurDarkTheme = stringForOption(kDarkThemeNameKey) == "cooba" ? DarkTheme::cooba : DarkTheme::base;
}

void Themer::addDarkChangeWork(std::function<void()> work) { darkChangeWork_.push_back(std::move(work)); }

bool Themer::isDarkTheme() {
    double stored = valueForOption(std::string(optMacDarkMode));
    // A value that is no finite number within the integer range cannot name a mode: not a
    // number follows the system as 0 does; the infinities and huge values are non-zero values
    // other than 1, which choose light.
    bool dark;
    // std::trunc drops the fraction first. For example, 1.7 becomes 1 and means dark, 0.4 and -0.5
    // become 0 and follow the system, and 2 means light.
    if (std::isnan(stored) || std::trunc(stored) == 0)
        dark = isDarkSystemTrait;
    else
        dark = std::trunc(stored) == 1;
    bool before = cachedIsDarkTheme;
    cachedIsDarkTheme = dark;
    // Only a change goes on. Because cachedIsDarkTheme starts false, a light answer on the first
    // call announces nothing.
    if (dark == before) return dark;

    delay(3, dispatch::Queue::main(), [] { Themer::shared().applyInterfaceStyle(); });
    // A copy: a work item may add further work.
    auto work = darkChangeWork_;
    for (const auto& item : work) item();
    // notifThemeChanged is posted before notifReloadData, after all the dark-change work has run.
    postNotif(notifThemeChanged);
    postNotif(notifReloadData);
    return dark;
}

// Calls isDarkTheme, so any colour lookup can set off the change work and notifications. The
// pointer points into a std::map, which setHex only adds to, so it stays valid.
const ColorTable* Themer::tableInForce() {
    if (isDarkTheme()) {
        auto it = darkThemeToNameToHexes.find(rawValue(cachedCurDarkTheme));
        if (it == darkThemeToNameToHexes.end()) {
            er("Missing theme:" + rawValue(cachedCurDarkTheme));
            return nullptr;
        }
        return &it->second;
    }
    auto it = themeToNameToHexes.find(rawValue(cachedCurTheme));
    if (it == themeToNameToHexes.end()) {
        er("Missing theme:" + rawValue(cachedCurTheme));
        return nullptr;
    }
    return &it->second;
}

std::optional<std::string> Themer::hex(const std::string& key) {
    const ColorTable* table = tableInForce();
    // A missing table and a missing key both come back as none.
    if (!table) return std::nullopt;
    auto it = table->find(key);
    if (it == table->end()) return std::nullopt;
    return it->second;
}

// Falls back to defaultHex both when the table is missing and when it lacks the key.
std::string Themer::tintHex() { return hex("tint").value_or(defaultHex); }
std::string Themer::inlineHex() { return hex("inline").value_or(defaultHex); }

bool Themer::updateKeyboardAppearance() {
    bool dark = isDarkTheme() || isDarkKeyboardTheme(cachedCurTheme);
    auto appearance = dark ? ui::KeyboardAppearance::dark : ui::KeyboardAppearance::default_;
    // The answer is computed on the calling thread and returned at once. Off the main thread, the
    // stored appearance changes later, when the queued block runs.
    if (dispatch::isMainThread())
        textFieldKeyboardAppearance = appearance;
    else
        dispatch::Queue::main()->async([appearance] { Themer::shared().textFieldKeyboardAppearance = appearance; },
                                       dispatch::QoS::userInitiated);
    return dark;
}

void Themer::applyInterfaceStyle() {
    updateCurDarkTheme();
    // Called for its side effect of refreshing cachedIsDarkTheme, which the next line reads. If
    // the answer changed, this call also runs the change work.
    isDarkTheme();
    // When the session has no window, nothing is applied.
    if (auto window = Sessioner::shared()->window())
        window->setOverrideUserInterfaceStyle(cachedIsDarkTheme ? gfx::InterfaceStyle::dark
                                                                : gfx::InterfaceStyle::light);
}

void Themer::resetInterfaceStyle() {
    if (auto window = Sessioner::shared()->window())
        window->setOverrideUserInterfaceStyle(gfx::InterfaceStyle::unspecified);
}

gfx::Color Themer::randomHeaderColor() {
    static const std::array<std::string, 4> darkSet{"bd7f7e", "e67c78", "daaa1a", "837665"};
    static const std::array<std::string, 4> warmSet{"ed9f9e", "f2bbb9", "f8ecc7", "a79c8d"};
    static const std::array<std::string, 4> coolSet{"c4e997", "8ebd92", "518687", "56435e"};
    // The dark theme takes priority over whichever light theme is chosen.
    if (isDarkTheme()) return colorWithHex(pick(darkSet));
    switch (cachedCurTheme) {
        case Theme::warm:
        case Theme::cooba:
        case Theme::pink:
        case Theme::yellowPurple: return colorWithHex(pick(warmSet));
        default: return colorWithHex(pick(coolSet));
    }
}

gfx::Color Themer::greenText() {
    return isDarkTheme() ? gfx::Color::fromRGBA32(0x82C638FF) : gfx::Color::fromRGBA32(0x5B8A27FF);
}

}  // namespace zendle
