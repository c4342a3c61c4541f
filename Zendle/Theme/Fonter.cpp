#include "Zendle/Theme/Fonter.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "Zendle/Const/Options.h"
#include "Zendle/Helper/Device.h"
#include "Zendle/Theme/Font+.h"
#include "Zendle/Utils/Notif.h"
#include "Zendle/Utils/NotifNames.h"
#include "Zendle/Utils/Queues.h"
#include "Zendle/Utils/Report.h"

namespace zendle {

namespace {

// Option key holding the chosen display name; currentChoice reads it again on every call, so a new
// choice takes effect on the next font() call.
constexpr const char* kFontNameKey = "fontName";
constexpr const char* kTextSizeLevelKey = "optTextSizeLevel";
// Used when the stored choice is blank; it is a key of fonts_, so the default resolves to a face.
constexpr const char* kDefaultFontChoice = "OpenSans";

// Installed faces that stand for font names the font database does not know, tried in order.
const std::map<std::string, std::vector<std::string>>& standIns() {
    // Consulted only after the exact name fails in fontNamed. Each list is tried in order and the
    // first face the database knows wins, e.g. "SourceHanSansCN-Normal" tries
    // "NotoSansCJKSC-DemiLight" before "NotoSansCJKSC".
    static const std::map<std::string, std::vector<std::string>> table = {
        {"OpenSansLight-Italic", {"OpenSans-LightItalic"}},
        {"SourceHanSansCN-Light", {"NotoSansCJKSC-Light"}},
        {"SourceHanSansCN-Normal", {"NotoSansCJKSC-DemiLight", "NotoSansCJKSC"}},
        {"FZKTK--GBK1-0", {"AR PL UKai CN"}},
    };
    return table;
}

// Families of the stand-ins and the installed files they come from (a folder and a file-name
// prefix).
struct InstalledFamily {
    const char* family;
    const char* folder;
    const char* prefix;
};
// A family that already has faces is skipped; otherwise every file in its folder whose name starts
// with the prefix is registered.
constexpr InstalledFamily kInstalledFamilies[] = {
    {"Open Sans", "/usr/share/fonts/truetype/open-sans", "OpenSans-"},
    {"Noto Sans CJK SC", "/usr/share/fonts/opentype/noto", "NotoSansCJK-"},
    {"AR PL UKai CN", "/usr/share/fonts/truetype/arphic", "ukai"},
};

bool isBlank(const std::string& s) {
    // Only ASCII space and \t through \r count; an empty string is blank too, because all_of over
    // an empty range is true.
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string numberText(gfx::CGFloat value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// The display name the user chose, the default when blank.
std::string currentChoice() {
    // A blank or empty stored value yields the default choice.
    std::string name = stringForOption(kFontNameKey);
    return isBlank(name) ? std::string(kDefaultFontChoice) : name;
}

// The mutex guards both the lazy fill in textSizeOffset and the reset in resetForTesting.
struct OffsetState {
    std::mutex mutex;
    std::optional<gfx::CGFloat> offset;
};

OffsetState& offsetState() {
    static OffsetState state;
    return state;
}

// download copies the matcher out under the mutex, so a matcher replaced mid-match does not affect
// the copy already running.
struct MatcherState {
    std::mutex mutex;
    Fonter::FontMatcher matcher;
};

MatcherState& matcherState() {
    static MatcherState state;
    return state;
}

// No source of downloadable fonts exists here: the matching begins, fails and ends.
void unavailableMatcher(const std::string&, gfx::CGFloat, const Fonter::MatchingProgress& progress) {
    for (auto state : {Fonter::MatchingState::didBegin, Fonter::MatchingState::didFailWithError,
                       Fonter::MatchingState::didFinish}) {
        // Stops as soon as progress answers false; download's callback always answers true, so all
        // three states are reported.
        if (!progress(state)) return;
    }
}

}  // namespace

Fonter& Fonter::shared() {
    // Allocated once and never deleted, so the instance stays valid for callbacks that capture it.
    static Fonter* instance = new Fonter();
    return *instance;
}

Fonter::Fonter()
    : fontList_{"OpenSans Light", "OpenSans Italic", "OpenSans", "System Light", "System", "Avenir Next", "Avenir",
                "Iowan", "细思源", "思源", "楷体", "细圆体", "娃娃体"},
      fonts_{{"OpenSans Light", "OpenSans-Light"},
             {"OpenSans Italic", "OpenSansLight-Italic"},
             {"OpenSans", "OpenSans"},
             {"System Light", "System-Light"},
             {"System", "System"},
             {"Avenir Next", "AvenirNext-Regular"},
             {"Avenir", "Avenir-Roman"},
             {"Iowan", "IowanOldStyle-Roman"},
             {"细思源", "SourceHanSansCN-Light"},
             {"思源", "SourceHanSansCN-Normal"},
             {"楷体", "FZKTK--GBK1-0"},
             {"细圆体", "STYuanti-SC-Light"},
             {"娃娃体", "DFWaWaSC-W5"}} {}

std::vector<std::string> Fonter::registerInstalledFonts() {
    static std::once_flag once;
    static std::vector<std::string> added;
    // call_once keeps registration to a single run even under concurrent first calls; later calls
    // return the same list.
    std::call_once(once, [] {
        namespace fs = std::filesystem;
        for (const InstalledFamily& entry : kInstalledFamilies) {
            if (!gfx::Font::fontNames(entry.family).empty()) continue;
            std::error_code ec;
            // The error_code overloads turn a missing or unreadable folder into a skip instead of
            // an exception.
            if (!fs::is_directory(entry.folder, ec)) continue;
            std::vector<fs::path> files;
            for (const auto& file : fs::directory_iterator(entry.folder, ec)) {
                if (startsWith(file.path().filename().string(), entry.prefix)) files.push_back(file.path());
            }
            // directory_iterator order is unspecified, so sorting keeps the registration order
            // stable.
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                for (auto& family : gfx::Font::registerFontFile(file.string())) {
                    // A family supplied by several files, such as several weights, is listed once.
                    if (std::find(added.begin(), added.end(), family) == added.end()) added.push_back(std::move(family));
                }
            }
        }
    });
    return added;
}

std::optional<gfx::Font> Fonter::fontNamed(const std::string& fontName, gfx::CGFloat size) {
    registerInstalledFonts();
    if (auto font = gfx::Font::named(fontName, size)) return font;
    const auto& table = standIns();
    if (auto it = table.find(fontName); it != table.end()) {
        for (const std::string& name : it->second) {
            if (auto font = gfx::Font::named(name, size)) return font;
        }
    }
    return std::nullopt;
}

gfx::CGFloat Fonter::textSizeOffsetFor(double level, bool padIdiom) {
    // Example: level 1 gives 1.5 on a phone and 3 on a pad; level 2 is read as 3, giving 4.5 and
    // 7; level 0 gives 0 and 1.
    if (level == 2) level = 3;
    return padIdiom ? 2 * level + 1 : 1.5 * level;
}

gfx::CGFloat Fonter::textSizeOffset() {
    OffsetState& state = offsetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Filled only once, so later changes to the stored level take effect only after
    // resetForTesting.
    if (!state.offset) state.offset = textSizeOffsetFor(valueForOption(std::string(kTextSizeLevelKey)), iPad());
    return *state.offset;
}

gfx::Font Fonter::font(const std::optional<std::string>& name, std::optional<gfx::CGFloat> size, bool applyOffset) {
    // A size of 0 counts as no size. Example: no size, phone, level 1, choice "OpenSans" gives 18
    // + 1.5 = 19.5, looked up as "OpenSans" in the 19.5 bucket.
    const gfx::CGFloat base = (!size || *size == 0) ? defaultFontSize : *size;
    const gfx::CGFloat total = base + (applyOffset ? textSizeOffset() : 0);

    const std::string displayName = name ? *name : currentChoice();
    const auto entry = fonts_.find(displayName);
    // An unknown display name gets the regular system font. The offset is already in total, so
    // applyOffset is false to avoid adding it twice.
    if (entry == fonts_.end()) return system(total, false);
    const std::string& fontName = entry->second;

    // "System-Light" goes to the light cache and "System" to the regular one.
    if (startsWith(fontName, "System")) return endsWith(fontName, "Light") ? systemLight(total, false) : system(total, false);

    // operator[] creates an empty bucket for a new size; the failure path below erases it again,
    // so a failed lookup leaves no empty bucket.
    auto& byName = cachedSizeToNameToFonts_[total];
    if (auto hit = byName.find(fontName); hit != byName.end()) return hit->second;

    const auto made = fontNamed(fontName, total);
    // Failures are not cached, so every request for a missing face calls fontNamed again.
    if (!made) {
        if (byName.empty()) cachedSizeToNameToFonts_.erase(total);
        return system(total, false);
    }
    const gfx::Font font = cascaded(*made);
    // Counts only freshly built fonts; cache hits add nothing.
    ++fontsMade_;
    byName.insert_or_assign(fontName, font);
    return font;
}

gfx::Font Fonter::cachedSystem(std::map<gfx::CGFloat, gfx::Font>& cache, gfx::CGFloat total, gfx::FontWeight weight) {
    // Keyed by the final size; a hit whose point size differs is reported but still returned.
    if (auto hit = cache.find(total); hit != cache.end()) {
        if (hit->second.pointSize() != total) {
            er("Expect size:" + numberText(total) + " but got:" + numberText(hit->second.pointSize()));
        }
        return hit->second;
    }
    const gfx::Font font = gfx::Font::systemFont(total, weight);
    ++fontsMade_;
    cache.emplace(total, font);
    return font;
}

gfx::Font Fonter::system(gfx::CGFloat size, bool applyOffset) {
    // The offset is added before the lookup, so system(18) and system(18, false) with an offset of
    // 1.5 occupy keys 19.5 and 18.
    return cachedSystem(cachedSizeToSystemFonts_, size + (applyOffset ? textSizeOffset() : 0), gfx::FontWeight::regular);
}

gfx::Font Fonter::systemLight(gfx::CGFloat size, bool applyOffset) {
    return cachedSystem(cachedSizeToSystemLightFonts_, size + (applyOffset ? textSizeOffset() : 0), gfx::FontWeight::light);
}

void Fonter::setFontMatcher(FontMatcher matcher) {
    MatcherState& state = matcherState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.matcher = std::move(matcher);
}

void Fonter::download(const std::string& name) {
    const auto entry = fonts_.find(name);
    if (entry == fonts_.end()) {
        // An unknown display name is reported and nothing is requested.
        er("No fontName for: " + name);
        return;
    }
    const std::string fontName = entry->second;
    if (fontNamed(fontName, defaultFontSize)) return;  // installed already

    FontMatcher matcher;
    {
        MatcherState& state = matcherState();
        std::lock_guard<std::mutex> lock(state.mutex);
        matcher = state.matcher;
    }
    // Without a set matcher, the default reports failure and finishes.
    if (!matcher) matcher = unavailableMatcher;

    // Captures this, which stays valid because the shared instance is never deleted; fontName is
    // captured by value.
    matcher(fontName, defaultFontSize, [this, fontName](MatchingState state) {
        // Every state other than didFinish only lets the matching go on.
        if (state != MatchingState::didFinish) return true;
        // The check runs on the main thread: the face must now resolve and still be the current
        // choice, so a user who picked another font meanwhile gets no notification.
        toMain([this, fontName] {
            if (!fontNamed(fontName, defaultFontSize)) return;
            const auto chosen = fonts_.find(currentChoice());
            if (chosen == fonts_.end() || chosen->second != fontName) return;
            postNotif(notifFontChanged);
        });
        return true;
    });
}

void Fonter::resetForTesting() {
    // Clears the caches and the counter. Installed-font registration and the matcher are kept.
    cachedSizeToNameToFonts_.clear();
    cachedSizeToSystemLightFonts_.clear();
    cachedSizeToSystemFonts_.clear();
    fontsMade_ = 0;
    OffsetState& state = offsetState();
    // The offset is cleared under its mutex, so the next textSizeOffset reads the stored level
    // again.
    std::lock_guard<std::mutex> lock(state.mutex);
    state.offset.reset();
}

}  // namespace zendle
