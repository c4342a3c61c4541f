// Widget publishing: the upcoming calendar notes and the unfinished to-dos as widget rows in
// the app-group suite, with the counts of today and tomorrow, the overdue count, the to-do
// quick action, the badge and the to-dos' local notifications.
#include <mutex>
#include <set>
#include <utility>

#include "Zendle/App/AppNotif.h"
#include "Zendle/Const/Constants.h"
#include "Zendle/Const/Options.h"
#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Markdown/Mark.h"
#include "Zendle/Models/NotesUtil.h"
#include "Zendle/Models/Predicates.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/RlmWrite.h"
#include "Zendle/Models/Shared/SharedGroup.h"
#include "Zendle/Models/Shared/WidgetItem.h"
#include "Zendle/Utils/Helpers.h"
#include "Zendle/Utils/Loc.h"
#include "Zendle/Utils/Queues.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/Text.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/Application.h"

namespace zendle {

namespace {

// An event counts as upcoming until an hour after its end; the to-do lists split an hour
// before now.
constexpr double kLookBackSecs = 3600;
// Notifications the application keeps pending at most.
constexpr int kNotifBudget = 64;
// Type string of the single home-screen quick action that refreshUnfinishedTodoCount installs; the
// matching icon name follows.
constexpr const char* kTodoListShortcutType = "tovrin.zendle.todoList";
constexpr const char* kTodoListShortcutIcon = "shortcutList";

// Function-local static, created on first use, so the lock exists before any caller needs it; both
// NotesUtil accessors of the pending publication take it.
std::mutex& pendingMutex() {
    static std::mutex m;
    return m;
}
// The stored cancel block of a scheduled to-do publication, empty when none is recorded; read and
// replaced only while pendingMutex is held.
std::optional<CancelBlock>& pendingBlock() {
    static std::optional<CancelBlock> block;
    return block;
}

// The shortened length of an event text: 30 for a text that is blank or begins with a Latin
// letter (upper-cased first character from "A" to "Z"), else 20.
std::int64_t eventTextLength(const std::u16string& text) {
    // Blank text ends here with 30 before any grapheme split; the second check covers text that
    // splits into no characters.
    if (!hasVal(text)) return 30;
    const auto chars = fnd::graphemes(text);
    if (chars.empty()) return 30;
    // Only the first grapheme is upper-cased and compared as UTF-16 strings, so "e" gives "E" and
    // 30, "7" sorts below "A" and gives 20, and "é" gives "É", above "Z", and 20.
    const std::u16string first = fnd::uppercase(chars.front());
    return (first >= u"A" && first <= u"Z") ? 30 : 20;
}

// Event rows carry the body cut to 20 or 30 characters, the address mark read from the whole text,
// a false done flag and an empty series ID.
WidgetItem eventRow(const NoteR& note) {
    const std::int64_t n = eventTextLength(note.text());
    return WidgetItem(WidgetItemType::calEvent, note.id(), note.title(),
                      substringTo(note.text(), n, /*addEpsilonAfter=*/true, /*expectOverflow=*/true),
                      markValueInText(Mark::address, note.text()), note.date(), note.endDate(), note.meta(),
                      note.update(), false, "");
}

// To-do rows keep the whole text, the done flag and the series ID, with no shortening.
WidgetItem todoRow(const NoteR& note) {
    return WidgetItem(WidgetItemType::todo, note.id(), note.title(), note.text(), note.date(), note.endDate(),
                      note.meta(), note.update(), note.isDone(), note.seriesID());
}

// Counts in the store with the deleteDate = 0 filter added, without detaching any note.
long long countNotes(const odb::StorePtr& rlm, const fnd::PredicatePtr& predicate) {
    return static_cast<long long>(rlmNotes(rlm).filter(predicate).filter(notDeletedPredicate()).count());
}

// Writes a value straight into the suite from the running thread; nothing without a suite.
void setInGroup(const std::string& key, const fnd::Value& value) {
    if (auto suite = sharedGroupDefaults()) suite->set(key, value);
}

// Runs the block on the main thread: inline when already there, else queued.
void onMain(Block block) { toMain(false, std::move(block)); }

}  // namespace

// ---- The pending to-do publication ----

std::optional<CancelBlock> NotesUtil::pendingTodosUpdate() {
    // Returns a copy of the stored optional taken under the lock, so the caller keeps it after
    // another thread replaces the slot.
    std::lock_guard<std::mutex> lock(pendingMutex());
    return pendingBlock();
}

// Replacing with nullopt drops the stored block without calling it.
void NotesUtil::setPendingTodosUpdate(std::optional<CancelBlock> cancel) {
    std::lock_guard<std::mutex> lock(pendingMutex());
    pendingBlock() = std::move(cancel);
}

// ---- Events ----

void NotesUtil::updateUpcomingCalEvents() { doUpdateUpcomingCalEvents(); }

// Without a store nothing is written, not even the counts. Otherwise it queries calendar notes
// still running or ended within the last hour, sorted by date, then title, then text, keeps the
// first maxWidgetItemCount, and publishes them as rows numbered from 0. It then stores today's and
// tomorrow's counts and the clock option, and reloads the event and combined widgets.
void NotesUtil::doUpdateUpcomingCalEvents() {
    auto rlm = genRlm();
    if (!rlm) return;
    const fnd::Date now = fnd::Date::now();

    // With now at 10:00 the bound is 9:00, so an event that ended at 9:15 still shows and one that
    // ended at 8:50 does not.
    auto results = rlmNotes(rlm)
                       .filter(fnd::Predicate::parse("endDate >= %@ AND type = 'calendar'",
                                                     {dateArg(now.addingSeconds(-kLookBackSecs))}))
                       .filter(notDeletedPredicate())
                       .sorted({{"date", true}, {"title", false}, {"text", false}});
    // Detached copies, so the rows are built from fixed values rather than from live results.
    const auto notes = detachedNotes(maxWidgetItemCount, results);

    std::map<std::string, fnd::ValueDict> entries;
    for (std::size_t i = 0; i < notes.size(); ++i)
        entries[indexedKey(keyUpcomingCalEventPrefix, static_cast<int>(i))] = eventRow(notes[i]).encode();
    // saveWidgetItems clears every slot up to maxWidgetItemCount first, so a shorter list leaves
    // no stale rows behind.
    saveWidgetItems(entries, keyUpcomingCalEventPrefix);
    stampWidgetUpdate(keyUpcomingCalEventsUpdate);

    const fnd::Date today = todayStart();
    const fnd::Date todayEnd = startOfDay(today, std::nullopt, 1, -1);
    const fnd::Date tomorrow = startOfDay(today, std::nullopt, 1, 0);
    const fnd::Date tomorrowEnd = startOfDay(today, std::nullopt, 2, -1);
    // typeInRangePredicate tests overlap, so an event from 23:00 yesterday to 01:00 today counts
    // for today.
    setInGroup(keyTdyCalEventCount, fnd::Value(countNotes(rlm, typeInRangePredicate(today, todayEnd))));
    setInGroup(keyTmrCalEventCount, fnd::Value(countNotes(rlm, typeInRangePredicate(tomorrow, tomorrowEnd))));
    // Mirrored into the suite so the widget can format times the way the app does.
    setInGroup(keyIsMilitaryTime, fnd::Value(isOption(UserSetting::optIsMilitaryTime)));

    widgetCenter().reloadTimelines(widgetKindEvents);
    widgetCenter().reloadTimelines(widgetKindCombined);
}

// ---- To-dos ----

void NotesUtil::updateUnfinishedTodos(const std::string& src) {
    // Forgotten, not cancelled: a publication scheduled earlier still runs.
    setPendingTodosUpdate(std::nullopt);
    doUpdateUnfinishedTodos(src);
}

// Splits the unfinished to-dos an hour before now and walks both parts in date order. It repairs
// to-dos whose text is fully checked off, then reschedules notifications, builds the widget rows
// and publishes the counts. If any note was repaired, it stops after queueing the writes and runs
// again shortly afterwards, so rows are never built from a list that skipped notes.
void NotesUtil::doUpdateUnfinishedTodos(const std::string& src) {
    const fnd::Date now = fnd::Date::now();
    const fnd::Date cutoff = now.addingSeconds(-kLookBackSecs);
    auto rlm = genRlm();
    if (!rlm) return;

    // No limit: every unfinished to-do is read, sorted by date. Because earlier ends where later
    // begins, the two parts together are in date order.
    auto unfinished = [&](std::optional<fnd::Date> from, std::optional<fnd::Date> to) {
        return detachedNotes(std::nullopt, rlmNotes(rlm)
                                               .filter(todoPredicate(TodoState::unfinished, from, to))
                                               .filter(notDeletedPredicate())
                                               .sorted({{"date", true}}));
    };
    const auto earlier = unfinished(std::nullopt, cutoff);
    const auto later = unfinished(cutoff, std::nullopt);

    const fnd::Date today = todayStart();
    const fnd::Date windowEnd = startOfDay(today, std::nullopt, 3, -1);
    // Positions in the combined earlier-then-later sequence, or -1 when unset. They are used only
    // when nothing was repaired, and then each position equals an index into list.
    long first = -1, last = -1;
    std::vector<NoteR> list;
    bool changed = false;

    auto visit = [&](const NoteR& note, long position, bool isLater) {
        // The first to-do dated today or later; it can come from the earlier part, since that part
        // reaches up to an hour ago.
        if (first == -1 && note.date() >= today) first = position;
        // Overwritten on each later to-do inside the window, so it ends at the last such one in
        // date order.
        if (isLater && note.date() <= windowEnd) last = position;
        // A to-do whose text is fully checked off but is not marked done gets a detached copy
        // marked done. Its change counter is raised by one so that the stored version is newer,
        // and it is left out of the list.
        if (isTodoAllMarked(note.text()).first) {
            er("containsFinishedWithoutMeta text:" + fnd::u8(note.text()));
            NoteR copy = note.detached();
            copy.setIsDone(true);
            copy.setUpdate(copy.update() + 1);
            rlmAddQueued(isLater ? "doBgUpdateUnfinishedTodos" : "doUpdateUnfinishedTodos", copy,
                         /*touchUpdate=*/false, std::nullopt, /*isFromSyncer=*/false, /*onMain=*/false);
            changed = true;
        } else {
            list.push_back(note);
        }
    };
    long position = 0;
    for (const auto& note : earlier) visit(note, position++, false);
    for (const auto& note : later) visit(note, position++, true);

    if (changed) {
        // Publish once the repaired notes are stored: the re-run finds them done.
        const std::string again = src + " after correct finished meta";
        // After half a second on the main queue, the re-run moves to the background with the
        // source extended, by which time the queued writes can mark those to-dos done.
        delay(0.5, dispatch::Queue::main(), [again] { toBg([again] { doUpdateUnfinishedTodos(again); }); });
        return;
    }

    // Notifications: start from none pending, then schedule the overdue repeating to-dos and
    // the future ones within the budget.
    pendingNotifCount = 0;
    notif::NotificationCenter::current().removeAllPendingNotificationRequests();
    int overdue = 0;
    long future = -1;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const NoteR& note = list[k];
        // Overdue means before now, so it includes to-dos from the last hour in the later part.
        // Among them, only repeating rules that don't start with ":||: " are scheduled, the same
        // test as repeatingDuePredicate.
        if (note.date() < now) {
            ++overdue;
            const std::u16string rule = trimmed(note.repeatRule());
            if (!rule.empty() && !rule.starts_with(u":||: ")) scheduleTodoNotif(note);
        } else {
            // The index of the first to-do at or after now, or -1; it seeds both ends of the fill
            // walk below.
            if (future == -1) future = static_cast<long>(k);
            // Future to-dos are scheduled only while fewer than 64 requests are counted, that is,
            // while the count is at most 63.
            if (pendingNotifCount <= kNotifBudget - 1) scheduleTodoNotif(note);
        }
    }

