// Scrolling a 100,000-item collection view: cells are reused as items leave and enter the
// visible bounds, and the flow layout finds the visible items by binary search.
#include <memory>

#include <benchmark/benchmark.h>

#include "platform/ui/CollectionView.h"
#include "platform/ui/FlowLayout.h"

namespace {

constexpr int kItems = 100000;

class Source : public ui::CollectionViewDataSource {
public:
    int numberOfItems(ui::CollectionView&, int) override { return kItems; }
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& cv, const ui::IndexPath& ip) override {
        auto cell = cv.dequeueReusableCell("cell", ip);
        cell->setTag(ip.item);
        return cell;
    }
};

struct Fixture {
    std::shared_ptr<ui::FlowLayout> layout = std::make_shared<ui::FlowLayout>();
    std::shared_ptr<ui::CollectionView> cv;
    std::shared_ptr<Source> source = std::make_shared<Source>();

    explicit Fixture(gfx::Size itemSize) {
        layout->setItemSize(itemSize);
        layout->setMinimumLineSpacing(0);
        layout->setMinimumInteritemSpacing(0);
        cv = std::make_shared<ui::CollectionView>(gfx::Rect{0, 0, 390, 844}, layout);
        cv->registerCellClass<ui::CollectionViewCell>("cell");
        cv->setDataSource(source);
        cv->layoutIfNeeded();
    }
};

// One screen further per iteration: every visible cell leaves and is reused.
void scrollScreens(benchmark::State& state, gfx::Size itemSize) {
    Fixture f(itemSize);
    const double screen = 844;
    const double end = f.cv->contentSize().height - screen;
    double y = 0;
    for (auto _ : state) {
        y += screen;
        if (y > end) y = 0;
        f.cv->setContentOffset({0, y});
        f.cv->layoutIfNeeded();
        benchmark::DoNotOptimize(f.cv->visibleCells().size());
    }
    state.counters["cellsMade"] = static_cast<double>(f.cv->createdCellCount());
    state.counters["visible"] = static_cast<double>(f.cv->indexPathsForVisibleItems().size());
}

void BM_ScrollScreenRows(benchmark::State& state) { scrollScreens(state, {390, 60}); }
void BM_ScrollScreenGrid(benchmark::State& state) { scrollScreens(state, {130, 130}); }

// A display frame of a fast fling: 40 points per frame.
void BM_ScrollFrameRows(benchmark::State& state) {
    Fixture f({390, 60});
    const double end = f.cv->contentSize().height - 844;
    double y = 0;
    for (auto _ : state) {
        y += 40;
        if (y > end) y = 0;
        f.cv->setContentOffset({0, y});
        f.cv->layoutIfNeeded();
    }
    state.counters["cellsMade"] = static_cast<double>(f.cv->createdCellCount());
}

// The one-off cost: reload and lay out all 100,000 items.
void BM_ReloadAndPrepare(benchmark::State& state) {
    Fixture f({390, 60});
    for (auto _ : state) {
        f.cv->reloadData();
        f.cv->layoutIfNeeded();
    }
}

BENCHMARK(BM_ScrollScreenRows);
BENCHMARK(BM_ScrollScreenGrid);
BENCHMARK(BM_ScrollFrameRows);
BENCHMARK(BM_ReloadAndPrepare)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
