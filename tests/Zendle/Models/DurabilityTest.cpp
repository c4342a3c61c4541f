// A writer process killed at random moments never loses a note it reported as written, and
// never leaves a store that fails to open.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/RlmWrite.h"
#include "platform/foundation/Text.h"
#include "tests/Zendle/Models/ModelsTestSupport.h"

extern char** environ;

using namespace zendle;
using zendle_test::StoreTest;

namespace {

// The writer's text of a note (see writer/StoreWriterMain.cpp).
std::u16string textFor(const std::string& id) {
    std::string text;
    while (text.size() < 6000) text += id + " ";
    return fnd::u16(text);
}

struct Reported {
    std::string id;
    long n = 0;
};

// A running writer: its pid and the read end of its stdout.
struct Writer {
    pid_t pid = -1;
    int out = -1;
    std::string pending;  // an incomplete last line
};

Writer spawnWriter(const std::string& storePath) {
    Writer w;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return w;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);

    // The writer keeps its files under the test's home.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!std::string(*e).starts_with("ZENDLE_HOME=")) env.emplace_back(*e);
    env.push_back("ZENDLE_HOME=" + zendle_test::testHome());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = ZENDLE_STORE_WRITER, arg = storePath;
    char* argv[] = {program.data(), arg.data(), nullptr};

    if (posix_spawn(&w.pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) w.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    w.out = fds[0];
    return w;
}

// Reads what is available (blocking until something comes); false at the end of the output.
bool readLines(Writer& w, std::vector<Reported>& into, std::vector<std::string>& errors) {
    char buf[4096];
    ssize_t n = ::read(w.out, buf, sizeof buf);
    if (n <= 0) return false;
    w.pending.append(buf, static_cast<std::size_t>(n));
    std::size_t nl;
    while ((nl = w.pending.find('\n')) != std::string::npos) {
        std::string line = w.pending.substr(0, nl);
        w.pending.erase(0, nl + 1);
        if (line.starts_with("ERR")) {
            errors.push_back(line);
            continue;
        }
        std::istringstream in(line);
        Reported r;
        in >> r.id >> r.n;
        into.push_back(r);
    }
    return true;
}

// SQLite's own check of the file: "ok" for a sound store.
std::string integrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return result;
}

}  // namespace

class DurabilityTest : public StoreTest {};

TEST_F(DurabilityTest, NotesReportedWrittenSurviveAKillAtAnyMoment) {
    const std::string dir = zendle_test::testHome() + "/durability";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/default.zstore";
    setRlmStorePathForTesting(path);
    rlmConfigSchemaVer(false);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    std::size_t storedSoFar = 0;
    constexpr int kRounds = 24;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Writer w = spawnWriter(path);
        ASSERT_GT(w.pid, 0);

        // Kill after a random number of reported notes (none at all in some rounds).
        const std::size_t killAfter = std::uniform_int_distribution<std::size_t>(0, 12)(rng);
        std::vector<Reported> reported;
        std::vector<std::string> errors;
        bool open = true;
        while (open && reported.size() < killAfter && errors.empty()) open = readLines(w, reported, errors);
        ::kill(w.pid, SIGKILL);
        // Lines already in the pipe were printed after their write returned: they count too.
        while (open) open = readLines(w, reported, errors);
        ::close(w.out);
        int status = 0;
        ASSERT_EQ(::waitpid(w.pid, &status, 0), w.pid);
        ASSERT_TRUE(errors.empty()) << errors.front();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself: " << status;
        ASSERT_GE(reported.size(), killAfter);

        if (std::filesystem::exists(path)) {
            EXPECT_EQ(integrityCheck(path), "ok");
        }

        // A fresh handle on a thread of its own (closed when the thread ends), as after a restart.
        std::vector<std::string> missing, damaged;
        std::size_t count = 0;
        bool opened = false, furtherWriteOk = false;
        std::thread check([&] {
            auto rlm = genRlm();
            if (!rlm) return;
            opened = true;
            for (const auto& r : reported) {
                auto note = rlmNote(rlm, r.id);
                if (!note)
                    missing.push_back(r.id);
                else if (note->text() != textFor(r.id) || note->title() != fnd::u16("note " + std::to_string(r.n)))
                    damaged.push_back(r.id);
            }
            count = rlmNotes(rlm).count();
            NoteR after;
            after.setText(u"written after the crash");
            _rlmAdd("durability", after, true, std::nullopt, true);
            auto back = rlmNote(rlm, after.id());
            furtherWriteOk = back && back->text() == u"written after the crash";
        });
        check.join();

        ASSERT_TRUE(opened) << "the store opens after the kill";
        EXPECT_TRUE(missing.empty()) << missing.size() << " reported notes missing";
        EXPECT_TRUE(damaged.empty()) << damaged.size() << " reported notes damaged";
        // At most the one write in flight at the kill may have landed unreported.
        EXPECT_GE(count, storedSoFar + reported.size());
        EXPECT_LE(count, storedSoFar + reported.size() + 1);
        EXPECT_TRUE(furtherWriteOk);
        storedSoFar = count + 1;
        if (HasFatalFailure() || !missing.empty() || !damaged.empty()) break;
    }
}
