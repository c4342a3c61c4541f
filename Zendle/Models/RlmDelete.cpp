// Deleting notes: marking one deleted (it stays in the store, hidden from the timeline), and
// removing one for good with its media and their data files.
#include "Zendle/Const/UserSetting.h"
#include "Zendle/Helper/DataDir.h"
#include "Zendle/Models/MediaFiles.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/RlmWrite.h"
#include "Zendle/Syncer/Syncer.h"
#include "Zendle/Utils/Queues.h"

namespace zendle {

void markDelete(const NoteR& note) {
    unstar(note.id());
    NoteR copy = note.detached();
    copy.setDeleteDate(nowSecs());
    toBg([copy]() mutable { _rlmAdd("markDelete", copy, true, std::nullopt, false); });
}

void rlmDelete(const std::string& src, const std::string& noteID, bool isFromSyncer) {
    toBg([src, noteID, isFromSyncer] { deleteLocalNote(noteID, src, isFromSyncer); });
}

void deleteLocalNote(const std::string& noteID, const std::string& src, bool isFromSyncer) {
    auto rlm = genRlm();
    if (!rlm) return;
    if (auto note = rlmNote(rlm, noteID)) rlmDeleteNote(src, *note, rlm, isFromSyncer);
}

void rlmDeleteNote(const std::string&, const NoteR& note, const odb::StorePtr& rlm, bool isFromSyncer) {
    if (!rlm) return;
    for (const auto& mediaID : note.mediaIDList()) {
        auto media = rlmMedia(rlm, mediaID);
        if (!media) continue;
        if (!isFromSyncer) Syncer::shared().localSyncHandler().mediaWillBeDeleted(media->detached());
        removeMediaFile(media->dataFileName());
        rlmWrite(rlm, [&] {
            if (media->managedObject() && !media->isInvalidated()) rlm->remove(*media->managedObject());
        });
    }
    unstar(note.id());
    if (!isFromSyncer) Syncer::shared().localSyncHandler().noteWillBeDeleted(note);
    // A detached note is looked up by its id on this handle.
    std::optional<odb::Object> object = note.managedObject();
    if (!object) object = rlm->object(NoteR::className, note.id());
    rlmWrite(rlm, [&] {
        if (object && !object->isInvalidated()) rlm->remove(*object);
    });
}

bool deleteIfEmpty(const std::string& src, const NoteR* note) {
    if (!note || !note->isEmpty()) return false;
    rlmDelete("deleteIfEmpty src:" + src, note->id(), false);
    return true;
}

}  // namespace zendle
