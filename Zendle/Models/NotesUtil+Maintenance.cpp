// Upkeep of the note store: purges of notes marked deleted, the to-do done-flag repair, the
// duplicate walk, the spam calendar-event question, the removal of a calendar's notes, the
// note counts and sync listing, and the star toggle of to-dos.
#include <cmath>
#include <memory>
#include <sstream>

#include "Zendle/CalEvent/CalEvent.h"
#include "Zendle/Const/Options.h"
#include "Zendle/Const/UserSetting.h"
#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Helper/Alert.h"
#include "Zendle/Models/NotesUtil.h"
#include "Zendle/Models/Predicates.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/RlmWrite.h"
#include "Zendle/Repeater/Repeater.h"
#include "Zendle/Syncer/Syncer.h"
#include "Zendle/Utils/Helpers.h"
#include "Zendle/Utils/Loc.h"
#include "Zendle/Utils/Notif.h"
#include "Zendle/Utils/NotifNames.h"
#include "Zendle/Utils/Queues.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/Text.h"

namespace zendle {

namespace {

using fnd::Predicate;
using fnd::Value;

// Dates this many seconds apart still count as the same in the duplicate walk.
constexpr double kDupeToleranceSecs = 30;
constexpr std::size_t kDupeWalkBudget = 9000;
// Shorter calendar texts are never checked for spam; at least 51 code units are needed.
constexpr std::size_t kSpamMinTextLength = 51;  // UTF-16 code units
constexpr std::size_t kSpamMinOccurrences = 3;
// Seconds between the staggered deletions of removeCalEventsFromCalTitles.
constexpr double kCalTitleRemovalStep = 0.5;
// 28 days (28 × 86,400 s). Calendar notes dated further ahead are left out of the sync candidates.
constexpr double kSyncHorizonSecs = 2419200;

// Oldest first, with ties broken by title and then text, so notes with equal content and close
// dates sit next to each other for the adjacent walk.
std::vector<odb::SortKey> dateAscendingKeys() {
    return {{"date", true}, {"title", false}, {"text", false}};
}

// Managed snapshots of every result, taken before any of them is deleted (live results
// re-query after each commit).
std::vector<NoteR> snapshot(const odb::Results& results) {
    std::vector<NoteR> out;
    const std::size_t n = results.count();
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(NoteR::fromObject(results[i]));
    return out;
}

// Takes the snapshot first, then deletes each note with the same store handle. Does nothing when
// genRlm gives none.
void deleteMarkedNotes(const fnd::PredicatePtr& predicate, const std::string& src) {
    auto rlm = genRlm();
    if (!rlm) return;
    const auto notes = snapshot(rlmNotes(rlm).filter(predicate));
    for (const auto& note : notes) rlmDeleteNote(src, note, rlm, false);
}

// The fields of isSameNoteContent that cost nothing to compare; the text comparison (mark lines
// removed) is only worth running when all of them agree.
bool mayBeSameContent(const NoteR& a, const NoteR& b, double tolerance) {
    // Cheap checks joined by &&, so the first field that differs ends the test. The date and end
    // date must each differ by less than the tolerance.
    return a.type() == b.type() && a.title() == b.title() && a.mediaIDs() == b.mediaIDs() && a.tags() == b.tags() &&
           a.meta() == b.meta() && a.fontSize() == b.fontSize() && a.repeatRule() == b.repeatRule() &&
           std::fabs(a.date().timeIntervalSince(b.date())) < tolerance &&
           std::fabs(a.endDate().timeIntervalSince(b.endDate())) < tolerance;
}

void postNoteCount(std::size_t count) {
    postNotif(notifNoteCountUpdated, std::make_shared<int>(static_cast<int>(count)));
}

}  // namespace

void NotesUtil::bgDelete30DayMarkedNotes() {
    // One calendar month before now, in whole seconds, rather than a fixed 30 days. Marked notes
    // deleted before this moment are purged.
    const std::int64_t limit = wholeSecs(dateByAddingMonths(fnd::Date::now(), -1));
    deleteMarkedNotes(andPred({markedDeletedPredicate(), deletedBeforePredicate(fnd::Date{static_cast<double>(limit)})}),
                      "bgDelete30DayMarkedNotes");
}

// Purges every marked note, whatever its delete date.
void NotesUtil::bgDeleteAllMarkedNotes() { deleteMarkedNotes(markedDeletedPredicate(), "bgDeleteAllMarkedNotes"); }

void NotesUtil::bgCheckCorrectTodoAllMarkedMetas() {
    auto rlm = genRlm();
    if (!rlm) return;
    const auto todos = rlmNotes(rlm).filter(
        andPred({Predicate::parse("(type = %@)", {Value(NoteType::todo)}), notDeletedPredicate()}));
    for (const auto& note : snapshot(todos)) {
        const bool all = isTodoAllMarked(note.text()).first;
        const bool done = note.isDone();
        // A to-do is repaired only when its done flag disagrees with whether all of its items are
        // marked.
        if (done == all) continue;
        NoteR copy = note.detached();
        if (done) {
            er("rlmTodo:" + fnd::u8(note.text()) + " isDone but should not", VeskErrorDomain::todo);
            copy.setIsDone(false);
        } else {
            er("rlmTodo:" + fnd::u8(note.text()) + " !isDone but should be allMarked", VeskErrorDomain::todo);
            copy.setIsDone(true);
        }
        std::u16string meta = fnd::u16(copy.meta());
        commaRemove(meta, u"todoAllChecked");
        copy.setMeta(fnd::u8(meta));
        // Raises the update stamp by one, so the corrected copy is newer than the stored note.
        copy.setUpdate(copy.update() + 1);
        toBg([copy]() mutable { _rlmAdd("bgCheckCorrectTodoAllMarkedMetas", copy, false, std::nullopt, false); });
    }
}

void NotesUtil::bgSweepAdjacentDupeNotes(int lookbehindMonths) {
    const fnd::Date now = fnd::Date::now();
    // The window runs from lookbehindMonths back to one month ahead.
    const fnd::Date from = dateByAddingMonths(now, -lookbehindMonths);
    const fnd::Date to = dateByAddingMonths(now, 1);
    auto rlm = genRlm();
    if (!rlm) return;
    const auto results =
        rlmNotes(rlm)
            .filter(andPred({Predicate::parse("((date >= %@) AND (date <= %@))", {dateArg(from), dateArg(to)}),
                             notDeletedPredicate()}))
            .sorted(dateAscendingKeys());
    std::vector<NoteR> dupes;
    std::optional<NoteR> prev;
    const std::size_t n = results.count();
    for (std::size_t i = 0; i < n; ++i) {
        // Caps the walk at kDupeWalkBudget notes and reports once when the cap is reached.
        if (i >= kDupeWalkBudget) {
            er("too many dupes", VeskErrorDomain::dupe);
            break;
        }
        NoteR note = NoteR::fromObject(results[i]).detached();
        // Each note is compared only with the one before it in sort order. The earlier note of a
        // matching pair goes into dupes.
        if (prev && mayBeSameContent(*prev, note, kDupeToleranceSecs) &&
            isSameNoteContent(*prev, note, kDupeToleranceSecs)) {
            er("bgSweepAdjacentDupeNotes dupe prevNote:" + prev->description() + " note:" + note.description(),
               VeskErrorDomain::dupe);
            dupes.push_back(*prev);
        }
        // Every note becomes prev, so in a run of three equal notes the first two are recorded.
        prev = std::move(note);
    }
    // Duplicates are only reported; none is deleted here.
    if (!dupes.empty())
        er("bgSweepAdjacentDupeNotes dupeCount:" + std::to_string(dupes.size()), VeskErrorDomain::dupe);
}

void NotesUtil::checkSpamCalEvents(const NoteObj& note, bool onlyEarlier) {
    if (note.type() != NoteType::calendar || note.text().size() < kSpamMinTextLength) return;
    auto rlm = genRlm();
    if (!rlm) return;
    std::vector<fnd::PredicatePtr> parts{Predicate::parse("(type = %@)", {Value(NoteType::calendar)}),
                                         Predicate::parse("text CONTAINS %@", {Value(note.text())}),
                                         notDeletedPredicate()};
    // Without onlyEarlier, the note itself, if stored, contains its own text and is counted. With
    // onlyEarlier, only notes dated before it are counted.
    if (onlyEarlier) parts.push_back(Predicate::parse("date < %@", {dateArg(note.date())}));
    const auto results = rlmNotes(rlm).filter(andPred(std::move(parts)));
    if (results.count() < kSpamMinOccurrences) return;
    // The Yes action captures detached copies, so the deletion works on these copies and not on
    // live results.
    std::vector<NoteR> copies = detachedNotes(std::nullopt, results);

    const std::string lang = stringForOption(forceLocKey);
    const std::u16string sp = localizedText(lang, "sp");
    const std::u16string msg = localizedText(lang, "DeleteAllSpamOccurrences") + localizedText(lang, "ThereAre") + sp +
                               fnd::u16(std::to_string(copies.size())) + sp + localizedText(lang, "entries");
    showConfirm(localizedText(lang, "LooksLikeSpamEvent"), msg, false, localizedText(lang, "No"),
                localizedText(lang, "Yes"), nullptr, [copies] { deleteSpamCalEvents(copies); });
}

void NotesUtil::deleteSpamCalEvents(const std::vector<NoteR>& notes) {
    // For each note, in order on the background queue, the local note is deleted and its calendar
    // event updated; one refetch notice follows them all.
    toBg([notes] {
        for (const auto& note : notes) {
            deleteLocalNote(note.id(), "duplicate cal", false);
            CalendarService::shared().updateCalEventForNote(note, true, nullptr);
        }
        postNotif(notifRefetchData);
    });
}

void NotesUtil::removeCalEventsFromCalTitles(const std::vector<std::u16string>& titles) {
    std::size_t n = 0;
    if (auto rlm = genRlm()) {
        const auto results = rlmNotes(rlm).filter(andPred({calendarTitlesPredicate(titles), notDeletedPredicate()}));
        n = results.count();
        // Deletion k runs k × 0.5 s later on the background queue, using the id read now.
        for (std::size_t k = 0; k < n; ++k) {
            const std::string id = NoteR::fromObject(results[k]).id();
            delay(kCalTitleRemovalStep * static_cast<double>(k), bgQueue(),
                  [id] { deleteLocalNote(id, "removeCalEventsFromCalTitles", false); });
        }
    }
    // The refetch comes one step after the last deletion: with n = 3, deletions run at 0, 0.5 and
    // 1 s and the refetch at 2 s. With no store or no notes it still posts, at 0.5 s.
    delay(kCalTitleRemovalStep * static_cast<double>(n) + kCalTitleRemovalStep, bgQueue(),
          [] { postNotif(notifRefetchData); });
}

void NotesUtil::updateNoteCount(const std::function<void(const odb::Results&)>& completion) {
    auto rlm = genRlm();
    if (!rlm) return;
    const auto results = rlmNotes(rlm).filter(notDeletedPredicate()).sorted(timelineSortKeys());
    postNoteCount(results.count());
    if (completion) completion(results);
}

void NotesUtil::syncCandidateNotes(bool all, const std::function<void(const odb::Results&)>& completion) {
    auto rlm = genRlm();
    if (!rlm) return;
    // Leaves out calendar notes dated after now plus kSyncHorizonSecs; every other note passes.
    auto notFarCalendar = Predicate::parse("NOT (date > %@ AND type = 'calendar')",
                                           {dateArg(fnd::Date::now().addingSeconds(kSyncHorizonSecs))});
    odb::Results results = rlmNotes(rlm);
    // When all is set, every note within the horizon is listed with no deleted filter, and its
    // count is posted. Otherwise only notes with an update greater than updateToIce are listed.
    if (all) {
        results = results.filter(notFarCalendar);
        postNoteCount(results.count());
    } else {
        results = results.filter(andPred(
            {Predicate::parse("update > %d", {Value(Syncer::shared().updateToIce())}), std::move(notFarCalendar)}));
    }
    results = results.sorted(timelineSortKeys());
    if (completion) completion(results);
}

std::optional<NoteR> NotesUtil::firstMultiDayCalEvent(const std::u16string& text) {
    auto rlm = genRlm();
    if (!rlm) return std::nullopt;
    const auto results = rlmNotes(rlm).filter(andPred({multiDayFirstPredicate(text), notDeletedPredicate()}));
    const std::size_t n = results.count();
    // Any count other than exactly one is reported with every id found.
    if (n != 1) {
        std::ostringstream desc;
        desc << "Results<NoteR> (" << n << ")";
        for (std::size_t i = 0; i < n; ++i) desc << (i ? ", " : " ") << NoteR::fromObject(results[i]).id();
        er("expect 1 but got " + desc.str(), VeskErrorDomain::calendar);
    }
    // With several matches, the first in result order is returned.
    if (n == 0) return std::nullopt;
    return NoteR::fromObject(results[0]).detached();
}

std::pair<bool, std::optional<std::u16string>> NotesUtil::toggleTodoStar(NoteObj& note) {
    // A starred to-do is recognized when its id appears anywhere in the stored option text.
    // Toggling unstars it and restores its original date when unstar returns one.
    if (stringForOption(UserSetting::starredIdToOriginalDates).find(note.id()) != std::string::npos) {
        if (auto original = unstar(note.id())) note.setDate(fnd::Date{static_cast<double>(*original)});
        return {false, std::nullopt};
    }
    // Only a to-do that is not done and has unmarked items can be starred. Its current date is
    // saved in whole seconds before the date moves.
    if (!note.isDone() && !isTodoAllMarked(note.text()).first) {
        star(note.id(), wholeSecs(note.date()));
        const fnd::Date today = startOfDay(fnd::Date::now());
        if (auto due = Repeater::dueStarredDate(note, today, components(today))) note.setDate(*due);
        return {true, std::nullopt};
    }
    // Otherwise nothing changes, and the message says why.
    return {false, loc("CanOnlyStarUnfinishedTodo")};
}

}  // namespace zendle
