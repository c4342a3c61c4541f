/*
 * Keeps undo and redo steps on two vectors used as stacks. registerUndo routes each action by the
 * undoing_ and redoing_ flags that undo and redo raise while a step runs, so an inverse registered
 * from inside a step lands on the opposite stack.
 */
#include "platform/ui/UndoManager.h"

#include <utility>

namespace ui {

namespace {
// Sets a flag for the life of the scope, even when the action throws.
struct FlagScope {
    bool& flag;
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
};
}  // namespace

void UndoManager::push(std::vector<Action>& stack, Action action) {
    stack.push_back(std::move(action));
    // With levelsOfUndo 3, a fourth push makes the size 4, so the one oldest entry at the front is
    // erased.
    if (levelsOfUndo > 0 && stack.size() > levelsOfUndo)
        stack.erase(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(stack.size() - levelsOfUndo));
}

void UndoManager::registerUndo(Action action) {
    if (!action || disabled_ > 0) return;
    if (undoing_) {
        push(redo_, std::move(action));
    } else {
        if (!redoing_) redo_.clear();
        push(undo_, std::move(action));
    }
}

void UndoManager::undo() {
    if (undo_.empty() || undoing_ || redoing_) return;
    Action a = std::move(undo_.back());
    undo_.pop_back();
    FlagScope scope(undoing_);
    a();
}

void UndoManager::redo() {
    if (redo_.empty() || undoing_ || redoing_) return;
    Action a = std::move(redo_.back());
    redo_.pop_back();
    FlagScope scope(redoing_);
    a();
}

void UndoManager::removeAllActions() {
    undo_.clear();
    redo_.clear();
}

}  // namespace ui
