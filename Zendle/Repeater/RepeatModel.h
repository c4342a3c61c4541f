// The repeat rule and the repeat meta of a repeating to-do note.
//
// The rule (`repeatRule` of a note) names the cycle: empty (no repeat), "weekly", "monthly",
// or weekday texts joined by "," ("mon,wed,fri"); the pause marker ":||: " in front keeps the
// cycle but stops the note from being advanced. The meta (`repeatMeta`) is a JSON object with
// the bookkeeping of the series. The functions here read a note and return new text; the
// caller stores it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Zendle/Models/Records.h"
#include "platform/foundation/Date.h"

namespace zendle {

// The pause marker put in front of a rule (5 UTF-16 code units).
inline constexpr std::u16string_view repeatPauseMarker = u":||: ";

// A cycle of a repeating note. The day cycles come first, Monday to Sunday.
enum class RepeatCycle { mon, tue, wed, thu, fri, sat, sun, weekly, monthly };

// The raw text stored in the rule ("mon", ..., "weekly", "monthly").
std::u16string_view rawText(RepeatCycle cycle);
std::optional<RepeatCycle> repeatCycleFromRaw(std::u16string_view raw);
// Monday 1 to Sunday 7 for a day cycle; none for weekly and monthly.
std::optional<int> weekdayNumber(RepeatCycle cycle);

// The bookkeeping of a repeating note's series.
struct RepeatMeta {
    std::int64_t startTimestamp = 0;  // whole seconds since 1970 of the note's date at first compose
    std::int64_t cycledTimes = 0;     // cycles finished so far
    std::int64_t totalItems = 0;      // to-do lines counted at the end of every finished cycle
    std::int64_t checkedItems = 0;    // done lines counted at the end of every finished cycle
    std::int64_t lastTotalItems = 0;
    std::int64_t lastCheckedItems = 0;
    std::optional<fnd::Date> lastDoneDate;  // when the list was last found all done
    std::u16string cycleInfo;               // localised description of the cycle
    std::u16string summary;                 // localised progress text

    // The summary from the counters: the "FirstCycle" text before the first finished cycle,
    // "NoItemsYet" when no line was counted, else "OverallRate: <checked/total %>" with the
    // percentage cut toward zero. A negative total leaves the summary as it is.
    void updateSummary();

    // Compact JSON, one key per field; lastDoneDate as seconds since 2001 (left out when absent).
    std::optional<std::string> toJson() const;
    // Every key but lastDoneDate is required with its type. On failure, `error` (when given)
    // receives a description of what was wrong.
    static std::optional<RepeatMeta> fromJson(std::string_view json, std::string* error = nullptr);

    bool operator==(const RepeatMeta&) const = default;
};

// (done, total): the to-do lines of the text are the lines of at least 6 characters that begin
// "- ["; the done ones begin "- [v]" or "- [x]".
std::pair<std::int64_t, std::int64_t> countTodoLines(std::u16string_view text);

// The cycles of a rule in text order (the pause marker ignored, blanks around items and empty
// items skipped). An item that names no cycle is reported and skipped.
std::vector<RepeatCycle> parseRepeatRule(std::u16string_view rule);
// The rule of a list of cycles: "monthly" when it holds monthly, else "weekly" when it holds
// weekly (each reported when not alone), else the raw texts joined by ",".
std::u16string composeRepeatRule(const std::vector<RepeatCycle>& cycles);

// The note's meta as JSON text, its cycleInfo recomputed from the note's rule. A readable stored
// meta is kept (start, counters, last-done date, summary); otherwise a fresh one starts from the
// note's date with `lastDoneDate`. The empty text when encoding fails.
std::string compose(const NoteObj& note, std::optional<fnd::Date> lastDoneDate = std::nullopt);
// The stored meta with lastDoneDate set to `date` (or removed). The empty text when the stored
// meta cannot be read; a composed meta when the note is not a to-do note or has no meta.
std::string addLastDoneDate(fnd::Date date, const NoteObj& note);
std::string removeLastDoneDate(const NoteObj& note);
// The stored meta with the cycle that ends now folded in: the note's to-do lines and done lines
// are added to the totals and become the last counts, one cycle is added. Same fallbacks as
// removeLastDoneDate.
std::string composeAfterCycle(const NoteObj& note);

}  // namespace zendle
