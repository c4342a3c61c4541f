// Writing notes and media: stamps, the conflict rule, one transaction per write, and the
// hand-off to the sync engine. Deleting, moving and copying notes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Zendle/CalEvent/CalEvent.h"
#include "Zendle/Models/Records.h"
#include "platform/foundation/Value.h"
#include "platform/objectstore/ObjectStore.h"

namespace zendle {

// ---- Notes ----

// The note write, on the calling thread. `obj` is a detached note: its update stamp and, when
// empty, its id are set in place.
void _rlmAdd(const std::string& src, NoteR& obj, bool touchUpdate, std::optional<std::int64_t> overrideUpdate,
             bool isFromSyncer);
inline void rlmAdd(const std::string& src, NoteR& obj, bool touchUpdate, std::optional<std::int64_t> overrideUpdate,
                   bool isFromSyncer) {
    _rlmAdd(src, obj, touchUpdate, overrideUpdate, isFromSyncer);
}
// The note write queued on the background queue, or run on the main thread (inline when
// already there) with onMain.
void rlmAddQueued(const std::string& src, NoteR obj, bool touchUpdate, std::optional<std::int64_t> overrideUpdate,
                  bool isFromSyncer, bool onMain);
// Changes only the named fields of the note with that id (creating it with defaults when
// missing), on the calling thread.
void rlmAdd(const std::string& src, const std::string& noteID, fnd::ValueDict valueFields, bool touchUpdate);

// isDone follows `done` for a to-do note with text, else false; true when it changed.
bool setNoteDone(NoteR* note, bool done);

// ---- Media ----

// Checks the owner id and queues the media write on the background queue.
void rlmAddMedia(const std::string& src, MediaR obj, bool touchUpdate, std::optional<std::int64_t> overrideUpdate,
                 bool isFromSyncer, bool checkNoteHasMedia);
// The media write on the calling thread.
void rlmAdd(const std::string& src, MediaR& obj, bool touchUpdate, std::optional<std::int64_t> overrideUpdate,
            bool isFromSyncer, bool checkNoteHasMedia);
// The thumbnail of a detached medium (made again unless 1 to 35,999 bytes are stored); with
// `save` the medium is written.
std::optional<std::string> genThumb(MediaR& media, bool save);
void rlmDeleteMedia(const std::string& src, const std::string& mediaID, bool isFromSyncer);
void deleteMedia(const std::string& mediaID, bool isFromSyncer);
void deleteLocalMedia(const std::optional<std::string>& noteID, const std::string& mediaID, bool touchUpdate,
                      const std::string& src, bool isFromSyncer);

// ---- Deletion ----

// Unstars the note and writes a copy marked deleted now (background queue).
void markDelete(const NoteR& note);
// Queues deleteLocalNote on the background queue.
void rlmDelete(const std::string& src, const std::string& noteID, bool isFromSyncer);
void deleteLocalNote(const std::string& noteID, const std::string& src, bool isFromSyncer);
// Removes a managed note of `rlm` with its media and files, on the handle's thread.
void rlmDeleteNote(const std::string& src, const NoteR& note, const odb::StorePtr& rlm, bool isFromSyncer);
// Queues the removal of an empty note; true when it did.
bool deleteIfEmpty(const std::string& src, const NoteR* note);

// ---- Date moves ----

void updateNoteDate(NoteR& note, fnd::Date prevDate, fnd::Date newDate, std::optional<fnd::Date> newEndDate,
                    const std::optional<std::u16string>& calPrevText, bool updateNote,
                    std::function<void(std::optional<CalEventUpdateOutcome>)> updateCalEventCompletion);

// ---- Duplication ----

std::pair<NoteR, std::vector<MediaR>> duplicateNote(const NoteR& note);
void writeCloneToRlm(const NoteR& note, const std::vector<MediaR>& medias);

}  // namespace zendle
