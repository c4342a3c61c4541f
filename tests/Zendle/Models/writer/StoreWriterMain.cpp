// A child program of the durability test: opens the note store at the path given as its only
// argument and writes notes one after the other through the note write. After each write has
// returned and the note reads back whole, it prints "<id> <n>" on its own line (n counts from 0;
// the note's title is "note <n>") in one unbuffered write. It runs until it is killed (or until
// a write does not read back, reported as "ERR <id> <n>").
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/RlmWrite.h"
#include "platform/foundation/Text.h"

namespace {

// The text of a note: its id repeated, long enough to span several pages of the store.
std::u16string textFor(const std::string& id) {
    std::string text;
    while (text.size() < 6000) text += id + " ";
    return fnd::u16(text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s STORE_FILE\n", argv[0]);
        return 2;
    }
    zendle::setRlmStorePathForTesting(argv[1]);
    zendle::rlmConfigSchemaVer(false);
    for (long i = 0; i < 1000000; ++i) {
        zendle::NoteR note;
        note.setTitle(fnd::u16("note " + std::to_string(i)));
        note.setText(textFor(note.id()));
        zendle::_rlmAdd("storeWriter", note, true, std::nullopt, true);
        auto stored = zendle::rlmNote(zendle::genRlm(), note.id());
        const bool whole = stored && stored->text() == note.text() && stored->title() == note.title();
        std::string line = (whole ? "" : "ERR ") + note.id() + " " + std::to_string(i) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
        if (!whole) return 3;
    }
    return 0;
}
