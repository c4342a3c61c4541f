// Repeat rules of notes: the dates a repeating or starred note moves to.
#pragma once

#include <optional>

#include "Zendle/Models/Records.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"

namespace zendle {

struct Repeater {
    // For a note dated before `todayStart`: today (the day of `todayComps`) at the note's hour
    // and minute, seconds 0, in the current calendar. None for a note dated today or later, or
    // when the calendar cannot form the date.
    static std::optional<fnd::Date> dueStarredDate(const NoteObj& note, fnd::Date todayStart,
                                                   const fnd::DateComponents& todayComps);
};

}  // namespace zendle
