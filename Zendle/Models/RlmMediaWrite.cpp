/*
 * Writes, thumbnails and deletes media records. rlmAddMedia hands a detached copy to the
 * background queue, where rlmAdd stamps it, optionally repairs the owner note's media list, and
 * keeps the stored data file when no new name is given. Without touchUpdate it drops writes older
 * than the stored record and asks for a sync; otherwise it writes in one transaction and, 0.02 s
 * later, tells the sync handler. deleteLocalMedia queues the note update first and then
 * deleteMedia, which notifies sync, removes the file and then the record.
 */
#include "Zendle/Ext/Image+.h"
#include "Zendle/Helper/DataDir.h"
#include "Zendle/Models/MediaFiles.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/RlmWrite.h"
#include "Zendle/Syncer/Syncer.h"
#include "Zendle/Utils/Queues.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/Text.h"

namespace zendle {

namespace {

// A stored thumbnail of 1 to thumbLimit - 1 bytes is reused.
constexpr std::size_t thumbLimit = 36000;

bool hasText(const std::string& s) { return hasVal(fnd::u16(s)); }

}  // namespace

void rlmAddMedia(const std::string& src, MediaR obj, bool touchUpdate, std::optional<std::int64_t> overrideUpdate,
                 bool isFromSyncer, bool checkNoteHasMedia) {
    if (!hasText(obj.noteID())) er("Media has no noteID - media ID: " + obj.id(), VeskErrorDomain::media);
    // The detached copy lets the lambda own the medium apart from any live store object on the
    // calling thread.
    toBg([src, obj = obj.detached(), touchUpdate, overrideUpdate, isFromSyncer, checkNoteHasMedia]() mutable {
        rlmAdd(src, obj, touchUpdate, overrideUpdate, isFromSyncer, checkNoteHasMedia);
    });
}

void rlmAdd(const std::string&, MediaR& obj, bool touchUpdate, std::optional<std::int64_t> overrideUpdate,
            bool isFromSyncer, bool checkNoteHasMedia) {
    // With touchUpdate, the stamp is the override or now, and sync follows unless the syncer sent
    // it. With only an override, sync follows just when the old stamp was older: update 100 and
    // override 120 syncs, while override 90 stores 90 silently.
    bool shouldSync = false;
    if (touchUpdate) {
        obj.setUpdate(overrideUpdate ? *overrideUpdate : nowSecs());
        shouldSync = !isFromSyncer;
    } else if (overrideUpdate) {
        // An override older than the medium's own stamp is written all the same.
        shouldSync = !isFromSyncer && obj.update() < *overrideUpdate;
        obj.setUpdate(*overrideUpdate);
    }
    bool dataChanged = false;

    auto rlm = genRlm();
    if (!rlm) return;

    if (checkNoteHasMedia) {
        auto owner = rlmNote(rlm, obj.noteID());
        // The owner's mediaIDs are searched as text for this id; a missing owner skips the repair.
        if (owner && owner->mediaIDs().find(obj.id()) == std::string::npos) {
            er("Expect ownerRlmNote " + owner->id() + " already has media id:" + obj.id(), VeskErrorDomain::media);
            NoteR ownerCopy = owner->detached();
            // The owner copy is queued only when addMedia reports that it changed the list.
            if (ownerCopy.addMedia(obj)) {
                // Queued behind this write, so the medium is stored before its owner lists it.
                toBg([label = "upsertLocalMedia " + obj.id() + " meta with ownerNote", ownerCopy, touchUpdate]() mutable {
                    _rlmAdd(label, ownerCopy, touchUpdate, std::nullopt, false);
                });
            }
        }
    }

    if (auto stored = rlmMedia(rlm, obj.id())) {
        // dataChanged tells the sync handler whether file bytes must go up again; an unchanged or
        // empty new name leaves it false.
        if (obj.dataFileName().empty() && hasText(stored->dataFileName())) {
            // A rewrite without a file name keeps the stored file.
            obj.setDataFileName(stored->dataFileName());
            obj.setDataUpdate(stored->dataUpdate());
        } else if (hasText(obj.dataFileName()) && obj.dataFileName() != stored->dataFileName()) {
            dataChanged = true;
        }
        if (!touchUpdate) {
            // A zero stamp means unset and never conflicts. Example: obj.update 100 against a
            // stored 150 aborts the write and asks for a sync in 60 s.
            bool conflict = (obj.update() != 0 && obj.update() < stored->update()) ||
                            (obj.dataUpdate() != 0 && obj.dataUpdate() < stored->dataUpdate());
            if (conflict) {
                er("Race condition on media? existing dataUpdate:" + std::to_string(stored->dataUpdate()) +
                       " > obj.dataUpdate:" + std::to_string(obj.dataUpdate()),
                   VeskErrorDomain::conflict);
                Syncer::shared().schedule("rlmAdd media conflict update", 60.0);
                return;
            }
        }
    } else {
        // A medium not yet stored always counts as new data.
        dataChanged = true;
    }

    const MediaR copy = obj.detached();
    // The transaction reads the detached copy, so the store is written from values rather than
    // from obj itself.
    rlmWrite(rlm, [&] { rlm->add(odb::Object(MediaR::className, copy.toValues()), true); });

    if (shouldSync) {
        // The medium is detached again because obj may be changed by the caller once this returns.
        delay(0.02, bgQueue(), [media = obj.detached(), dataChanged] {
            toBg([media, dataChanged] { Syncer::shared().localSyncHandler().bgMediaUpserted(media, dataChanged); });
        });
    }
}

std::optional<std::string> genThumb(MediaR& media, bool save) {
    const std::size_t stored = media.thumb().size();
    // For a stored thumbnail of 500 bytes, that thumbnail is returned unchanged and nothing is
    // loaded or written.
    if (stored >= 1 && stored < thumbLimit) return media.thumb();

    auto bytes = loadObjData(media, true);
    if (!bytes) {
        er("Expect data", VeskErrorDomain::media);
        return std::nullopt;
    }
    // When no thumbnail can be made, the previous thumb stays and is the one returned.
    if (auto thumb = toThumbData(*bytes)) media.setThumb(std::move(*thumb));
    if (media.thumb().size() > thumbLimit) {
        er("thumb data shouldn't get bigger than " + std::to_string(thumbLimit) +
               " bytes: " + std::to_string(media.thumb().size()),
           VeskErrorDomain::media);
    }
    // The save keeps the update stamp as it is and checks that the owner lists the medium.
    if (save) rlmAddMedia("genThumb", media.detached(), false, std::nullopt, false, true);
    return media.thumb();
}

void deleteMedia(const std::string& mediaID, bool isFromSyncer) {
    auto rlm = genRlm();
    if (!rlm) return;
    auto media = rlmMedia(rlm, mediaID);
    if (!media) return;
    // The sync handler is told while the record can still be read; changes from the syncer are not
    // echoed back.
    if (!isFromSyncer) Syncer::shared().localSyncHandler().mediaWillBeDeleted(*media);
    removeMediaFile(media->dataFileName());
    rlmWrite(rlm, [&] {
        // The record may have been invalidated since it was read, so only a live managed object is
        // removed.
        if (!media->isInvalidated() && media->managedObject()) rlm->remove(*media->managedObject());
    });
}

void rlmDeleteMedia(const std::string&, const std::string& mediaID, bool isFromSyncer) {
    toBg([mediaID, isFromSyncer] { deleteMedia(mediaID, isFromSyncer); });
}

void deleteLocalMedia(const std::optional<std::string>& noteID, const std::string& mediaID, bool touchUpdate,
                      const std::string& src, bool isFromSyncer) {
    // Both jobs go to the background queue in this order, so the note drops the id before the
    // medium is removed.
    if (noteID) {
        auto rlm = genRlm();
        if (auto note = rlmNote(rlm, *noteID)) {
            NoteR copy = note->detached();
            copy.removeMedia(mediaID);
            toBg([copy, touchUpdate]() mutable {
                _rlmAdd("deleteLocalMedia update note", copy, touchUpdate, std::nullopt, false);
            });
        }
    }
    rlmDeleteMedia("deleteLocalMedia src:" + src, mediaID, isFromSyncer);
}

}  // namespace zendle
