// The findings that the steps of one event phrase parse hand to each other: the reference
// moment, the start and end dates and offsets found, the times found, and a few flags.
//
// Each parse owns one CalParserState (the steps take it by reference), so parses on different
// threads never see each other's findings. The state a parse ends with is published as the
// "last parse" snapshot, which readers outside a parse (the search bar's numeric dates) use;
// publishing and reading the snapshot are guarded.
#pragma once

#include <optional>
#include <vector>

#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Parsers/CalEventRecord.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Text.h"

namespace zendle {

struct CalParserState {
    // The reference moment (weekday 1 = Sunday ... 7 = Saturday).
    int curYear = 0, curMonth = 0, curDay = 0, curWeekday = 0, curHour = 0, curMinute = 0;
    fnd::DateComponents dateComps;     // the absolute start date found
    fnd::DateComponents tilDateComps;  // the absolute end date found
    DateOffsetTuple dateOffset;        // the start's offset from the reference moment
    DateOffsetTuple tilDateOffset;     // the end's offset from the reference moment
    std::vector<fnd::DateComponents> timeCompsArray;                   // start times, in order found
    std::vector<std::optional<fnd::DateComponents>> tilTimeCompsArray;  // entry i ends start i
    std::vector<bool> tilTimeFlagsArray;                               // one per end-time entry
    bool isAllDay = false;
    bool usedPartOfDayHour = false;    // the latest stored time took a part-of-day default hour
    bool timeWithoutMeridiem = false;  // a stored time had neither am/pm nor a part-of-day word
    bool lastTimeWasTil = false;       // the last time stored was an end time

    // Every field to its start-of-parse value, the reference moment being `curDate` or, when
    // absent, now: the cur* fields and both date components from its components in the current
    // calendar, everything else zero, empty or false.
    void reset(std::optional<fnd::Date> curDate = std::nullopt);
};

// What the numeric date reader found: an end date or not, the month, day and year given (0 when
// not given), and a range the reader leaves at {0, 0}.
struct DateInfo {
    bool isTill = false;
    int toMonth = 0;
    int toDay = 0;
    int toYear = 0;
    fnd::Range beginRange{0, 0};
};

class CalParser {
public:
    // The event that `text` describes. `curDate` is the reference moment; without one the
    // reference moment is now, and a start that has already passed today moves forward (to the
    // afternoon reading of a time without am/pm, else by a day or one repeat step). Never throws.
    static CalEvent parse(const std::u16string& text, std::optional<fnd::Date> curDate = std::nullopt);
    // The same, leaving the parse's final state in `state` as well (the state is also published).
    static CalEvent parse(const std::u16string& text, std::optional<fnd::Date> curDate, CalParserState& state);

    // A copy of the state the latest finished parse published; before any parse, a state whose
    // date components are empty.
    static CalParserState lastState();
    static void publishState(const CalParserState& state);
};

// The offset as date components: exactly year, month, day, hour and minute set (zeros too).
fnd::DateComponents toDateComps(const DateOffsetTuple& offset);

// Whether some range of `ranges` (not-found ranges skipped) ends, plus 1 when spaceAllowed, at or
// after `range`'s location.
bool isAdjacentToRanges(fnd::Range range, const std::vector<fnd::Range>& ranges, bool spaceAllowed);

// Optional-integer arithmetic: an absent left side first becomes 0; an absent right side adds
// (subtracts) nothing.
void addTo(std::optional<int>& lhs, std::optional<int> rhs);
void subtractFrom(std::optional<int>& lhs, std::optional<int> rhs);

}  // namespace zendle
