/*
 * Tests the data-directory helpers: the path and URL getters, making folders, reading, writing and
 * removing files, and the normalising of relative names that keeps every action inside its folder.
 * Before each test, the fixture empties the data directory and deletes a scratch folder under the
 * test home, so no result depends on an earlier test. Failures are checked in two ways: by the
 * error a call throws, and by how many matching lines a LogCapture records while it is alive.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Helper/DataDir.h"
#include "Zendle/Utils/Report.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Files.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

namespace fs = std::filesystem;
using zendle_test::LogCapture;

// Reads the whole file as raw bytes, so embedded zeros and line endings come back exactly as
// written. A file that can't be opened gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry below `root`, relative to it.
std::vector<std::string> tree(const fs::path& root) {
    std::vector<std::string> out;
    std::error_code ec;
    // Any error ends the walk quietly, so a missing root gives an empty list, which the tests read
    // as "nothing was created".
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(fs::relative(it->path(), root).string());
    // Sorted so that comparisons don't depend on the order the filesystem lists entries.
    std::sort(out.begin(), out.end());
    return out;
}

class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        createDataDirIfNeeded();
        // The data folder is made first so it can be listed; only its entries are removed, and the
        // folder itself stays.
        for (const auto& name : fnd::Files::list(dataDirPath())) fs::remove_all(fs::path(dataDirPath()) / name);
        scratch_ = fs::path(zendle_test::testHome()) / "scratch";
        fs::remove_all(scratch_);
    }
    fs::path scratch_;
};

TEST_F(DataDirTest, Locations) {
    EXPECT_EQ(docDirPath(), fnd::Dirs::documents() + "/");
    EXPECT_EQ(docDir().absoluteString(), "file://" + fnd::Dirs::documents());
    EXPECT_EQ(dataDirPath(), docDirPath() + "data/");
    EXPECT_EQ(dataDir().path() + "/", dataDirPath());
    EXPECT_EQ(dbFilePath(), dataDirPath() + "db.sqlite");

    EXPECT_EQ(filePath("a.txt"), docDirPath() + "a.txt");
    EXPECT_EQ(dataFilePath("a.txt"), dataDirPath() + "a.txt");
    EXPECT_EQ(dataFilePath("sub/a.txt"), dataDirPath() + "sub/a.txt");
    EXPECT_EQ(dataFilePath("a.txt", true), "file://" + dataDirPath() + "a.txt");
    EXPECT_TRUE(dataFilePath("a.txt", true).starts_with("file:///"));
    EXPECT_EQ(filePath("x", true), "file://" + docDirPath() + "x");

    auto url = dataFileUrl("note_1__media_2_data", true);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->path(), dataDirPath() + "note_1__media_2_data");
    // A name containing a space gives no URL at all rather than an escaped one.
    EXPECT_FALSE(dataFileUrl("with space", true).has_value());

    EXPECT_EQ(tmpFileUrl("t.png").path(), fnd::Dirs::temporary() + "/t.png");
}

// An empty documents path gives a relative URL named docDir and logs one complaint; a real path
// gives a file URL.
TEST_F(DataDirTest, MissingDocumentsFallsBackToRelativeUrl) {
    LogCapture log;
    fnd::URL url = docDirFor("");
    EXPECT_EQ(url.absoluteString(), "docDir");
    EXPECT_EQ(url.path(), "docDir");
    EXPECT_EQ(log.count("Expect docDir"), 1u);
    EXPECT_EQ(docDirFor("/some/where").absoluteString(), "file:///some/where");
}

TEST_F(DataDirTest, CreateDirIfNeeded) {
    // After the base, only the folders before the last component are made: a/b/file.txt creates a
    // and a/b but no file.
    createDirIfNeeded(scratch_.string() + "/", std::string("a/b/file.txt"));
    EXPECT_EQ(tree(scratch_), (std::vector<std::string>{"a", "a/b"}));

    fs::remove_all(scratch_);
    // A bare name makes only the base itself; a trailing slash, as in folder/, makes the last
    // component a folder too.
    createDirIfNeeded(scratch_.string(), std::string("plain.txt"));
    EXPECT_TRUE(fs::is_directory(scratch_));
    EXPECT_TRUE(tree(scratch_).empty());

    createDirIfNeeded(scratch_.string(), std::string("folder/"));
    EXPECT_TRUE(fs::is_directory(scratch_ / "folder"));

    // An existing file is left alone, and so are its contents.
    const fs::path file = scratch_ / "taken";
    std::ofstream(file) << "keep";
    createDirIfNeeded(file.string());
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(slurp(file), "keep");

    // A folder that cannot be made (a file is in the way) is reported.
    LogCapture log;
    // The base is a regular file, so under/ can't be made below it; the helper logs once instead
    // of throwing.
    createDirIfNeeded(file.string(), std::string("under/x"));
    EXPECT_FALSE(fs::exists(file / "under"));
    EXPECT_EQ(log.count("Failed to create directory"), 1u);
}

// writeData replaces an existing file and creates missing parent folders, and bytes containing a
// zero survive the round trip.
TEST_F(DataDirTest, WriteReadRemove) {
    EXPECT_TRUE(writeData("hello", "plain.bin"));
    EXPECT_EQ(readData("plain.bin"), "hello");
    EXPECT_TRUE(writeData("bye", "plain.bin"));  // replaces
    EXPECT_EQ(readData("plain.bin"), "bye");

    EXPECT_TRUE(writeData(std::string("a\0b", 3), "sub/dir/f.bin"));
    EXPECT_TRUE(fs::is_directory(fs::path(dataDirPath()) / "sub" / "dir"));
    EXPECT_EQ(readData("sub/dir/f.bin"), std::string("a\0b", 3));

    removeFileInDataDir("plain.bin");
    EXPECT_FALSE(fs::exists(fs::path(dataDirPath()) / "plain.bin"));
    // Removing a file leaves its sibling folders alone, so sub, sub/dir and the file remain.
    EXPECT_EQ(tree(dataDirPath()), (std::vector<std::string>{"sub", "sub/dir", "sub/dir/f.bin"}));

    LogCapture log;
    // Removing a missing, empty or blank name logs nothing and leaves all three entries in place.
    removeFileInDataDir("never-there");
    removeFileInDataDir("");
    removeFileInDataDir("   ");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(tree(dataDirPath()).size(), 3u);
}

TEST_F(DataDirTest, ReadFailures) {
    // Blank names throw the app error invalidParam and an empty file throws noData. A missing file
    // or a folder instead raises the platform error, and the test pins the code given in each
    // case.
    EXPECT_THROW(readData(""), Err);
    try {
        readData(" \n ");
        FAIL() << "no throw";
    } catch (Err e) {
        EXPECT_EQ(e, Err::invalidParam);
    }

    // The temporary stream creates an empty file and closes it at the end of the statement.
    std::ofstream(fs::path(dataDirPath()) / "empty");
    try {
        readData("empty");
        FAIL() << "no throw";
    } catch (Err e) {
        EXPECT_EQ(e, Err::noData);
    }

    try {
        readData("missing");
        FAIL() << "no throw";
    } catch (const fnd::Error& e) {
        EXPECT_EQ(e.domain(), "NSCocoaErrorDomain");
        EXPECT_EQ(e.code(), 260);
    }

    fs::create_directories(fs::path(dataDirPath()) / "folder");
    try {
        readData("folder");
        FAIL() << "no throw";
    } catch (const fnd::Error& e) {
        EXPECT_EQ(e.code(), 256);
    }
}

// A folder standing at the target name makes the write return false and log one line, and the
// folder survives.
TEST_F(DataDirTest, WriteFailureIsReported) {
    fs::create_directories(fs::path(dataDirPath()) / "busy");
    LogCapture log;
    EXPECT_FALSE(writeData("x", "busy"));  // a folder stands there
    EXPECT_EQ(log.count("expect file to write err:"), 1u);
    EXPECT_TRUE(fs::is_directory(fs::path(dataDirPath()) / "busy"));
}

// safeRelativePath resolves . and .. by text alone and drops leading and doubled slashes. It gives
// nullopt once a .. would climb above the start or the name holds a zero byte; a name that reduces
// to nothing gives an empty string.
TEST_F(DataDirTest, RelativeNamesNormalise) {
    struct Case {
        std::string name;
        std::optional<std::string> rel;
    };
    const std::vector<Case> cases = {
        {"a.txt", "a.txt"},      {"a//b/./c", "a/b/c"},   {"a/../b", "b"},      {"/abs/x", "abs/x"},
        {"sub/", "sub"},         {"", ""},                {".", ""},            {"a/..", ""},
        {"..", std::nullopt},    {"../x", std::nullopt},  {"a/../../x", std::nullopt},
        {"/../etc/passwd", std::nullopt},                 {std::string("x\0y", 3), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(safeRelativePath(c.name), c.rel) << c.name;

    // safeFileName flattens a name into a single component: slashes and zero bytes become
    // underscores, .. gets a leading underscore, and an empty name becomes _.
    EXPECT_EQ(safeFileName("a/b"), "a_b");
    EXPECT_EQ(safeFileName(".."), "_..");
    EXPECT_EQ(safeFileName(""), "_");
    EXPECT_EQ(safeFileName(std::string("x\0y", 3)), "x_y");

    // Writing and reading normalise too, so a/../b and ./b both reach the file b.
    EXPECT_TRUE(writeData("n", "a/../b"));
    EXPECT_EQ(slurp(fs::path(dataDirPath()) / "b"), "n");
    EXPECT_EQ(readData("./b"), "n");
}

TEST_F(DataDirTest, NamesLeavingTheDataDirectoryAreRefused) {
    const fs::path data = dataDirPath();
    const fs::path docs = docDirPath();
    const fs::path outside = docs / "outside.txt";
    std::ofstream(outside) << "precious";
    std::ofstream(data / "keep") << "kept";

    for (const std::string& name : {std::string("../outside.txt"), std::string("a/../../outside.txt"),
                                    std::string("/../outside.txt"), std::string("..")}) {
        SCOPED_TRACE(name);
        LogCapture log;
        // For each escaping name, the four calls that act on files each log "refused file name"
        // once and touch nothing, which is why the expected count is 4.
        EXPECT_FALSE(writeData("evil", name));
        EXPECT_THROW(readData(name), Err);
        removeFileInDataDir(name);
        createDataDirIfNeeded(name + "/x");
        EXPECT_EQ(log.count("refused file name"), 4u);

        // The getters stay inside their folder.
        EXPECT_TRUE(dataFilePath(name).starts_with(dataDirPath())) << dataFilePath(name);
        EXPECT_EQ(fnd::Files::deletingLastPathComponent(dataFilePath(name)) + "/", dataDirPath());
        EXPECT_EQ(fnd::Files::deletingLastPathComponent(filePath(name)) + "/", docDirPath());
        EXPECT_EQ(fnd::Files::deletingLastPathComponent(tmpFileUrl(name).path()), fnd::Dirs::temporary());
    }
    EXPECT_EQ(slurp(outside), "precious");
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_EQ(slurp(data / "keep"), "kept");
    // docs/x is where ../x would land if createDataDirIfNeeded had followed the name out of the
    // data folder.
    EXPECT_FALSE(fs::exists(docs / "x"));

    // Names that normalise to the data directory itself never act on it.
    for (const std::string& name : {std::string("."), std::string("a/.."), std::string("/")}) {
        SCOPED_TRACE(name);
        removeFileInDataDir(name);
        EXPECT_FALSE(writeData("x", name));
        EXPECT_NE(dataFilePath(name) + "/", dataDirPath());
    }
    EXPECT_EQ(slurp(data / "keep"), "kept");
    // This file sits in the documents folder, which SetUp doesn't clear.
    fs::remove(outside);
}

}  // namespace
}  // namespace zendle
