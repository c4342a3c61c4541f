// A small undo manager: a stack of undo actions and one of redo actions. An action that runs
// during undo registers its inverse, which lands on the redo stack (and the other way round),
// so an editor only ever registers "how to put it back". Each registration is one step.
// Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace ui {

class UndoManager {
public:
    using Action = std::function<void()>;

    // Outside undo and redo, a new step clears the redo stack.
    void registerUndo(Action action);

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // Runs the newest undo (redo) step; does nothing when there is none.
    void undo();
    void redo();
    void removeAllActions();

    bool isUndoing() const { return undoing_; }
    bool isRedoing() const { return redoing_; }

    // While disabled, registrations are dropped. Calls nest.
    void disableUndoRegistration() { ++disabled_; }
    void enableUndoRegistration() {
        if (disabled_ > 0) --disabled_;
    }
    bool isUndoRegistrationEnabled() const { return disabled_ == 0; }

    // The most steps kept (the oldest go first); 0 keeps every step.
    std::size_t levelsOfUndo = 0;

    std::size_t undoCount() const { return undo_.size(); }
    std::size_t redoCount() const { return redo_.size(); }

private:
    void push(std::vector<Action>& stack, Action action);

    std::vector<Action> undo_;
    std::vector<Action> redo_;
    bool undoing_ = false;
    bool redoing_ = false;
    int disabled_ = 0;
};

}  // namespace ui
