/*
 * Backs the two setting enums with tables expanded from the same X-macro lists as the enums. Each
 * case's integer value is therefore its index in its table, and key lookup, kind lookup and the
 * all-cases lists all rest on that position. LaunchStates round-trips through JSON text stored as
 * data under a local key. The star helpers keep the starred notes as one comma-joined text option,
 * read with stringForOption and written back whole with setOption on every change.
 */
#include "Zendle/Const/UserSetting.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_map>

#include "Zendle/Const/Options.h"
#include "Zendle/Utils/Report.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"

namespace zendle {
namespace {

struct Entry {
    std::string key;
    SettingKind kind;
};

// One Entry per X row, in list order, so row i describes the enum case whose value is i.
#define ZENDLE_SETTING_ENTRY(name, key, kind) Entry{key, SettingKind::kind},
const std::vector<Entry>& userEntries() {
    static const std::vector<Entry> entries{ZENDLE_USER_SETTINGS(ZENDLE_SETTING_ENTRY)};
    return entries;
}
const std::vector<Entry>& localEntries() {
    static const std::vector<Entry> entries{ZENDLE_LOCAL_USER_SETTINGS(ZENDLE_SETTING_ENTRY)};
    return entries;
}
#undef ZENDLE_SETTING_ENTRY

// The map is built once per E on the first call, from that call's entries; later calls do not read
// their entries argument. Each E has one caller with one fixed table. If a key repeats, emplace
// keeps the first case.
template <typename E>
std::optional<E> fromKey(const std::vector<Entry>& entries, std::string_view key) {
    static const auto index = [&entries] {
        std::unordered_map<std::string, E> map;
        for (std::size_t i = 0; i < entries.size(); ++i) map.emplace(entries[i].key, static_cast<E>(i));
        return map;
    }();
    auto it = index.find(std::string(key));
    if (it == index.end()) return std::nullopt;
    return it->second;
}

// Relies on the enums having no explicit values, so the cases are exactly 0 to count-1.
template <typename E>
std::vector<E> casesOf(std::size_t count) {
    std::vector<E> all;
    all.reserve(count);
    for (std::size_t i = 0; i < count; ++i) all.push_back(static_cast<E>(i));
    return all;
}

// The whole text must be a decimal integer. "12x", "+5" and a value that overflows 64 bits all
// give nullopt, while "-3" is accepted.
std::optional<std::int64_t> parseInt(std::string_view s) {
    std::int64_t v = 0;
    if (s.empty()) return std::nullopt;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Always yields at least one part. "" gives [""], and "a,,b" gives ["a","","b"]. When pos is npos,
// pos - start is huge, so substr takes the rest of the text.
std::vector<std::string> splitOn(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        auto pos = s.find(sep, start);
        parts.push_back(s.substr(start, pos - start));
        if (pos == std::string::npos) break;
        start = pos + 1;
    }
    return parts;
}

std::string joinWith(const std::vector<std::string>& parts, char sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

// An empty text counts as blank.
bool isBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

const std::string& starredKey() { return rawValue(UserSetting::starredIdToOriginalDates); }

}  // namespace

// at throws std::out_of_range for an integer cast to the enum that lies outside the table.
const std::string& rawValue(UserSetting s) { return userEntries().at(static_cast<std::size_t>(s)).key; }
const std::string& rawValue(LocalUserSetting s) { return localEntries().at(static_cast<std::size_t>(s)).key; }
SettingKind settingKind(UserSetting s) { return userEntries().at(static_cast<std::size_t>(s)).kind; }
SettingKind settingKind(LocalUserSetting s) { return localEntries().at(static_cast<std::size_t>(s)).kind; }

std::optional<UserSetting> userSettingFromRawValue(std::string_view key) {
    return fromKey<UserSetting>(userEntries(), key);
}
std::optional<LocalUserSetting> localUserSettingFromRawValue(std::string_view key) {
    return fromKey<LocalUserSetting>(localEntries(), key);
}

const std::vector<UserSetting>& allUserSettings() {
    static const auto all = casesOf<UserSetting>(userEntries().size());
    return all;
}
const std::vector<LocalUserSetting>& allLocalUserSettings() {
    static const auto all = casesOf<LocalUserSetting>(localEntries().size());
    return all;
}

std::string LaunchStates::toJson() const {
    fnd::Json j = fnd::Json::object();
    // isCalMode is always written, and each optional only when it is set, which fromJson mirrors
    // by requiring isCalMode and tolerating absent or null fields.
    j["isCalMode"] = isCalMode;
    if (searchQuery) j["searchQuery"] = *searchQuery;
    if (tagsVal) j["tagsVal"] = *tagsVal;
    if (toggleOnIdx) j["toggleOnIdx"] = *toggleOnIdx;
    return j.dump();
}

std::optional<LaunchStates> LaunchStates::fromJson(std::string_view json) {
    // The non-throwing parse form marks malformed text as discarded instead of throwing.
    auto j = fnd::Json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    auto cal = j.find("isCalMode");
    if (cal == j.end() || !cal->is_boolean()) return std::nullopt;
    LaunchStates out;
    out.isCalMode = cal->get<bool>();
    // A missing or null field leaves the optional empty and passes, but a non-string value fails
    // the whole decode.
    auto text = [&j](const char* name, std::optional<std::string>& field) {
        auto it = j.find(name);
        if (it == j.end() || it->is_null()) return true;
        if (!it->is_string()) return false;
        field = it->get<std::string>();
        return true;
    };
    if (!text("searchQuery", out.searchQuery) || !text("tagsVal", out.tagsVal)) return std::nullopt;
    if (auto it = j.find("toggleOnIdx"); it != j.end() && !it->is_null()) {
        // Only a JSON integer is accepted; a fractional number or a string rejects the record.
        if (!it->is_number_integer()) return std::nullopt;
        out.toggleOnIdx = it->get<std::int64_t>();
    }
    return out;
}

void LaunchStates::save() const {
    fnd::UserDefaults::standard()->set(rawValue(LocalUserSetting::localFlagLaunchStates), fnd::DataValue{toJson()});
}

std::optional<LaunchStates> LaunchStates::load() {
    auto stored = fnd::UserDefaults::standard()->object(rawValue(LocalUserSetting::localFlagLaunchStates));
    // A stored value of another kind, such as a string, is treated as absent.
    if (!stored || !stored->asData()) return std::nullopt;
    return fromJson(stored->asData()->bytes);
}

// The duplicate test is a substring search over the whole stored text. Otherwise the entry is
// appended: with "a_10" stored, star("b", 20) writes "a_10,b_20", and with nothing stored it
// writes "b_20".
void star(const std::string& id, std::int64_t originalDate) {
    std::string all = stringForOption(starredKey());
    if (all.find(id) != std::string::npos) {
        er("star and already starred note " + id + " all starred:" + all);
        return;
    }
    std::string entry = id + "_" + std::to_string(originalDate);
    setOption(fnd::Value(all.empty() ? entry : all + "," + entry), starredKey(), false, true);
}

std::optional<std::int64_t> unstar(const std::string& id) {
    std::string all = stringForOption(starredKey());
    if (isBlank(all)) return std::nullopt;
    auto entries = splitOn(all, ',');
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&id](const std::string& e) { return e.compare(0, id.size(), id) == 0; });
    if (it == entries.end()) return std::nullopt;
    std::string removed = *it;
    entries.erase(it);
    // The shortened list is written back before the date is parsed, so the entry is gone even when
    // its date turns out unreadable.
    setOption(fnd::Value(joinWith(entries, ',')), starredKey(), false, true);
    auto parts = splitOn(removed, '_');
    // The date is the text after the last "_", so "n1_1700" gives 1700.
    if (auto date = parseInt(parts.back())) return date;
    er("id not found:" + id + " all:" + joinWith(entries, ','));
    return std::nullopt;
}

std::map<std::string, std::int64_t> starredIdToOriginalDateMap() {
    std::map<std::string, std::int64_t> out;
    std::string all = stringForOption(starredKey());
    if (isBlank(all)) return out;
    for (const auto& entry : splitOn(all, ',')) {
        // rfind keeps underscores inside the id: "a_b_5" maps "a_b" to 5. A repeated id takes the
        // date of its last entry.
        auto cut = entry.rfind('_');
        auto date = cut == std::string::npos ? std::nullopt : parseInt(std::string_view(entry).substr(cut + 1));
        if (!date) {
            er("Unexpected starred entry:" + entry);
            continue;
        }
        out[entry.substr(0, cut)] = *date;
    }
    return out;
}

}  // namespace zendle
