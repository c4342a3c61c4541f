/*
 * Schedules a to-do note's local notification and sets the application icon badge.
 * scheduleTodoNotif picks the fire date: the note's date when it lies ahead, else, for a note with
 * a repeat rule, the next occurrence of its hour and minute. It then builds a request keyed by the
 * note's id and adds it to the notification centre with a calendar trigger. pendingNotifCount
 * counts the additions. updateAppBadge calls App::setBadge only after badge authorization is
 * granted, and setBadge writes the number on the main thread.
 */
#include "Zendle/App/AppNotif.h"

#include <cmath>

#include "Zendle/Const/Constants.h"
#include "Zendle/Utils/Queues.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/Calendar.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/Application.h"

namespace zendle {

std::atomic<int> pendingNotifCount{0};

namespace {

// Year to minute of a time point in the user's calendar.
fnd::DateComponents minuteComponents(fnd::Date date) {
    return fnd::Calendar::current().components(
        fnd::UnitYear | fnd::UnitMonth | fnd::UnitDay | fnd::UnitHour | fnd::UnitMinute, date);
}

// The next moment after `now` at the hour and minute of `date` (today or tomorrow).
std::optional<fnd::Date> nextTimeOfDay(fnd::Date date, fnd::Date now) {
    const auto cal = fnd::Calendar::current();
    const auto time = cal.components(fnd::UnitHour | fnd::UnitMinute, date);
    // Only the day comes from `now`; the hour and minute come from `date`, with seconds zeroed.
    // Example: a note at 08:30 on a past day and now 10:00 gives today 08:30, which is not after
    // now, so tomorrow 08:30 is used.
    auto day = cal.components(fnd::UnitYear | fnd::UnitMonth | fnd::UnitDay, now);
    day.hour = time.hour;
    day.minute = time.minute;
    day.second = 0;
    auto candidate = cal.date(day);
    // If the calendar cannot build either date, no notification is scheduled.
    if (!candidate) return std::nullopt;
    if (*candidate <= now) {
        day.day = day.day.value_or(1) + 1;  // the calendar carries an overflowing day
        candidate = cal.date(day);
    }
    return candidate;
}

}  // namespace

void scheduleTodoNotif(const NoteObj& note) {
    const fnd::Date now = fnd::Date::now();
    std::optional<fnd::Date> fireDate;
    if (note.date() > now)
        fireDate = note.date();
    else if (hasVal(note.repeatRule()))
        fireDate = nextTimeOfDay(note.date(), now);
    if (!fireDate) return;

    notif::NotificationRequest request;
    request.identifier = note.id();
    request.content.title = hasVal(note.title()) ? trimmed(note.title()) : firstLine(note.text(), true);
    request.content.body = note.text();
    request.content.sound.kind = notif::NotificationSound::Kind::defaultSound;
    request.content.categoryIdentifier = idPushNotifCategoryReminder;
    // The trigger holds year to minute only, so any seconds of the fire date are dropped.
    request.trigger = notif::CalendarTrigger{minuteComponents(*fireDate), false};
    notif::NotificationCenter::current().add(request);
    // Raised once the request is handed to the centre, without waiting for any result of the add.
    ++pendingNotifCount;
}

void updateAppBadge(int count) {
    notif::NotificationCenter::current().requestAuthorization(notif::badge,
                                                              [count](bool granted, std::optional<fnd::Error>) {
                                                                  if (granted) App::setBadge(count);
                                                              });
}

void App::setBadge(int count) {
    toMain([count] { ui::Application::shared()->applicationIconBadgeNumber = count; });
}

}  // namespace zendle