    // Rows: today to the day after tomorrow, then earlier ones newest first, then later ones;
    // then the remaining ones nearest to now up to the last slot.
    std::map<std::string, fnd::ValueDict> rows;
    int rowCount = 0;
    std::set<std::string> taken;
    const long count = static_cast<long>(list.size());
    // An index outside the list is logged and skipped, not used.
    auto inList = [&](long k) {
        if (k >= 0 && k < count) return true;
        er("Expect rlmTodo at " + std::to_string(k) + " count:" + std::to_string(count));
        return false;
    };
    auto add = [&](const NoteR& note) {
        rows[indexedKey(keyUnfinishedTodoPrefix, rowCount)] = todoRow(note).encode();
        ++rowCount;
    };
    auto addTaken = [&](long k) {
        if (!inList(k)) return;
        add(list[k]);
        taken.insert(list[k].id());
    };
    // The window blocks stop at maxWidgetItemCount - 1 rows, and the fill loop adds one more. With
    // a maximum of 8, for example, the blocks add up to 7 rows and the fill loop brings the total
    // to 8.
    const int stepLimit = maxWidgetItemCount - 1;
    // Example: positions 0 last week, 1 yesterday, 2 today, 3 tomorrow, 4 next week gives first 2
    // and last 3. The rows are 2 and 3, then 1 from the backward walk, which stops at 1, then 4,
    // and finally 0 from the fill loop.
    if (first >= 0 && first <= last) {
        for (long k = first; k <= last; ++k) {
            addTaken(k);
            if (rowCount >= stepLimit) break;
        }
        if (first >= 2)
            for (long k = first - 1; k >= 1 && rowCount < stepLimit; --k) addTaken(k);
        for (long k = last + 1; k < count && rowCount < stepLimit; ++k) addTaken(k);
    }

