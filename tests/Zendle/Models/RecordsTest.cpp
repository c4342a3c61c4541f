/*
 * Checks the NoteR and MediaR records outside and inside the store, together with the write
 * wrapper and the compaction decision. Records start unmanaged with defaults; a note's media are
 * held as a comma-separated id string that the edit methods parse and rewrite. After a write,
 * rlmNote returns the stored, managed note, and its medias resolves the id list against stored
 * media records. rlmWrite runs a closure inside a write transaction and, as the throwing test
 * shows, rolls back and logs when the closure fails.
 */
#include <gtest/gtest.h>

#include "Zendle/Models/Predicates.h"
#include "platform/foundation/Text.h"
#include "Zendle/Models/Records.h"
#include "Zendle/Models/Rlm.h"
#include "tests/Zendle/Models/ModelsTestSupport.h"

using namespace zendle;
using zendle_test::LogCapture;
using zendle_test::StoreTest;

namespace {

MediaR mediaWithId(const std::string& id) {
    MediaR m;
    m.setId(id);
    return m;
}

}  // namespace

class RecordsTest : public StoreTest {};

TEST_F(RecordsTest, FreshRecordsTakeTheirDefaults) {
    NoteR n;
    EXPECT_EQ(n.type(), "note");
    EXPECT_EQ(n.endDate().secondsSince1970, 0);
    EXPECT_FALSE(n.isDone());
    // Ids are 16 characters long, and two fresh notes get different ones.
    EXPECT_EQ(n.id().size(), 16u);
    // update and createDate both start from kDefaultStart.
    EXPECT_EQ(n.update(), static_cast<std::int64_t>(kDefaultStart));
    EXPECT_EQ(n.createDate(), n.update());
    EXPECT_EQ(n.deleteDate(), 0);
    EXPECT_NE(NoteR().id(), n.id());
    MediaR m;
    EXPECT_EQ(m.type(), "image");
    EXPECT_TRUE(m.thumb().empty());
    EXPECT_FALSE(m.data().has_value());
}

TEST_F(RecordsTest, MediaIdListEditing) {
    NoteR n;
    EXPECT_TRUE(n.mediaIDList().empty());
    EXPECT_TRUE(n.medias().empty());
    EXPECT_FALSE(n.firstMedia().has_value());

    // Blank pieces between commas are skipped when the list is read.
    n.setMediaIDs("a,,b");
    EXPECT_EQ(n.mediaIDList(), (std::vector<std::string>{"a", "b"}));
    // An id already in the list is refused, and the stored text is left exactly as it was.
    EXPECT_FALSE(n.addMedia(mediaWithId("a")));
    EXPECT_EQ(n.mediaIDs(), "a,,b");  // unchanged byte for byte
    // A new id makes the list be written back from its parsed form plus that id.
    EXPECT_TRUE(n.addMedia(mediaWithId("c")));
    EXPECT_EQ(n.mediaIDs(), "a,b,c");  // blank pieces go in the rewrite
    n.removeMedia("a");
    EXPECT_EQ(n.mediaIDs(), "b,c");
    n.removeMedia("zz");
    EXPECT_EQ(n.mediaIDs(), "b,c");

    NoteR empty;
    // On an empty list the id is written alone, with no leading comma.
    EXPECT_TRUE(empty.addMedia(mediaWithId("x")));
    EXPECT_EQ(empty.mediaIDs(), "x");
}

TEST_F(RecordsTest, EmptinessLooksAtTitleTextAndMedia) {
    // Spaces, newlines and the characters U+FFFC and U+FFFD are ignored when judging emptiness,
    // while a tab, any other character or any media id makes the note non-empty.
    struct Case {
        std::u16string title, text;
        std::string mediaIDs;
        bool empty;
    } cases[] = {
        {u"", u"", "", true},
        {u"  \n", u" \n\t", "", false},  // a tab is a value
        {u"", u"\uFFFC  \uFFFC ", "", true},
        {u"", u"\uFFFD \n", "", true},
        {u"", u"", "m1", false},
        {u"Plan", u"", "", false},
        {u"", u"x", "", false},
    };
    for (const auto& c : cases) {
        NoteR n;
        n.setTitle(c.title);
        n.setText(c.text);
        n.setMediaIDs(c.mediaIDs);
        EXPECT_EQ(n.isEmpty(), c.empty) << fnd::u8(c.text) << "|" << c.mediaIDs;
    }
}

