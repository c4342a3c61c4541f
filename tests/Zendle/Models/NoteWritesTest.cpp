/*
 * Tests how the store writes notes. The table test covers whether _rlmAdd writes or refuses a note
 * by its stamp, the stamp left on disk and on the caller's note, the conflict sync request, and
 * the delayed hand-off to the sync engine. The other tests cover the log lines for conflicts and
 * old overrides, replacing an empty id, main-thread versus background queued writes, partial field
 * writes, and setNoteDone. Each test uses StoreTest's fresh store file and RecordingSyncer. It
 * reads back through stored() and calls settle() so the clock moves far enough for the hand-off to
 * arrive.
 */
#include <gtest/gtest.h>

#include "Zendle/Models/RlmWrite.h"
#include "platform/foundation/Text.h"
#include "tests/Zendle/Models/ModelsTestSupport.h"

using namespace zendle;
using zendle_test::LogCapture;
using zendle_test::StoreTest;
using zendle_test::storeRecord;

namespace {

// In a case table: the stamp is the clock's now at the write.
constexpr std::int64_t kNow = -1;

// Reads the note with this id from the calling thread's store. An empty optional means no such
// note, which is how the tests check that a write did not create one.
std::optional<NoteR> stored(const std::string& id) { return rlmNote(genRlm(), id); }

}  // namespace

class NoteWritesTest : public StoreTest {};

