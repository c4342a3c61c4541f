// The date step of the event phrase parser: finds the date phrases of a note's text, English or
// Chinese, and writes what they say into the parse state and the event.
//
// Steps, in this order: repeat frequency words (daily, 每两周), repeat phrases (every other week,
// on weekdays, 每隔两天), lists of weekdays or days of the month (Mon, Wed and Fri; the 5th, 10th
// and 20th), numeric dates (5/3, 2024-5-3, 3 May), weekends, month phrases (May 3, the 5th,
// 月底, 明年初), weekday phrases (next Friday, Mon to Fri, 下周三), relative days (tomorrow,
// 大后天), in-N and N-later phrases (in 2 weeks, 三天后), repeat counts (for 3 weeks, 重复5次)
// and years (next year, 2027, 年底). Each phrase taken is replaced in the text by one space (a
// week word that a weekday follows becomes 周), so that what remains is the description.
//
// Starts and ends are kept as absolute components (dateComps, tilDateComps) plus offsets from
// the reference moment (dateOffset, tilDateOffset); the components may be out of range (day 0
// for the last day of the month before, month 13 for January of the next year) and are formed
// leniently by the date resolution.
#pragma once

#include <string>
#include <utility>

#include "Zendle/Parsers/CalEventRecord.h"
#include "Zendle/Parsers/CalParser/CalParserState.h"

namespace zendle {

struct DateFound {
    bool date = false;     // a start date was found
    bool endDate = false;  // an end date was found
    bool operator==(const DateFound&) const = default;
};

// Reads the date phrases of `text` (changed in place) into `state` and the repeat fields of
// `event`. Never fails: an unavailable expression skips its step.
DateFound parseDate(std::u16string& text, CalEvent& event, CalParserState& state);

}  // namespace zendle
