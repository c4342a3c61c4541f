/*
 * Carries out the user's deletion and restoring of notes in the note store, plus the follow-ups a
 * deletion needs. deleteNote changes the stored note on the main thread. For a calendar note it
 * then sends the event update's completion to checkDeletedEventCal. For a to-do note it schedules
 * a background refresh of unfinished to-dos. restore writes a cleared deletion date from the
 * background queue.
 */
#include <string>

#include "Zendle/CalEvent/CalEvent.h"
#include "Zendle/Helper/Alert.h"
#include "Zendle/Markdown/Mark.h"
#include "Zendle/Models/DataCo.h"
#include "Zendle/Models/NotesUtil.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/RlmWrite.h"
#include "Zendle/Utils/Loc.h"
#include "Zendle/Utils/Queues.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/Text.h"

namespace zendle {

namespace {

// Joins the titles with commas and no trailing separator: {"Home","Work"} gives "Home,Work", and
// an empty list gives an empty string.
std::u16string joinedTitles(const std::vector<std::u16string>& titles) {
    std::u16string out;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        if (i > 0) out += u",";
        out += titles[i];
    }
    return out;
}

}  // namespace

bool DataCo::deleteNote(const std::string& src, const NoteR& note, bool isMark, bool isFromSyncer) {
    if (!assertOnMain()) {
        er("delete src:" + src + " should be called on main");
        return false;
    }
    auto rlm = genRlm();
    auto stored = rlmNote(rlm, note.id());
    // The store's copy, looked up by id, is what changes; an id the store lacks returns false and
    // runs no follow-ups.
    if (!stored) return false;
    if (!isMark) {
        rlmDeleteNote("notes.delete src:" + src, *stored, rlm, isFromSyncer);
    } else {
        if (isFromSyncer) er("shouldn't have both isMark & isFromSyncer");
        markDelete(*stored);
    }
    if (note.type() == NoteType::calendar) {
        // The completion captures a detached copy, which does not depend on the stored note just
        // removed.
        NoteR deleted = note.detached();
        CalendarService::shared().updateCalEventForNote(
            deleted, true, [deleted](bool flag) { DataCo::shared().checkDeletedEventCal(flag, deleted); });
    } else if (note.type() == NoteType::todo) {
        // Before the new handle replaces it, the handle kept by the previous to-do deletion (the
        // one returned by delay below) is called.
        if (auto pending = NotesUtil::pendingTodosUpdate(); pending && *pending) (*pending)();
        auto cancel = delay(0.02, bgQueue(), [] { NotesUtil::updateUnfinishedTodos("delete"); });
        NotesUtil::setPendingTodosUpdate(cancel);
    }
    return true;
}

void DataCo::checkDeletedEventCal(bool flag, const NoteR& note) {
    auto calTitle = markValueInText(Mark::source, note.text());
    // The title comes from the source mark, else the destination mark; a note with neither goes
    // straight to the spam check.
    if (!calTitle) calTitle = markValueInText(Mark::destination, note.text());
    if (calTitle) {
        auto& calendars = CalendarService::shared();
        std::u16string chosen = joinedTitles(calendars.cachedSyncCalTitles()) +
                                joinedTitles(calendars.cachedViewOnlyCalTitles());
        // This is a substring search over both lists, joined with no separator between them, after
        // an "iCloud - " prefix is dropped. A title that is not found asks the user and skips the
        // spam check.
        if (chosen.find(removingPrefix(*calTitle, u"iCloud - ")) == std::u16string::npos) {
            std::u16string title = *calTitle;
            showConfirm(loc("EventCalNotSelected") + u" - " + title, loc("DeleteAllEventsFromThisCal"), false,
                        loc("No"), loc("Yes"), nullptr,
                        [title] { toBg([title] { NotesUtil::removeCalEventsFromCalTitles({title}); }); });
            return;
        }
    }
    NoteR deleted = note.detached();
    toBg([deleted, flag] { NotesUtil::checkSpamCalEvents(deleted, flag); });
}

void DataCo::restore(const std::string& id) {
    auto rlm = genRlm();
    auto stored = rlmNote(rlm, id);
    if (!stored) {
        er("Expect note for:" + id);
        return;
    }
    NoteR copy = stored->detached();
    // A delete date of 0 clears the mark; the detached copy is what crosses to the background
    // write.
    copy.setDeleteDate(0);
    toBg([copy]() mutable { rlmAdd("Restore", copy, true, std::nullopt, false); });
}

}  // namespace zendle
