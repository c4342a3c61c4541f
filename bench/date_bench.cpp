// Date texts: formatDate is called for every visible cell, row and widget entry, through the
// one shared formatter. One batch is 100,000 texts in a mix of the common forms: the time of
// day in a day list (timeOnly, some spans with an end), a date with the weekday ("E M d"), and
// spans with end dates on the style path.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchHome.h"
#include "Zendle/Const/Options.h"
#include "Zendle/Ext/Date+.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/UserDefaults.h"

namespace {

constexpr int kBatch = 100'000;

struct Item {
    fnd::Date date;
    std::optional<fnd::Date> end;
    zendle::FormatDateOpts opts;
};

// Dates spread over two years around 2024-05-08 (minute steps that hit every hour), a third
// of them with an end date (1 hour, 90 minutes or past midnight).
const std::vector<Item>& items() {
    static const std::vector<Item> list = [] {
        std::vector<Item> out;
        out.reserve(kBatch);
        const double base = 1715140800;  // 2024-05-08 00:00 in New York
        for (int k = 0; k < kBatch; ++k) {
            fnd::Date d{base + (k % 1461 - 730) * 43200.0 + (k * 37 % 1440) * 60.0};
            std::optional<fnd::Date> end;
            if (k % 3 == 0) end = d.addingSeconds(k % 2 ? 3600 : 5400 + (k % 7) * 10800);
            Item item{d, end, {}};
            switch (k % 3) {
                case 0: item.opts = {.format = "h:m a", .timeOnly = true}; break;
                case 1: item.opts = {.format = "E M d"}; break;
                default: item.opts = {.withTime = k % 2 == 0}; break;
            }
            out.push_back(std::move(item));
        }
        return out;
    }();
    return list;
}

void runBatch(benchmark::State& state) {
    const auto& list = items();
    std::size_t chars = 0;
    for (auto _ : state) {
        for (const auto& item : list) {
            auto text = zendle::formatDate(item.date, item.end, item.opts);
            chars += text.size();
            benchmark::DoNotOptimize(text);
        }
    }
    state.counters["texts/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
    state.counters["chars/text"] =
        benchmark::Counter(static_cast<double>(chars) / (static_cast<double>(state.iterations()) * kBatch));
}

void BM_FormatDate100k_English(benchmark::State& state) {
    fnd::UserDefaults::standard()->set(zendle::forceLocKey, "en");
    runBatch(state);
}
BENCHMARK(BM_FormatDate100k_English)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FormatDate100k_Chinese(benchmark::State& state) {
    fnd::UserDefaults::standard()->set(zendle::forceLocKey, "zh-Hans");
    runBatch(state);
}
BENCHMARK(BM_FormatDate100k_Chinese)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    const BenchHome home;
    if (!home.ok()) return 1;
    fnd::TimeZone::setCurrentForTesting("America/New_York");
    fnd::Locale::setCurrentForTesting("en_US", std::vector<std::string>{"en-US"});

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
