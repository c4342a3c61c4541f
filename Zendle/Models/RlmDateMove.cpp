// Moving a note to another date. A calendar note also moves its event in the device calendar
// (the first day of a multi-day event stands for the whole event), keeping the event's length
// and the note's "allDay" mark in step.
#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/RlmWrite.h"
#include "Zendle/Utils/Queues.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/Text.h"

namespace zendle {

namespace {

constexpr const char* kAllDay = "allDay";

bool isEmptyDate(const fnd::Date& d) { return d.secondsSince1970 == 0; }

// Whether the note's event in the device calendar is to be moved with it.
bool movesCalendarEvent(const NoteR& note) {
    if (note.type() != NoteType::calendar) return false;
    const std::string& meta = note.meta();
    if (meta.find("calMultiDayFirst") != std::string::npos) return true;
    if (meta.find("calMultiDay") != std::string::npos) {
        er("Shouldn't updateNoteDate for NoteMeta.calMultiDay note", VeskErrorDomain::calendar);
        return false;
    }
    return true;
}

}  // namespace

void updateNoteDate(NoteR& note, fnd::Date prevDate, fnd::Date newDate, std::optional<fnd::Date> newEndDate,
                    const std::optional<std::u16string>& calPrevText, bool updateNote,
                    std::function<void(std::optional<CalEventUpdateOutcome>)> updateCalEventCompletion) {
    if (movesCalendarEvent(note)) {
        CalEvent previous(note, calPrevText ? *calPrevText : note.text());
        previous.dates = {prevDate};
        if (!isEmptyDate(note.endDate())) previous.endDate = note.endDate();

        CalEvent next(note, note.text());
        next.dates = {newDate};
        next.endDate.reset();
        if (newEndDate && !isEmptyDate(*newEndDate)) {
            next.endDate = *newEndDate;
        } else if (!isEmptyDate(note.endDate())) {
            // Keep the event's length (in whole seconds).
            next.endDate = fnd::Date{newDate.secondsSince1970 +
                                 static_cast<double>(wholeSecs(note.endDate()) - wholeSecs(prevDate))};
        }

        std::u16string meta = fnd::u16(note.meta());
        if (next.endDate && isAllDaySpan(next.dates.front(), next.endDate, std::nullopt)) {
            next.isAllDay = true;
            next.normalizeAllDayDates();
            commaAppend(meta, fnd::u16(kAllDay), true);
        } else {
            next.isAllDay = false;
            commaRemove(meta, fnd::u16(kAllDay));
        }
        note.setMeta(fnd::u8(meta));

        auto completion = std::move(updateCalEventCompletion);
        CalendarService::shared().requestCalendarAccess(
            [previous, next, completion](std::optional<EventStore> store) {
                if (!store) {
                    if (completion) completion(std::nullopt);
                    return;
                }
                CalendarService::shared().updateEKEvents(previous, next, true, *store,
                                                         [completion](CalEventUpdateOutcome outcome) {
                                                             if (completion) completion(outcome);
                                                         });
            });
    }

    note.setDate(newDate);
    note.setEndDate(newEndDate ? *newEndDate : fnd::Date{0});

    if (updateNote) {
        NoteR copy = note.detached();
        toBg([copy]() mutable { _rlmAdd("updateNoteDate", copy, true, std::nullopt, false); });
    }
}

}  // namespace zendle