    // The backward walk starts just before the first future to-do, or at the end of the list
    // when none lies ahead (the to-dos of the last hour are past too).
    long back = future >= 0 ? future - 1 : count - 1;
    long fwd = future;
    // Each side skips ids already taken, and the nearer of the two to now is added. With now at
    // 12:00, a forward to-do at 13:00 (3600 s) beats a backward one at 10:30 (5400 s), and ties go
    // backward. Since back starts below fwd and each moves away after adding, no row repeats.
    while (rowCount <= stepLimit) {
        if (fwd >= 0)
            while (fwd < count && taken.contains(list[fwd].id())) ++fwd;
        if (back >= 0)
            while (back >= 0 && taken.contains(list[back].id())) --back;
        const bool hasFwd = fwd >= 0 && fwd < count;
        const bool hasBack = back >= 0;
        if (!hasFwd && !hasBack) break;
        bool takeFwd = hasFwd;
        if (hasFwd && hasBack)
            takeFwd = list[fwd].date().timeIntervalSince(now) < now.timeIntervalSince(list[back].date());
        if (takeFwd)
            add(list[fwd++]);
        else
            add(list[back--]);
    }

    saveWidgetItems(rows, keyUnfinishedTodoPrefix);
    stampWidgetUpdate(keyUnfinishedTodosUpdate);
    updateDueTodoCount(overdue);

