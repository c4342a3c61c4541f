/*
 * Exercises fnd::UserDefaults against files under the test home. Every Value kind must survive
 * closing and reopening, and typed reads must convert stored values by fixed rules. Named suites
 * must be separate files with one shared instance per name, writes from another process must show
 * up at the next read, and several threads must be able to write one suite. The fixture calls
 * resetForTesting before and after each test, so no test sees an instance cached by another. The
 * cross-process test relaunches this same executable with an environment variable set, and a
 * static initializer runs the child's part before any test starts.
 */
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/Files.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestSupport.h"

// Declared here so runChild can copy the whole parent environment, including the ZENDLE_HOME the
// child must share, into the spawned process.
extern char** environ;

using fnd::DataValue;
using fnd::DateValue;
using fnd::UserDefaults;
using fnd::Value;
using fnd::ValueArray;
using fnd::ValueDict;

namespace {

// The suite shared by parent and child; suite() places this name under Dirs::appGroup rather than
// the settings folder.
constexpr const char* kGroup = "group.tovrin.zendle";

// The second process of the cross-process test: this same program started with
// ZENDLE_DEFAULTS_CHILD set. It runs before main(), opens the app-group suite in the parent's
// ZENDLE_HOME, checks the parent's write, answers with its own, and exits.
int childMain() {
    auto suite = UserDefaults::suite(kGroup);
    // Each failed check returns its own exit code, so the parent's ASSERT_EQ(runChild(), 0) shows
    // which one failed: 10 if the suite won't open, 11 if the parent's value is missing or
    // different.
    if (!suite) return 10;
    if (suite->string("fromParent") != "hello child") return 11;
    // The child's own pid goes into the value, so the parent can tell that the write came from
    // another process.
    suite->set("fromChild", Value(ValueDict{{"pid", static_cast<long long>(getpid())}}));
    suite->remove("fromParent");
    // The handle is released and the registry reset by hand, because the caller leaves through
    // _exit, which runs no static destructors or atexit handlers.
    suite.reset();
    UserDefaults::resetForTesting();
    return 0;
}

// Evaluated during static initialization, before gtest runs. In the child it never returns, so no
// tests run there; in the parent it only yields false.
[[maybe_unused]] const bool childRan = [] {
    if (std::getenv("ZENDLE_DEFAULTS_CHILD")) _exit(childMain());
    return false;
}();

int runChild() {
    // On Linux /proc/self/exe names the running executable, so the child is this same test binary.
    // The array is writable because argv takes char*.
    char self[] = "/proc/self/exe";
    std::vector<std::string> envStore;
    // All strings are copied into envStore before any pointer is taken. Growing the vector
    // afterwards could move short strings' storage and leave dangling pointers in envp.
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    envStore.emplace_back("ZENDLE_DEFAULTS_CHILD=1");
    std::vector<char*> envp;
    for (auto& s : envStore) envp.push_back(s.data());
    envp.push_back(nullptr);
    char* argv[] = {self, nullptr};
    pid_t pid = 0;
    // Returns -1 if spawning fails, and -2 if the wait fails or the child did not exit normally.
    // Otherwise it returns the child's exit code, so 0 means every check in the child passed.
    if (posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -2;
    return WEXITSTATUS(status);
}

class UserDefaultsTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps a test from inheriting or leaving behind cached instances.
    void SetUp() override { UserDefaults::resetForTesting(); }
    void TearDown() override { UserDefaults::resetForTesting(); }
};

}  // namespace

