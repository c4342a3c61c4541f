/*
 * Finds resource files and localized text inside a folder, and works out the process locale and
 * preferred languages from environment variables. Bundle::main keeps one shared Bundle per
 * resources path. localizedString chooses its tables through preferredLocalizations, which matches
 * the folder's ".lproj" subfolders against Locale::preferredLanguages. JSON tables and Info.json
 * are parsed once per file path into a process-wide cache guarded by one mutex; failed loads are
 * cached too, as null entries. Locale::setCurrentForTesting replaces the environment's answers
 * until it is called again with nullopt.
 */
#include "platform/foundation/Bundle.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#ifndef ZENDLE_RESOURCES_DIR
// Used only when $ZENDLE_RESOURCES is unset or empty; see Bundle::main.
#define ZENDLE_RESOURCES_DIR "resources"
#endif

namespace fnd {

namespace {

using Table = std::map<std::string, std::u16string>;

// Parsed tables by file path (a missing or unreadable file caches as null). Resources do not
// change while the program runs.
struct TableCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const Table>> tables;
    std::map<std::string, std::shared_ptr<const ValueDict>> infos;
};

TableCache& cache() {
    static TableCache c;
    return c;
}

// Looks up under the lock but reads and parses outside it, so file IO never holds the mutex. Two
// threads may both parse the same file. The final emplace keeps whichever entry was inserted
// first, so every caller ends up with the same pointer. A missing file or non-object JSON is
// cached as null, so it is not retried.
std::shared_ptr<const Table> loadTable(const std::string& file) {
    auto& c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.tables.find(file); it != c.tables.end()) return it->second;
    }
    std::shared_ptr<const Table> table;
    if (auto bytes = Files::read(file)) {
        if (auto dict = jsonObject(*bytes)) {
            auto t = std::make_shared<Table>();
            // Only values that asText accepts are kept. A file of numbers therefore gives an empty
            // table that is still non-null.
            for (const auto& [k, v] : *dict)
                if (auto s = v.asText()) (*t)[k] = u16(*s);
            table = std::move(t);
        }
    }
    std::lock_guard lock(c.mutex);
    return c.tables.emplace(file, table).first->second;
}

// Same pattern as loadTable, but it keeps the whole parsed dictionary, whatever its value types.
std::shared_ptr<const ValueDict> loadInfo(const std::string& file) {
    auto& c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.infos.find(file); it != c.infos.end()) return it->second;
    }
    std::shared_ptr<const ValueDict> info;
    if (auto bytes = Files::read(file))
        if (auto dict = jsonObject(*bytes)) info = std::make_shared<ValueDict>(std::move(*dict));
    std::lock_guard lock(c.mutex);
    return c.infos.emplace(file, info).first->second;
}