TEST_F(RecordsTest, StoredNotesRoundTripAndMediaComeBackInListOrder) {
    auto rlm = genRlm();
    ASSERT_TRUE(rlm);
    NoteR n;
    n.setTitle(u"标题 Title");
    n.setText(u"- [ ] 买牛奶\n- [v] done 😀");
    n.setTags(u"家,work");
    n.setType(NoteType::todo);
    n.setIsDone(true);
    n.setFontSize(17);
    n.setEndDate(fnd::Date{1800000000.5});
    // "missing" names no stored media record, so medias skips it and returns the others in list
    // order, m2 before m1.
    n.setMediaIDs("m2,missing,m1");
    MediaR m1 = mediaWithId("m1"), m2 = mediaWithId("m2");
    m1.setNoteID(n.id());
    m2.setNoteID(n.id());
    // The thumb holds a zero byte and a high byte, so the round trip shows binary content
    // survives.
    m1.setThumb(std::string("\x00\x01\xff", 3));
    m1.setData(std::string("bytes"));
    rlmWrite(rlm, [&] {
        rlm->add(odb::Object(NoteR::className, n.toValues()));
        rlm->add(odb::Object(MediaR::className, m1.toValues()));
        rlm->add(odb::Object(MediaR::className, m2.toValues()));
    });
    auto stored = rlmNote(rlm, n.id());
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isManaged());
    EXPECT_EQ(stored->toValues(), n.toValues());
    // detached gives a copy that is no longer tied to the store.
    EXPECT_FALSE(stored->detached().isManaged());

    auto medias = stored->medias();
    ASSERT_EQ(medias.size(), 2u);
    EXPECT_EQ(medias[0].id(), "m2");
    EXPECT_EQ(medias[1].id(), "m1");
    // Media come back unmanaged, carrying the thumb but no data.
    EXPECT_FALSE(medias[1].isManaged());
    EXPECT_EQ(medias[1].thumb(), std::string("\x00\x01\xff", 3));
    EXPECT_FALSE(medias[1].data().has_value());  // bytes are never stored in the record
    EXPECT_EQ(stored->firstMedia()->id(), "m2");
}

TEST_F(RecordsTest, AThrowingWriteLeavesNothingAndIsReported) {
    LogCapture log;
    auto rlm = genRlm();
    NoteR n;
    rlmWrite(rlm, [&] {
        rlm->add(odb::Object(NoteR::className, n.toValues()));
        // The exception is raised after the add, inside the open transaction.
        throw std::runtime_error("half-way");
    });
    // rlmWrite catches the exception, rolls the add back, closes the transaction and logs the
    // message once with the er: prefix; the same handle then takes the next write.
    EXPECT_FALSE(rlmNote(rlm, n.id()));
    EXPECT_FALSE(rlm->isInWriteTransaction());
    EXPECT_EQ(log.count("er: half-way"), 1u);
    rlmWrite(rlm, [&] { rlm->add(odb::Object(NoteR::className, n.toValues())); });
    EXPECT_TRUE(rlmNote(rlm, n.id()));
}

TEST(RlmCompaction, DecisionFollowsSizeAndUse) {
    // Compaction is chosen when the second value exceeds 20971520 and the third is at most
    // 12582912; a true first argument chooses it whatever the other two are.
    EXPECT_FALSE(rlmShouldCompact(false, 20971520, 1));
    EXPECT_TRUE(rlmShouldCompact(false, 20971521, 12582912));
    EXPECT_FALSE(rlmShouldCompact(false, 20971521, 12582913));
    EXPECT_TRUE(rlmShouldCompact(true, 10, 10));
}
