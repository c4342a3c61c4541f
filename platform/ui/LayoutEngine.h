// The constraint layout pass: View::layoutIfNeeded() calls LayoutEngine::solve on the root of
// the subtree being laid out, before layoutSubviews runs, when any view in it holds active
// constraints. solve() turns the active constraints (and, for views that translate their
// autoresizing mask, their frames) into frames.
#pragma once

namespace ui {

class View;

struct LayoutEngine {
    static void solve(View& root);
};

}  // namespace ui
