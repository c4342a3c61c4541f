/*
 * Checks the Dirs locations and the Files helpers. The first Dirs test expects each location
 * directly under testHome() and already created. The second unsets ZENDLE_HOME and expects the XDG
 * variables, HOME and TMPDIR to decide the paths. Files tests run in folders made by scratch() and
 * cover whole-file writes, moves and copies that refuse to overwrite, recursive remove, listing,
 * and path helpers that work on strings.
 */
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Files.h"
#include "tests/support/TestSupport.h"

using fnd::Dirs;
using fnd::Files;

namespace {

using zendle_test::ScopedEnv;


// A fresh folder for one test.
std::string scratch(const std::string& name) {
    // Removes any leftover from an earlier run before recreating the folder empty.
    std::string dir = zendle_test::testHome() + "/files-" + name;
    Files::remove(dir);
    EXPECT_TRUE(Files::createDirectory(dir));
    return dir;
}

}  // namespace

TEST(Dirs, LiveUnderZendleHomeAndAreCreated) {
    const std::string& home = zendle_test::testHome();
    struct Case {
        std::string path, expected;
    };
    const Case cases[] = {
        {Dirs::documents(), home + "/data"},
        {Dirs::settings(), home + "/config"},
        {Dirs::caches(), home + "/cache"},
        {Dirs::temporary(), home + "/tmp"},
        {Dirs::appGroup("group.tovrin.zendle"), home + "/group.tovrin.zendle"},
        {Dirs::cloudStore(), home + "/zendle-cloud"},
        // A group name cannot lead outside the root.
        {Dirs::appGroup("../evil"), home + "/.._evil"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path, c.expected);
        bool isDir = false;
        EXPECT_TRUE(Files::exists(c.path, &isDir) && isDir) << c.path;
    }
}

TEST(Dirs, FollowXdgWithoutZendleHome) {
    std::string base = scratch("xdg");
    // With ZENDLE_HOME unset, the paths below come from the XDG variables and TMPDIR.
    ScopedEnv home("ZENDLE_HOME", std::nullopt);
    ScopedEnv data("XDG_DATA_HOME", base + "/data");
    ScopedEnv config("XDG_CONFIG_HOME", base + "/config");
    ScopedEnv cache("XDG_CACHE_HOME", base + "/cache");
    ScopedEnv tmp("TMPDIR", base + "/tmp");
    EXPECT_EQ(Dirs::documents(), base + "/data/zendle");
    EXPECT_EQ(Dirs::settings(), base + "/config/zendle");
    EXPECT_EQ(Dirs::caches(), base + "/cache/zendle");
    EXPECT_EQ(Dirs::appGroup("group.tovrin.zendle"), base + "/data/group.tovrin.zendle");
    EXPECT_EQ(Dirs::cloudStore(), base + "/data/zendle-cloud");
    // The temporary folder gets a suffix after "zendle-", so only the prefix is checked.
    EXPECT_TRUE(Dirs::temporary().starts_with(base + "/tmp/zendle-"));
    EXPECT_TRUE(Files::exists(base + "/config/zendle"));
    {
        // A relative XDG value is ignored, as the XDG rules say.
        ScopedEnv relative("XDG_DATA_HOME", "relative/data");
        ScopedEnv userHome("HOME", base + "/home");
        // A relative XDG_DATA_HOME falls back to HOME/.local/share.
        EXPECT_EQ(Dirs::documents(), base + "/home/.local/share/zendle");
    }
}

TEST(Files, AtomicWriteReadAndSize) {
    std::string dir = scratch("write");
    std::string file = dir + "/note.txt";
    // The content holds a NUL byte; size 10 and an equal read-back show it was not cut short.
    std::string bytes("first\0line", 10);
    ASSERT_TRUE(Files::write(file, bytes));
    EXPECT_EQ(Files::read(file), bytes);
    EXPECT_EQ(Files::size(file), 10u);

    ASSERT_TRUE(Files::write(file, "second"));  // replaces the whole content
    EXPECT_EQ(Files::read(file), "second");
    // The atomic write leaves only the target file in the folder.
    EXPECT_EQ(Files::list(dir), std::vector<std::string>{"note.txt"});  // no temporary left behind

    ASSERT_TRUE(Files::write(file, "plain", /*atomic=*/false));
    EXPECT_EQ(Files::read(file), "plain");
    ASSERT_TRUE(Files::write(dir + "/empty", ""));
    EXPECT_EQ(Files::read(dir + "/empty"), "");

    // Both write modes fail when the parent folder is missing, and neither creates it.
    EXPECT_FALSE(Files::write(dir + "/missing/x.txt", "x"));  // no parent folder
    EXPECT_FALSE(Files::write(dir + "/missing/x.txt", "x", false));
    EXPECT_FALSE(Files::write(dir, "x"));  // a folder is not replaced
    EXPECT_FALSE(Files::read(dir + "/none"));
    EXPECT_FALSE(Files::read(dir));
    EXPECT_FALSE(Files::size(dir + "/none"));
}