TEST_F(UserDefaultsTest, EveryKindSurvivesReopening) {
    // 9007199254740993 is 2^53+1, the first integer a double cannot hold, so it fails unless
    // integers are stored exactly. Invalid UTF-8 in text and in a dictionary key, NUL bytes in
    // data, nested empty arrays and dates inside arrays test the file format's edge cases.
    const ValueDict stored{
        {"int", 7},
        {"big", 9007199254740993LL},  // not representable as a double
        {"double", 7.0},
        {"tenth", 0.1},
        {"bool", true},
        {"text", "应用 \"quoted\""},
        {"raw", std::string("\xff\xfe")},
        {"date", DateValue{1797412502.25}},
        {"data", DataValue{std::string("\0\x01\xff", 3)}},
        {"array", ValueArray{1, 2.5, "x", ValueArray{}, DateValue{3}}},
        {"dict", ValueDict{{"nested", ValueDict{{"k", false}}}, {std::string("\xc0key"), 1}}},
    };
    auto defaults = UserDefaults::standard();
    EXPECT_TRUE(defaults->filePath().starts_with(fnd::Dirs::settings() + "/"));
    for (const auto& [k, v] : stored) defaults->set(k, v);
    defaults.reset();

    // The first handle was dropped and the cache cleared, so standard() must build a new instance
    // that reads the values back from the file.
    UserDefaults::resetForTesting();  // a new connection reads what the file holds
    auto reopened = UserDefaults::standard();
    for (const auto& [k, v] : stored) {
        auto got = reopened->object(k);
        ASSERT_TRUE(got) << k;
        EXPECT_EQ(got->kind(), v.kind()) << k;
        // Both kind and equality are checked, so a 7.0 that came back as integer 7 would fail.
        EXPECT_EQ(*got, v) << k;
    }
    EXPECT_EQ(reopened->dictionaryRepresentation(), stored);

    reopened->set("int", Value());  // a null value removes
    reopened->remove("double");
    // Removing a key that was never there must do nothing; the size check below counts only the
    // two real removals.
    reopened->remove("never there");
    EXPECT_FALSE(reopened->object("int"));
    EXPECT_FALSE(reopened->object("double"));
    EXPECT_EQ(reopened->dictionaryRepresentation().size(), stored.size() - 2);
    for (const auto& [k, v] : stored) reopened->remove(k);
    EXPECT_TRUE(reopened->dictionaryRepresentation().empty());
}

TEST_F(UserDefaultsTest, TypedReadsConvert) {
    struct Case {
        std::optional<Value> stored;  // nullopt: the key is missing
        std::int64_t integer;
        double dbl;
        bool boolean;
        std::optional<std::string> text;
    };
    // Numbers truncate toward zero for integer(), and any non-zero number is true. Text is parsed
    // from a leading number after spaces, and it saturates at INT64_MAX or infinity. The texts
    // true and YES read as true, while no and abc read as 0 and false. Dates, arrays and
    // dictionaries give 0, false and no string. A whole-number double prints without ".0", but
    // text keeps its own spelling.
    const Case cases[] = {
        {std::nullopt, 0, 0, false, std::nullopt},
        {Value(7), 7, 7, true, "7"},
        {Value(-7.9), -7, -7.9, true, "-7.9"},
        {Value(7.0), 7, 7, true, "7"},
        {Value(0.0), 0, 0, false, "0"},
        {Value(true), 1, 1, true, "1"},
        {Value(false), 0, 0, false, "0"},
        {Value("7.0"), 7, 7, true, "7.0"},
        {Value(" 12 "), 12, 12, true, " 12 "},
        {Value("-3.5kg"), -3, -3.5, true, "-3.5kg"},
        {Value("9223372036854775807"), INT64_MAX, 9223372036854775807.0, true, "9223372036854775807"},
        {Value("1e999"), INT64_MAX, INFINITY, true, "1e999"},
        {Value("true"), 0, 0, true, "true"},
        {Value("YES"), 0, 0, true, "YES"},
        {Value("no"), 0, 0, false, "no"},
        {Value("1"), 1, 1, true, "1"},
        {Value("abc"), 0, 0, false, "abc"},
        {Value(DateValue{5}), 0, 0, false, std::nullopt},
        {Value(ValueArray{1}), 0, 0, false, std::nullopt},
        {Value(ValueDict{{"a", 1}}), 0, 0, false, std::nullopt},
    };
    auto d = UserDefaults::standard();
    for (const auto& c : cases) {
        // Every row reuses the key "k". A missing row removes it, so no earlier row's value leaks
        // into the check.
        if (c.stored)
            d->set("k", *c.stored);
        else
            d->remove("k");
        std::string label = c.stored ? c.stored->description() : "missing";
        EXPECT_EQ(d->integer("k"), c.integer) << label;
        EXPECT_EQ(d->doubleValue("k"), c.dbl) << label;
        EXPECT_EQ(d->boolValue("k"), c.boolean) << label;
        EXPECT_EQ(d->string("k"), c.text) << label;
    }

    // The collection and date reads answer only their own kind.
    d->set("k", ValueArray{1, "x"});
    EXPECT_EQ(d->array("k"), (ValueArray{1, "x"}));
    EXPECT_FALSE(d->dictionary("k"));
    EXPECT_FALSE(d->date("k"));
    d->set("k", ValueDict{{"a", 1}});
    EXPECT_EQ(d->dictionary("k"), (ValueDict{{"a", 1}}));
    EXPECT_FALSE(d->array("k"));
    d->set("k", DateValue{1797412502.5});
    EXPECT_EQ(d->date("k"), 1797412502.5);
    d->set("k", 1797412502.5);
    // A plain double holding the same number is not a date; date() answers only for a stored
    // DateValue.
    EXPECT_FALSE(d->date("k"));
    d->remove("k");
}

