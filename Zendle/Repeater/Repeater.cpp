/*
 * Advances repeating to-do notes and starred notes that have fallen behind the current day,
 * working on detached copies and queuing their writes. Cycle stepping goes through repeatModeFor
 * and nextCycleDate, which parse the note's rule. updateIfDue walks cycles forward, folds the
 * ending cycle into the meta through the repeat model and unchecks lines through resetNoteStatus.
 * The passes then raise each copy's update stamp and hand it to queueWrite. A process-wide hook,
 * installed with setClearCache and guarded by a mutex, is posted to the main thread for changed
 * notes.
 */
#include "Zendle/Repeater/Repeater.h"

#include <mutex>
#include <utility>

#include "Zendle/Const/UserSetting.h"
#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Models/NotesUtil.h"
#include "Zendle/Models/Predicates.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/RlmWrite.h"
#include "Zendle/Repeater/RepeatModel.h"
#include "Zendle/Utils/Queues.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/Predicate.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Value.h"

namespace zendle {
namespace {

// Writes a changed copy on the background queue, after the running pass. The copy's stamp was
// raised by one, which puts it above the stored note's; it is passed as the override as well,
// because the store hands a write to cloud sync only when it is touched or given a stamp, and
// the other devices are to see the move.
void queueWrite(const std::string& src, NoteR copy) {
    const std::int64_t stamp = copy.update();
    rlmAddQueued(src, std::move(copy), false, stamp, false, false);
}

// The repeating pass's day starts 3 h after the start of the calendar day; kDay is added to that
// to get the next check start.
constexpr double kCheckHour = 3 * 3600.0;
constexpr double kDay = 86400.0;

std::mutex& clearCacheMutex() {
    static std::mutex m;
    return m;
}
std::function<void(const std::string&)>& clearCacheHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

// The hook is copied under the lock and run outside it, so setClearCache can replace it while a
// call is queued; the posted copy keeps the old hook alive.
void clearCache(const std::string& noteID) {
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(clearCacheMutex());
        hook = clearCacheHook();
    }
    if (!hook) return;
    toMain(false, [hook = std::move(hook), noteID] { hook(noteID); });
}

bool holds(const std::vector<RepeatCycle>& cycles, RepeatCycle c) {
    for (auto x : cycles)
        if (x == c) return true;
    return false;
}

}  // namespace

RepeatMode repeatModeFor(std::u16string_view repeatRule) {
    const auto cycles = parseRepeatRule(repeatRule);
    // Same precedence as composeRepeatRule: monthly, then weekly, then day cycles.
    if (holds(cycles, RepeatCycle::monthly)) return RepeatMode::monthly;
    if (holds(cycles, RepeatCycle::weekly)) return RepeatMode::weekly;
    return RepeatMode::weekday;
}

fnd::Date nextCycleDate(fnd::Date date, RepeatMode repeatMode, std::u16string_view repeatRule) {
    switch (repeatMode) {
        case RepeatMode::monthly:
            return dateByAddingMonths(date, 1);
        case RepeatMode::weekly:
            return dateByAddingDays(date, 7);
        case RepeatMode::weekday:
            break;
    }
    // Sunday-first weekday (1 to 7) turned into Monday 1 to Sunday 7.
    const int sundayFirst = cal().component(fnd::UnitWeekday, date).value_or(1);
    // A missing weekday component counts as Sunday. Worked example: a Wednesday is 4 Sunday-first,
    // giving today 3; rule "mon,fri" gives mon 1 - 3 = -2 → 5 and fri 5 - 3 = 2, so the date moves
    // 2 days.
    const int today = sundayFirst == 1 ? 7 : sundayFirst - 1;
    int minDist = -1;
    for (auto cycle : parseRepeatRule(repeatRule)) {
        auto day = weekdayNumber(cycle);
        if (!day) continue;
        int dist = *day - today;
        // A zero distance becomes 7, so the result is strictly after date; rule "wed" on a
        // Wednesday moves a full week.
        if (dist <= 0) dist += 7;
        if (minDist < 0 || dist < minDist) minDist = dist;
    }
    if (minDist < 0) {
        er("minDist:" + std::to_string(minDist));
        return date;
    }
    return dateByAddingDays(date, minDist);
}

std::optional<NoteR> updateIfDue(const NoteR& note, fnd::Date nextCheckDayStart) {
    // A note dated at or after the next check start is not touched at all.
    if (!(note.date() < nextCheckDayStart)) return std::nullopt;
    const std::u16string& rule = note.repeatRule();
    const RepeatMode mode = repeatModeFor(rule);
    fnd::Date cur = nextCycleDate(note.date(), mode, rule);
    if (!(cur < nextCheckDayStart)) return std::nullopt;  // the note's own cycle is still current

    fnd::Date next = nextCycleDate(cur, mode, rule);
    // Example: a weekly note dated 10 days before nextCheckDayStart gives cur = +7 and next = +14,
    // which is not before it, so the loop never runs and the copy lands at +7.
    for (int step = 0; step < maxCycleSteps && next < nextCheckDayStart; ++step) {
        cur = next;
        next = nextCycleDate(cur, mode, rule);
    }

    NoteR copy = note.detached();
    // The meta is recomputed from the copy's text before resetNoteStatus unchecks it, because
    // composeAfterCycle counts the done lines of the ending cycle; in the other order every cycle
    // would record nothing done.
    if (!(next < nextCheckDayStart)) {
        copy.setRepeatMeta(composeAfterCycle(copy));
        resetNoteStatus(copy);
        copy.setDate(cur);
        clearCache(note.id());
        return copy;
    }
    // The steps ran out before reaching the present (a rule that does not move the date, or a
    // note left far behind): the note is paused rather than advanced part of the way.
    er("Todo due but 100 cycle not past now, so pausing it. " + copy.description());
    copy.setRepeatRule(std::u16string(repeatPauseMarker) + copy.repeatRule());
    return copy;
}

