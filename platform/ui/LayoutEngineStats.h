// What the constraint layout pass did, for tests, benchmarks and diagnostics. The engine keeps
// one solver per layout root between passes; these read and drop that state.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ui {

class View;

struct LayoutPassStats {
    std::size_t constraintsAdded = 0;    // solver constraints built this pass (user and internal)
    std::size_t constraintsRemoved = 0;
    std::size_t constantsUpdated = 0;    // constants moved in place (no rebuild)
    std::size_t unsatisfiable = 0;       // required constraints that had to be broken
    std::size_t framesSet = 0;
    std::size_t solverConstraints = 0;   // in the solver after the pass
    std::uint64_t pivots = 0;            // simplex pivots this pass
};

// The last pass solved for this root (all zero when none).
LayoutPassStats lastLayoutPassStats(const View& root);

// Forgets the solver kept for this root; the next pass builds it afresh.
void discardLayoutEngineState(const View& root);

}  // namespace ui
