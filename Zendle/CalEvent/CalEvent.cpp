#include "Zendle/CalEvent/CalEvent.h"

#include <cmath>
#include <mutex>

#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Markdown/Mark.h"
#include "Zendle/Utils/String+.h"

namespace zendle {

// The record of a note: its date, end date (none for the empty date), the "allDay" mark, its
// title as the description, its tags, and the given text as the original.
CalEvent::CalEvent(const NoteR& note, const std::u16string& text) : original(text), dates{note.date()} {
    if (!note.title().empty()) desc = note.title();
    if (!note.tags().empty()) tags = note.tags();
    if (note.endDate().secondsSince1970 != 0) endDate = note.endDate();
    isAllDay = note.meta().find("allDay") != std::string::npos;
}

namespace {

// The service in force until the calendar feature installs its own: no calendars, no access.
class NoCalendarService final : public CalendarService {
public:
    void requestCalendarAccess(std::function<void(std::optional<EventStore>)> completion) override {
        if (completion) completion(std::nullopt);
    }
    void updateEKEvents(const CalEvent&, const CalEvent&, bool, const EventStore&,
                        std::function<void(CalEventUpdateOutcome)> completion) override {
        if (completion) completion({false, std::string("no calendar access")});
    }
    void updateCalEventForNote(const NoteR&, bool, std::function<void(bool)> completion) override {
        if (completion) completion(false);
    }
    std::vector<std::u16string> cachedSyncCalTitles() override { return {}; }
    std::vector<std::u16string> cachedViewOnlyCalTitles() override { return {}; }
};

std::mutex gMutex;
std::shared_ptr<CalendarService> gService;

}  // namespace

CalendarService& CalendarService::shared() {
    static NoCalendarService none;
    std::lock_guard<std::mutex> lock(gMutex);
    if (gService) return *gService;
    return none;
}

void CalendarService::install(std::shared_ptr<CalendarService> service) {
    std::lock_guard<std::mutex> lock(gMutex);
    gService = std::move(service);
}

bool isSameNoteContent(const NoteR& a, const NoteR& b, double tolerance) {
    auto body = [](const NoteR& n) { return trimmed(removingMarkLines(n.text())); };
    return a.title() == b.title() && body(a) == body(b) && a.mediaIDs() == b.mediaIDs() &&
           a.repeatRule() == b.repeatRule() && a.type() == b.type() && a.tags() == b.tags() &&
           a.meta() == b.meta() && a.fontSize() == b.fontSize() &&
           std::fabs(a.date().secondsSince1970 - b.date().secondsSince1970) < tolerance &&
           std::fabs(a.endDate().secondsSince1970 - b.endDate().secondsSince1970) < tolerance;
}

}  // namespace zendle
