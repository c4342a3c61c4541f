// One pass of time extraction over the working text of an event phrase parse: finds at most one
// time phrase (an all-day phrase, a time range's start, a part of the day, midnight, a clock time,
// an hour with "at", o'clock or am/pm, a relative time such as «in 2 hours», or a duration),
// replaces it in the text by one space, resolves it to an hour and minute and stores it in the
// parse state as a start time or as the end of the latest start.
//
// A time range stores only its start in one pass and leaves its till word and end hour in the
// text, so the next pass finds the end through the till word. Relative times and durations are
// counted from the clock's current moment; their minutes may exceed 59 (the calendar carries
// them when the date is formed).
#pragma once

#include <string>

#include "Zendle/Parsers/CalParser/CalParserState.h"

namespace zendle {

struct TimeFound {
    bool foundTime = false;     // a time, an all-day phrase or a part of the day was taken
    bool didAdd12Hour = false;  // 12 hours were added to the hour found (pm, 下午3点, a bare 3)
    bool namesToday = false;    // the part of the day names today (this morning, tonight, 今晚)
    bool guessedPm = false;     // the 12 hours were a guess: a bare 1 to 6 without am/pm or a part of the day
    bool operator==(const TimeFound&) const = default;
};

// One pass over `text` (changed in place), reading and writing `state`, which the caller has
// reset for this parse. Never fails: an unavailable expression finds nothing.
TimeFound parseTime(std::u16string& text, CalParserState& state);

}  // namespace zendle
