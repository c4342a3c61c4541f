/*
 * Tests the store-access helpers: opening the object store through a replaceable opener, retrying
 * a failed first open once with forced compaction and a storage alert, and making callers skip
 * their work when no handle comes back. Other tests cover writes whose block throws and are rolled
 * back, nested writes that are refused, one handle per thread, and the size rule for compaction.
 * The fixture's installOpener swaps in an opener that throws for a given number of calls and
 * records every configuration it is handed, so a test can see whether compaction was forced.
 * TearDown removes that opener before the store fixture is torn down.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

#include "Zendle/Helper/Session.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/RlmWrite.h"
#include "Zendle/Utils/Loc.h"
#include "Zendle/Utils/Report.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Error.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/Zendle/Models/ModelsTestSupport.h"

using namespace zendle;
using zendle_test::LogCapture;
using zendle_test::StoreTest;

class StoreAccessTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        alerts.open();
    }
    void TearDown() override {
        setRlmOpenerForTesting(nullptr);
        alerts.close();
        StoreTest::TearDown();
    }
    std::shared_ptr<ui::AlertController> alert() const {
        return alerts.alert();
    }
    // Opens with the object store, after `failures` refused opens; keeps the configurations seen.
    void installOpener(int failures) {
        setRlmOpenerForTesting([this, failures](const odb::Configuration& config) -> odb::StorePtr {
            configs.push_back(config);
            if (static_cast<int>(configs.size()) <= failures)
                throw fnd::Exception("RealmFileException", "no space left on device");
            return odb::Store::open(config);
        });
    }
    // True only when a compaction callback is set and it agrees both for a large full file and a
    // one-byte file; the size rule alone refuses small totals (see StoreCompaction), so this
    // detects a forced compaction.
    static bool compactsAnySize(const odb::Configuration& c) {
        return c.shouldCompactOnLaunch && c.shouldCompactOnLaunch(4096, 4096) && c.shouldCompactOnLaunch(1, 1);
    }

    zendle_test::AlertWindow alerts;
    std::vector<odb::Configuration> configs;
};

TEST_F(StoreAccessTest, AFailedFirstOpenIsRetriedOnceWithForcedCompactionAndOneAlert) {
    LogCapture log;
    installOpener(1);
    auto rlm = genRlm();
    ASSERT_TRUE(rlm);
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_FALSE(compactsAnySize(configs[0]));
    EXPECT_TRUE(compactsAnySize(configs[1])) << "the retry compacts first";
    // The forced setting stays in the default configuration after the retry.
    EXPECT_TRUE(compactsAnySize(rlmDefaultConfiguration())) << "and so does every later open";
    EXPECT_EQ(log.count("er: no space left on device"), 1u);

    auto shown = alert();
    ASSERT_TRUE(shown) << "the retry did not wait for the alert";
    EXPECT_EQ(shown->alertTitle(), std::optional<std::u16string>(loc("DeviceStorageAlmostFull")));
    EXPECT_EQ(shown->message, std::optional<std::u16string>(loc("PleaseFreeUpDeviceStorage")));
    ASSERT_EQ(shown->actions().size(), 1u);
    EXPECT_EQ(shown->actions()[0]->title(), std::optional<std::u16string>(loc("OK")));
    // Gives the alert time to be presented before it is tapped; the second run lets the dismissal
    // finish, so any further alert would show.
    dispatch::MainLoop::runFor(0.5);
    EXPECT_TRUE(shown->tapAction(0));
    dispatch::MainLoop::runFor(1);
    EXPECT_EQ(alerts.root->presentedViewController(), nullptr) << "one alert only";

    // The handle works.
    NoteR note;
    note.setText(u"after the retry");
    // The note is found through `rlm`, so the handle returned by genRlm is the one later writes
    // use.
    _rlmAdd("test", note, true, std::nullopt, false);
    EXPECT_EQ(rlmNote(rlm, note.id())->text(), u"after the retry");
}

TEST_F(StoreAccessTest, WhenTheRetryFailsTooCallersGetNoHandleAndSkipTheirWork) {
    LogCapture log;
    // Every open throws, so two recorded configurations mean the first try and exactly one retry.
    installOpener(1000);
    EXPECT_EQ(genRlm(), nullptr);
    EXPECT_EQ(configs.size(), 2u) << "one retry";
    EXPECT_EQ(log.count("er: store could not be opened: no space left on device"), 1u);

    // Writes, look-ups and deletions skip their work without a crash.
    NoteR note;
    note.setText(u"lost");
    _rlmAdd("test", note, true, std::nullopt, false);
    deleteLocalNote(note.id(), "test", false);
    bool ran = false;
    // With no handle the block is not run.
    rlmWrite(nullptr, [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_FALSE(rlmNote(nullptr, note.id()));
    settle();
    EXPECT_TRUE(syncer->notesUpserted.empty());
    EXPECT_TRUE(syncer->notesDeleted.empty());

    // Back on the normal opener, the earlier failure does not stop a later open.
    setRlmOpenerForTesting(nullptr);
    auto rlm = genRlm();
    ASSERT_TRUE(rlm) << "a later open may succeed";
    EXPECT_FALSE(rlmNote(rlm, note.id())) << "nothing was written";
}

// Each case edits the stored note and adds a new one in a single block, then throws; the text is
// still "before" afterwards, the new note is absent and no transaction is left open, so the whole
// block was rolled back and one error line was logged. A platform error is reported by its
// localized description.
TEST_F(StoreAccessTest, AThrowingWriteBlockLeavesNothingAndTheCallerGoesOn) {
    NoteR note;
    note.setText(u"before");
    auto rlm = genRlm();
    rlmWrite(rlm, [&] { rlm->add(odb::Object(NoteR::className, note.toValues()), true); });

    struct Case {
        const char* name;
        std::function<void()> fail;
        const char* reported;
    } cases[] = {
        {"standard exception", [] { throw std::runtime_error("disk went away"); }, "er: disk went away"},
        {"helper error", [] { throw Err::noData; }, "er: Domain: Zendle.Err Code: 2"},
        {"platform error",
         [] { throw fnd::Error("Test", 3, {{fnd::Error::LocalizedDescriptionKey, fnd::Value("bad block")}}); },
         "bad block"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        NoteR changed = note.detached();
        changed.setText(u"half-way");
        NoteR added;
        rlmWrite(rlm, [&] {
            rlm->add(odb::Object(NoteR::className, changed.toValues()), true);
            rlm->add(odb::Object(NoteR::className, added.toValues()), true);
            c.fail();
        });
        EXPECT_EQ(log.count(c.reported), 1u);
        EXPECT_EQ(log.count("er:"), 1u);
        EXPECT_EQ(rlmNote(rlm, note.id())->text(), u"before");
        EXPECT_FALSE(rlmNote(rlm, added.id()));
        EXPECT_FALSE(rlm->isInWriteTransaction());
    }
    // The handle takes the next write.
    NoteR next;
    rlmWrite(rlm, [&] { rlm->add(odb::Object(NoteR::className, next.toValues()), true); });
    EXPECT_TRUE(rlmNote(rlm, next.id()));
}

// The inner write is logged and skipped while the outer transaction is still open, and the outer
// one commits.
TEST_F(StoreAccessTest, AWriteNestedInAnotherIsRefusedWithoutCancellingTheOuterOne) {
    auto rlm = genRlm();
    NoteR outer, inner;
    LogCapture log;
    rlmWrite(rlm, [&] {
        rlm->add(odb::Object(NoteR::className, outer.toValues()), true);
        rlmWrite(rlm, [&] { rlm->add(odb::Object(NoteR::className, inner.toValues()), true); });
    });
    EXPECT_EQ(log.count("er: the store is already in a write transaction"), 1u);
    EXPECT_EQ(log.count("er:"), 1u);
    EXPECT_TRUE(rlmNote(rlm, outer.id())) << "the outer write commits";
    EXPECT_FALSE(rlmNote(rlm, inner.id()));
}

// A handle is kept for each thread and returned to that thread again; using the background handle
// from the main thread throws.
TEST_F(StoreAccessTest, EachThreadGetsItsOwnHandle) {
    auto mainHandle = genRlm();
    NoteR note;
    note.setText(u"seen everywhere");
    _rlmAdd("test", note, true, std::nullopt, false);

    odb::StorePtr bgHandle;
    std::optional<std::u16string> textOnBg;
    std::thread t([&] {
        bgHandle = genRlm();
        if (auto n = rlmNote(bgHandle, note.id())) textOnBg = n->text();
    });
    t.join();
    EXPECT_NE(bgHandle, mainHandle);
    EXPECT_EQ(textOnBg, std::optional<std::u16string>(u"seen everywhere"));
    EXPECT_EQ(genRlm(), mainHandle) << "the thread's handle is kept for the next operation";
    EXPECT_THROW(bgHandle->object(NoteR::className, note.id()), fnd::Exception) << "a handle stays on its thread";
}

// Without force, a total of 20971520 bytes never compacts; one byte more compacts when used is at
// most 12582912 and not at 12582913. Zero sizes do not compact, and force compacts whatever the
// sizes, zero included.
TEST(StoreCompaction, DecidedFromTotalAndUsedBytesOrForced) {
    struct Case {
        bool force;
        std::int64_t total, used;
        bool compact;
    } cases[] = {
        {false, 20971520, 1, false},
        {false, 20971521, 12582912, true},
        {false, 20971521, 12582913, false},
        {false, 0, 0, false},
        {true, 0, 0, true},
        {true, 1000, 1000, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rlmShouldCompact(c.force, c.total, c.used), c.compact) << c.total << " " << c.used << " " << c.force;
}
