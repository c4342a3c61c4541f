#include "Zendle/Repeater/Repeater.h"

#include "Zendle/Ext/Calendar+.h"

namespace zendle {

std::optional<fnd::Date> Repeater::dueStarredDate(const NoteObj& note, fnd::Date todayStart,
                                                  const fnd::DateComponents& todayComps) {
    if (!(note.date() < todayStart)) return std::nullopt;
    const fnd::DateComponents noteComps = components(note.date());
    if (!todayComps.year || !todayComps.month || !todayComps.day || !noteComps.hour || !noteComps.minute)
        return std::nullopt;
    fnd::DateComponents due;
    due.year = todayComps.year;
    due.month = todayComps.month;
    due.day = todayComps.day;
    due.hour = noteComps.hour;
    due.minute = noteComps.minute;
    due.second = 0;
    return cal().date(due);
}

}  // namespace zendle
