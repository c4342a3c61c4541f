// Turning what the date and time steps of a parse found (date components, offsets from the
// reference moment, times of day) into the event's dates and end date.
#pragma once

#include <optional>
#include <vector>

#include "Zendle/Parsers/CalEventRecord.h"
#include "Zendle/Parsers/CalParser/CalParserState.h"
#include "platform/foundation/Calendar.h"

namespace zendle {

// One resolved date and how far a start in the past was moved forward (all 0 when not moved).
struct ResolvedDate {
    fnd::Date date;
    int daysAdded = 0;
    int monthsAdded = 0;
    int hoursAdded = 0;
};

// The date of `time`'s hour and minute on the day of `dateComps` plus `offset`, formed leniently
// (hour 24, day 0 and month 13 carry over). With rollIfPast, a start that may move (no date was
// typed, or the event repeats) and lies earlier on the reference day than the reference time
// moves forward: to the afternoon when the time had no am/pm mark and its afternoon reading is
// still ahead, else by one repeat step (a day, a week, a day for a weekly repeat on several
// weekdays, a month, a year). A monthly or yearly step keeps the day of the month, going on to
// a later month when the next one is too short.
ResolvedDate resolveDate(const CalParserState& state, fnd::DateComponents time, const fnd::DateComponents& dateComps,
                         const DateOffsetTuple& offset, bool hasDate, const std::vector<int>& daysOfWeek,
                         bool rollIfPast, const CalEvent& event, const fnd::Calendar& calendar);

// Resolves one start time of the parse into the event: appends the start's date to its dates,
// gives the end the end time (or the start's time), carries a forward move of the start into an
// end that was not typed, puts a repeat's end that lies before its start one repeat after it,
// and sets the event's end date unless the end was not typed, an end date already lies in the
// past, or a later end is already set. An all-day event ends at the last second of the end's
// day.
void resolveEventDates(CalParserState& state, CalEvent& event, const std::optional<fnd::DateComponents>& start,
                       std::optional<int> endHour, std::optional<int> endMinute, bool rollIfPast,
                       const fnd::Calendar& calendar);

}  // namespace zendle
