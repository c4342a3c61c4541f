/*
 * Covers two ways of deleting a note: markDelete, which stamps a deleteDate on the stored copy and
 * sends it to the syncer like any edit, and rlmDelete or rlmDeleteNote, which remove the note
 * together with the media its mediaIDs list and their data files. The recording syncer installed
 * by StoreTest collects upserts and deletions, so the tests can tell whether the cloud was told; a
 * removal flagged as coming from the syncer is not echoed back. deleteIfEmpty queues a removal
 * only for a note with no meaningful title, text or media. Helpers store media with data files of
 * their own and check the star list.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Zendle/Const/UserSetting.h"
#include "Zendle/Helper/DataDir.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/RlmWrite.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Files.h"
#include "tests/Zendle/Models/ModelsTestSupport.h"

using namespace zendle;
using zendle_test::LogCapture;
using zendle_test::StoreTest;
using zendle_test::storeRecord;

namespace {

// Keeps the list's order, so the order in which media reached the syncer can be compared.
std::vector<std::string> idsOf(const std::vector<MediaR>& medias) {
    std::vector<std::string> out;
    for (const auto& m : medias) out.push_back(m.id());
    return out;
}

// Names are appended directly to dataDirPath(), the same way the data files are placed by
// writeData.
bool dataFileExists(const std::string& name) { return fnd::Files::exists(dataDirPath() + name); }

}  // namespace

class DeletionTest : public StoreTest {
protected:
    // Stores a medium of `noteID` with a data file of its own.
    static MediaR storeMedia(const std::string& noteID) {
        // The file name joins the note id and the medium id, so each medium gets a distinct file;
        // a failed writeData fails the test at once.
        MediaR m;
        m.setNoteID(noteID);
        m.setDataFileName("note_" + noteID + "__media_" + m.id() + "_data");
        EXPECT_TRUE(writeData("bytes of " + m.id(), m.dataFileName()));
        auto rlm = genRlm();
        // Added with the update flag set, inside rlmWrite, before the note itself is stored.
        rlmWrite(rlm, [&] { rlm->add(odb::Object(MediaR::className, m.toValues()), true); });
        return m;
    }
    static bool isStored(const std::string& type, const std::string& id) {
        return genRlm()->object(type, id).has_value();
    }
    // A note counts as starred when its id has an entry in the map read from the settings.
    static bool isStarred(const std::string& id) { return starredIdToOriginalDateMap().count(id) > 0; }
};

// markDelete keeps the stored note, sets both its deleteDate and update to the current second and
// unstars it before the queued write lands; with the clock advanced 90 s both read created + 90.
TEST_F(DeletionTest, MarkingKeepsTheNoteWithANewStampAndUnstarsIt) {
    NoteR note;
    note.setText(u"Buy milk");
    const std::int64_t created = nowSecs();
    storeRecord(note);
    star(note.id(), created);
    ASSERT_TRUE(isStarred(note.id()));

    dispatch::Clock::advance(90);
    markDelete(note);
    EXPECT_FALSE(isStarred(note.id())) << "unstarred at once";
    settle();

    auto stored = rlmNote(genRlm(), note.id());
    ASSERT_TRUE(stored) << "a marked note stays in the store";
    EXPECT_EQ(stored->deleteDate(), created + 90);
    EXPECT_EQ(stored->update(), created + 90) << "the mark is an edit with a new stamp";
    EXPECT_EQ(stored->text(), u"Buy milk");
    EXPECT_EQ(note.deleteDate(), 0) << "the caller's note is left as it was";
    ASSERT_EQ(syncer->notesUpserted.size(), 1u) << "the mark reaches the cloud like any edit";
    EXPECT_EQ(syncer->notesUpserted[0].deleteDate(), created + 90);
    EXPECT_TRUE(syncer->notesDeleted.empty());
}

// A local removal reports the listed media, in list order, and then the note to the syncer, while
// a removal coming from the syncer reports nothing. Either way the listed stored media, their
// files and the star entry go, and the unlisted medium stays.
TEST_F(DeletionTest, RemovalTakesTheStoredMediaWithTheirFilesThenTheNote) {
    for (bool isFromSyncer : {false, true}) {
        SCOPED_TRACE(isFromSyncer ? "from the sync engine" : "local");
        // A fresh recording syncer each round keeps what the first round recorded out of the
        // second.
        syncer = std::make_shared<zendle_test::RecordingSyncer>();
        Syncer::install(syncer);

        NoteR note;
        note.setText(u"Trip photos");
        MediaR first = storeMedia(note.id());
        MediaR second = storeMedia(note.id());
        MediaR unlisted = storeMedia(note.id());  // not in the note's list: left alone
        // The middle id names no stored medium; the removal skips it.
        note.setMediaIDs(first.id() + ",gone-medium," + second.id());
        storeRecord(note);
        star(note.id(), nowSecs());

        LogCapture log;
        rlmDelete("TimelineMo deleteNote", note.id(), isFromSyncer);
        settle();

        EXPECT_FALSE(isStored(NoteR::className, note.id()));
        EXPECT_FALSE(isStored(MediaR::className, first.id()));
        EXPECT_FALSE(isStored(MediaR::className, second.id()));
        EXPECT_FALSE(dataFileExists(first.dataFileName()));
        EXPECT_FALSE(dataFileExists(second.dataFileName()));
        EXPECT_TRUE(isStored(MediaR::className, unlisted.id()));
        EXPECT_TRUE(dataFileExists(unlisted.dataFileName()));
        EXPECT_FALSE(isStarred(note.id()));
        EXPECT_EQ(log.count("er:"), 0u) << "a missing medium is skipped without a report";

        if (isFromSyncer) {
            EXPECT_TRUE(syncer->mediaDeleted.empty());
            EXPECT_TRUE(syncer->notesDeleted.empty());
        } else {
            EXPECT_EQ(idsOf(syncer->mediaDeleted), (std::vector<std::string>{first.id(), second.id()}));
            for (const auto& m : syncer->mediaDeleted) EXPECT_FALSE(m.isManaged()) << "media go as detached copies";
            ASSERT_EQ(syncer->notesDeleted.size(), 1u);
            EXPECT_EQ(syncer->notesDeleted[0].id(), note.id());
        }
        EXPECT_TRUE(syncer->notesUpserted.empty());
    }
}

// After the first removal, removing the same id again, or an id never stored, reports nothing more
// to the syncer and logs no error.
TEST_F(DeletionTest, RemovingAnIdThatIsNotStoredDoesNothing) {
    NoteR note;
    note.setText(u"Once");
    storeRecord(note);
    rlmDelete("first", note.id(), false);
    settle();
    ASSERT_EQ(syncer->notesDeleted.size(), 1u);

    LogCapture log;
    rlmDelete("second", note.id(), false);
    rlmDelete("never stored", "no-such-note", false);
    settle();
    EXPECT_EQ(syncer->notesDeleted.size(), 1u);
    EXPECT_TRUE(syncer->mediaDeleted.empty());
    EXPECT_EQ(log.count("er:"), 0u);
}

// With a managed note and its handle, rlmDeleteNote removes the note, its medium and the data file
// before returning; the managed object is invalidated, so it must not be read afterwards.
TEST_F(DeletionTest, DirectRemovalOnTheMainThreadWithItsOwnHandle) {
    NoteR note;
    note.setTitle(u"Direct");
    MediaR medium = storeMedia(note.id());
    note.setMediaIDs(medium.id());
    storeRecord(note);

    auto rlm = genRlm();
    auto managed = rlmNote(rlm, note.id());
    ASSERT_TRUE(managed && managed->isManaged());
    rlmDeleteNote("TimelineMo deleteNote", *managed, rlm, false);
    // Done inside the call, on this thread.
    EXPECT_TRUE(managed->isInvalidated());
    EXPECT_FALSE(isStored(NoteR::className, note.id()));
    EXPECT_FALSE(isStored(MediaR::className, medium.id()));
    EXPECT_FALSE(dataFileExists(medium.dataFileName()));
    ASSERT_EQ(syncer->notesDeleted.size(), 1u);
    EXPECT_EQ(syncer->notesDeleted[0].id(), note.id());
}

// Only the first case counts as empty: a title of spaces and a text of a newline, U+FFFC and a
// space, with no media. Any media id, even one never stored, or any real title or text keeps the
// note, and a null note returns false.
TEST_F(DeletionTest, DeleteIfEmptyQueuesTheRemovalOfAnEmptyNoteOnly) {
    struct Case {
        const char* name;
        std::u16string title, text;
        std::string mediaIDs;
        bool removed;
    } cases[] = {
        {"blank title and text", u"  ", u"\n\uFFFC ", "", true},
        {"only an image", u"", u"", "m-only", false},
        {"a title", u"Title", u"", "", false},
        {"a text", u"", u"text", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoteR note;
        note.setTitle(c.title);
        note.setText(c.text);
        note.setMediaIDs(c.mediaIDs);
        storeRecord(note);
        EXPECT_EQ(deleteIfEmpty("editor", &note), c.removed);
        settle();
        EXPECT_EQ(isStored(NoteR::className, note.id()), !c.removed);
    }
    EXPECT_FALSE(deleteIfEmpty("editor", nullptr));
    // Removals of empty notes are local edits: the cloud is told.
    EXPECT_EQ(syncer->notesDeleted.size(), 1u);
}
