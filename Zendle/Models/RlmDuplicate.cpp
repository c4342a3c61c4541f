#include "Zendle/Models/MediaFiles.h"
#include "Zendle/Models/RlmWrite.h"
#include "Zendle/Utils/Ext.h"
#include "Zendle/Utils/Queues.h"

namespace zendle {

// Defined in MediaFiles.cpp.

std::pair<NoteR, std::vector<MediaR>> duplicateNote(const NoteR& note) {
    const std::int64_t now = nowSecs();
    NoteR copy = note.detached();
    copy.setId(randomStringWithLength(16));
    copy.setMeta({});
    copy.setUpdate(now);

    std::vector<MediaR> medias;
    std::vector<std::string> ids;
    for (MediaR source : note.medias()) {
        MediaR media = source.detached();
        media.setId(randomStringWithLength(16));
        media.setNoteID(copy.id());
        media.setUpdate(now);
        // The copy gets a file of its own; without bytes it keeps naming the source's file.
        if (auto bytes = loadObjData(source, true)) media.saveData(*bytes, now);
        ids.push_back(media.id());
        medias.push_back(std::move(media));
    }
    copy.setMediaIDList(ids);

    writeCloneToRlm(copy, medias);
    return {copy, medias};
}

void writeCloneToRlm(const NoteR& note, const std::vector<MediaR>& medias) {
    // The note is queued first, so each media write finds its owner already listing it.
    toBg([copy = note.detached()]() mutable { _rlmAdd("writeCloneToRlm", copy, true, std::nullopt, false); });
    for (const auto& media : medias) rlmAddMedia("writeCloneToRlm", media.detached(), true, std::nullopt, false, true);
}

}  // namespace zendle
