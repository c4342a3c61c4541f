/*
 * Checks duplicateNote, which returns a detached copy of a note plus copies of its stored media,
 * each with a fresh 16-character id, a data file of its own and stamps equal to the copy's update;
 * after settle() the copies are stored and sent to the syncer. dataFileBytes reads a data file
 * whole so contents can be compared byte for byte. A second test covers ids that name no stored
 * medium and media whose bytes cannot be read.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Zendle/Helper/DataDir.h"
#include "Zendle/Models/RlmWrite.h"
#include "tests/Zendle/Models/ModelsTestSupport.h"

using namespace zendle;
using zendle_test::LogCapture;
using zendle_test::StoreTest;
using zendle_test::storeRecord;

namespace {

// Reads the named data file whole; a file that cannot be opened yields an empty string.
std::string dataFileBytes(const std::string& name) {
    std::ifstream in(dataDirPath() + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

class DuplicateTest : public StoreTest {};

// The copy gets a new id, empty meta, the same title, text, createDate and date, and the current
// second as update. Media copies follow the note's list order, each with its own id, the copy's
// note id and update, and a file named after both new ids holding the same bytes as its source.
TEST_F(DuplicateTest, NoteWithTwoImagesGetsNewIdsAndFilesOfItsOwn) {
    NoteR src;
    src.setTitle(u"Trip 旅行");
    src.setText(u"Day one\n第一天");
    src.setMeta("calAnniversary");
    src.setCreateDate(500);
    src.setUpdate(1000);
    src.setDate(fnd::Date{1700000000});
    MediaR a, b;
    for (auto* m : {&a, &b}) m->setNoteID(src.id());
    a.saveData("bytes of a", 20);
    b.saveData("bytes of b", 30);
    // b is listed before a, so finding b's bytes at medias[0] shows list order is followed rather
    // than storing order.
    src.setMediaIDList({b.id(), a.id()});
    storeRecord(src);
    storeRecord(a);
    storeRecord(b);

    LogCapture log;
    auto [copy, medias] = duplicateNote(*rlmNote(genRlm(), src.id()));
    EXPECT_EQ(copy.id().size(), 16u);
    EXPECT_NE(copy.id(), src.id());
    EXPECT_EQ(copy.meta(), "");
    EXPECT_EQ(copy.title(), src.title());
    EXPECT_EQ(copy.text(), src.text());
    EXPECT_EQ(copy.createDate(), 500);
    EXPECT_EQ(copy.date(), src.date());
    EXPECT_EQ(copy.update(), nowSecs());
    ASSERT_EQ(medias.size(), 2u);
    EXPECT_EQ(copy.mediaIDs(), medias[0].id() + "," + medias[1].id());
    const MediaR* sources[] = {&b, &a};
    for (std::size_t i = 0; i < 2; ++i) {
        const MediaR& m = medias[i];
        EXPECT_EQ(m.id().size(), 16u);
        EXPECT_NE(m.id(), sources[i]->id());
        EXPECT_EQ(m.noteID(), copy.id());
        EXPECT_EQ(m.update(), copy.update());
        EXPECT_EQ(m.dataUpdate(), copy.update());
        EXPECT_EQ(m.dataFileName(), "note_" + copy.id() + "__media_" + m.id() + "_data");
        EXPECT_EQ(dataFileBytes(m.dataFileName()), dataFileBytes(sources[i]->dataFileName()));
    }
    EXPECT_EQ(dataFileBytes(medias[0].dataFileName()), "bytes of b");

    settle();
    auto rlm = genRlm();
    auto storedCopy = rlmNote(rlm, copy.id());
    ASSERT_TRUE(storedCopy);
    EXPECT_EQ(storedCopy->mediaIDs(), copy.mediaIDs());
    for (const auto& m : medias) EXPECT_EQ(rlmMedia(rlm, m.id())->dataFileName(), m.dataFileName());
    EXPECT_EQ(rlmNote(rlm, src.id())->toValues(), src.toValues());  // the source is untouched
    // The note was stored before its media, so no owner update followed.
    EXPECT_EQ(log.count("Expect ownerRlmNote"), 0u);
    // The syncer gets one note upsert, for the copy, and two media upserts, each with its second
    // member set.
    ASSERT_EQ(syncer->notesUpserted.size(), 1u);
    EXPECT_EQ(syncer->notesUpserted[0].id(), copy.id());
    ASSERT_EQ(syncer->mediaUpserted.size(), 2u);
    EXPECT_TRUE(syncer->mediaUpserted[0].second && syncer->mediaUpserted[1].second);
}

// An id that names no stored medium is dropped, leaving the copy with an empty list.
TEST_F(DuplicateTest, MissingAndUnreadableImages) {
    NoteR noImages;
    noImages.setText(u"x");
    noImages.setMediaIDs("not-stored");
    auto [copy, medias] = duplicateNote(noImages);
    EXPECT_EQ(copy.mediaIDs(), "");
    EXPECT_TRUE(medias.empty());

    // Bytes that cannot be loaded: the copy keeps naming the source's file.
    NoteR src;
    MediaR gone;
    gone.setNoteID(src.id());
    gone.setDataFileName("gone_file");
    // When the bytes cannot be loaded, the file name and the dataUpdate of 33 carry over
    // unchanged, and the medium copy is still stored.
    gone.setDataUpdate(33);
    src.setMediaIDList({gone.id()});
    storeRecord(gone);
    auto [copy2, medias2] = duplicateNote(src);
    ASSERT_EQ(medias2.size(), 1u);
    EXPECT_EQ(medias2[0].dataFileName(), "gone_file");
    EXPECT_EQ(medias2[0].dataUpdate(), 33);
    EXPECT_EQ(copy2.mediaIDs(), medias2[0].id());
    settle();
    EXPECT_TRUE(rlmMedia(genRlm(), medias2[0].id()));
}
