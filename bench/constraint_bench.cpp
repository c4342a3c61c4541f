// Constraint layout: a grid of 500 views held by 2,000 constraints (each view: leading and
// top against its neighbour or the container, width equal to the row's first view, a fixed
// height; the last view of each row pinned to the trailing edge), solved from scratch, and
// the per-frame case of one constant changing on a solved layout.
#include <benchmark/benchmark.h>

#include "platform/ui/LayoutAnchor.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/LayoutEngineStats.h"
#include "platform/ui/Solver.h"
#include "platform/ui/View.h"

namespace {

// The 25 columns by 20 rows give 500 views. Each row has 25 leading, 25 top and 25 height
// constraints, 24 widths and one trailing pin: 100 per row, 2,000 in all.
constexpr int kColumns = 25;
constexpr int kRows = 20;

struct Grid {
    std::shared_ptr<ui::View> root = ui::make<ui::View>(ui::Rect(0, 0, 2000, 1000));
    std::vector<std::shared_ptr<ui::View>> views;
    std::shared_ptr<ui::LayoutConstraint> firstLeading;
    std::size_t constraints = 0;

    // Views are pushed row by row, so while view (r, c) is being built, views.size() is r *
    // kColumns + c; the index arithmetic below depends on this.
    Grid() {
        std::vector<std::shared_ptr<ui::LayoutConstraint>> cs;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                auto v = ui::make<ui::View>();
                v->setTranslatesAutoresizingMaskIntoConstraints(false);
                root->addSubview(v);
                auto left = c ? ui::trailingAnchor(views.back()) : ui::leadingAnchor(root);
                cs.push_back(ui::leadingAnchor(v).constraintEqualTo(left, 4));
                // views.size() - kColumns is (r - 1) * kColumns + c, the view directly above.
                auto above = r ? ui::bottomAnchor(views[views.size() - kColumns]) : ui::topAnchor(root);
                cs.push_back(ui::topAnchor(v).constraintEqualTo(above, 4));
                // views.size() - c is r * kColumns, the row's first view, so every width in the
                // row is tied to that one view.
                if (c)
                    cs.push_back(ui::widthAnchor(v).constraintEqualTo(ui::widthAnchor(views[views.size() - c])));
                cs.push_back(ui::heightAnchor(v).constraintEqualToConstant(30));
                // Pinning the last trailing edge fixes the row width: 25w + 24 * 4 + 4 = 1996
                // gives w = 75.84.
                if (c == kColumns - 1)
                    cs.push_back(ui::trailingAnchor(v).constraintEqualTo(ui::trailingAnchor(root), -4));
                views.push_back(v);
            }
        }
        firstLeading = cs.front();
        constraints = cs.size();
        ui::LayoutConstraint::activate(cs);
    }
};

void BM_SolveGridFromScratch(benchmark::State& state) {
    Grid g;
    for (auto _ : state) {
        // Discarding the engine state each iteration makes every solve start from scratch instead
        // of reusing the previous solution.
        ui::discardLayoutEngineState(*g.root);
        ui::LayoutEngine::solve(*g.root);
    }
    auto s = ui::lastLayoutPassStats(*g.root);
    state.counters["constraints"] = static_cast<double>(g.constraints);
    state.counters["pivots"] = static_cast<double>(s.pivots);
    if (g.views.back()->frame().size.width <= 0) state.SkipWithError("grid not laid out");
}
BENCHMARK(BM_SolveGridFromScratch)->Unit(benchmark::kMillisecond);

void BM_ChangeOneConstant(benchmark::State& state) {
    Grid g;
    ui::LayoutEngine::solve(*g.root);
    int i = 0;
    for (auto _ : state) {
        // ++i % 50 runs 1 to 49 and then 0, so the constant cycles through 5 to 53 and back to 4,
        // and it always differs from the previous iteration's value.
        g.firstLeading->setConstant(4 + (++i % 50));
        ui::LayoutEngine::solve(*g.root);
    }
    auto s = ui::lastLayoutPassStats(*g.root);
    state.counters["pivots"] = static_cast<double>(s.pivots);
    state.counters["updated"] = static_cast<double>(s.constantsUpdated);
    // Only a constant changed, so a pass that added constraints means the whole system was
    // rebuilt.
    if (s.constraintsAdded != 0) state.SkipWithError("a constant change rebuilt constraints");
}
BENCHMARK(BM_ChangeOneConstant)->Unit(benchmark::kMicrosecond);

// The solver alone: the same system without views.
void BM_SolverAlone(benchmark::State& state) {
    using namespace ui::solver;
    for (auto _ : state) {
        // The Solver and its variables are built inside the loop, so each iteration times both
        // building and solving the system.
        Solver s;
        std::vector<Variable> l, t, w, h;
        for (int i = 0; i < kRows * kColumns; ++i) {
            l.emplace_back();
            t.emplace_back();
            w.emplace_back();
            h.emplace_back();
        }
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                int i = r * kColumns + c;
                s.addConstraint(c ? l[i] == l[i - 1] + w[i - 1] + 4 : l[i] == 4);
                s.addConstraint(r ? t[i] == t[i - kColumns] + h[i - kColumns] + 4 : t[i] == 4);
                if (c) s.addConstraint(w[i] == w[i - c]);
                s.addConstraint(h[i] == 30);
                // 1996 is the 2000-point container minus the 4-point trailing inset.
                if (c == kColumns - 1) s.addConstraint(l[i] + w[i] == 1996);
            }
        }
        benchmark::DoNotOptimize(s.valueOf(w.back()));
    }
}
BENCHMARK(BM_SolverAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
