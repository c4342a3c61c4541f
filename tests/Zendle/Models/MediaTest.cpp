/*
 * Tests for media records whose image bytes live in separate files in the data directory. They
 * cover how those files are named, written, loaded and repaired, and how media writes decide what
 * reaches the sync engine. They also cover how stamp conflicts are settled, when thumbnails are
 * rebuilt, and how deleting a medium removes its file and its id from the owner note. Results are
 * read back through genRlm and checked against the fake syncer's lists and the captured log. Tests
 * call settle() before reading state that a write or repair changes.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Zendle/Helper/DataDir.h"
#include "Zendle/Models/RlmWrite.h"
#include "platform/graphics/Image.h"
#include "tests/Zendle/Models/ModelsTestSupport.h"

using namespace zendle;
using zendle_test::LogCapture;
using zendle_test::StoreTest;
using zendle_test::storeRecord;

namespace {

// Both helpers open the store afresh and return nullopt when no record has that id, which is how
// the tests check that a record was never stored or has been deleted.
std::optional<MediaR> storedMedia(const std::string& id) { return rlmMedia(genRlm(), id); }
std::optional<NoteR> storedNote(const std::string& id) { return rlmNote(genRlm(), id); }

bool dataFileExists(const std::string& name) { return std::filesystem::exists(dataDirPath() + name); }

// Reads the whole file as binary; a file that cannot be opened yields an empty string, so tests
// that need to prove absence use dataFileExists instead.
std::string dataFileBytes(const std::string& name) {
    std::ifstream in(dataDirPath() + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A medium of `noteID` whose bytes were saved to its data file.
MediaR savedMedia(const std::string& noteID, const std::string& bytes, std::int64_t dataUpdate = 10) {
    MediaR m;
    m.setNoteID(noteID);
    m.saveData(bytes, dataUpdate);
    return m;
}

// Makes a real 200x120 PNG so that genThumb has decodable bytes to shrink into a smaller image.
std::string pngBytes() {
    return *gfx::Image::blank(gfx::Size{200, 120}, 1, gfx::Color::fromRGBA(0.9, 0.2, 0.1))->pngData();
}

}  // namespace

// Adds nothing; StoreTest supplies the store, the syncer fake, the data directory and settle().
class MediaTest : public StoreTest {};

// ---- Data files ----

TEST_F(MediaTest, DataFileIsNamedAfterTheRecordAndLoadsBack) {
    MediaR m;
    m.setNoteID("abc");
    m.setId("xyz");
    m.saveData("PIXELS", 77);
    // The name is note_<noteID>__media_<id>_data, so note "abc" and media "xyz" give this name,
    // and saveData also records the stamp 77 it was given.
    EXPECT_EQ(m.dataFileName(), "note_abc__media_xyz_data");
    EXPECT_EQ(m.dataUpdate(), 77);
    EXPECT_EQ(dataFileBytes("note_abc__media_xyz_data"), "PIXELS");

    storeRecord(m);
    auto s = storedMedia("xyz");
    ASSERT_TRUE(s);
    // A record read back from the store carries no bytes: data() is empty until loadData reads the
    // file, and afterwards the bytes stay cached in data().
    EXPECT_FALSE(s->data().has_value());
    EXPECT_EQ(s->loadData(), "PIXELS");
    EXPECT_EQ(s->data(), "PIXELS");

    // Bytes in memory come first: the disk is not asked.
    LogCapture log;
    MediaR mem;
    mem.setDataFileName("no_such_file");
    mem.setData(std::string("MEM"));
    // The file name points nowhere, yet the cached bytes come back and the empty log shows that no
    // failed read was reported.
    EXPECT_EQ(mem.loadData(), "MEM");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(MediaTest, AStaleFileNameIsRepairedAndStored) {
    MediaR m = savedMedia("owner-of-stale", "BYTES");
    const std::string expected = m.dataFileName();
    // The record is stored under a wrong name with update 500; on load, the name derived from the
    // note and media ids finds the bytes, so the name is rewritten and update rises by one, from
    // 500 to 501.
    m.setDataFileName("stale_name");
    m.setUpdate(500);
    storeRecord(m);

    LogCapture log;
    auto s = storedMedia(m.id());
    EXPECT_EQ(s->loadData(), "BYTES");
    EXPECT_EQ(s->dataFileName(), expected);
    EXPECT_EQ(s->update(), 501);
    // The message names both the stale name and the derived one, and is written exactly once.
    EXPECT_EQ(log.count("Media dataFileName:stale_name failed to load data, but dataRecordInfo does " + expected), 1u);
    settle();
    EXPECT_EQ(storedMedia(m.id())->dataFileName(), expected);
    EXPECT_EQ(storedMedia(m.id())->update(), 501);
    EXPECT_TRUE(syncer->mediaUpserted.empty());  // a repair keeps its stamp and is not uploaded

    // Nothing under either name: none, and nothing written.
    MediaR lost;
    lost.setNoteID("owner-of-lost");
    lost.setDataFileName("gone");
    // With no file under "gone" nor under the derived name, loadData returns nullopt and the
    // stored name is left as it was.
    EXPECT_FALSE(lost.loadData());
    EXPECT_EQ(lost.dataFileName(), "gone");
}

TEST_F(MediaTest, IdsFromOutsideMakeOneFileNameInsideTheDataDirectory) {
    MediaR m;
    m.setNoteID("../../up");
    m.setId("a/b");
    m.saveData("X", 1);
    // Every "/" in either id becomes "_", so "../../up" and "a/b" produce a single file directly
    // inside the data directory, and nothing is created two levels up.
    EXPECT_EQ(m.dataFileName(), "note_.._.._up__media_a_b_data");
    EXPECT_EQ(dataFileBytes(m.dataFileName()), "X");
    const auto parent = std::filesystem::path(dataDirPath()).parent_path().parent_path();
    EXPECT_FALSE(std::filesystem::exists(parent / "up__media_a"));
    // Dropping the cached bytes forces loadData to read the file back under the flattened name.
    m.setData(std::nullopt);
    EXPECT_EQ(m.loadData(), "X");

    // A stored name with folders in it is neither read nor removed.
    ASSERT_TRUE(writeData("SECRET", "sub/other_file"));
    MediaR odd;
    odd.setDataFileName("sub/other_file");
    // A name with a subfolder and a name climbing out with ".." both load nothing, even though a
    // file exists under the first one.
    EXPECT_FALSE(odd.loadData());
    odd.setDataFileName("../../outside");
    EXPECT_FALSE(odd.loadData());
    odd.setDataFileName("sub/other_file");
    storeRecord(odd);
    // Deleting the record leaves the file named by the folder-containing name in place.
    deleteMedia(odd.id(), true);
    EXPECT_FALSE(storedMedia(odd.id()));
    EXPECT_TRUE(dataFileExists("sub/other_file"));

    // Nor is the dialog store that lives beside the media files.
    ASSERT_TRUE(writeData("DIALOGS", dbFileName));
    MediaR dialogs;
    dialogs.setDataFileName(dbFileName);
    // dbFileName names the dialog store itself; a medium pointing at it reads nothing, and
    // deleting that medium leaves the file alone.
    EXPECT_FALSE(dialogs.loadData());
    storeRecord(dialogs);
    deleteMedia(dialogs.id(), true);
    EXPECT_FALSE(storedMedia(dialogs.id()));
    EXPECT_TRUE(dataFileExists(dbFileName));
    // Removes the stand-alone copy written above so that later tests start without it.
    removeFileInDataDir(dbFileName);
}

TEST_F(MediaTest, ASaveThatCannotBeWrittenLeavesNoFileName) {
    MediaR blocked;
    blocked.setNoteID("n-blocked");
    // A directory placed where the data file would go makes the write fail, so saveData records
    // neither a name nor a stamp: the name stays empty and dataUpdate stays 0.
    std::filesystem::create_directories(dataDirPath() + "note_n-blocked__media_" + blocked.id() + "_data/inside");
    blocked.saveData("B", 5);
    EXPECT_EQ(blocked.dataFileName(), "");
    EXPECT_EQ(blocked.dataUpdate(), 0);

    MediaR orphan;  // no owner note id: no usable name
    orphan.saveData("B", 5);
    EXPECT_EQ(orphan.dataFileName(), "");
    EXPECT_EQ(orphan.dataUpdate(), 0);
}

// ---- Media writes ----

TEST_F(MediaTest, DataChangedFlagFollowsTheStoredFileName) {
    MediaR m = savedMedia("n-flag", "B", 10);
    rlmAdd("t", m, true, std::nullopt, false, false);  // new: its bytes go up
    settle();

    MediaR rewrite = m.detached();  // no file name: the stored one stays
    rewrite.setDataFileName("");
    rewrite.setDataUpdate(0);
    rewrite.setX(3);
    // The write fills the empty name and zero stamp from the stored record, so rewrite ends up
    // with m's name and dataUpdate 10.
    rlmAdd("t", rewrite, true, std::nullopt, false, false);
    EXPECT_EQ(rewrite.dataFileName(), m.dataFileName());
    EXPECT_EQ(rewrite.dataUpdate(), 10);
    settle();

    MediaR renamed = m.detached();
    renamed.setDataFileName("elsewhere");
    rlmAdd("t", renamed, true, std::nullopt, false, false);
    settle();
    EXPECT_EQ(storedMedia(m.id())->dataFileName(), "elsewhere");

    MediaR fromSyncer = m.detached();
    rlmAdd("t", fromSyncer, true, std::nullopt, true, false);
    settle();

    // Four writes produce three entries. The flag is true for the new record and for a changed
    // file name, and false for the rewrite that kept the stored name, while that rewrite's x of 3
    // is still uploaded.
    ASSERT_EQ(syncer->mediaUpserted.size(), 3u);
    EXPECT_TRUE(syncer->mediaUpserted[0].second);
    EXPECT_FALSE(syncer->mediaUpserted[1].second);
    EXPECT_EQ(syncer->mediaUpserted[1].first.x(), 3);
    EXPECT_TRUE(syncer->mediaUpserted[2].second);
}

TEST_F(MediaTest, ConflictsLoseOnlyToAStrictlyOlderStamp) {
    // Each case stores a record with both stamps at 100, then writes a copy carrying the case's
    // stamps. The outcomes show that any nonzero stamp strictly below 100 is refused, and 0 counts
    // as no stamp. For example, {101, 50} is refused because its bytes are older, while {0, 0} is
    // written. handed is true only when an override is newer than the incoming update (200 over
    // 100, but not 150 under 180), and never for a write with fromSyncer true.
    struct Case {
        std::int64_t update, dataUpdate;
        std::optional<std::int64_t> override_;
        bool fromSyncer;
        bool written, handed;
    } cases[] = {
        {100, 100, {}, true, true, false},   // equal stamps write
        {99, 100, {}, true, false, false},   // one second older
        {0, 99, {}, true, false, false},     // no record stamp: the data stamp decides
        {0, 100, {}, true, true, false},
        {101, 50, {}, true, false, false},   // newer record, older bytes
        {0, 0, {}, true, true, false},
        {100, 100, 200, false, true, true},  // an override newer than its own stamp is handed on
        {180, 100, 150, false, true, false}, // an older override is written, not handed on
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        // Both fake lists are cleared so that each case's counts cover only its own write.
        syncer->scheduled.clear();
        syncer->mediaUpserted.clear();
        MediaR old;
        old.setNoteID("n-conflict");
        old.setUpdate(100);
        old.setDataUpdate(100);
        old.setDataFileName("f");
        storeRecord(old);

        MediaR in = old.detached();
        in.setUpdate(c.update);
        in.setDataUpdate(c.dataUpdate);
        in.setX(7);
        // The override travels in the fourth argument and fromSyncer in the fifth.
        rlmAdd("upsertLocalMedia", in, false, c.override_, c.fromSyncer, false);
        settle();
        EXPECT_EQ(storedMedia(old.id())->x(), c.written ? 7 : 0);
        EXPECT_EQ(syncer->mediaUpserted.size(), c.handed ? 1u : 0u);
        // A refused write schedules exactly one sync, tagged "rlmAdd media conflict update", 60
        // seconds later; a written one schedules none.
        if (c.written) {
            EXPECT_TRUE(syncer->scheduled.empty());
        } else {
            ASSERT_EQ(syncer->scheduled.size(), 1u);
            EXPECT_EQ(syncer->scheduled[0].src, "rlmAdd media conflict update");
            EXPECT_EQ(syncer->scheduled[0].delay, 60.0);
        }
    }
}

TEST_F(MediaTest, OwnerNoteIsLinkedBehindTheMediaWrite) {
    NoteR owner;
    owner.setText(u"照片");
    owner.setUpdate(1000);
    storeRecord(owner);

    LogCapture log;
    MediaR m;
    m.setNoteID(owner.id());
    // The medium is written first; the note then gains the media id and a newer stamp than 1000,
    // and that note change is uploaded once.
    rlmAddMedia("editor", m, true, std::nullopt, false, true);
    settle();
    EXPECT_TRUE(storedMedia(m.id()));
    EXPECT_EQ(storedNote(owner.id())->mediaIDs(), m.id());
    EXPECT_GT(storedNote(owner.id())->update(), 1000);
    EXPECT_EQ(log.count("Expect ownerRlmNote " + owner.id() + " already has media id:" + m.id()), 1u);
    ASSERT_EQ(syncer->notesUpserted.size(), 1u);

    // Without touching, the owner note keeps its stamp and the note write refuses it.
    MediaR second;
    second.setNoteID(owner.id());
    rlmAddMedia("upsertLocalMedia", second, false, std::nullopt, true, true);
    settle();
    EXPECT_TRUE(storedMedia(second.id()));
    EXPECT_EQ(storedNote(owner.id())->mediaIDs(), m.id());
    ASSERT_EQ(syncer->scheduled.size(), 1u);
    // The refused note write schedules a sync 30 seconds out, unlike the 60 seconds used for media
    // conflicts.
    EXPECT_EQ(syncer->scheduled[0].delay, 30.0);

    // No owner id: reported, written all the same.
    MediaR orphan;
    orphan.setNoteID("");
    rlmAddMedia("editor", orphan, true, std::nullopt, false, true);
    settle();
    EXPECT_EQ(log.count("Media has no noteID - media ID: " + orphan.id()), 1u);
    EXPECT_TRUE(storedMedia(orphan.id()));
}

TEST_F(MediaTest, ThumbnailIsMadeAgainFrom36000Bytes) {
    LogCapture log;
    MediaR kept;
    kept.setThumb(std::string(35999, 't'));
    // A thumbnail of 35999 bytes is returned as it is, without reading the data and without the
    // "Expect data" report.
    EXPECT_EQ(genThumb(kept, false)->size(), 35999u);
    EXPECT_EQ(log.count("Expect data"), 0u);

    MediaR big = savedMedia("n-thumb", pngBytes());
    // At exactly 36000 bytes the thumbnail is rebuilt from the PNG file; the result is smaller,
    // decodes as an image and, after settle, is the stored thumbnail.
    big.setThumb(std::string(36000, 'x'));
    storeRecord(big);
    auto thumb = genThumb(big, true);
    ASSERT_TRUE(thumb);
    EXPECT_GT(thumb->size(), 0u);
    EXPECT_LT(thumb->size(), 36000u);
    EXPECT_TRUE(gfx::Image::fromData(*thumb));
    settle();
    EXPECT_EQ(storedMedia(big.id())->thumb(), *thumb);

    MediaR noBytes;
    noBytes.setNoteID("n-thumb");
    // With no bytes in memory or on disk, genThumb returns nullopt, reports "Expect data" once,
    // leaves thumb empty and stores nothing.
    EXPECT_FALSE(genThumb(noBytes, true));
    EXPECT_EQ(log.count("Expect data"), 1u);
    EXPECT_TRUE(noBytes.thumb().empty());
    settle();
    EXPECT_FALSE(storedMedia(noBytes.id()));
}

// ---- Deletion ----

TEST_F(MediaTest, DeletionAppliedFromElsewhere) {
    NoteR note;
    note.setUpdate(1000);
    MediaR m1 = savedMedia(note.id(), "one"), m2 = savedMedia(note.id(), "two");
    note.setMediaIDList({m1.id(), m2.id()});
    storeRecord(note);
    storeRecord(m1);
    storeRecord(m2);

    // From the sync engine: the medium and its file go; the owner's list stays (equal stamp
    // refused, sync asked for) and the engine is not told.
    deleteLocalMedia(note.id(), m1.id(), false, "deleteLocalMedia", true);
    settle();
    EXPECT_FALSE(storedMedia(m1.id()));
    // The deleted medium's data file is removed along with its record.
    EXPECT_FALSE(dataFileExists(m1.dataFileName()));
    EXPECT_EQ(storedNote(note.id())->mediaIDs(), m1.id() + "," + m2.id());
    ASSERT_EQ(syncer->scheduled.size(), 1u);
    EXPECT_EQ(syncer->scheduled[0].src, "rlmAdd note conflict update");
    EXPECT_TRUE(syncer->mediaDeleted.empty());

    // Local and touching: the owner drops the id and the engine hears of the deletion first.
    deleteLocalMedia(note.id(), m2.id(), true, "editor", false);
    settle();
    EXPECT_FALSE(storedMedia(m2.id()));
    EXPECT_FALSE(dataFileExists(m2.dataFileName()));
    EXPECT_EQ(storedNote(note.id())->mediaIDs(), m1.id());
    ASSERT_EQ(syncer->mediaDeleted.size(), 1u);
    EXPECT_EQ(syncer->mediaDeleted[0].id(), m2.id());

    LogCapture log;
    // Deleting an id that has no record logs nothing and tells the engine nothing, so the deletion
    // count stays at 1.
    deleteMedia("not-stored", false);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(syncer->mediaDeleted.size(), 1u);
}
