// Bringing repeating to-do notes and starred notes up to date.
//
// A repeating note's date is the date of its cycle in progress; a starred note stays on the
// current day until it is unstarred. The two background passes here move them on: the
// repeating pass folds a finished cycle into the note's meta, unchecks its lines and moves its
// date to the latest cycle date; the starred pass moves a note dated before today to today at
// its own hour and minute. Both read stored notes, change detached copies and queue the writes
// of the copies on the background queue.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Zendle/Models/Records.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"

namespace zendle {

// How a rule steps from one cycle to the next.
enum class RepeatMode { monthly, weekly, weekday };

// monthly when the rule's cycles hold monthly, else weekly when they hold weekly, else weekday
// (also for an empty or unreadable rule). The pause marker is ignored.
RepeatMode repeatModeFor(std::u16string_view repeatRule);

// The date of the cycle after the one at `date`: one calendar month on (pinned to the end of a
// shorter month), 7 calendar days on, or the nearest later weekday of the rule (1 to 7 days on,
// 7 when the rule holds only the date's own weekday). A weekday rule without day cycles is
// reported and gives the date unchanged.
fnd::Date nextCycleDate(fnd::Date date, RepeatMode repeatMode, std::u16string_view repeatRule);

// The most cycles one pass steps a note forward.
inline constexpr int maxCycleSteps = 100;

// For a stored note whose next cycle begins before `nextCheckDayStart`: a detached copy moved to
// the latest cycle date before it, with the finished cycle folded into its meta and its lines
// unchecked. When the latest cycle date is not reached within maxCycleSteps steps, the copy is
// instead paused (the pause marker put in front of its rule; date, text and meta unchanged).
// None when the note is not due.
std::optional<NoteR> updateIfDue(const NoteR& note, fnd::Date nextCheckDayStart);

// Unchecks a to-do note: every "[v]", "[x]" and "[-]" of its text becomes "[ ]" and its done
// flag is cleared. Any other note is reported and left as it is.
void resetNoteStatus(NoteR& note);

struct Repeater {
    Repeater() = delete;

    // The pass over due repeating notes (background queue). Check start: the start of now's day
    // + 3 h; notes dated at or before it with an active rule are candidates, and each one whose
    // next cycle begins before the next check start (+ 24 h) is advanced (see updateIfDue). The
    // copies are written by blocks queued on the background queue with their update stamp
    // raised by one and, when empty, their series id set to their id; the widget's to-do list is
    // then republished 0.02 s later. True when a note changed.
    static bool inBgUpdateDuedRepeatingNotes(fnd::Date now);

    // For a note dated before `todayStart`: the day of `todayComps` at the note's hour and
    // minute, seconds 0, in the current calendar. None for a note dated today or later, or
    // (reported) when the calendar cannot form the date.
    static std::optional<fnd::Date> dueStarredDate(const NoteObj& note, fnd::Date todayStart,
                                                   const fnd::DateComponents& todayComps);

    // The pass over starred notes (background queue): each live starred note dated before today
    // is written moved to today by dueStarredDate, its update stamp raised by one. The star list
    // itself is left as it is. True when a note changed.
    static bool updateDuedStarredNotes(fnd::Date now);

    // The session's per-note cache clearing that the passes call for each note they change,
    // run on the main thread. Until one is installed nothing is cleared.
    static void setClearCache(std::function<void(const std::string& noteID)> clearCache);
};

}  // namespace zendle
