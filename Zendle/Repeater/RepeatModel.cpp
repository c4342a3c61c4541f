/*
 * Converts between repeat cycles and their rule text, keeps the JSON bookkeeping of a repeating
 * to-do series, and builds new meta text from a note. Rule text becomes RepeatCycle values through
 * the kRawTexts table, whose index order matches the enum. Those cycles feed both the rule
 * composer and the localised cycle description. The meta functions read the stored JSON through
 * readStored, change or rebuild a RepeatMeta, refresh its summary and return encoded text; nothing
 * is written back to the note here. Counters grow through satAdd, so values near the int64 bounds
 * stay at the bounds.
 */
#include "Zendle/Repeater/RepeatModel.h"

#include <array>
#include <cmath>
#include <limits>

#include "Zendle/Helper/RepeatDays.h"
#include "Zendle/Utils/Loc.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

namespace zendle {
namespace {

// Indexed by the RepeatCycle value, so the order must stay Monday to Sunday, then weekly, then
// monthly; rawText and repeatCycleFromRaw both depend on it.
constexpr std::array<std::u16string_view, 9> kRawTexts = {u"mon", u"tue", u"wed", u"thu", u"fri",
                                                         u"sat", u"sun", u"weekly", u"monthly"};

bool holds(const std::vector<RepeatCycle>& cycles, RepeatCycle c) {
    for (auto x : cycles)
        if (x == c) return true;
    return false;
}

std::u16string decimal(std::int64_t n) { return fnd::u16(std::to_string(n)); }

// a + b, held at the int64 bounds instead of overflowing (a stored meta may hold anything).
std::int64_t satAdd(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out)) return b > 0 ? std::numeric_limits<std::int64_t>::max()
                                                          : std::numeric_limits<std::int64_t>::min();
    return out;
}

// ---- JSON reading ----