// A resource or table name is one file-name component.
bool isPlainName(const std::string& name) {
    // Rejecting "/", "." and ".." keeps the joined path one level under the bundle folder. A NUL
    // is rejected because it would cut the path short at the C level.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string withoutTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A language tag's parts: "zh-Hant-TW" -> {"zh", "Hant", "TW"}.
struct TagParts {
    std::string language, script, region;
};

// Splits on '-' or '_'. The first piece is the language. A later 4-character piece becomes the
// script only if neither script nor region has been seen yet. A 2- or 3-character piece becomes
// the region if none has been seen yet. Any other piece is ignored. Example: "zh_hant_tw" gives
// "zh", "Hant", "TW".
TagParts tagParts(const std::string& tag) {
    TagParts p;
    std::size_t i = 0;
    int index = 0;
    // Using <= processes the final piece too, including an empty one after a trailing separator.
    // After the last piece, i is size+1 and the loop ends. An empty tag yields one empty piece, so
    // the language is empty.
    while (i <= tag.size()) {
        std::size_t j = tag.find_first_of("-_", i);
        if (j == std::string::npos) j = tag.size();
        std::string piece = tag.substr(i, j - i);
        if (index == 0)
            p.language = lowerAscii(piece);
        else if (piece.size() == 4 && p.script.empty() && p.region.empty())
            p.script = piece;
        else if ((piece.size() == 2 || piece.size() == 3) && p.region.empty())
            p.region = piece;
        ++index;
        i = j + 1;
    }
    if (!p.script.empty()) {
        p.script = lowerAscii(p.script);
        if (p.script[0] >= 'a' && p.script[0] <= 'z') p.script[0] = static_cast<char>(p.script[0] - 'a' + 'A');
    }
    for (char& c : p.region)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return p;
}

// Chinese without a script takes it from the region: Taiwan, Hong Kong and Macau write Hant.
std::string chineseScript(const TagParts& p) {
    if (!p.script.empty()) return p.script;
    // The region is already uppercased by tagParts, so "zh_tw" matches here.
    if (p.region == "TW" || p.region == "HK" || p.region == "MO") return "Hant";
    return "Hans";
}

// A POSIX locale name ("zh_CN.UTF-8@euro") without its code set and modifier; empty for C/POSIX.
std::string posixIdentifier(std::string name) {
    // "zh_CN.UTF-8@euro" loses "@euro", then ".UTF-8", leaving "zh_CN".
    if (auto at = name.find('@'); at != std::string::npos) name.erase(at);
    if (auto dot = name.find('.'); dot != std::string::npos) name.erase(dot);
    if (name == "C" || name == "POSIX") return {};
    return name;
}

// A POSIX name or tag as a language tag ("en_US" -> "en-US", "zh_TW" -> "zh-Hant-TW").
std::string languageTag(const std::string& name) {
    // Traces "zh_TW.UTF-8" to "zh_TW", then to parts {zh, "", TW}, then to "zh-Hant-TW". "C" gives
    // empty, and callers skip an empty tag.
    std::string id = posixIdentifier(name);
    if (id.empty()) return {};
    TagParts p = tagParts(id);
    if (p.language.empty()) return {};
    std::string tag = p.language;
    if (p.language == "zh")
        tag += "-" + chineseScript(p);
    else if (!p.script.empty())
        tag += "-" + p.script;
    if (!p.region.empty()) tag += "-" + p.region;
    return tag;
}

// Each optional overrides independently; nullopt means "ask the environment".
struct LocaleOverride {
    std::mutex mutex;
    std::optional<std::string> identifier;
    std::optional<std::vector<std::string>> preferred;
};

LocaleOverride& localeOverride() {
    static LocaleOverride o;
    return o;
}

std::optional<std::string> envText(const char* name) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset, so LC_ALL="" falls through to the next variable.
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

}  // namespace

// ---- Bundle ----

Bundle::Bundle(std::string path) : path_(withoutTrailingSlash(std::move(path))) {}

// The variable is read on every call, so changing it mid-run yields a different Bundle. Bundles
// are keyed by the raw path, so "res" and "res/" give two instances with the same bundlePath.
std::shared_ptr<Bundle> Bundle::main() {
    std::string path = envText("ZENDLE_RESOURCES").value_or(ZENDLE_RESOURCES_DIR);
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Bundle>> bundles;
    std::lock_guard lock(mutex);
    auto& b = bundles[path];
    if (!b) b = std::make_shared<Bundle>(path);
    return b;
}

std::shared_ptr<Bundle> Bundle::atPath(const std::string& path) {
    bool isDir = false;
    // An existing regular file also gives null, because isDir stays false.
    if (!Files::exists(path, &isDir) || !isDir) return nullptr;
    return std::make_shared<Bundle>(path);
}

const std::string& Bundle::bundlePath() const { return path_; }

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type) const {
    // An empty type uses the name as is; "Info" with "json" gives "Info.json".
    std::string file = type.empty() ? name : name + "." + type;
    if (!isPlainName(file)) return std::nullopt;
    std::string path = path_ + "/" + file;
    if (!Files::exists(path)) return std::nullopt;
    return path;
}

std::u16string Bundle::localizedString(const std::string& key, const std::u16string& value,
                                       const std::string& table) const {
    std::string tableName = table.empty() ? "Localizable" : table;
    if (isPlainName(tableName)) {
        auto lookup = [&](const std::string& folder) -> std::optional<std::u16string> {
            auto t = loadTable(folder + "/" + tableName + ".json");
            if (!t) return std::nullopt;
            auto it = t->find(key);
            if (it == t->end()) return std::nullopt;
            return it->second;
        };
        // A bundle whose own path is an ".lproj" folder is a single localisation and consults only
        // its own table.
        if (path_.ends_with(".lproj")) {
            if (auto s = lookup(path_)) return *s;
        } else {
            // The preferred table, then the development language's.
            std::vector<std::string> order = preferredLocalizations();
            // Only the first preferred localisation is kept, then "en" is appended unless it is
            // already first. ["de","fr"] gives ["de","en"]; ["en","de"] gives ["en"].
            order.resize(std::min<std::size_t>(order.size(), 1));
            if (order.empty() || order[0] != "en") order.push_back("en");
            for (const auto& code : order)
                if (auto s = lookup(path_ + "/" + code + ".lproj")) return *s;
        }
    }
    // Also reached when the table name is not a plain file name.
    return value.empty() ? u16(key) : value;
}

