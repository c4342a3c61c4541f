// Note writes: 10,000 notes saved one by one through the store's note write, as the editor
// saves them (stamped now, one transaction each, handed to the default sync engine, which does
// nothing with them), against plain prepared SQLite inserts of the same rows into the same
// table, one transaction per row, with the store's own settings (journal_mode=WAL,
// synchronous=FULL). Each round starts from an empty store file on disk. The note texts are
// a mix of English and Chinese notes, journal entries and to-do lists of 40 to 900 characters.
//
// Both rows report notes per second (real time); the goal is a store rate of at least half
// the plain one.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/RlmWrite.h"
#include "Zendle/Utils/Queues.h"
#include "platform/foundation/Text.h"

namespace {

constexpr int kNotes = 10'000;

std::string gDir;  // the store files of this run, on disk

std::string freshStorePath() {
    static std::atomic<int> n{0};
    std::string path = gDir + "/store-" + std::to_string(++n) + ".zstore";
    return path;
}

const std::vector<zendle::NoteR>& notes() {
    static const std::vector<zendle::NoteR> list = [] {
        const std::u16string en[] = {
            u"Call the plumber about the kitchen sink before Friday. Ask whether the old pipes need replacing.",
            u"Met Anna for coffee. We talked about the trip in May, the route along the coast and where to stay.",
            u"- [ ] milk\n- [ ] eggs\n- [v] bread\n- [ ] apples\n- [ ] washing-up liquid",
            u"Chapter 3 notes: the narrator is unreliable from the first page; the letters contradict the diary.",
        };
        const std::u16string zh[] = {
            u"今天下午去银行办理了信用卡，顺便把下个月的房租交了。晚上和妈妈视频，她说家里的花都开了。",
            u"- [ ] 买牛奶\n- [v] 取快递\n- [ ] 预约牙医\n- [ ] 给小王回邮件",
            u"读书笔记：作者认为习惯的养成需要环境的配合，而不只是意志力。第三章的例子很有说服力。",
            u"周末计划：周六上午爬山，下午整理书房；周日去超市采购，晚上准备下周的会议材料。",
        };
        const char* types[] = {zendle::NoteType::note, zendle::NoteType::journal, zendle::NoteType::todo};
        std::vector<zendle::NoteR> out;
        out.reserve(kNotes);
        for (int k = 0; k < kNotes; ++k) {
            zendle::NoteR n;
            const bool chinese = k % 2 == 1;
            std::u16string text;
            const int parts = 1 + k % 8;  // 1 to 8 paragraphs
            for (int p = 0; p < parts; ++p) {
                if (p) text += u"\n\n";
                text += chinese ? zh[(k + p) % 4] : en[(k + p) % 4];
            }
            n.setText(std::move(text));
            n.setTitle(k % 3 == 0 ? (chinese ? u"日记 " : u"Diary ") + fnd::u16(std::to_string(k)) : u"");
            n.setType(types[k % 3]);
            n.setTags(k % 5 == 0 ? (chinese ? u"工作,家" : u"work,home") : u"");
            n.setDate(fnd::Date{1797412502.0 - k * 3600.0});
            out.push_back(std::move(n));
        }
        return out;
    }();
    return list;
}

void BM_PlainSqliteInserts10k(benchmark::State& state) {
    const auto& list = notes();
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = freshStorePath();
        {
            // The object store makes the table and its indexes; its handle is then let go.
            auto config = zendle::rlmDefaultConfiguration();
            config.path = path;
            auto store = odb::Store::open(config);
        }
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK)
            throw std::runtime_error("open");
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_stmt *begin = nullptr, *commit = nullptr, *insert = nullptr;
        sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
        sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO \"NoteR\" (\"id\", \"_odb_rev\", \"createDate\", \"update\", \"deleteDate\", "
                           "\"date\", \"title\", \"meta\", \"dataUpdate\", \"dataFileName\", \"lat\", \"long\", "
                           "\"location\", \"weather\", \"endDate\", \"type\", \"text\", \"summary\", \"fontSize\", "
                           "\"tags\", \"isDone\", \"seriesID\", \"repeatRule\", \"repeatMeta\", \"mediaIDs\") VALUES "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr);
        if (!begin || !commit || !insert) throw std::runtime_error(sqlite3_errmsg(db));
        state.ResumeTiming();

        std::int64_t rev = 0;
        for (const auto& n : list) {
            const std::string title = fnd::u8(n.title()), text = fnd::u8(n.text()), tags = fnd::u8(n.tags());
            const std::int64_t now = zendle::nowSecs();
            sqlite3_step(begin);
            sqlite3_reset(begin);
            int i = 0;
            auto bindText = [&](const std::string& s) { sqlite3_bind_text(insert, ++i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT); };
            auto bindInt = [&](std::int64_t v) { sqlite3_bind_int64(insert, ++i, v); };
            auto bindReal = [&](double v) { sqlite3_bind_double(insert, ++i, v); };
            bindText(n.id());
            bindInt(++rev);
            bindInt(n.createDate());
            bindInt(now);
            bindInt(n.deleteDate());
            bindReal(n.date().secondsSince1970);
            bindText(title);
            bindText(n.meta());
            bindInt(n.dataUpdate());
            bindText(n.dataFileName());
            bindReal(n.lat());
            bindReal(n.long_());
            bindText(fnd::u8(n.location()));
            bindText(fnd::u8(n.weather()));
            bindReal(n.endDate().secondsSince1970);
            bindText(n.type());
            bindText(text);
            bindText(fnd::u8(n.summary()));
            bindReal(n.fontSize());
            bindText(tags);
            bindInt(n.isDone() ? 1 : 0);
            bindText(n.seriesID());
            bindText(fnd::u8(n.repeatRule()));
            bindText(n.repeatMeta());
            bindText(n.mediaIDs());
            if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(insert);
            if (sqlite3_step(commit) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(commit);
        }

        state.PauseTiming();
        sqlite3_finalize(begin);
        sqlite3_finalize(commit);
        sqlite3_finalize(insert);
        sqlite3_close_v2(db);
        state.ResumeTiming();
    }
    state.counters["notes/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kNotes, benchmark::Counter::kIsRate);
}

void BM_StoreNoteWrite10k(benchmark::State& state) {
    const auto& list = notes();
    for (auto _ : state) {
        state.PauseTiming();
        zendle::setRlmStorePathForTesting(freshStorePath());
        zendle::rlmConfigSchemaVer(false);
        if (!zendle::genRlm()) throw std::runtime_error("no store");
        std::vector<zendle::NoteR> batch = list;
        state.ResumeTiming();

        for (auto& n : batch) zendle::_rlmAdd("bench", n, true, std::nullopt, false);

        state.PauseTiming();
        // The hand-offs (0.02 s later on the background queue) finish before the next round.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        zendle::bgQueue()->drain();
        state.ResumeTiming();
    }
    state.counters["notes/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kNotes, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PlainSqliteInserts10k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_StoreNoteWrite10k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The store files go to a scratch folder on disk (not a memory file system), removed at
    // the end; settings go to a scratch home of this run.
    std::string base = std::filesystem::current_path().string() + "/zendle-store-bench-XXXXXX";
    if (!mkdtemp(base.data())) return 1;
    gDir = base;
    setenv("ZENDLE_HOME", (base + "/home").c_str(), 1);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    zendle::setRlmStorePathForTesting("");
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    return 0;
}
