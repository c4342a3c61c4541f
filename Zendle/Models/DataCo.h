// The timeline's window over the note store: the live result set of every note not marked
// deleted (date, title, text, all descending), an optional filtered set, lazy loading of rows,
// lookups between rows, ids and notes, day-range queries, and the user's deletion and
// restoring of notes.
//
// All state belongs to the main thread; the result sets are opened there and never leave it.
// Called on another thread, the counting reads answer the last counts taken on the main
// thread and the other reads answer nothing. reload and setFilter hop to the main thread by
// themselves. Notes handed out are managed snapshots (valid on the main thread) or detached
// copies (free to cross threads).
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Zendle/Models/Records.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Predicate.h"
#include "platform/objectstore/ObjectStore.h"
#include "platform/ui/IndexPath.h"

namespace zendle {

class DataCo {
public:
    // The process-wide instance, created on first use.
    static DataCo& shared();
    // Tests: drops the instance (its result sets and counts); the next shared() makes a fresh
    // one. Only while no other thread uses DataCo.
    static void resetForTesting();

    DataCo(const DataCo&) = delete;
    DataCo& operator=(const DataCo&) = delete;

    // ---- Loading state ----
    const int lazyLoadThreshold = 30;  // rows from the loaded end that trigger a load step
    const int lazyLoadUnit = 90;       // rows added by one load step

    int lazyLoadTotal() const { return lazyLoadTotal_; }
    int filterLazyLoadTotal() const { return filterLazyLoadTotal_; }
    // The timeline raises a total before it scrolls to a far row; totals never shrink, so a
    // lower value is ignored.
    void setLazyLoadTotal(int total);
    void setFilterLazyLoadTotal(int total);
    int maxSeenIdx() const { return maxSeenIdx_; }
    int filterMaxSeenIdx() const { return filterMaxSeenIdx_; }

    // Read once when the instance is made (the setting "reverseTimelineOrder").
    bool isReverseTimelineOrder() const { return isReverseTimelineOrder_; }
    // Tests and the timeline's own tests: the order without the setting.
    void setReverseTimelineOrderForTesting(bool reverse) { isReverseTimelineOrder_ = reverse; }

    int lastNoteCount() const { return lastNoteCount_; }
    int lastFilterCount() const { return lastFilterCount_; }

    // ---- The result sets (main thread) ----
    const std::optional<odb::Results>& results() const { return results_; }
    const std::optional<odb::Results>& filterResults() const { return filterResults_; }
    // The set the timeline shows and observes: filterResults when present, else results.
    std::optional<odb::Results> currentResults() const;
    const fnd::PredicatePtr& filterPred() const { return filterPred_; }
    const std::vector<NoteR>& filteredNotes() const { return filteredNotes_; }

    // ---- Reads ----
    int count();
    int totalCount();
    int lazyLoadCount();
    // The result position of a row in reverse order (the caller decides whether reverse
    // order is on).
    int reverseIdx(int row);
    // The note of a row: a detached copy with `copy`, else a managed snapshot.
    std::optional<NoteR> at(int row, bool copy);
    std::optional<std::pair<NoteR, int>> atOrId(std::optional<int> row, const std::string& id);
    std::optional<std::pair<NoteR, ui::IndexPath>> noteAndIndexPath(std::optional<ui::IndexPath> indexPath,
                                                                   const std::string& id);
    std::optional<int> indexOfNote(const std::string& id, std::optional<int> hint = std::nullopt);
    std::optional<std::pair<NoteR, int>> noteById(const std::string& id);
    // The result position (never mapped by the reversal) of the note with exactly this id.
    std::optional<int> idx(const std::string& id);
    // The live notes of the days from `from` (default now) to the end of the day of `to`
    // (default: of `from`), earliest first, narrowed by `pred`; the set belongs to the calling
    // thread. None when the store cannot be opened.
    std::optional<odb::Results> notesInRange(std::optional<fnd::Date> from, std::optional<fnd::Date> to,
                                             fnd::PredicatePtr pred = nullptr);
    std::vector<NoteR> detachedNotesInRange(std::optional<fnd::Date> from, std::optional<fnd::Date> to,
                                            fnd::PredicatePtr pred = nullptr);

    // ---- Changes and loading ----
    // True when it raised the loaded total of the current set (the timeline inserts rows).
    bool checkLazyLoad(int seenIdx);
    // Loads results unless a positive note count was recorded; on the main thread.
    void reload(const std::string& src);
    // Sets, replaces or clears the filter; on the main thread.
    void setFilter(fnd::PredicatePtr pred, bool force = false);

    // ---- Deletion and restore (DataCo+Delete.cpp) ----
    // Removes the stored note with the note's id (isMark: marks it deleted), then runs the
    // follow-ups of a calendar or to-do note. True when the note was found. Main thread; the
    // note is read after the removal, so pass a detached copy.
    bool deleteNote(const std::string& src, const NoteR& note, bool isMark, bool isFromSyncer);
    // Clears the deletion mark of a marked note (written from the background queue).
    void restore(const std::string& id);
    // After a calendar note's event was removed: asks about a calendar not chosen for sync,
    // else runs the spam check with the event deletion's flag.
    void checkDeletedEventCal(bool flag, const NoteR& note);

private:
    DataCo();

    void doReload(const std::string& src);
    void doSetFilter(fnd::PredicatePtr pred, bool force);
    // The position in `set` of the note whose id matches `id` ignoring case; none when absent.
    std::optional<int> positionMatching(const odb::Results& set, const std::string& id) const;
    // A result position turned into a row of the current order.
    int rowForPosition(int position);
    std::atomic<int>& currentLoadedTotal();
    int& currentMaxSeen();

    std::atomic<int> lazyLoadTotal_{90};
    std::atomic<int> filterLazyLoadTotal_{90};
    int maxSeenIdx_ = 0;
    int filterMaxSeenIdx_ = 0;
    std::optional<odb::Results> results_;
    std::optional<odb::Results> filterResults_;
    std::vector<NoteR> filteredNotes_;
    fnd::PredicatePtr filterPred_;
    std::atomic<bool> hasFilter_{false};  // filterPred_ set, readable off the main thread
    bool isReverseTimelineOrder_ = false;
    std::atomic<int> lastNoteCount_{0};
    std::atomic<int> lastFilterCount_{0};
};

}  // namespace zendle
