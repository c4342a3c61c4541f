#include "Zendle/Theme/Themer.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "Zendle/Const/Options.h"
#include "Zendle/Utils/Notif.h"
#include "Zendle/Utils/NotifNames.h"
#include "Zendle/Utils/Report.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"

namespace zendle {

namespace {

// One theme's colours by name: the light and the dark text (equal for a plain entry; empty
// when the entry has no variant for that state).
struct ColorEntry {
    std::string light;
    std::string dark;
};
using ColorTable = std::map<std::string, ColorEntry>;

std::optional<ColorTable> readTable(const std::string& bundlePath) {
    auto bundle = fnd::Bundle::atPath(bundlePath);
    if (!bundle) return std::nullopt;
    auto path = bundle->pathForResource("Colors", "json");
    if (!path) return std::nullopt;
    auto bytes = fnd::Files::read(*path);
    if (!bytes) return std::nullopt;
    auto dict = fnd::jsonObject(*bytes);
    if (!dict) return std::nullopt;
    ColorTable table;
    for (const auto& [name, value] : *dict) {
        if (const auto* text = value.asText()) {
            table[name] = {*text, *text};
        } else if (const auto* variants = value.asDict()) {
            ColorEntry entry;
            if (auto it = variants->find("light"); it != variants->end() && it->second.asText())
                entry.light = *it->second.asText();
            if (auto it = variants->find("dark"); it != variants->end() && it->second.asText())
                entry.dark = *it->second.asText();
            table[name] = entry;
        }
    }
    return table;
}

// The table of the main bundle of the moment, read once per bundle folder.
const std::optional<ColorTable>& currentTable() {
    static std::mutex mutex;
    static std::map<std::string, std::optional<ColorTable>> tables;
    std::string path = fnd::Bundle::main()->bundlePath();
    std::lock_guard lock(mutex);
    auto it = tables.find(path);
    if (it == tables.end()) it = tables.emplace(path, readTable(path)).first;
    return it->second;
}

}  // namespace

Themer& Themer::shared() {
    static Themer store;
    return store;
}

bool Themer::isDarkTheme() {
    double stored = valueForOption(std::string(optMacDarkMode));
    // A damaged value (not a number) follows the system, as 0 does; the infinities are
    // non-zero values other than 1, which choose light.
    bool dark;
    if (std::isnan(stored) || std::trunc(stored) == 0)
        dark = isDarkSystemTrait;
    else
        dark = std::trunc(stored) == 1;
    bool before = cachedIsDarkTheme;
    cachedIsDarkTheme = dark;
    if (dark != before) {
        postNotif(notifThemeChanged);
        postNotif(notifReloadData);
    }
    return dark;
}

std::optional<std::string> Themer::hex(const std::string& name) {
    bool dark = isDarkTheme();
    const auto& table = currentTable();
    if (!table) {
        er("Missing theme:base");
        return std::nullopt;
    }
    auto it = table->find(name);
    if (it == table->end()) return std::nullopt;
    const std::string& text = dark ? it->second.dark : it->second.light;
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace zendle
