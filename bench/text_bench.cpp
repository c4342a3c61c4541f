// Text hot paths on a long note (about 100 kB of UTF-16: English, Chinese, emoji, line
// breaks): cutting by UTF-16 range and by characters, counting characters, trimming, and the
// word count.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/foundation/Text.h"
#include "Zendle/Utils/String+.h"

namespace {

// Builds the note once as a function-local static and returns the same string to every benchmark.
const std::u16string& note() {
    static const std::u16string text = [] {
        const std::vector<std::u16string> pieces = {
            u"Meeting notes for the garden project. ",
            u"今天去了北京的花市，买了三盆兰花。",
            u"Remember to water 🌱 twice a week ",
            u"👨‍👩‍👧 family dinner on Sunday 🇨🇳 ",
            u"进度：完成了 70% 的任务 👍🏽 ",
            u"\n",
            u"- buy soil, pots, and seeds\n",
            u"   ",
            u"café ☕️ with Zoë at 3pm\r\n",
        };
        // The leading newline and spaces here and the whitespace added after the loop give
        // trimming work at both ends.
        std::u16string t = u"\n  ";
        std::size_t k = 0;
        while (t.size() < 50'000) {  // 50,000 UTF-16 units = 100 kB
            t += pieces[k % pieces.size()];
            // The next piece is k mod 9, with k stepped by (k * 7 + 3) mod 1009, so pieces come in
            // a scrambled but fixed order: k = 0, 3, 24, 171 picks pieces 0, 3, 6, 0.
            k = (k * 7 + 3) % 1009;
        }
        t += u"  \n\t";
        return t;
    }();
    return text;
}

// Ranges spread over the whole note; some start or end inside an emoji.
std::vector<fnd::Range> ranges() {
    std::vector<fnd::Range> out;
    const auto n = static_cast<fnd::Index>(note().size());
    // Ranges of 257 units start at 7 and step by 4,999 while 300 units remain past the start,
    // giving about ten ranges over the note.
    for (fnd::Index loc = 7; loc + 300 < n; loc += 4'999) out.push_back({loc, 257});
    return out;
}

void BM_SubstringByRange(benchmark::State& state) {
    const auto& s = note();
    const auto rs = ranges();
    std::size_t i = 0, broken = 0;
    for (auto _ : state) {
        // Cycles through the ranges in order; a falsy result is counted as refused.
        auto piece = zendle::substring(s, rs[i++ % rs.size()]);
        if (!piece) ++broken;
        benchmark::DoNotOptimize(piece);
    }
    // kAvgIterations divides by the iteration count, so the counter is the share of calls refused.
    state.counters["refused"] = benchmark::Counter(static_cast<double>(broken), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SubstringByRange);

void BM_SubstringToCharacters(benchmark::State& state) {
    const auto& s = note();
    const auto n = state.range(0);
    // Arguments 100 and 20,000 compare a short cut with one reaching far into the note.
    for (auto _ : state) benchmark::DoNotOptimize(zendle::substringTo(s, n, true));
}
BENCHMARK(BM_SubstringToCharacters)->Arg(100)->Arg(20'000);

void BM_GraphemeCount(benchmark::State& state) {
    const auto& s = note();
    for (auto _ : state) benchmark::DoNotOptimize(fnd::graphemeCount(s));
    // Bytes are UTF-16 units times two per iteration, so the rate is in bytes of the note per
    // second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size() * sizeof(char16_t)));
}
BENCHMARK(BM_GraphemeCount);

void BM_Trimmed(benchmark::State& state) {
    const auto& s = note();
    // Argument 1 sets the last flag of trimmed, named removeSpecialChars in the output; the other
    // flags stay false.
    const bool special = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(zendle::trimmed(s, false, false, false, false, special));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size() * sizeof(char16_t)));
}
BENCHMARK(BM_Trimmed)->ArgName("removeSpecialChars")->Arg(0)->Arg(1);

void BM_WordCount(benchmark::State& state) {
    const auto& s = note();
    for (auto _ : state) benchmark::DoNotOptimize(zendle::wordCount(s));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size() * sizeof(char16_t)));
}
BENCHMARK(BM_WordCount);

}  // namespace

BENCHMARK_MAIN();