void resetNoteStatus(NoteR& note) {
    if (note.type() != NoteType::todo) {
        er("Unexpected note:" + note.description());
        return;
    }
    std::u16string text = note.text();
    // Each mark is replaced throughout the whole text, not only at line starts.
    for (std::u16string_view mark : {u"[v]", u"[x]", u"[-]"}) text = replaceAll(text, mark, u"[ ]");
    note.setText(std::move(text));
    setNoteDone(&note, false);
}

bool Repeater::inBgUpdateDuedRepeatingNotes(fnd::Date now) {
    // startOfDay with a 3 h offset gives the check start that selects candidates; notes are then
    // advanced against the start of the next check day, 24 h later.
    const fnd::Date checkStart = startOfDay(now, std::nullopt, 0, kCheckHour);
    const fnd::Date nextCheckStart = checkStart.addingSeconds(kDay);

    rlmConfigSchemaVer(false);
    auto rlm = genRlm();
    if (!rlm) return false;
    // The candidates are detached so they can be changed away from the store's live objects before
    // the writes are queued.
    const auto candidates = detachedNotes(
        std::nullopt, rlmNotes(rlm).filter(repeatingDuePredicate(checkStart)).filter(notDeletedPredicate()));
    if (candidates.empty()) return false;

    bool changed = false;
    for (const auto& note : candidates) {
        auto copy = updateIfDue(note, nextCheckStart);
        if (!copy) continue;
        clearCache(copy->id());
        // Raising the stamp by one puts it above the stored note's; queueWrite then also passes it
        // as the override.
        copy->setUpdate(copy->update() + 1);
        // A note without a series id starts its series with its own id, so later cycles share it.
        if (copy->seriesID().empty()) copy->setSeriesID(copy->id());
        queueWrite("inBgUpdateDuedRepeatingNotes", std::move(*copy));
        changed = true;
    }
    if (!changed) return false;

    // A pending to-do update already set is invoked before a new one, delayed 0.02 s on the
    // background queue, replaces it.
    if (auto pending = NotesUtil::pendingTodosUpdate(); pending && *pending) (*pending)();
    NotesUtil::setPendingTodosUpdate(
        delay(0.02, bgQueue(), [] { NotesUtil::updateUnfinishedTodos("inBgUpdateDuedRepeatingNotes"); }));
    return true;
}

std::optional<fnd::Date> Repeater::dueStarredDate(const NoteObj& note, fnd::Date todayStart,
                                                  const fnd::DateComponents& todayComps) {
    fnd::DateComponents due = todayComps;
    due.second = 0;
    // Only notes dated before today's start move; a note dated today or later gives none.
    if (!(note.date() < todayStart)) return std::nullopt;
    const fnd::DateComponents noteComps = components(note.date());
    due.hour = noteComps.hour;
    due.minute = noteComps.minute;
    // Today's components with the note's hour and minute: a note from yesterday at 09:30 becomes
    // today at 09:30:00.
    if (auto date = cal().date(due)) return date;
    er();
    return std::nullopt;
}

bool Repeater::updateDuedStarredNotes(fnd::Date now) {
    const auto starred = starredIdToOriginalDateMap();
    if (starred.empty()) return false;
    fnd::ValueArray ids;
    // The keys of the starred map select the stored notes; deleted ones are filtered out next.
    for (const auto& entry : starred) ids.emplace_back(entry.first);

    auto rlm = genRlm();
    if (!rlm) return false;
    const auto notes = detachedNotes(
        std::nullopt,
        rlmNotes(rlm).filter(fnd::Predicate::parse("id IN %@", {fnd::Value(std::move(ids))})).filter(notDeletedPredicate()));
    if (notes.empty()) return false;

    const fnd::Date dayStart = startOfDay(now);
    bool changed = false;
    for (const auto& note : notes) {
        const fnd::DateComponents dayComps = components(dayStart);
        auto newDate = dueStarredDate(note, dayStart, dayComps);
        if (!newDate) continue;
        clearCache(note.id());
        NoteR copy = note.detached();
        copy.setDate(*newDate);
        copy.setUpdate(copy.update() + 1);
        queueWrite("updateDuedStarredNotes", std::move(copy));
        changed = true;
    }
    return changed;
}

// The swap happens under the same mutex that clearCache reads under, so a pass never sees a
// half-replaced hook.
void Repeater::setClearCache(std::function<void(const std::string& noteID)> clearCache) {
    std::lock_guard<std::mutex> lock(clearCacheMutex());
    clearCacheHook() = std::move(clearCache);
}

}  // namespace zendle
