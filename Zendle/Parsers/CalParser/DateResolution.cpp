/*
 * Turns what the date and time steps found into concrete dates. resolveDate forms one date from
 * time-of-day components, date components and an offset, and may move a start that has already
 * passed forward. resolveEventDates calls resolveDate for the start and feeds the start's forward
 * move into the end's offset in the parse state. It then fixes a repeating event's end that lies
 * before its start, and calls resolveDate again for the end. It writes the parse state's end
 * components and offset and appends one date to the event per call, so each call builds on what
 * earlier calls left there.
 */
#include "Zendle/Parsers/CalParser/DateResolution.h"

#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Parsers/CalParser/DateWords.h"

namespace zendle {
namespace {

using Unit = CalEvent::RepeatUnit;

// A date's (year, month, day) as plain sums of components and offset.
struct DaySum {
    // Sums are not normalized: day 0 and month 13 stay as they are, so comparison is by raw
    // values, and {2024, 13, 0} counts as after {2024, 12, 31}.
    int year, month, day;
    bool operator<(const DaySum& o) const {
        if (year != o.year) return year < o.year;
        if (month != o.month) return month < o.month;
        return day < o.day;
    }
};

DaySum sumOf(const fnd::DateComponents& c, const DateOffsetTuple& o) {
    return {c.year.value_or(0) + o.year, c.month.value_or(0) + o.month, c.day.value_or(0) + o.day};
}

std::optional<fnd::Date> addOffset(const fnd::Calendar& calendar, const DateOffsetTuple& offset, fnd::Date date) {
    return calDateByAdding(calendar, offset, date);
}

}  // namespace

ResolvedDate resolveDate(const CalParserState& state, fnd::DateComponents time, const fnd::DateComponents& dateComps,
                         const DateOffsetTuple& offset, bool hasDate, const std::vector<int>& daysOfWeek,
                         bool rollIfPast, const CalEvent& event, const fnd::Calendar& calendar) {
    ResolvedDate result{fnd::Date::now()};
    DateOffsetTuple moved = offset;
    bool yearStep = false, monthStep = false;

    // Only a start whose date was not typed, or a repeating event, may move; a typed one-off date
    // stays even when it has passed.
    const bool mayMove = !hasDate || (event.repeatUnit && event.repeatInterval >= 1);
    const DaySum day = sumOf(dateComps, offset);
    // Compared as raw sums, so a day written as day 0 of the next month does not count as the
    // reference day.
    const bool onReferenceDay = day.year == state.curYear && day.month == state.curMonth && day.day == state.curDay;
    const int hour = time.hour.value_or(0), minute = time.minute.value_or(0);
    const bool timePassed = hour < state.curHour || (hour == state.curHour && minute < state.curMinute);
    if (mayMove && rollIfPast && onReferenceDay && timePassed) {
        // Example: «at 3» read at 14:30 has hour 3 passed, and 15 is still ahead, so it becomes
        // 15:00 with hoursAdded 12. Read at 16:00, 15 has passed too, so the repeat step applies
        // instead. Hours 13 to 23 never take this reading, since pm would exceed 24.
        const int pm = hour + 12;
        if (state.timeWithoutMeridiem && hour != 0 && pm <= 24 &&
            (pm > state.curHour || (pm == state.curHour && minute > state.curMinute))) {
            time.hour = pm;
            result.hoursAdded = 12;
        } else if (event.repeatUnit == Unit::year) {
            yearStep = true;
        } else if (event.repeatUnit == Unit::month) {
            monthStep = true;
        } else if (event.repeatUnit == Unit::week) {
            // The day offset is set, not added to; one weekday, or none listed, moves a full week.
            moved.day = daysOfWeek.size() <= 1 ? 7 : 1;
            result.daysAdded = moved.day;
        } else {
            moved.day = 1;
            result.daysAdded = 1;
        }
    }

    const auto built = calendar.date(combineTimeAndDate(time, dateComps));
    // When the components form no date, the result keeps the current moment and any moves recorded
    // above.
    if (!built) return result;

    if (yearStep || monthStep) {
        // The same day of the month a year (a month) on; when that month is too short (the
        // 29th of February, the 31st), the next year (month) that has the day. Twelve steps
        // always reach one; past them the first step's date stands.
        const auto unmoved = addOffset(calendar, offset, *built);
        // The day of the month of the start without any step; when that date cannot be formed, the
        // first step that forms a date is taken.
        const auto wantedDay = unmoved ? calendar.component(fnd::UnitDay, *unmoved) : std::nullopt;
        DateOffsetTuple first = offset;
        for (int step = 1; step <= 12; ++step) {
            DateOffsetTuple tried = offset;
            if (yearStep) tried.year += step;
            else tried.month = offset.month + step, tried.day = 0;
            if (step == 1) first = tried;
            const auto date = addOffset(calendar, tried, *built);
            // Example: a monthly start on January 31 whose step lands on another day in February
            // is tried again for March, where the 31st matches, so monthsAdded is 2.
            if (date && (!wantedDay || calendar.component(fnd::UnitDay, *date) == wantedDay)) {
                moved = tried;
                if (monthStep) result.monthsAdded = step;
                break;
            }
            if (step == 12) moved = first, result.monthsAdded = monthStep ? 1 : 0;
        }
        if (yearStep && unmoved) {
            if (const auto date = addOffset(calendar, moved, *built))
                result.daysAdded = calendar.components(fnd::UnitDay, *unmoved, *date).day.value_or(0);
        }
    }

    // If adding the offset fails, the date without the offset stands.
    result.date = addOffset(calendar, moved, *built).value_or(*built);
    return result;
}

void resolveEventDates(CalParserState& state, CalEvent& event, const std::optional<fnd::DateComponents>& start,
                       std::optional<int> endHour, std::optional<int> endMinute, bool rollIfPast,
                       const fnd::Calendar& calendar) {
    // With a zero end offset as well, endOpen marks an end that was not typed, and no end date is
    // set below.
    const bool todayEnd = isTodayComps(state.tilDateComps, state);
    const DateOffsetTuple& tilOffset = state.tilDateOffset;
    const bool endOpen = todayEnd && tilOffset.year == 0 && tilOffset.month == 0 && tilOffset.day == 0;

    if (start) {
        // The start is resolved first because its forward move feeds the end's offset below.
        const ResolvedDate r = resolveDate(state, *start, state.dateComps, state.dateOffset, event.foundDate,
                                           event.daysOfWeek, rollIfPast, event, calendar);
        event.dates.push_back(r.date);
        state.tilDateComps.hour = endHour ? endHour : start->hour;
        state.tilDateComps.minute = endMinute ? endMinute : start->minute;
        if (todayEnd && !event.endDate) {
            // An end that was not typed moves with the start.
            if (state.tilDateOffset.day >= 1 && event.repeatUnit == Unit::day) state.tilDateOffset.day -= 1;
            if (r.daysAdded >= 1) state.tilDateOffset.day += r.daysAdded;
            if (r.monthsAdded >= 1) state.tilDateOffset.month += r.monthsAdded;
        }
    }

    // Example: a weekly start summing to day 10 gets end day 16; a monthly one on March 5 gets
    // April 4 (month +1, day -1); a daily one on day 10 gets day 11.
    if (event.repeatInterval >= 1 && (event.repeatTimes == 0 || event.repeatTimes == 1) && !endOpen) {
        const DaySum startDay = sumOf(state.dateComps, state.dateOffset);
        if (sumOf(state.tilDateComps, state.tilDateOffset) < startDay) {
            state.tilDateComps.year = startDay.year;
            state.tilDateComps.month = startDay.month;
            state.tilDateComps.day = startDay.day;
            clearDayOffset(state.tilDateOffset);
            if (event.repeatUnit == Unit::day) {
                state.tilDateOffset.day = 1;
            } else if (event.repeatUnit == Unit::week) {
                state.tilDateOffset.day = 6;
            } else if (event.repeatUnit == Unit::month) {
                state.tilDateOffset.month = 1, state.tilDateOffset.day = -1;
            } else if (event.repeatUnit == Unit::year) {
                state.tilDateOffset.year = 1, state.tilDateOffset.day = -1;
            }
        }
    }

    if (endOpen) return;
    // An end date already set that lies in the past is left unchanged.
    if (event.endDate && *event.endDate < fnd::Date::now()) return;

    // The end never rolls forward; its hour and minute were set above.
    const fnd::Date end = resolveDate(state, state.tilDateComps, state.tilDateComps, state.tilDateOffset,
                                      event.foundEndDate, event.daysOfWeek, false, event, calendar)
                              .date;
    // Only a later end replaces one that an earlier call set.
    if (!event.endDate || end > *event.endDate)
        event.endDate = event.isAllDay ? startOfDay(end, event.timezone, 1, -1) : end;
}

}  // namespace zendle
