// The notes backup text: every note with a text as one block (a dated header line with the
// note type, meta lines for id, font size, tags and title, then the text), shared through the
// share sheet, and read back block by block by the import of pasted text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Zendle/Models/Records.h"
#include "platform/foundation/Date.h"

namespace ui {
class ViewController;
}

namespace zendle {

// The whole backup text of `notes` in the given order (notes with an empty text are left out):
// a title line with the current date and time, the description, then one block per note.
// Labels are in the interface language forced by "forceLocKey".
std::u16string notesBackupText(const std::vector<NoteR>& notes);

// Builds the backup text and hands it to the share sheet presented from `from` (main thread).
void exportNotesText(const std::vector<NoteR>& notes, const std::shared_ptr<ui::ViewController>& from);

// The completion of the backup share: an empty message stamps "lastBackupDate" with now.
void backupShareCompletion(const std::u16string& message);

// Reads the pasted text block by block and writes every block that does not duplicate one of
// `existing` (detached copies of the notes in use) as a note, each from the background queue.
// The result alert follows 0.5 s later on the main queue. True when the text held a block.
//
// An imported note never replaces a stored note that is not older than the block (the note
// write's conflict rule), and never replaces a stored note at all: a block whose id belongs
// to a stored note with an older stamp is written as a new note under a fresh id, so that a
// backup cannot overwrite later edits of notes dated ahead. Ids that are empty, too long or
// hold anything but letters, digits, "-", "_" and "." (or are "." or "..") are replaced by a
// fresh id.
bool importNotesText(const std::optional<std::u16string>& text, const std::vector<NoteR>& existing);

// True when one of `notes` has exactly this type, the same title and text once every white
// space and line break is removed from both, and a date less than 60 s away.
bool isImportDuplicate(const std::u16string& text, const std::u16string& title, const std::string& type,
                       fnd::Date date, const std::vector<NoteR>& notes);

// Whether a text taken from outside may serve as a note id as it is.
bool isSafeImportedId(const std::string& id);

}  // namespace zendle
