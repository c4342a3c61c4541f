// The application's local notifications of to-dos and its icon badge.
//
// Scheduling here is the small form the widget publication needs: one request per to-do note,
// identified by the note's id (a new schedule replaces the old one), firing at the note's date
// when that lies ahead, or at the next occurrence of the note's time of day for a repeating
// to-do whose date has passed. Reminder offsets, snoozing, delivery and the notification
// delegate come with the application's lifecycle.
#pragma once

#include <atomic>

#include "Zendle/Models/Records.h"

namespace zendle {

// The number of local notification requests the application believes pending: raised by one
// per scheduled request, lowered per cancelled one, set to 0 when all are removed.
extern std::atomic<int> pendingNotifCount;

// Schedules the note's notification (see above) and raises pendingNotifCount by one per
// request it adds. A note without a date ahead and without a repeat rule gets none.
void scheduleTodoNotif(const NoteObj& note);

// Asks the notification centre for badge permission; once granted, sets the application icon
// badge to `count` (App::setBadge).
void updateAppBadge(int count);

struct App {
    // Sets the application icon badge number on the main thread (dispatching there when called
    // elsewhere).
    static void setBadge(int count);
};

}  // namespace zendle