    const fnd::Date todayEnd = startOfDay(today, std::nullopt, 1, -1);
    const fnd::Date tomorrow = startOfDay(today, std::nullopt, 1, 0);
    const fnd::Date tomorrowEnd = startOfDay(today, std::nullopt, 2, -1);
    // These bounds exclude the start and include the end, so a to-do is counted when it lies after
    // today's start and no later than todayEnd.
    setInGroup(keyTdyTodoCount, fnd::Value(countNotes(rlm, todoPredicate(TodoState::unfinished, today, todayEnd))));
    setInGroup(keyTmrTodoCount,
               fnd::Value(countNotes(rlm, todoPredicate(TodoState::unfinished, tomorrow, tomorrowEnd))));

    widgetCenter().reloadTimelines(widgetKindTodos);
    widgetCenter().reloadTimelines(widgetKindCombined);
}

// ---- Main-thread steps ----

void NotesUtil::saveWidgetItems(const std::map<std::string, fnd::ValueDict>& items, const std::string& prefix) {
    // The items and prefix are captured by copy because the block can run after the caller
    // returns. Only slots 0 to maxWidgetItemCount - 1 are removed before the new keys are set.
    onMain([items, prefix] {
        auto suite = sharedGroupDefaults();
        if (!suite) return;
        for (int i = 0; i < maxWidgetItemCount; ++i) suite->remove(indexedKey(prefix, i));
        for (const auto& [key, dict] : items) suite->set(key, fnd::Value(dict));
    });
}

void NotesUtil::stampWidgetUpdate(const std::string& key) {
    onMain([key] {
        // The stamp is whole seconds since 1970, truncated by nowSecs.
        if (auto suite = sharedGroupDefaults()) suite->set(key, fnd::Value(static_cast<long long>(nowSecs())));
    });
}

// Mirrors the overdue count and the show option into the suite, stores the count as an option only
// when it changed, then sets the badge to the count, or to 0 when due to-dos are hidden or there
// are none.
void NotesUtil::updateDueTodoCount(int count) {
    onMain([count] {
        const bool showDue = isOption(UserSetting::optShowDueTodos);
        if (auto suite = sharedGroupDefaults()) {
            suite->set(keyUnfinishedTodosDueCount, fnd::Value(count));
            suite->set(keyShowDueTodos, fnd::Value(showDue));
        }
        if (static_cast<std::int64_t>(valueForOption(UserSetting::uUnfinishedTodoCount)) != count) {
            setOptionValue(count, UserSetting::uUnfinishedTodoCount, /*isUserAction=*/false);
            // Already on the main thread here, so its onMain block runs inline and reads the count
            // just stored.
            refreshUnfinishedTodoCount();
        }
        if (showDue && count != 0)
            updateAppBadge(count);
        else
            App::setBadge(0);
    });
}

// Replaces all shortcut items with the single to-do list action. Its subtitle is the localized
// "overdue" word with the count, for example ": 3" after it, and there is no subtitle when the
// count is below 1.
void NotesUtil::refreshUnfinishedTodoCount() {
    onMain([] {
        const auto count = static_cast<std::int64_t>(valueForOption(UserSetting::uUnfinishedTodoCount));
        const std::string forced = stringForOption(UserSetting::forceLocKey);
        std::optional<std::u16string> subtitle;
        if (count >= 1) subtitle = localizedText(forced, "overdue") + u": " + fnd::u16(std::to_string(count));
        ui::ShortcutItem item{kTodoListShortcutType, localizedText(forced, "showTodos"), subtitle,
                              kTodoListShortcutIcon, {}};
        ui::Application::shared()->shortcutItems = {item};
    });
}

void NotesUtil::updateBadgeCount(int count) {
    onMain([count] {
        auto app = ui::Application::shared();
        // Written only when it differs from the current badge number.
        if (app->applicationIconBadgeNumber != count) app->applicationIconBadgeNumber = count;
    });
}

}  // namespace zendle
