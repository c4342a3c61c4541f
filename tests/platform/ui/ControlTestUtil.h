// Drives controls with hand-made touches, as the event dispatch would, and records the
// control events they send.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/Event.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

namespace ui_test {

// One finger on one control; points are in window coordinates.
class Finger {
public:
    explicit Finger(std::shared_ptr<ui::Window> window) : window_(std::move(window)) {}

    // Starts a new gesture each time with a fresh touch, whose previous and current locations are
    // equal. shared_from_this requires the control to be owned by a shared_ptr.
    void down(ui::Control& c, gfx::Point p, int tapCount = 1) {
        touch_ = std::make_shared<ui::Touch>();
        touch_->phase = ui::TouchPhase::began;
        touch_->locationInWindow = touch_->previousLocationInWindow = p;
        // The touch is attributed to the control itself, not to the result of a window hit test.
        touch_->view = std::static_pointer_cast<ui::View>(c.shared_from_this());
        touch_->window = window_;
        touch_->tapCount = tapCount;
        // The event holds only this touch and is reused for every later phase of the gesture.
        event_.allTouches = {touch_};
        c.touchesBegan({touch_}, event_);
    }
    // move, up and cancel update the touch created by down, so down must be called first.
    void move(ui::Control& c, gfx::Point p) {
        step(ui::TouchPhase::moved, p);
        c.touchesMoved({touch_}, event_);
    }
    void up(ui::Control& c, gfx::Point p) {
        step(ui::TouchPhase::ended, p);
        c.touchesEnded({touch_}, event_);
    }
    void cancel(ui::Control& c) {
        // A cancel keeps the last location, so the previous and current locations become equal.
        step(ui::TouchPhase::cancelled, touch_->locationInWindow);
        c.touchesCancelled({touch_}, event_);
    }
    // Presses and releases at the same point with a tap count of 1.
    void tap(ui::Control& c, gfx::Point p) {
        down(c, p);
        up(c, p);
    }

private:
    // Shifts the current location into the previous one before storing the new point.
    void step(ui::TouchPhase phase, gfx::Point p) {
        touch_->phase = phase;
        touch_->previousLocationInWindow = touch_->locationInWindow;
        touch_->locationInWindow = p;
    }
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::Touch> touch_;
    ui::Event event_;
};

// Registers one action per named event bit and records the names in the order sent.
struct EventLog {
    std::vector<std::string> names;
    void watch(ui::Control& c, ui::ControlEvents bit, std::string name) {
        // The action captures `this`, so the log must outlive any later sends from the control.
        // The fixture keeps it as a member.
        c.addTarget([this, name](ui::Control&, const ui::Event*) { names.push_back(name); }, bit);
    }
    void watchAll(ui::Control& c) {
        watch(c, ui::ControlEvent::touchDown, "down");
        watch(c, ui::ControlEvent::touchDownRepeat, "downRepeat");
        watch(c, ui::ControlEvent::touchDragInside, "dragInside");
        watch(c, ui::ControlEvent::touchDragOutside, "dragOutside");
        watch(c, ui::ControlEvent::touchDragEnter, "dragEnter");
        watch(c, ui::ControlEvent::touchDragExit, "dragExit");
        watch(c, ui::ControlEvent::touchUpInside, "upInside");
        watch(c, ui::ControlEvent::touchUpOutside, "upOutside");
        watch(c, ui::ControlEvent::touchCancel, "cancel");
        watch(c, ui::ControlEvent::valueChanged, "valueChanged");
        watch(c, ui::ControlEvent::primaryActionTriggered, "primary");
        watch(c, ui::ControlEvent::editingDidBegin, "editingDidBegin");
        watch(c, ui::ControlEvent::editingChanged, "editingChanged");
        watch(c, ui::ControlEvent::editingDidEnd, "editingDidEnd");
        watch(c, ui::ControlEvent::editingDidEndOnExit, "editingDidEndOnExit");
    }
    // Counts exact matches of `name`, so repeated events are each counted.
    std::size_t count(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& x : names) n += x == name;
        return n;
    }
};

}  // namespace ui_test