std::vector<std::string> Bundle::localizations() const {
    std::vector<std::string> codes;
    for (const auto& name : Files::list(path_)) {
        bool isDir = false;
        // Requiring more than 6 characters skips a folder named just ".lproj"; the code is the
        // name without its suffix.
        if (name.size() > 6 && name.ends_with(".lproj") && Files::exists(path_ + "/" + name, &isDir) && isDir)
            codes.push_back(name.substr(0, name.size() - 6));
    }
    return codes;
}

// For each preferred language it tries, in order: an exact case-insensitive match; for Chinese,
// the script taken from the region; language plus script; then the bare language. "zh-HK" gives
// "zh-Hant" and "en-GB" gives "en". The folder's own spelling is returned, duplicates are dropped,
// and "en" is the answer even if no en folder exists.
std::vector<std::string> Bundle::preferredLocalizations() const {
    std::vector<std::string> available = localizations();
    auto find = [&](const std::string& code) -> std::optional<std::string> {
        for (const auto& a : available)
            if (lowerAscii(a) == lowerAscii(code)) return a;
        return std::nullopt;
    };
    std::vector<std::string> out;
    auto add = [&](const std::string& code) {
        if (std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
    };
    for (const auto& language : Locale::preferredLanguages()) {
        if (auto exact = find(language)) {
            add(*exact);
            continue;
        }
        TagParts p = tagParts(language);
        std::optional<std::string> match;
        if (p.language == "zh") match = find("zh-" + chineseScript(p));
        if (!match && !p.script.empty()) match = find(p.language + "-" + p.script);
        if (!match) match = find(p.language);
        if (match) add(*match);
    }
    if (out.empty()) out.push_back("en");
    return out;
}

std::optional<std::string> Bundle::infoValue(const std::string& key) const {
    // Info.json is parsed once per bundle path through the shared cache.
    auto info = loadInfo(path_ + "/Info.json");
    if (!info) return std::nullopt;
    auto it = info->find(key);
    if (it == info->end()) return std::nullopt;
    // A non-text value gives nullopt, the same as a missing key.
    if (auto s = it->second.asText()) return *s;
    return std::nullopt;
}

// ---- Locale ----

Locale Locale::current() {
    {
        auto& o = localeOverride();
        std::lock_guard lock(o.mutex);
        // The override wins over every environment variable.
        if (o.identifier) return Locale(*o.identifier);
    }
    // The first set, non-empty variable decides. If its value is "C" or "POSIX", the answer is
    // "en_US" and later variables are not consulted.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto v = envText(variable)) {
            std::string id = posixIdentifier(*v);
            return Locale(id.empty() ? "en_US" : id);
        }
    }
    return Locale("en_US");
}

std::vector<std::string> Locale::preferredLanguages() {
    {
        auto& o = localeOverride();
        std::lock_guard lock(o.mutex);
        if (o.preferred) return *o.preferred;
    }
    std::vector<std::string> tags;
    auto add = [&](const std::string& name) {
        std::string tag = languageTag(name);
        if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
    };
    // A colon list: "zh_CN:en" gives ["zh-Hans-CN", "en"]. Empty or unconvertible entries and
    // duplicates are dropped.
    if (auto list = envText("LANGUAGE")) {
        std::size_t i = 0;
        while (i <= list->size()) {
            std::size_t j = list->find(':', i);
            if (j == std::string::npos) j = list->size();
            add(list->substr(i, j - i));
            i = j + 1;
        }
    }
    // Goes through current(), so a locale identifier override also shapes this fallback.
    if (tags.empty()) add(current().identifier());
    // Reached when the locale identifier yields no tag, as "C" does.
    if (tags.empty()) tags.push_back("en-US");
    return tags;
}

// Both parts are replaced together, so passing nullopt for one part clears that part's override.
void Locale::setCurrentForTesting(std::optional<std::string> identifier,
                                  std::optional<std::vector<std::string>> preferredLanguages) {
    auto& o = localeOverride();
    std::lock_guard lock(o.mutex);
    o.identifier = std::move(identifier);
    o.preferred = std::move(preferredLanguages);
}

}  // namespace fnd
