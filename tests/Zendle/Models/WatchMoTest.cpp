/*
 * Checks WatchMo on a store fixture: onAdd trims a line into a to-do and selects its list, a
 * repeated line within 30 s is dropped, blank lines create nothing, findNavTo retries a missing id
 * and then gives up, list models from reloadTodoLists write their edits back and sync them, and
 * onUpdateTodoList creates a note it cannot find. Each test gets a WatchMo made after DataCo is
 * reset. The loop then runs one more second before the model is released, so delayed writes and
 * retries finish first.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Models/DataCo.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/WatchMo.h"
#include "platform/foundation/Text.h"
#include "tests/Zendle/Models/ModelsTestSupport.h"

using namespace zendle;
using zendle_test::LogCapture;
using zendle_test::StoreTest;

namespace {

// Opens a new store handle on each call, so assertions see what has been written by then, not what
// WatchMo holds in memory.
std::vector<NoteR> storedNotes() { return detachedNotes(std::nullopt, rlmNotes(genRlm())); }

}  // namespace

class WatchMoTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        DataCo::resetForTesting();
        mo = WatchMo::make();
    }
    void TearDown() override {
        settle(1);
        mo.reset();
        DataCo::resetForTesting();
        StoreTest::TearDown();
    }
    std::shared_ptr<WatchMo> mo;
};

TEST_F(WatchMoTest, AddingALineStoresATodoAndSelectsItsList) {
    // Spaces and the object-replacement character at the ends are stripped, so the stored text is
    // "Buy milk" and there is no title.
    mo->onAdd(u"  Buy milk\uFFFC ");
    settle(0.5);
    auto notes = storedNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].type(), NoteType::todo);
    EXPECT_EQ(notes[0].text(), u"Buy milk");
    EXPECT_EQ(notes[0].title(), u"");
    // The trimmed line is kept, and later lines are compared against it.
    EXPECT_EQ(mo->prevOnAddLine, std::optional<std::u16string>(u"Buy milk"));
    ASSERT_NE(mo->selectedListMo.value(), nullptr) << "a retry finds the note once the write landed";
    EXPECT_EQ(mo->selectedListMo.value()->id(), notes[0].id());
    std::lock_guard<std::mutex> l(syncer->m);
    // A note created by onAdd is not upserted, unlike the edited list in the window test below.
    EXPECT_TRUE(syncer->notesUpserted.empty()) << "the new note keeps its stamp and is not handed to sync";
}

TEST_F(WatchMoTest, TheSameLineWithin30SecondsIsDropped) {
    LogCapture log;
    mo->onAdd(u"Call mum");
    settle(0.5);
    mo->onAdd(u"Call mum");
    settle(0.5);
    EXPECT_EQ(storedNotes().size(), 1u);
    EXPECT_EQ(log.count("Dupe onAdd line:Call mum"), 1u);

    // The test compares the untrimmed line with the trimmed one kept.
    mo->onAdd(u"Call mum ");
    settle(0.5);
    EXPECT_EQ(storedNotes().size(), 2u);

    dispatch::MainLoop::runFor(30);
    mo->onAdd(u"Call mum");
    settle(0.5);
    EXPECT_EQ(storedNotes().size(), 3u) << "after 30 s the line counts again";
}

TEST_F(WatchMoTest, ABlankLineCreatesNothing) {
    // The three lines are empty, whitespace only, and object-replacement characters around a
    // space; each trims to empty.
    for (const char16_t* line : {u"", u"   \n\t ", u"\uFFFC \uFFFC"}) {
        mo->onAdd(line);
        settle();
    }
    EXPECT_TRUE(storedNotes().empty());
    // A blank line is never kept, so it cannot block a later line as a duplicate.
    EXPECT_FALSE(mo->prevOnAddLine.has_value());
}

TEST_F(WatchMoTest, FindNavToTriesSixTimesThenLogs) {
    int attempts = 0;
    // Counts each value published to selectedListMo, one per lookup attempt.
    auto token = mo->selectedListMo.sink([&](const std::shared_ptr<TodoListMo>&) { ++attempts; });
    LogCapture log;
    mo->findNavTo("not-there", 0);
    EXPECT_EQ(attempts, 1);
    dispatch::MainLoop::runFor(0.149);
    EXPECT_EQ(attempts, 1) << "0.15 s apart";
    // Attempts run at 0, 0.15, 0.3, 0.45, 0.6 and 0.75 s, so five have run by 0.739 s and the
    // sixth comes just after.
    dispatch::MainLoop::runFor(0.59);
    EXPECT_EQ(attempts, 5);
    dispatch::MainLoop::runFor(0.02);
    EXPECT_EQ(attempts, 6);
    EXPECT_EQ(log.count("retried 5 times but can't find id:not-there"), 1u);
    dispatch::MainLoop::runFor(1);
    // Once the sixth attempt fails, no more are scheduled and the selection stays null.
    EXPECT_EQ(attempts, 6);
    EXPECT_EQ(mo->selectedListMo.value(), nullptr);
}

TEST_F(WatchMoTest, EveryRowOfTheWindowBecomesAList) {
    NoteR todo, plain;
    todo.setType(NoteType::todo);
    todo.setText(u"- [ ] a");
    plain.setTitle(u"Diary");
    plain.setDate(fnd::Date::now().addingSeconds(-60));
    auto rlm = genRlm();
    rlmWrite(rlm, [&] {
        rlm->add(odb::Object(NoteR::className, todo.toValues()), true);
        rlm->add(odb::Object(NoteR::className, plain.toValues()), true);
    });
    mo->reloadTodoLists();
    ASSERT_EQ(mo->todoListMos.value().size(), 2u);
    EXPECT_EQ(mo->todoListMos.value()[0]->id(), todo.id());
    EXPECT_EQ(mo->todoListMos.value()[1]->id(), plain.id());
    EXPECT_EQ(mo->todoListMos.value()[1]->title(), u"Diary");

    // A change of a list is written back to its note and announced.
    int changes = 0;
    // Each list edit announces one change before its note is rewritten.
    auto token = mo->objectWillChange.sink([&] { ++changes; });
    mo->todoListMos.value()[0]->setText(u"- [x] a");
    EXPECT_EQ(changes, 1);
    settle();
    auto after = rlmNote(genRlm(), todo.id());
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->text(), u"- [x] a");
    // Checking the box marks the stored note done, and the edit is handed to sync.
    EXPECT_TRUE(after->isDone());
    EXPECT_EQ(after->type(), NoteType::todo);
    std::lock_guard<std::mutex> l(syncer->m);
    ASSERT_EQ(syncer->notesUpserted.size(), 1u);
    EXPECT_EQ(syncer->notesUpserted[0].id(), todo.id());
}

TEST_F(WatchMoTest, UpdatingAListWhoseNoteIsMissingCreatesIt) {
    const fnd::Date when = fnd::Date::now().addingSeconds(3600);
    auto list = TodoListMo::make("watch-missing-1", u"Trip", u"- [v] tickets\n- [-] visa", when);
    mo->onUpdateTodoList(*list);
    settle();
    auto created = rlmNote(genRlm(), "watch-missing-1");
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->type(), NoteType::todo);
    EXPECT_EQ(created->title(), u"Trip");
    EXPECT_EQ(created->text(), u"- [v] tickets\n- [-] visa");
    // The [v] and [-] marks both count as done.
    EXPECT_TRUE(created->isDone());
    EXPECT_EQ(created->date(), when);
}
