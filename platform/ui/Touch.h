// A touch: one finger (or the mouse) over its life from began to ended or cancelled. The
// event dispatch creates it, keeps one object per finger for the whole sequence and
// updates its fields in place; views and gesture recognisers read it.
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Window.h"

namespace ui {

class GestureRecognizer;

enum class TouchPhase { began, moved, stationary, ended, cancelled };

class Touch {
public:
    TouchPhase phase = TouchPhase::began;
    // Where the touch is now and where it was at the previous update, in window coordinates.
    gfx::Point locationInWindow;
    gfx::Point previousLocationInWindow;
    // The view the touch began in (its hit-test view) and that view's window.
    std::weak_ptr<View> view;
    std::weak_ptr<Window> window;
    // Seconds (dispatch::Clock) of the last change.
    double timestamp = 0;
    // Taps in quick succession at about the same place (1 for a single tap).
    int tapCount = 1;
    // The recognisers this touch is delivered to (set by the event dispatch at began).
    std::vector<std::weak_ptr<GestureRecognizer>> gestureRecognizers;

    // The location in `view`'s coordinates (null: the window's).
    gfx::Point locationInView(const View* view) const;
    gfx::Point previousLocationInView(const View* view) const;

    // Whether the touch has ended or was cancelled.
    bool isFinished() const { return phase == TouchPhase::ended || phase == TouchPhase::cancelled; }
};

}  // namespace ui
