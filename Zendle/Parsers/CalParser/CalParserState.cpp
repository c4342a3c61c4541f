/*
 * Resets a parse's state to a reference moment, keeps the last published state behind one mutex,
 * and supplies small helpers for offsets, ranges and optional integers.
 */
#include "Zendle/Parsers/CalParser/CalParserState.h"

#include <mutex>

namespace zendle {

void CalParserState::reset(std::optional<fnd::Date> curDate) {
    // The components are read before the whole state is cleared. Both the start and the end date
    // then begin as the reference day, and later steps replace them only when a phrase names a
    // date.
    const fnd::DateComponents c = components(curDate.value_or(fnd::Date::now()));
    *this = CalParserState{};
    curYear = c.year.value_or(0);
    curMonth = c.month.value_or(0);
    curDay = c.day.value_or(0);
    curWeekday = c.weekday.value_or(0);
    curHour = c.hour.value_or(0);
    curMinute = c.minute.value_or(0);
    dateComps = c;
    tilDateComps = c;
}

namespace {

std::mutex gLastStateMutex;

// This is a function-local static that is read or written only while gLastStateMutex is held.
// lastState returns a copy, so no caller keeps a reference while another thread publishes.
CalParserState& lastStateUnlocked() {
    static CalParserState state;
    return state;
}

}  // namespace

CalParserState CalParser::lastState() {
    std::lock_guard<std::mutex> lock(gLastStateMutex);
    return lastStateUnlocked();
}

void CalParser::publishState(const CalParserState& state) {
    std::lock_guard<std::mutex> lock(gLastStateMutex);
    lastStateUnlocked() = state;
}

fnd::DateComponents toDateComps(const DateOffsetTuple& offset) {
    fnd::DateComponents c;
    c.year = offset.year;
    c.month = offset.month;
    c.day = offset.day;
    c.hour = offset.hour;
    c.minute = offset.minute;
    return c;
}

bool isAdjacentToRanges(fnd::Range range, const std::vector<fnd::Range>& ranges, bool spaceAllowed) {
    const fnd::Index slack = spaceAllowed ? 1 : 0;
    for (const fnd::Range& r : ranges) {
        if (r.location == fnd::NotFound) continue;
        // Example: r = {5, 3} ends at 8. With spaceAllowed the slack is 1, so a range at location
        // 9 gives 9 >= 9, which is true.
        if (r.end() + slack >= range.location) return true;
    }
    return false;
}

void addTo(std::optional<int>& lhs, std::optional<int> rhs) {
    if (!lhs) lhs = 0;
    if (rhs) *lhs += *rhs;
}

void subtractFrom(std::optional<int>& lhs, std::optional<int> rhs) {
    if (!lhs) lhs = 0;
    if (rhs) *lhs -= *rhs;
}

}  // namespace zendle