std::optional<std::int64_t> int64Of(const fnd::Json& v) {
    if (v.is_number_integer()) {
        // An unsigned JSON integer above int64 max would wrap in get<int64_t>, so it is rejected
        // as a type mismatch instead.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return v.get<std::int64_t>();
    }
    if (v.is_number_float()) {
        // A whole number written with a fraction part still reads as an integer.
        double d = v.get<double>();
        // The ±9.2e18 bound keeps the cast inside int64 range, whose max is about 9.22e18; e.g.
        // 3.0 reads as 3, while 3.5, NaN or 1e19 give none.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9.2e18 && d <= 9.2e18) return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

// The meta of a note's stored text when it has content; `error` is set when it has content but
// cannot be read.
struct StoredMeta {
    bool hasContent = false;
    std::optional<RepeatMeta> meta;
    std::string error;
};

StoredMeta readStored(const NoteObj& note) {
    StoredMeta out;
    // Content is judged on the UTF-16 form through hasVal; when there is none, meta stays empty
    // and error stays unset.
    out.hasContent = hasVal(fnd::u16(note.repeatMeta()));
    if (!out.hasContent) return out;
    out.meta = RepeatMeta::fromJson(note.repeatMeta(), &out.error);
    return out;
}

std::string encodeOrEmpty(const RepeatMeta& meta) { return meta.toJson().value_or(std::string()); }

// The description of the cycles (see compose).
std::u16string cycleInfoOf(const std::vector<RepeatCycle>& cycles) {
    // Monthly wins over weekly, and both win over any day cycles listed alongside them, the same
    // precedence composeRepeatRule uses.
    if (holds(cycles, RepeatCycle::monthly)) return loc("monthly");
    if (holds(cycles, RepeatCycle::weekly)) return loc("weekly");

    auto general = [&] {
        std::vector<std::int64_t> numbers;
        for (auto c : cycles)
            if (auto n = weekdayNumber(c)) numbers.push_back(*n);
        const std::int64_t nameLimit = curLocaleCode() == "en" ? 3 : 0;
        return loc("onEveryWeekday") + repeatDaysText(numbers, true, nameLimit, true);
    };
    // The named forms need all five workdays; "everyWeekday" also needs exactly five entries, so
    // mon to fri plus sat gives the general text, while all seven days give "everyday" whatever
    // else is listed.
    const bool workdays = holds(cycles, RepeatCycle::mon) && holds(cycles, RepeatCycle::tue) &&
                          holds(cycles, RepeatCycle::wed) && holds(cycles, RepeatCycle::thu) &&
                          holds(cycles, RepeatCycle::fri);
    const bool weekend = holds(cycles, RepeatCycle::sat) && holds(cycles, RepeatCycle::sun);
    std::u16string named;
    if (workdays) {
        if (weekend)
            named = loc("everyday");
        else if (cycles.size() == 5)
            named = loc("everyWeekday");
    } else if (weekend && cycles.size() == 2) {
        // Only sat and sun alone earn the weekend name; e.g. "sat,sun,mon" falls back to the
        // general day list.
        named = loc("everyWeekend");
    }
    return named.empty() ? general() : named;
}

// The guarded edit of a stored meta shared by the last-done and after-cycle updates.
template <class Edit>
std::string editStored(const NoteObj& note, std::optional<fnd::Date> fallbackDate, Edit edit) {
    StoredMeta stored = readStored(note);
    // Only a to-do note with stored content is edited in place; any other case is reported and
    // goes to compose with fallbackDate, which keeps a readable stored meta and otherwise starts a
    // fresh one.
    if (stored.hasContent && note.type() == NoteType::todo) {
        if (!stored.meta) {
            er("note.repeatMeta data parsing error:" + stored.error);
            // Unreadable stored content gives empty text instead of composing, since composing
            // here would start a fresh meta with zeroed counters.
            return std::string();
        }
        edit(*stored.meta);
        // The summary is rebuilt after every edit because composeAfterCycle changes the counters
        // it is derived from.
        stored.meta->updateSummary();
        return encodeOrEmpty(*stored.meta);
    }
    er("expect todo note to have valid meta already");
    return compose(note, fallbackDate);
}

}  // namespace

// Casting the enum to an index relies on kRawTexts listing the cycles in enum order.
std::u16string_view rawText(RepeatCycle cycle) { return kRawTexts[static_cast<std::size_t>(cycle)]; }

std::optional<RepeatCycle> repeatCycleFromRaw(std::u16string_view raw) {
    for (std::size_t i = 0; i < kRawTexts.size(); ++i)
        if (kRawTexts[i] == raw) return static_cast<RepeatCycle>(i);
    return std::nullopt;
}

std::optional<int> weekdayNumber(RepeatCycle cycle) {
    if (cycle == RepeatCycle::weekly || cycle == RepeatCycle::monthly) return std::nullopt;
    // mon is 0 in the enum, so adding one yields Monday 1 to Sunday 7.
    return static_cast<int>(cycle) + 1;
}

// ---- RepeatMeta ----

void RepeatMeta::updateSummary() {
    // Worked example: cycledTimes 3, totalItems 9, checkedItems 7 gives 7 / 9 * 100 = 77.7…, cut
    // to "OverallRate: 77%".
    if (cycledTimes == 0) {
        summary = loc("FirstCycle");
    } else if (totalItems == 0) {
        summary = loc("NoItemsYet");
    } else if (totalItems > 0) {
        const double rate = static_cast<double>(checkedItems) / static_cast<double>(totalItems) * 100.0;
        summary = loc("OverallRate") + u": " + decimal(static_cast<std::int64_t>(std::trunc(rate))) + u"%";
    }
}

std::optional<std::string> RepeatMeta::toJson() const {
    try {
        fnd::Json j = fnd::Json::object();
        j["startTimestamp"] = startTimestamp;
        j["cycledTimes"] = cycledTimes;
        j["totalItems"] = totalItems;
        j["checkedItems"] = checkedItems;
        j["lastTotalItems"] = lastTotalItems;
        j["lastCheckedItems"] = lastCheckedItems;
        if (lastDoneDate) {
            const double ref = lastDoneDate->secondsSinceReference();
            // A non-finite reference time cannot be written as a JSON number, so the whole encode
            // gives none instead of storing the field.
            if (!std::isfinite(ref)) return std::nullopt;
            j["lastDoneDate"] = ref;
        }
        j["cycleInfo"] = fnd::u8(cycleInfo);
        j["summary"] = fnd::u8(summary);
        return j.dump();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<RepeatMeta> RepeatMeta::fromJson(std::string_view json, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<RepeatMeta> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    fnd::Json j;
    try {
        j = fnd::Json::parse(json);
    } catch (const std::exception& e) {
        return fail(std::string("dataCorrupted: ") + e.what());
    }
    if (!j.is_object()) return fail("typeMismatch: not an object");

    RepeatMeta m;
    // The six counters are filled through a key-to-field table; the first missing or non-integer
    // key stops the read with that key's name in the error, and no partial meta is returned.
    const std::pair<const char*, std::int64_t*> ints[] = {
        {"startTimestamp", &m.startTimestamp}, {"cycledTimes", &m.cycledTimes},
        {"totalItems", &m.totalItems},         {"checkedItems", &m.checkedItems},
        {"lastTotalItems", &m.lastTotalItems}, {"lastCheckedItems", &m.lastCheckedItems}};
    for (const auto& [key, field] : ints) {
        auto it = j.find(key);
        if (it == j.end()) return fail(std::string("keyNotFound: ") + key);
        auto v = int64Of(*it);
        if (!v) return fail(std::string("typeMismatch: ") + key);
        *field = *v;
    }
    const std::pair<const char*, std::u16string*> texts[] = {{"cycleInfo", &m.cycleInfo}, {"summary", &m.summary}};
    for (const auto& [key, field] : texts) {
        auto it = j.find(key);
        if (it == j.end()) return fail(std::string("keyNotFound: ") + key);
        if (!it->is_string()) return fail(std::string("typeMismatch: ") + key);
        *field = fnd::u16(it->get<std::string>());
    }
    // lastDoneDate is optional: absent or null leaves it unset, while a present value that is not
    // a number fails the whole read.
    if (auto it = j.find("lastDoneDate"); it != j.end() && !it->is_null()) {
        if (!it->is_number()) return fail("typeMismatch: lastDoneDate");
        m.lastDoneDate = fnd::Date::fromReference(it->get<double>());
    }
    return m;
}

// ---- Lines and rules ----

std::pair<std::int64_t, std::int64_t> countTodoLines(std::u16string_view text) {
    std::int64_t done = 0, total = 0;
    std::size_t start = 0;
    // Using <= also handles the tail after the last newline, so the last line counts without a
    // trailing newline; empty text is one empty line and gives (0, 0).
    while (start <= text.size()) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos) end = text.size();
        const std::u16string_view line = text.substr(start, end - start);
        // "- [ ]" alone has 5 graphemes and is not counted, while "- [ ] " is; the lines "- [x]
        // a", "- [ ] b" and "note" give (1, 2).
        if (line.starts_with(u"- [") && fnd::graphemeCount(line) >= 6) {
            ++total;
            // Only v and x count as done; a "- [-]" line counts toward the total only.
            if (line.starts_with(u"- [v]") || line.starts_with(u"- [x]")) ++done;
        }
        start = end + 1;
    }
    return {done, total};
}

std::vector<RepeatCycle> parseRepeatRule(std::u16string_view rule) {
    // The marker is stripped only at the very start, so a paused rule parses to the same cycles as
    // the active one.
    if (rule.starts_with(repeatPauseMarker)) rule.remove_prefix(repeatPauseMarker.size());
    std::vector<RepeatCycle> out;
    for (const auto& piece : commaComps(rule)) {
        const std::u16string item = fnd::trimWhitespaceAndNewlines(piece);
        // Empty or blank pieces are skipped silently, unlike unknown names, which are reported.
        if (item.empty()) continue;
        if (auto c = repeatCycleFromRaw(item))
            out.push_back(*c);
        else
            er("invalid cycle val:" + fnd::u8(item));
    }
    return out;
}

std::u16string composeRepeatRule(const std::vector<RepeatCycle>& cycles) {
    if (cycles.empty()) return std::u16string();
    if (holds(cycles, RepeatCycle::monthly)) {
        // A monthly entry wins and the rest are dropped, e.g. [mon, monthly] composes to "monthly"
        // after a report.
        if (cycles.size() > 1) er("cycles has monthly but not solo");
        return std::u16string(rawText(RepeatCycle::monthly));
    }
    if (holds(cycles, RepeatCycle::weekly)) {
        if (cycles.size() > 1) er("cycles has weekly but not solo");
        return std::u16string(rawText(RepeatCycle::weekly));
    }
    std::u16string out;
    // Day cycles keep their given order and any repeats; nothing is sorted here.
    for (auto c : cycles) {
        if (!out.empty()) out += u",";
        out += rawText(c);
    }
    return out;
}

// ---- Meta texts ----

std::string compose(const NoteObj& note, std::optional<fnd::Date> lastDoneDate) {
    // The fresh meta serves only when no readable stored meta exists; a readable one replaces it
    // wholesale, so the lastDoneDate argument is then ignored.
    RepeatMeta meta;
    meta.startTimestamp = wholeSecs(note.date());
    meta.lastDoneDate = lastDoneDate;
    meta.updateSummary();

    StoredMeta stored = readStored(note);
    if (stored.meta)
        meta = *stored.meta;
    else if (stored.hasContent)
        er("note.repeatMeta data parsing error:" + stored.error);

    // cycleInfo is always recomputed from the current rule, so a rule change updates the
    // description even when the stored meta is kept.
    meta.cycleInfo = cycleInfoOf(parseRepeatRule(note.repeatRule()));
    return encodeOrEmpty(meta);
}

std::string addLastDoneDate(fnd::Date date, const NoteObj& note) {
    return editStored(note, date, [date](RepeatMeta& m) { m.lastDoneDate = date; });
}

std::string removeLastDoneDate(const NoteObj& note) {
    return editStored(note, std::nullopt, [](RepeatMeta& m) { m.lastDoneDate.reset(); });
}

std::string composeAfterCycle(const NoteObj& note) {
    // Lines are counted from the note's current text, before any unchecking, so they describe the
    // cycle that is ending.
    const auto [done, total] = countTodoLines(note.text());
    return editStored(note, std::nullopt, [done, total](RepeatMeta& m) {
        m.lastTotalItems = total;
        m.lastCheckedItems = done;
        // satAdd keeps a stored counter at int64 max from wrapping to a negative value; e.g.
        // cycledTimes at max stays at max.
        m.cycledTimes = satAdd(m.cycledTimes, 1);
        m.totalItems = satAdd(m.totalItems, total);
        m.checkedItems = satAdd(m.checkedItems, done);
    });
}

}  // namespace zendle
