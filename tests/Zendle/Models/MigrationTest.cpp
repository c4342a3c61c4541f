/*
 * Tests for the migration that runs when a store written at schema version 11 is opened. It moves
 * image bytes kept inside media records out to data files, turns the dataFilePath field into
 * dataFileName, and shows a progress overlay that is hidden five seconds later. makeOldStore
 * writes a store with the old schema at a chosen version, and genRlm then opens it with the
 * current configuration, migrating it on the way. Each test reads the records back and inspects
 * the data and Documents directories. Stores at 12 and 13 are left as they are, and a migrated
 * store is not processed again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "Zendle/Helper/DataDir.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Obj/FullSpinner.h"
#include "Zendle/Utils/Ext.h"
#include "Zendle/Utils/Loc.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Files.h"
#include "tests/Zendle/Models/ModelsTestSupport.h"

using namespace zendle;
using zendle_test::LogCapture;
using zendle_test::StoreTest;

namespace {

using odb::PropertyType;

// The records as older versions stored them: the image bytes inside the store, and (when asked)
// the data file field under its old name.
odb::Schema oldSchema(bool withDataFilePath) {
    std::vector<odb::Property> note{
        {"id", PropertyType::text},        {"createDate", PropertyType::integer}, {"update", PropertyType::integer},
        {"date", PropertyType::date},      {"title", PropertyType::text},         {"text", PropertyType::text},
        {"meta", PropertyType::text},      {"dataUpdate", PropertyType::integer}, {"mediaIDs", PropertyType::text},
    };
    std::vector<odb::Property> media{
        {"id", PropertyType::text},          {"update", PropertyType::integer}, {"dataUpdate", PropertyType::integer},
        {"noteID", PropertyType::text},      {"width", PropertyType::real},     {"data", PropertyType::data, true},
        {"thumb", PropertyType::data, true},
    };
    // The flag adds dataFilePath to both classes, so tests can check both that its value carries
    // over and that it defaults to empty when absent.
    if (withDataFilePath) {
        note.push_back({"dataFilePath", PropertyType::text});
        media.push_back({"dataFilePath", PropertyType::text});
    }
    return odb::Schema{{{NoteR::className, note}, {MediaR::className, media}}};
}

// One old medium and what the migration should make of it.
struct OldMedium {
    const char* name;
    // Case e relies on this: an absent field must migrate exactly like empty bytes.
    std::optional<std::string> data, thumb;  // nullopt: absent
    std::optional<std::string> fileInDocuments, fileInDataDir;
    // This value becomes dataFileName unchanged whenever namedAfterFile is false.
    std::string oldDataFilePath;
    // Expected:
    std::string dataFile;     // content of the data file afterwards ("" = no file)
    bool namedAfterFile;      // dataFileName becomes the data file's name (else the old value stays)
    std::int64_t dataUpdate;  // 77 kept, or 0
    bool documentsFileLeft;   // the file in Documents is still there
};

fnd::Value bytes(const std::optional<std::string>& b) {
    // An absent optional becomes an empty Value, so the property holds no bytes at all rather than
    // zero-length bytes.
    if (!b) return fnd::Value();
    return fnd::Value(fnd::DataValue{*b});
}

}  // namespace

class MigrationTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The shared overlay is hidden first, so visibility checks see only what this test's open
        // does.
        FullSpinner::shared().hide(u"", true);
        path = storeDir + "/default.zstore";
    }
    // Writes an old store of `version` with the given records, then closes it.
    void makeOldStore(std::uint64_t version, bool withDataFilePath, const std::vector<fnd::ValueDict>& notes,
                      const std::vector<fnd::ValueDict>& medias) {
        odb::Configuration old;
        old.path = path;
        old.schemaVersion = version;
        old.schema = oldSchema(withDataFilePath);
        auto store = odb::Store::open(old);
        store->write([&] {
            for (const auto& n : notes) store->create(NoteR::className, n);
            for (const auto& m : medias) store->create(MediaR::className, m);
        });
    }
    // Matches the naming that MediaTest checks, so migrated names and file paths can be predicted
    // from the two ids.
    static std::string fileName(const std::string& noteID, const std::string& id) {
        return "note_" + noteID + "__media_" + id + "_data";
    }
    std::string path;
};

TEST_F(MigrationTest, Version11MovesImageBytesIntoDataFiles) {
    const std::string noteID = randomStringWithLength(16);
    // Columns: store bytes, thumbnail, a file in Documents, a file in the data directory, the old
    // field, then the expected data file, naming, stamp and leftover. For example, in case c the
    // 3-byte Documents file is shorter than the 12-byte stored bytes, so the stored bytes are
    // written and the Documents file stays. In case g the existing data file wins over the
    // thumbnail.
    std::vector<OldMedium> cases = {
        {"image file already in Documents is moved", "IMG-A", "th", "IMG-A-FROM-FILE", std::nullopt, "old-a",
         "IMG-A-FROM-FILE", true, 77, false},
        {"bytes without a file are written", "IMG-B", "th", std::nullopt, std::nullopt, "old-b", "IMG-B", true, 77,
         false},
        {"a smaller file in Documents is not used", "IMG-C-LONGER", "th", "IMG", std::nullopt, "old-c", "IMG-C-LONGER",
         true, 77, true},
        {"no bytes: the thumbnail stands in", "", "TH-D", std::nullopt, std::nullopt, "old-d", "TH-D", true, 0, false},
        {"absent bytes count as empty", std::nullopt, "TH-E", std::nullopt, std::nullopt, "old-e", "TH-E", true, 0,
         false},
        {"nothing at all", "", "", std::nullopt, std::nullopt, "old-f", "", false, 0, false},
        {"no bytes, but the data file holds the image", "", "TH-G", std::nullopt, "FULL-IMAGE-G", "old-g",
         "FULL-IMAGE-G", true, 0, false},
    };

    std::vector<fnd::ValueDict> medias;
    std::vector<std::string> ids;
    for (const auto& c : cases) {
        std::string id = randomStringWithLength(16);
        ids.push_back(id);
        // Every medium starts with update 5, dataUpdate 77 and width 320; afterwards width is
        // unchanged and dataUpdate drops to 0 only where the store held no bytes.
        medias.push_back({{"id", id},
                          {"noteID", noteID},
                          {"update", 5},
                          {"dataUpdate", 77},
                          {"width", 320.0},
                          {"data", bytes(c.data)},
                          {"thumb", bytes(c.thumb)},
                          {"dataFilePath", c.oldDataFilePath}});
        const std::string f = fileName(noteID, id);
        if (c.fileInDocuments) {
            ASSERT_TRUE(fnd::Files::write(docDirPath() + f, *c.fileInDocuments));
        }
        if (c.fileInDataDir) {
            ASSERT_TRUE(writeData(*c.fileInDataDir, f));
        }
    }
    std::string mediaIDs;
    // Joins the ids with commas, with no leading comma, the format mediaIDs uses elsewhere.
    for (const auto& id : ids) mediaIDs += (mediaIDs.empty() ? "" : ",") + id;
    makeOldStore(11, true, {{{"id", noteID}, {"text", "Holiday"}, {"mediaIDs", mediaIDs}, {"dataFilePath", "note-file"}}},
                 medias);

    LogCapture log;
    // Opening the store performs the migration before the handle is returned.
    auto rlm = genRlm();
    ASSERT_TRUE(rlm);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        auto m = rlmMedia(rlm, ids[i]);
        ASSERT_TRUE(m);
        const std::string f = fileName(noteID, ids[i]);
        EXPECT_EQ(m->dataFileName(), c.namedAfterFile ? f : c.oldDataFilePath);
        EXPECT_EQ(m->dataUpdate(), c.dataUpdate);
        EXPECT_EQ(m->thumb(), c.thumb.value_or("")) << "the thumbnail stays in the store";
        EXPECT_EQ(m->width(), 320.0);
        // Bytes never remain inside a migrated record; they exist only in the data file, if
        // anywhere.
        EXPECT_FALSE(m->data().has_value());
        auto content = fnd::Files::read(dataDirPath() + f);
        if (c.dataFile.empty()) {
            EXPECT_FALSE(content.has_value());
        } else {
            EXPECT_EQ(content, std::optional<std::string>(c.dataFile));
        }
        EXPECT_EQ(fnd::Files::exists(docDirPath() + f), c.documentsFileLeft);
    }
    // Unlike the media, the note's old field is carried over as it stands.
    EXPECT_EQ(rlmNote(rlm, noteID)->dataFileName(), "note-file") << "the note's old field keeps its value";
    EXPECT_EQ(rlmNote(rlm, noteID)->text(), u"Holiday");

    // Four media without bytes; one with nothing to place; one whose existing file failed to move.
    EXPECT_EQ(log.count("er: Why no data?!"), 4u);
    EXPECT_EQ(log.count("er: Why no thumb?!"), 1u);
    EXPECT_EQ(log.count("er: what"), 1u);
}

TEST_F(MigrationTest, ProgressIsShownDuringTheMigrationAndHiddenFiveSecondsLater) {
    const std::u16string title = loc("migratingDb");
    auto& spinner = FullSpinner::shared();
    for (bool onMain : {true, false}) {
        SCOPED_TRACE(onMain ? "opened on the main thread" : "opened on another thread");
        path = storeDir + (onMain ? "/main.zstore" : "/other.zstore");
        // Each pass writes and opens its own store file, so the second pass migrates afresh.
        setRlmStorePathForTesting(path);
        rlmConfigSchemaVer(false);
        makeOldStore(11, false, {}, {});
        if (onMain) {
            ASSERT_TRUE(genRlm());
        } else {
            bool opened = false;
            // Opened off the main thread, the title is queued at once, but the overlay appears
            // only once the main loop is drained.
            std::thread t([&] { opened = genRlm() != nullptr; });
            t.join();
            ASSERT_TRUE(opened);
            EXPECT_TRUE(spinner.titleSet.contains(title)) << "the title is queued at once";
            EXPECT_FALSE(spinner.isVisible()) << "the overlay waits for the main thread";
            dispatch::MainLoop::drain();
        }
        EXPECT_TRUE(spinner.titleSet.contains(title));
        EXPECT_TRUE(spinner.isVisible());
        EXPECT_EQ(spinner.shownTitle(), title);
        // The title is still queued at 4.9 seconds and gone by 5.1, so the hide runs five seconds
        // after the overlay appears.
        dispatch::MainLoop::runFor(4.9);
        EXPECT_TRUE(spinner.titleSet.contains(title));
        dispatch::MainLoop::runFor(0.2);
        EXPECT_FALSE(spinner.titleSet.contains(title));
        EXPECT_FALSE(spinner.isVisible());
    }
}

TEST_F(MigrationTest, Version11WithoutTheOldFieldGetsTheEmptyDefault) {
    const std::string noteID = randomStringWithLength(16), id = randomStringWithLength(16);
    makeOldStore(11, false, {{{"id", noteID}, {"text", "x"}}},
                 {{{"id", id}, {"noteID", noteID}, {"data", bytes("")}, {"thumb", bytes("")}}});
    auto rlm = genRlm();
    ASSERT_TRUE(rlm);
    EXPECT_EQ(rlmMedia(rlm, id)->dataFileName(), "");
    EXPECT_EQ(rlmNote(rlm, noteID)->dataFileName(), "");
}

TEST_F(MigrationTest, Versions12And13AreLeftAsTheyAre) {
    for (std::uint64_t version : {12u, 13u}) {
        SCOPED_TRACE(version);
        path = storeDir + "/v" + std::to_string(version) + ".zstore";
        setRlmStorePathForTesting(path);
        rlmConfigSchemaVer(false);
        const std::string noteID = randomStringWithLength(16), id = randomStringWithLength(16);
        const std::string f = fileName(noteID, id);
        // The file sits exactly where version 11 would take it from, so its survival shows that no
        // move ran.
        ASSERT_TRUE(fnd::Files::write(docDirPath() + f, "IMG-IN-DOCUMENTS"));
        makeOldStore(version, true, {{{"id", noteID}, {"dataFilePath", "note-file"}}},
                     {{{"id", id},
                       {"noteID", noteID},
                       {"dataUpdate", 9},
                       {"data", bytes("IMG")},
                       {"thumb", bytes("TH")},
                       {"dataFilePath", "old"}}});

        LogCapture log;
        auto rlm = genRlm();
        ASSERT_TRUE(rlm);
        auto m = rlmMedia(rlm, id);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->dataFileName(), "") << "no rename";
        EXPECT_EQ(m->dataUpdate(), 9);
        EXPECT_EQ(m->thumb(), "TH");
        EXPECT_EQ(rlmNote(rlm, noteID)->dataFileName(), "");
        EXPECT_TRUE(fnd::Files::exists(docDirPath() + f)) << "no file move";
        EXPECT_FALSE(fnd::Files::exists(dataDirPath() + f));
        EXPECT_TRUE(FullSpinner::shared().titleSet.empty()) << "no progress display";
        EXPECT_FALSE(FullSpinner::shared().isVisible());
        // Not a single "er:" report is logged, so none of the migration's checks ran.
        EXPECT_EQ(log.count("er:"), 0u);
    }
}

TEST_F(MigrationTest, AMigratedStoreIsNotMigratedAgain) {
    const std::string noteID = randomStringWithLength(16), id = randomStringWithLength(16);
    makeOldStore(11, true, {}, {{{"id", id}, {"noteID", noteID}, {"data", bytes("IMG")}, {"dataFilePath", "old"}}});
    ASSERT_TRUE(genRlm());
    // Runs past the five-second hide, so any title queued afterwards would come from a second
    // migration.
    dispatch::MainLoop::runFor(5.1);

    // Another thread opens the file anew: version 14 is stored, nothing runs again.
    std::remove((dataDirPath() + fileName(noteID, id)).c_str());
    std::optional<std::string> fileNameSeen;
    std::thread reader([&] {
        auto rlm = genRlm();
        if (auto m = rlmMedia(rlm, id)) fileNameSeen = m->dataFileName();
    });
    reader.join();
    EXPECT_EQ(fileNameSeen, std::optional<std::string>(fileName(noteID, id)));
    EXPECT_FALSE(fnd::Files::exists(dataDirPath() + fileName(noteID, id)));
    EXPECT_TRUE(FullSpinner::shared().titleSet.empty());
}

TEST_F(MigrationTest, StoredIdsBecomeOneFileNameInTheDataDirectory) {
    const std::string noteID = "../../escape", id = "a/b";
    makeOldStore(11, false, {}, {{{"id", id}, {"noteID", noteID}, {"data", bytes("IMG")}}});
    auto rlm = genRlm();
    ASSERT_TRUE(rlm);
    // safeFileName flattens the hostile ids into a name without "/", and the migrated record and
    // file both use that name.
    const std::string expected = safeFileName(fileName(noteID, id));
    EXPECT_EQ(expected.find('/'), std::string::npos);
    EXPECT_EQ(rlmMedia(rlm, id)->dataFileName(), expected);
    EXPECT_EQ(fnd::Files::read(dataDirPath() + expected), std::optional<std::string>("IMG"));
}
