// The timeline's data window over a large store: 100,000 notes written once per process into
// a store file under a temporary ZENDLE_HOME.
//  - FirstWindow: from a fresh DataCo (store already written) to the loaded result set and the
//    first 90 rows read as detached copies, as the timeline does on launch.
//  - FilteredTimeline: a tag filter with a date range set on a loaded DataCo: its count and
//    first 20 rows.
//  - NotesInRangeWithTag: one week of notes narrowed by a tag: count and first 20 rows.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Zendle/Models/DataCo.h"
#include "Zendle/Models/Predicates.h"
#include "Zendle/Models/Rlm.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Text.h"

namespace {

constexpr int kNotes = 100'000;
constexpr int kFirstWindow = 90;
constexpr double kNewest = 1797412502.0;  // 2026-12-17 09:15:02 UTC
constexpr double kSpacing = 900;          // a note every 15 minutes: about 2.9 years
const char16_t* const kTags[] = {u"work", u"home", u"travel", u"ideas", u"reading"};

void writeStore(const std::string& home) {
    std::filesystem::create_directories(home);
    ::setenv("ZENDLE_HOME", home.c_str(), 1);
    zendle::setRlmStorePathForTesting(home + "/default.zstore");
    zendle::rlmConfigSchemaVer(false);
    auto rlm = zendle::genRlm();
    constexpr int kPerTransaction = 20'000;
    for (int start = 0; start < kNotes; start += kPerTransaction) {
        zendle::rlmWrite(rlm, [&] {
            for (int i = start; i < start + kPerTransaction; ++i) {
                zendle::NoteR n;
                n.setDate(fnd::Date{kNewest - i * kSpacing});
                n.setTitle(i % 4 == 0 ? fnd::u16("Title " + std::to_string(i)) : std::u16string());
                n.setText(fnd::u16("Note number " + std::to_string(i) + " with a line of ordinary text\n- [ ] a to-do"));
                n.setTags(kTags[i % 5]);
                if (i % 7 == 0) n.setType(zendle::NoteType::todo);
                rlm->add(odb::Object(zendle::NoteR::className, n.toValues()), true);
            }
        });
    }
}

struct Setup {
    const std::string home = std::filesystem::temp_directory_path() / ("dataco_bench_" + std::to_string(::getpid()));
    Setup() {
        dispatch::MainLoop::bindToCurrentThread();
        writeStore(home);
    }
    ~Setup() {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
};

void ensureStore() { static Setup once; }

void BM_FirstWindow(benchmark::State& state) {
    ensureStore();
    for (auto _ : state) {
        zendle::DataCo::resetForTesting();
        auto& dc = zendle::DataCo::shared();
        int n = dc.lazyLoadCount();
        for (int row = 0; row < kFirstWindow; ++row) benchmark::DoNotOptimize(dc.at(row, true));
        if (n != kFirstWindow) state.SkipWithError("unexpected window");
    }
    dispatch::MainLoop::drain();
}
BENCHMARK(BM_FirstWindow)->Unit(benchmark::kMillisecond);

fnd::PredicatePtr tagAndRange(const char* tag, double fromBack, double toBack) {
    return fnd::Predicate::parse("tags CONTAINS %@ AND date >= %@ AND date <= %@",
                                 {fnd::Value(std::string(tag)), zendle::dateArg(fnd::Date{kNewest - fromBack}),
                                  zendle::dateArg(fnd::Date{kNewest - toBack})});
}

void BM_FilteredTimeline(benchmark::State& state) {
    ensureStore();
    zendle::DataCo::resetForTesting();
    auto& dc = zendle::DataCo::shared();
    dc.totalCount();
    int k = 0;
    for (auto _ : state) {
        // A different month-long range each time, so nothing is answered from an earlier query.
        double back = (k++ % 24) * 30 * 86400.0;
        dc.setFilter(tagAndRange("work", back + 30 * 86400.0, back), true);
        int n = dc.count();
        for (int row = 0; row < 20 && row < n; ++row) benchmark::DoNotOptimize(dc.at(row, true));
        if (n == 0) state.SkipWithError("empty filter");
    }
    dc.setFilter(nullptr);
    dispatch::MainLoop::drain();
}
BENCHMARK(BM_FilteredTimeline)->Unit(benchmark::kMillisecond);

void BM_NotesInRangeWithTag(benchmark::State& state) {
    ensureStore();
    auto tag = fnd::Predicate::parse("tags CONTAINS %@", {fnd::Value(std::string("travel"))});
    int k = 0;
    for (auto _ : state) {
        double back = (k++ % 100) * 7 * 86400.0;
        auto set = zendle::DataCo::shared().notesInRange(fnd::Date{kNewest - back - 6 * 86400.0},
                                                         fnd::Date{kNewest - back}, tag);
        std::size_t n = set->count();
        auto rows = zendle::detachedNotes(20, *set);
        benchmark::DoNotOptimize(rows);
        if (n == 0) state.SkipWithError("empty range");
    }
}
BENCHMARK(BM_NotesInRangeWithTag)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
