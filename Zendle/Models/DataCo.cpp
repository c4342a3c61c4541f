/*
 * Holds the timeline's note sets on the main thread. doReload opens results_, the notes not marked
 * deleted in timeline order, and doSetFilter narrows it into filterResults_. Every read goes
 * through currentResults, so it sees the filtered set while a filter is on. Row reads map rows to
 * result positions through reverseIdx when reverse order is on, and lazy loading limits how many
 * rows count as loaded. Off the main thread, counts fall back to the atomics recorded by the last
 * main-thread count, and other reads log and answer nothing.
 */
#include "Zendle/Models/DataCo.h"

#include <algorithm>
#include <mutex>

#include "Zendle/Const/Options.h"
#include "Zendle/Const/UserSetting.h"
#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Models/Predicates.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Utils/Notif.h"
#include "Zendle/Utils/NotifNames.h"
#include "Zendle/Utils/ObjcExceptionCatcher.h"
#include "Zendle/Utils/Queues.h"
#include "Zendle/Utils/Report.h"
#include "platform/dispatch/Dispatch.h"

namespace zendle {

namespace {

// This mutex guards both the creation and the reset of the single instance.
std::mutex gSharedMutex;
std::unique_ptr<DataCo> gShared;

bool onMain() { return dispatch::MainLoop::isMainThread(); }

}  // namespace

DataCo& DataCo::shared() {
    std::lock_guard<std::mutex> lock(gSharedMutex);
    if (!gShared) gShared.reset(new DataCo());
    return *gShared;
}

void DataCo::resetForTesting() {
    // Declared before the lock, so the old instance is destroyed only after the lock is released,
    // outside the mutex.
    std::unique_ptr<DataCo> old;
    std::lock_guard<std::mutex> lock(gSharedMutex);
    old = std::move(gShared);
}

DataCo::DataCo() : isReverseTimelineOrder_(isOption(UserSetting::optReverseTimelineOrder)) {}

void DataCo::setLazyLoadTotal(int total) {
    // Totals only grow: with a total of 180, a request for 90 leaves it at 180.
    if (total > lazyLoadTotal_) lazyLoadTotal_ = total;
}

void DataCo::setFilterLazyLoadTotal(int total) {
    if (total > filterLazyLoadTotal_) filterLazyLoadTotal_ = total;
}

std::optional<odb::Results> DataCo::currentResults() const {
    if (filterResults_) return filterResults_;
    return results_;
}

// These return references so callers adjust the counter that belongs to whichever set is current.
std::atomic<int>& DataCo::currentLoadedTotal() { return filterResults_ ? filterLazyLoadTotal_ : lazyLoadTotal_; }
int& DataCo::currentMaxSeen() { return filterResults_ ? filterMaxSeenIdx_ : maxSeenIdx_; }

// ---- Counts ----

int DataCo::count() {
    if (hasFilter_) {
        if (!onMain()) {
            er("filterResults called from non-main thread");
            // Off the main thread, the count recorded by the last main-thread call is used,
            // because the result set may not be touched here.
            return lastFilterCount_;
        }
        // A filter whose set could not be made counts as 0.
        int n = filterResults_ ? static_cast<int>(filterResults_->count()) : 0;
        lastFilterCount_ = n;
        return n;
    }
    return totalCount();
}

int DataCo::totalCount() {
    if (!onMain()) {
        er("totalCount called from non-main thread");
        return lastNoteCount_;
    }
    if (!results_) reload("notesCount 0");
    // When results_ is still absent after reload, the count is 0, and that 0 is recorded.
    int n = results_ ? static_cast<int>(results_->count()) : 0;
    lastNoteCount_ = n;
    return n;
}

int DataCo::lazyLoadCount() {
    if (!onMain()) {
        if (hasFilter_) {
            er("lazyLoadCount called from non-main thread");
            // Off the main thread the filtered count cannot be read, so the last recorded one is
            // capped by the loaded total.
            return std::min<int>(lastFilterCount_, filterLazyLoadTotal_);
        }
        return std::min<int>(totalCount(), lazyLoadTotal_);
    }
    int n = count();
    // Caps the count at the rows loaded so far: 500 notes with 90 loaded give 90, and 40 notes
    // give 40.
    return std::min<int>(n, currentLoadedTotal());
}

// ---- Rows and positions ----

int DataCo::reverseIdx(int row) {
    if (!assertOnMain()) {
        er("reverseIdx should be called on main");
        return 0;
    }
    if (!filterPred_ && !results_) {
        reload("reverseIdx " + std::to_string(row));
        er();
        return 0;
    }
    auto set = currentResults();
    if (!set) return 0;
    int n = static_cast<int>(set->count());
    int loaded = currentLoadedTotal();
    // Reversal counts back from the end of the loaded window when the row lies inside it. With 500
    // notes and 90 loaded, row 0 maps to 89 and row 89 to 0. Row 100 uses the full 500 and maps to
    // 399.
    if (loaded > row) n = std::min(n, loaded);
    return n - 1 - row;
}

std::optional<NoteR> DataCo::at(int row, bool copy) {
    if (!assertOnMain()) {
        er("at should be called on main");
        return std::nullopt;
    }
    if (!results_) {
        reload("at()");
        return std::nullopt;
    }
    auto set = currentResults();
    if (!set || row < 0) return std::nullopt;
    int n = static_cast<int>(set->count());
    if (row >= n) return std::nullopt;
    // Rows outside the set were rejected above, but the reversal can still yield a position
    // outside it, so the result is checked again.
    int position = isReverseTimelineOrder_ ? reverseIdx(row) : row;
    if (position < 0 || position >= n) return std::nullopt;
    odb::Object o = (*set)[static_cast<std::size_t>(position)];
    // With copy, a detached note is built from the object's values; without it, the note stays
    // tied to the managed object.
    if (copy) return NoteR::fromValues(o.values());
    return NoteR::fromObject(o);
}

std::optional<std::pair<NoteR, int>> DataCo::atOrId(std::optional<int> row, const std::string& id) {
    if (row) {
        // The row is a fast path only: its note must carry the same id, otherwise the mismatch is
        // logged and the id search decides.
        if (auto note = at(*row, true)) {
            if (note->id() == id) return std::make_pair(std::move(*note), *row);
            er("DataCo atOrId not match - idx:" + std::to_string(*row) + " id:" + id);
        }
    }
    return noteById(id);
}

std::optional<std::pair<NoteR, ui::IndexPath>> DataCo::noteAndIndexPath(std::optional<ui::IndexPath> indexPath,
                                                                       const std::string& id) {
    std::optional<int> row;
    if (indexPath) row = indexPath->item;
    auto found = atOrId(row, id);
    if (!found) return std::nullopt;
    // The row becomes the item of section 0.
    return std::make_pair(std::move(found->first), ui::IndexPath(0, found->second));
}

std::optional<int> DataCo::positionMatching(const odb::Results& set, const std::string& id) const {
    // "id =[c] %@" over the set, tested on each row's primary key alone.
    auto pred = fnd::Predicate::parse("id =[c] %@", {fnd::Value(id)});
    std::size_t n = set.count();
    for (std::size_t i = 0; i < n; ++i) {
        fnd::Value key(set[i].primaryKey());
        // Each row is checked through a resolver that answers only the key "id", so the
        // case-insensitive predicate sees just the primary key. This is a linear scan over the
        // whole set.
        if (pred->evaluate([&](const std::string& k) { return k == "id" ? key : fnd::Value(); }))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

int DataCo::rowForPosition(int position) { return isReverseTimelineOrder_ ? reverseIdx(position) : position; }

std::optional<int> DataCo::indexOfNote(const std::string& id, std::optional<int> hint) {
    if (!assertOnMain()) {
        er("indexOfNote should be called on main");
        return std::nullopt;
    }
    if (hint) {
        // The hint must match the id exactly; the fallback scan matches it ignoring case.
        if (auto note = at(*hint, false); note && note->id() == id) return hint;
    }
    auto set = currentResults();
    if (!set) return std::nullopt;
    auto position = positionMatching(*set, id);
    if (!position) return std::nullopt;
    return rowForPosition(*position);
}

std::optional<std::pair<NoteR, int>> DataCo::noteById(const std::string& id) {
    if (!assertOnMain()) {
        er("noteById should be called on main");
        return std::nullopt;
    }
    // A second attempt is made after a reload, for a set that was missing or did not yet hold the
    // id.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) reload("id not found:" + id);
        auto set = currentResults();
        if (!set) continue;
        auto position = positionMatching(*set, id);
        if (!position) continue;
        // The note comes back as a detached copy together with its row, not its raw position.
        NoteR note = NoteR::fromValues((*set)[static_cast<std::size_t>(*position)].values());
        return std::make_pair(std::move(note), rowForPosition(*position));
    }
    return std::nullopt;
}

std::optional<int> DataCo::idx(const std::string& id) {
    if (!assertOnMain()) {
        er("idx should be called on main");
        return std::nullopt;
    }
    if (filterPred_) {
        std::optional<int> found;
        bool failed = false;
        // Walking the filtered set may throw. In that case the failure is recorded, and the filter
        // is then tested by hand against the unfiltered set.
        ObjcExceptionCatcher::tryCatchFinally(
            [&] {
                if (!filterResults_) return;
                int i = 0;
                for (auto o : *filterResults_) {
                    if (o.primaryKey() == id) {
                        found = i;
                        return;
                    }
                    ++i;
                }
            },
            [&](const fnd::Exception& e) {
                er("idx filterResults.enumerated err: " + e.name() + ": " + e.reason());
                failed = true;
            },
            nullptr);
        if (!failed) return found;
        // The hand-built list is filled only while it is empty; doSetFilter clears it so a new
        // filter rebuilds it.
        if (filteredNotes_.empty() && results_) {
            for (auto o : *results_) {
                auto values = o.values();
                if (filterPred_->evaluate([&](const std::string& k) {
                        auto it = values.find(k);
                        return it == values.end() ? fnd::Value() : it->second;
                    }))
                    filteredNotes_.push_back(NoteR::fromValues(values));
            }
        }
        for (std::size_t i = 0; i < filteredNotes_.size(); ++i)
            if (filteredNotes_[i].id() == id) return static_cast<int>(i);
        return std::nullopt;
    }
    // Unlike the filtered path, this is an exact id match counted in result order.
    if (!results_) return std::nullopt;
    int i = 0;
    for (auto o : *results_) {
        if (o.primaryKey() == id) return i;
        ++i;
    }
    return std::nullopt;
}

// ---- Day ranges ----

std::optional<odb::Results> DataCo::notesInRange(std::optional<fnd::Date> from, std::optional<fnd::Date> to,
                                                 fnd::PredicatePtr pred) {
    fnd::Date start = from ? *from : fnd::Date::now();
    // The end is built from to, or else from the start date; the range begins at the start of the
    // start date's day.
    fnd::Date end = startOfDay(to ? *to : start, std::nullopt, 1, -1);
    auto rlm = genRlm();
    if (!rlm) return std::nullopt;
    auto range = fnd::Predicate::parse("((date >= %@) AND (date <= %@))", {dateArg(startOfDay(start)), dateArg(end)});
    auto set = rlmNotes(rlm)
                   .filter(andPred({range, notDeletedPredicate()}))
                   .sorted({{"date", true}, {"title", false}, {"text", false}});
    if (pred) set = set.filter(pred);
    return set;
}

std::vector<NoteR> DataCo::detachedNotesInRange(std::optional<fnd::Date> from, std::optional<fnd::Date> to,
                                                fnd::PredicatePtr pred) {
    auto set = notesInRange(from, to, std::move(pred));
    // A store that cannot be opened gives an empty list.
    if (!set) return {};
    return detachedNotes(std::nullopt, *set);
}

// ---- Loading and filtering ----

bool DataCo::checkLazyLoad(int seenIdx) {
    if (!assertOnMain()) {
        er("checkLazyLoad should be called on main");
        return false;
    }
    int n = count();
    int p = seenIdx;
    // In reverse order the seen row is turned into a result position before it is compared.
    if (isReverseTimelineOrder_ && currentResults()) p = reverseIdx(seenIdx);
    int& maxSeen = currentMaxSeen();
    maxSeen = std::max(maxSeen, p);
    auto& total = currentLoadedTotal();
    if (total >= n) return false;
    // Loads only when the furthest position seen comes within the threshold of the loaded end.
    // With 500 notes, 90 loaded, a threshold of 30 and a unit of 90, position 60 does not load,
    // while 61 raises the total to min(500, 180) = 180 and returns true.
    if (total - lazyLoadThreshold >= maxSeen) return false;
    total = std::min(n, total + lazyLoadUnit);
    return true;
}

void DataCo::reload(const std::string& src) {
    toMain(false, [src] { DataCo::shared().doReload(src); });
}

void DataCo::doReload(const std::string&) {
    // A positive recorded count means a set was already loaded, so the reload is skipped.
    if (lastNoteCount_ > 0) return;
    auto rlm = genRlm();
    if (!rlm) return;
    results_ = rlmNotes(rlm).filter(notDeletedPredicate()).sorted(timelineSortKeys());
    // The active filter is rebuilt over the new set with force, since its predicate has not
    // changed.
    if (filterPred_) doSetFilter(filterPred_, true);
    int n = static_cast<int>(results_->count());
    lastNoteCount_ = n;
    postNotif(notifNoteCountUpdated, std::make_shared<int>(n));
}

void DataCo::setFilter(fnd::PredicatePtr pred, bool force) {
    toMain(false, [pred = std::move(pred), force] { DataCo::shared().doSetFilter(pred, force); });
}

void DataCo::doSetFilter(fnd::PredicatePtr pred, bool force) {
    // A filter is built from results_, so the unfiltered set is loaded first when it is missing.
    if (!results_) doReload("filter without results");
    if (!force) {
        // Without force, turning off a filter that is already off, or setting an equal predicate,
        // does nothing.
        if (!filterPred_ && !pred) return;
        if (filterPred_ && pred && *filterPred_ == *pred) return;
    }
    if (!pred) {
        filterPred_ = nullptr;
        hasFilter_ = false;
        // Clearing the filter empties its set and cached notes, so reads return to results_.
        filterResults_.reset();
        filteredNotes_.clear();
        postNotif(notifShouldUpdateRlmNotif);
        return;
    }
    filterPred_ = pred;
    hasFilter_ = true;
    if (results_)
        filterResults_ = results_->filter(pred).filter(notDeletedPredicate());
    else
        filterResults_.reset();
    // Drops the notes that idx built by hand, so they are rebuilt for the new filter.
    filteredNotes_.clear();
    postNotif(notifShouldUpdateRlmNotif);
    if (filterResults_) lastFilterCount_ = static_cast<int>(filterResults_->count());
}

}  // namespace zendle