TEST_F(UserDefaultsTest, SuitesAreSeparateFilesAndOneInstancePerName) {
    auto group = UserDefaults::suite(kGroup);
    ASSERT_TRUE(group);
    // Two suite() calls for the same name return the same shared pointer, not just equal contents.
    EXPECT_EQ(group, UserDefaults::suite(kGroup));
    EXPECT_EQ(group->name(), kGroup);
    EXPECT_TRUE(group->filePath().starts_with(fnd::Dirs::appGroup(kGroup) + "/"));
    // The backing file exists right after opening, before any write.
    EXPECT_TRUE(fnd::Files::exists(group->filePath()));

    auto other = UserDefaults::suite("other.suite");
    ASSERT_TRUE(other);
    // A name outside the app group falls back to the settings folder, the same folder standard()
    // uses.
    EXPECT_TRUE(other->filePath().starts_with(fnd::Dirs::settings() + "/"));
    group->set("shared", 1);
    EXPECT_FALSE(other->object("shared"));
    EXPECT_FALSE(UserDefaults::standard()->object("shared"));
    group->remove("shared");

    // A name that would reach outside its folder opens nothing.
    for (const char* bad : {"", ".", "..", "../escape", "a/b"}) EXPECT_FALSE(UserDefaults::suite(bad)) << bad;
}

TEST_F(UserDefaultsTest, AnotherProcessSeesWritesAtTheNextRead) {
    auto group = UserDefaults::suite(kGroup);
    ASSERT_TRUE(group);
    group->remove("fromChild");
    // This read goes through the connection before the child writes, so the later reads prove the
    // instance does not keep serving an old snapshot.
    EXPECT_FALSE(group->object("fromChild"));  // read once through the open connection
    group->set("fromParent", "hello child");

    ASSERT_EQ(runChild(), 0);

    // The same open instance, without reopening, sees the child's write and removal.
    auto fromChild = group->dictionary("fromChild");
    ASSERT_TRUE(fromChild);
    // The pid differs from ours, which shows the value was written by the child process.
    EXPECT_NE(fromChild->at("pid"), Value(static_cast<long long>(getpid())));
    EXPECT_FALSE(group->object("fromParent"));
    group->remove("fromChild");
}

TEST_F(UserDefaultsTest, ThreadsWriteAndReadOneSuite) {
    // Each thread lambda copies the shared pointer, which keeps the suite alive while any thread
    // still runs.
    auto d = UserDefaults::suite("threads.suite");
    ASSERT_TRUE(d);
    constexpr int kThreads = 4, kKeys = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([d, t] {
            for (int i = 0; i < kKeys; ++i) {
                std::string key = "t" + std::to_string(t) + "." + std::to_string(i);
                d->set(key, i);
                // Each key belongs to one thread, so reading back right away must return that
                // thread's own value despite concurrent writes to other keys.
                EXPECT_EQ(d->integer(key), i);
            }
        });
    for (auto& th : threads) th.join();
    // 4 threads times 50 keys gives 200 distinct keys, so any lost write shows up as a smaller
    // count.
    EXPECT_EQ(d->dictionaryRepresentation().size(), static_cast<std::size_t>(kThreads * kKeys));
}
