// Note utilities: the upkeep of the note store, shared note look-ups, and the publication of
// widget rows and counts. Class-level operations only; the one state of its own is the pending
// to-do publication.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Zendle/Models/Records.h"
#include "Zendle/Utils/Queues.h"
#include "platform/foundation/Value.h"
#include "platform/objectstore/ObjectStore.h"

namespace zendle {

class NotesUtil {
public:
    NotesUtil() = delete;

    // ---- Maintenance (NotesUtil+Maintenance.cpp) ----
    static void bgDelete30DayMarkedNotes();
    static void bgDeleteAllMarkedNotes();
    static void bgCheckCorrectTodoAllMarkedMetas();
    static void bgSweepAdjacentDupeNotes(int lookbehindMonths);
    static void checkSpamCalEvents(const NoteObj& note, bool onlyEarlier);
    static void deleteSpamCalEvents(const std::vector<NoteR>& notes);
    static void removeCalEventsFromCalTitles(const std::vector<std::u16string>& titles);
    static void updateNoteCount(const std::function<void(const odb::Results&)>& completion);
    static void syncCandidateNotes(bool all, const std::function<void(const odb::Results&)>& completion);
    static std::optional<NoteR> firstMultiDayCalEvent(const std::u16string& text);
    // (starred, message): the note's date may change in place; the caller writes it.
    static std::pair<bool, std::optional<std::u16string>> toggleTodoStar(NoteObj& note);

    // ---- Widget publishing (NotesUtil+Widget.cpp) ----
    static std::optional<CancelBlock> pendingTodosUpdate();
    static void setPendingTodosUpdate(std::optional<CancelBlock> cancel);
    static void updateUpcomingCalEvents();
    static void doUpdateUpcomingCalEvents();
    static void updateUnfinishedTodos(const std::string& src);
    static void doUpdateUnfinishedTodos(const std::string& src);
    static void saveWidgetItems(const std::map<std::string, fnd::ValueDict>& items, const std::string& prefix);
    static void stampWidgetUpdate(const std::string& key);
    static void updateDueTodoCount(int count);
    static void refreshUnfinishedTodoCount();
    static void updateBadgeCount(int count);
};

}  // namespace zendle