TEST(Files, MoveCopyRemoveAndList) {
    std::string dir = scratch("ops");
    ASSERT_TRUE(Files::write(dir + "/a", "A"));
    ASSERT_TRUE(Files::write(dir + "/b", "B"));

    // Moving or copying onto an existing file fails and changes neither.
    EXPECT_FALSE(Files::move(dir + "/a", dir + "/b"));
    EXPECT_FALSE(Files::copy(dir + "/a", dir + "/b"));
    EXPECT_EQ(Files::read(dir + "/a"), "A");
    EXPECT_EQ(Files::read(dir + "/b"), "B");

    EXPECT_TRUE(Files::move(dir + "/a", dir + "/c"));
    EXPECT_FALSE(Files::exists(dir + "/a"));
    EXPECT_EQ(Files::read(dir + "/c"), "A");
    EXPECT_FALSE(Files::move(dir + "/a", dir + "/d"));  // the source is gone

    ASSERT_TRUE(Files::createDirectory(dir + "/sub/deeper"));
    ASSERT_TRUE(Files::write(dir + "/sub/deeper/f", "F"));
    // Copying a folder copies its whole tree, as the nested file read shows.
    EXPECT_TRUE(Files::copy(dir + "/sub", dir + "/sub2"));
    EXPECT_EQ(Files::read(dir + "/sub2/deeper/f"), "F");
    EXPECT_EQ(Files::list(dir), (std::vector<std::string>{"b", "c", "sub", "sub2"}));
    EXPECT_TRUE(Files::list(dir + "/none").empty());

    EXPECT_TRUE(Files::remove(dir + "/sub"));  // recursive
    EXPECT_FALSE(Files::exists(dir + "/sub"));
    EXPECT_FALSE(Files::remove(dir + "/sub"));  // was not there
    bool isDir = true;
    EXPECT_TRUE(Files::exists(dir + "/b", &isDir));
    EXPECT_FALSE(isDir);
    EXPECT_TRUE(Files::createDirectory(dir + "/b2"));
    // createDirectory succeeds on an existing folder but fails under a regular file.
    EXPECT_TRUE(Files::createDirectory(dir + "/b2"));  // already there is fine
    EXPECT_FALSE(Files::createDirectory(dir + "/b/x"));  // below a file
}

TEST(Files, PathHelpersFollowThePlatformsStringRules) {
    struct Case {
        const char* path;
        const char* last;
        const char* ext;
        const char* deletingLast;
        const char* deletingExt;
    };
    // A trailing slash is ignored before taking the last component, "/" is its own last component,
    // a leading dot is not an extension, a dot in a parent folder is not an extension, and a
    // doubled slash collapses.
    const Case cases[] = {
        {"/a/b.c", "b.c", "c", "/a", "/a/b"},
        {"/a/b/", "b", "", "/a", "/a/b"},
        {"/a", "a", "", "/", "/a"},
        {"/", "/", "", "/", "/"},
        {"", "", "", "", ""},
        {"a", "a", "", "", "a"},
        {".bashrc", ".bashrc", "", "", ".bashrc"},
        {"/a.d/b", "b", "", "/a.d", "/a.d/b"},
        {"a//b.tar.gz", "b.tar.gz", "gz", "a", "a/b.tar"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Files::lastPathComponent(c.path), c.last) << c.path;
        EXPECT_EQ(Files::pathExtension(c.path), c.ext) << c.path;
        EXPECT_EQ(Files::deletingLastPathComponent(c.path), c.deletingLast) << c.path;
        EXPECT_EQ(Files::deletingPathExtension(c.path), c.deletingExt) << c.path;
    }

    struct Join {
        const char* path;
        const char* component;
        const char* result;
    };
    // Exactly one slash joins the parts: repeated slashes at the seam are collapsed, and an empty
    // component leaves the path as it is.
    const Join joins[] = {
        {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a", "/b", "/a/b"}, {"/a/", "/b/", "/a/b"},
        {"", "b", "b"},      {"/", "b", "/b"},     {"/a", "", "/a"},    {"a", "b/c", "a/b/c"},
    };
    for (const auto& j : joins) EXPECT_EQ(Files::appendingPathComponent(j.path, j.component), j.result);

    EXPECT_EQ(Files::appendingPathExtension("/a/b", "txt"), "/a/b.txt");
    // No result when the path is empty or ends in a slash, or when the extension holds a slash.
    EXPECT_EQ(Files::appendingPathExtension("", "txt"), std::nullopt);
    EXPECT_EQ(Files::appendingPathExtension("/a/", "txt"), std::nullopt);
    EXPECT_EQ(Files::appendingPathExtension("/a", "t/x"), std::nullopt);

    using V = std::vector<std::string>;
    // A leading or trailing slash becomes a "/" component, while empty segments between slashes
    // are dropped.
    EXPECT_EQ(Files::pathComponents("/a/b/"), (V{"/", "a", "b", "/"}));
    EXPECT_EQ(Files::pathComponents("a//b"), (V{"a", "b"}));
    EXPECT_EQ(Files::pathComponents("/"), (V{"/"}));
    EXPECT_EQ(Files::pathComponents(""), V{});
}