// Each case starts from a fresh note stamped 1000 and writes a changed copy. For example,
// "override newer than stored" has incoming 500 and override 2000; since 2000 > 1000 the text is
// written, the stamp becomes 2000, and the note is handed to the syncer. "override older than own
// stamp" has override 2500 below the note's own 3000, so nothing is written and no sync is
// requested.
TEST_F(NoteWritesTest, StampsConflictsAndHandOffs) {
    constexpr std::int64_t kStored = 1000;
    struct Case {
        const char* name;
        std::int64_t incoming;  // the note's own stamp
        bool touch;
        std::optional<std::int64_t> override_;
        bool fromSyncer;
        std::u16string text;
        bool written;
        std::int64_t storedAfter;
        bool conflictRequest;  // "rlmAdd note conflict update" in 30 s
        bool handed;
    } cases[] = {
        {"download, equal stamp", kStored, false, {}, true, u"new", false, kStored, true, false},
        {"download, one newer", kStored + 1, false, {}, true, u"new", true, kStored + 1, false, false},
        {"local, no touch, no override, newer", kStored + 5, false, {}, false, u"new", true, kStored + 5, false, false},
        {"user save over a newer copy", kStored - 100, true, {}, false, u"new", true, kNow, false, true},
        {"touch with override", 1, true, 2000, false, u"new", true, 2000, false, true},
        {"touch from the syncer", 1, true, {}, true, u"new", true, kNow, false, false},
        {"override older than own stamp", 3000, false, 2500, false, u"new", false, kStored, false, false},
        {"override newer than stored", 500, false, 2000, false, u"new", true, 2000, false, true},
        {"override not newer than stored", 500, false, kStored, false, u"new", false, kStored, true, false},
        {"blank note is written, not handed", 1, true, {}, false, u" \uFFFC \n", true, kNow, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recording syncer lives for the whole test, so its lists are cleared to let each case
        // see only its own calls.
        syncer->scheduled.clear();
        syncer->notesUpserted.clear();
        NoteR old;
        old.setText(u"old");
        old.setUpdate(kStored);
        storeRecord(old);

        // Edits go to a detached copy, so the stored note can change only through _rlmAdd.
        NoteR obj = old.detached();
        obj.setText(c.text);
        obj.setUpdate(c.incoming);
        // The manual clock stands still inside a case, so nowSecs() here equals the stamp the
        // write takes when it stamps "now".
        const std::int64_t storedAfter = c.storedAfter == kNow ? nowSecs() : c.storedAfter;
        _rlmAdd("test", obj, c.touch, c.override_, c.fromSyncer);

        auto after = stored(old.id());
        ASSERT_TRUE(after);
        EXPECT_EQ(after->text(), c.written ? c.text : u"old");
        EXPECT_EQ(after->update(), storedAfter);
        if (c.written) {
            // A written note's final stamp, whether now, the override or its own, is also set on
            // the caller's object.
            EXPECT_EQ(obj.update(), storedAfter);  // the caller's note carries the stamp
        }

        // Draining the background queue alone must not deliver the hand-off, because it fires only
        // after 0.02 s of clock time; settle() moves the clock on.
        bgQueue()->drain();
        EXPECT_TRUE(syncer->notesUpserted.empty());  // the hand-off waits 0.02 s
        settle();
        ASSERT_EQ(syncer->notesUpserted.size(), c.handed ? 1u : 0u);
        if (c.handed) {
            EXPECT_EQ(syncer->notesUpserted[0].update(), storedAfter);
        }
        // Only the refused equal-stamp download and the override that is not newer than the stored
        // stamp ask for a sync run 30 s later.
        if (c.conflictRequest) {
            ASSERT_EQ(syncer->scheduled.size(), 1u);
            EXPECT_EQ(syncer->scheduled[0].src, "rlmAdd note conflict update");
            EXPECT_EQ(syncer->scheduled[0].delay, 30.0);
        } else {
            EXPECT_TRUE(syncer->scheduled.empty());
        }
    }
}

TEST_F(NoteWritesTest, ConflictsAndOldOverridesAreLogged) {
    LogCapture log;
    NoteR n;
    n.setUpdate(50);
    storeRecord(n);
    NoteR down = n.detached();
    // An equal stamp coming from the syncer is a conflict, and the log line names the write's
    // source.
    _rlmAdd("upsertLocalNote", down, false, std::nullopt, true);
    EXPECT_EQ(log.count(" - abort and re-sync"), 1u);
    EXPECT_EQ(log.count("upsertLocalNote"), 1u);
    NoteR newer = n.detached();
    newer.setUpdate(90);
    // Override 80 is older than the note's own stamp 90, which is logged with the override value.
    _rlmAdd("x", newer, false, 80, false);
    EXPECT_EQ(log.count("rlmAdd overrideUpdate:80"), 1u);
}

// A note with an empty id still gets written: a new 16-character id is set on the caller's note,
// then stored and handed to the syncer.
TEST_F(NoteWritesTest, EmptyIdIsReplacedOnTheCallersNote) {
    LogCapture log;
    NoteR n;
    n.setId("");
    n.setText(u"字");
    _rlmAdd("test", n, true, std::nullopt, false);
    EXPECT_EQ(log.count("note id should never be empty"), 1u);
    ASSERT_EQ(n.id().size(), 16u);
    EXPECT_TRUE(stored(n.id()));
    settle();
    ASSERT_EQ(syncer->notesUpserted.size(), 1u);
    EXPECT_EQ(syncer->notesUpserted[0].id(), n.id());
}

// The last argument chooses the thread. The main-thread write is finished on return, while the
// other waits in the background queue until it is drained.
TEST_F(NoteWritesTest, QueuedWriteOnMainHasFinishedWhenItReturns) {
    NoteR onMain, onBg;
    rlmAddQueued("todoListTextDidChange", onMain, true, std::nullopt, false, true);
    rlmAddQueued("test", onBg, true, std::nullopt, false, false);
    EXPECT_TRUE(stored(onMain.id()));
    EXPECT_FALSE(stored(onBg.id()));
    bgQueue()->drain();
    EXPECT_TRUE(stored(onBg.id()));
}

TEST_F(NoteWritesTest, PartialWriteChangesNamedFieldsAndRequestsSyncWhenOlder) {
    NoteR n;
    n.setText(u"- [ ] milk");
    n.setType(NoteType::todo);
    n.setUpdate(1000);
    storeRecord(n);

    // Touching: the incoming stamp counts as 0, so a run in 2 s is requested; still written.
    const std::int64_t now = nowSecs();
    rlmAdd("readTodayData", n.id(), fnd::ValueDict{{"isDone", true}}, true);
    auto after = stored(n.id());
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->isDone());
    EXPECT_EQ(after->text(), u"- [ ] milk");  // fields not named keep their values
    // A touching partial write stamps the note with the clock's now, not with the stored 1000.
    EXPECT_EQ(after->update(), now);
    ASSERT_EQ(syncer->scheduled.size(), 1u);
    EXPECT_EQ(syncer->scheduled[0].src, "rlmAdd note conflict update");
    EXPECT_EQ(syncer->scheduled[0].delay, 2.0);
    settle();
    ASSERT_EQ(syncer->notesUpserted.size(), 1u);
    EXPECT_TRUE(syncer->notesUpserted[0].isDone());

    // Not touching, with an older stamp: requested again, written, not handed on.
    rlmAdd("readTodayData", n.id(), fnd::ValueDict{{"isDone", false}, {"update", std::int64_t{10}}}, false);
    EXPECT_FALSE(stored(n.id())->isDone());
    EXPECT_EQ(stored(n.id())->update(), 10);
    EXPECT_EQ(syncer->scheduled.size(), 2u);
    settle();
    EXPECT_EQ(syncer->notesUpserted.size(), 1u);

    // A missing note is created with the defaults for the rest; no "update": stamped now.
    LogCapture log;
    // No note "fresh" exists, so one is created with the default type. With no "update" given and
    // no touch, it is stamped now and a warning is logged.
    rlmAdd("readTodayData", "fresh", fnd::ValueDict{{"title", std::string("T")}}, false);
    EXPECT_EQ(log.count("Not touchingUpdate without update "), 1u);
    auto fresh = stored("fresh");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->type(), NoteType::note);
    EXPECT_EQ(fresh->title(), u"T");
    EXPECT_EQ(fresh->update(), nowSecs());

    // An empty field list is logged and refused, so no note is created.
    rlmAdd("readTodayData", "none", fnd::ValueDict{}, true);
    EXPECT_EQ(log.count("rlmAdd valueFields empty"), 1u);
    EXPECT_FALSE(stored("none"));
}

// A to-do whose text has a checked box is marked done, and one with empty text is cleared. A plain
// note always ends up not done. The result reports whether isDone changed, and a null note gives
// false.
TEST_F(NoteWritesTest, SetNoteDoneFollowsTypeAndText) {
    struct Case {
        const char* type;
        std::u16string text;
        bool isDone, done;
        bool changed, after;
    } cases[] = {
        {NoteType::todo, u"- [v] a", false, true, true, true},
        {NoteType::todo, u"- [v] a", true, true, false, true},
        {NoteType::todo, u"", true, true, true, false},
        {NoteType::note, u"text", true, true, true, false},
        {NoteType::note, u"text", false, true, false, false},
    };
    for (const auto& c : cases) {
        NoteR n;
        n.setType(c.type);
        n.setText(c.text);
        n.setIsDone(c.isDone);
        EXPECT_EQ(setNoteDone(&n, c.done), c.changed) << c.type << fnd::u8(c.text);
        EXPECT_EQ(n.isDone(), c.after) << c.type << fnd::u8(c.text);
    }
    EXPECT_FALSE(setNoteDone(nullptr, true));
}
