/*
 * Writes notes. _rlmAdd stamps a whole note, refuses writes not newer than the stored copy,
 * upserts it in one transaction, and hands non-empty notes to sync 0.02 s later. rlmAddQueued runs
 * that write on a chosen thread. The field form of rlmAdd merges named fields into the stored
 * note, or into defaults for a new one; when it stamped the note, it rereads the note for sync.
 * setNoteDone limits the done flag to to-do notes with text.
 */
#include <sstream>

#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/RlmWrite.h"
#include "Zendle/Syncer/Syncer.h"
#include "Zendle/Utils/Ext.h"
#include "Zendle/Utils/Queues.h"
#include "Zendle/Utils/Report.h"
#include "platform/dispatch/Dispatch.h"

namespace zendle {

namespace {

// 0.02 s later on the background queue, the note goes to the sync engine's local handler.
void handNoteToSync(NoteR note) {
    // The delay is followed by a second background hop, so the handler runs after jobs already
    // queued.
    delay(0.02, bgQueue(), [note = std::move(note)] {
        toBg([note] { Syncer::shared().localSyncHandler().bgNoteUpserted(note); });
    });
}

}  // namespace

void _rlmAdd(const std::string& src, NoteR& obj, bool touchUpdate, std::optional<std::int64_t> overrideUpdate,
             bool isFromSyncer) {
    // Without touchUpdate or an override, nothing is synced. An override below the note's own
    // stamp is refused: update 200 with override 150 is reported and nothing is written.
    bool shouldSync = !isFromSyncer;
    if (touchUpdate) {
        obj.setUpdate(overrideUpdate ? *overrideUpdate : nowSecs());
    } else if (!overrideUpdate) {
        shouldSync = false;
    } else {
        if (obj.update() > *overrideUpdate) {
            er("rlmAdd overrideUpdate:" + std::to_string(*overrideUpdate) + " obj.update:" + std::to_string(obj.update()) +
               " note:" + obj.description());
            return;
        }
        obj.setUpdate(*overrideUpdate);
    }
    // The new id is set on obj itself, so the caller sees the id that was stored.
    if (obj.id().empty()) {
        er("note id should never be empty");
        obj.setId(randomStringWithLength(16));
    }
    auto rlm = genRlm();
    if (!rlm) return;
    if (!touchUpdate) {
        if (auto existing = rlm->object(NoteR::className, obj.id())) {
            const fnd::Value storedValue = existing->get("update");  // asInt points into it
            const std::int64_t* stored = storedValue.asInt();
            std::int64_t storedUpdate = stored ? *stored : 0;
            // Equal stamps also abort: a stored 150 against obj 150 writes nothing and asks for a
            // sync in 30 s. A stored note without an integer stamp counts as 0.
            if (storedUpdate >= obj.update()) {
                er(src + " text length " + std::to_string(obj.text().size()) + " existingNoteUpdate " +
                       std::to_string(storedUpdate) + " obj.update " + std::to_string(obj.update()) + " id " + obj.id() +
                       " - abort and re-sync",
                   VeskErrorDomain::conflict);
                Syncer::shared().schedule("rlmAdd note conflict update", 30.0);
                return;
            }
        }
    }
    const NoteR copy = obj.detached();
    rlmWrite(rlm, [&] { rlm->add(odb::Object(NoteR::className, copy.toValues()), true); });
    // Empty notes are stored but never handed to sync.
    if (shouldSync && !obj.isEmpty()) handNoteToSync(obj.detached());
}

void rlmAddQueued(const std::string& src, NoteR obj, bool touchUpdate, std::optional<std::int64_t> overrideUpdate,
                  bool isFromSyncer, bool onMain) {
    // The lambda is mutable because _rlmAdd stamps its own copy of obj in place.
    auto write = [=]() mutable { _rlmAdd(src, obj, touchUpdate, overrideUpdate, isFromSyncer); };
    if (!onMain) {
        toBg(write);
        return;
    }
    toMain(false, write);
}

void rlmAdd(const std::string&, const std::string& noteID, fnd::ValueDict valueFields, bool touchUpdate) {
    if (valueFields.empty()) {
        er("rlmAdd valueFields empty");
        return;
    }
    std::int64_t incoming = 0;
    if (touchUpdate) {
        valueFields["update"] = nowSecs();
    } else if (auto it = valueFields.find("update"); it != valueFields.end() && it->second.asInt()) {
        incoming = *it->second.asInt();
    } else {
        std::string desc = fnd::Value(valueFields).description();
        er("Not touchingUpdate without update " + desc);
        valueFields["update"] = nowSecs();
    }
    std::string id = noteID;
    if (id.empty()) {
        er("note id should never be empty");
        id = randomStringWithLength(16);
    }
    valueFields["id"] = id;
    auto rlm = genRlm();
    if (!rlm) return;
    auto existing = rlm->object(NoteR::className, id);
    if (existing) {
        const fnd::Value storedValue = existing->get("update");  // asInt points into it
        const std::int64_t* stored = storedValue.asInt();
        // Unlike _rlmAdd, a stale stamp here only asks for a sync in 2 s; the fields are still
        // written.
        if (stored && incoming < *stored) Syncer::shared().schedule("rlmAdd note conflict update", 2.0);
    } else {
        // A new note takes the record defaults for the fields not named.
        fnd::ValueDict full = NoteR().toValues();
        // Named fields override the defaults, so only the missing ones take record values.
        for (auto& [k, v] : valueFields) full[k] = v;
        valueFields = std::move(full);
    }
    rlmWrite(rlm, [&] { rlm->create(NoteR::className, valueFields, true); });
    if (touchUpdate) {
        // The note is reread from the store so the handler gets the whole stored note, not just
        // the changed fields.
        delay(0.02, bgQueue(), [id] {
            auto rlm = genRlm();
            auto note = rlmNote(rlm, id);
            if (!note || note->isEmpty()) return;
            NoteR copy = note->detached();
            toBg([copy] { Syncer::shared().localSyncHandler().bgNoteUpserted(copy); });
        });
    }
}

bool setNoteDone(NoteR* note, bool done) {
    if (!note) return false;
    // Because && binds tighter than ?:, a to-do note with text takes done, and any other note is
    // forced to false.
    bool wanted = !note->text().empty() && note->type() == NoteType::todo ? done : false;
    if (note->isDone() == wanted) return false;
    note->setIsDone(wanted);
    return true;
}

}  // namespace zendle
