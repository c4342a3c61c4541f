// What the note store asks of the device-calendar side: the event record (CalEventRecord.h,
// with its constructor from a note defined here), access to the device's calendars, moving
// and removing a note's event, and the cached titles of the calendars chosen for sync. The calendar feature installs the service;
// until then the default service has no calendars and grants no access.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zendle/Models/Records.h"
#include "Zendle/Parsers/CalEventRecord.h"
#include "platform/foundation/Date.h"

namespace zendle {

// The opaque handle of granted calendar access.
struct EventStore {
    int id = 0;
};

// The outcome of changing a system event.
struct CalEventUpdateOutcome {
    bool updated = false;
    std::optional<std::string> error;
};

class CalendarService {
public:
    virtual ~CalendarService() = default;
    static CalendarService& shared();
    static void install(std::shared_ptr<CalendarService> service);  // null: the default

    // Asks for access; the completion gets the store when granted, else none.
    virtual void requestCalendarAccess(std::function<void(std::optional<EventStore>)> completion) = 0;
    // Changes the system event of `previous` into `next`.
    virtual void updateEKEvents(const CalEvent& previous, const CalEvent& next, bool askAboutFutureEvent,
                                const EventStore& store, std::function<void(CalEventUpdateOutcome)> completion) = 0;
    // In the removing mode: removes the note's device-calendar event; the completion gets a
    // flag that the deletion reports.
    virtual void updateCalEventForNote(const NoteR& note, bool removing, std::function<void(bool)> completion) = 0;
    virtual std::vector<std::u16string> cachedSyncCalTitles() = 0;
    virtual std::vector<std::u16string> cachedViewOnlyCalTitles() = 0;
};

// True when the two notes match in title, text (mark lines removed, trimmed), images, repeat
// rule, type, tags, meta and font size, and their dates and end dates each differ by less than
// `tolerance` seconds.
bool isSameNoteContent(const NoteR& a, const NoteR& b, double tolerance);

}  // namespace zendle
