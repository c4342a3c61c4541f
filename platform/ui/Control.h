// Controls: views that track touches and turn them into target-action events, with a state
// made of bits (highlighted, disabled, selected). Subclasses override the state setters and
// the tracking calls; owners register actions for events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class Touch;
class Event;
class Control;

// Control state bits (normal is none of them).
using ControlStateSet = unsigned;
namespace ControlState {
enum : unsigned {
    normal = 0,
    highlighted = 1u << 0,
    disabled = 1u << 1,
    selected = 1u << 2,
    focused = 1u << 3,
};
}  // namespace ControlState

// Control event bits (the platform's values).
using ControlEvents = unsigned;
namespace ControlEvent {
enum : unsigned {
    touchDown = 1u << 0,
    touchDownRepeat = 1u << 1,
    touchDragInside = 1u << 2,
    touchDragOutside = 1u << 3,
    touchDragEnter = 1u << 4,
    touchDragExit = 1u << 5,
    touchUpInside = 1u << 6,
    touchUpOutside = 1u << 7,
    touchCancel = 1u << 8,
    valueChanged = 1u << 12,
    primaryActionTriggered = 1u << 13,
    editingDidBegin = 1u << 16,
    editingChanged = 1u << 17,
    editingDidEnd = 1u << 18,
    editingDidEndOnExit = 1u << 19,
    allTouchEvents = 0x00000FFFu,
    allEditingEvents = 0x000F0000u,
    allEvents = 0xFFFFFFFFu,
};
}  // namespace ControlEvent

enum class ContentHorizontalAlignment { center, left, right, fill, leading, trailing };
enum class ContentVerticalAlignment { center, top, bottom, fill };

class Control : public View {
public:
    // An action receives the control that sent it and the event that caused it (null when the
    // control sent it on its own, e.g. from sendActions).
    using Action = std::function<void(Control& sender, const Event* event)>;
    using ActionId = std::uint64_t;

    Control();
    explicit Control(const Rect& frame);
    ~Control() override;

    // ---- State ----
    virtual bool isEnabled() const;
    virtual void setEnabled(bool enabled);
    virtual bool isSelected() const;
    virtual void setSelected(bool selected);
    virtual bool isHighlighted() const;
    virtual void setHighlighted(bool highlighted);
    // The bits of the current state.
    ControlStateSet state() const;

    // ---- Content alignment ----
    ContentHorizontalAlignment contentHorizontalAlignment() const;
    void setContentHorizontalAlignment(ContentHorizontalAlignment a);
    // leading/trailing resolved to left/right for the layout direction.
    ContentHorizontalAlignment effectiveContentHorizontalAlignment() const;
    ContentVerticalAlignment contentVerticalAlignment() const;
    void setContentVerticalAlignment(ContentVerticalAlignment a);

    // ---- Target-action ----
    // Registers `action` for every event bit in `events`; the id removes it again.
    ActionId addTarget(Action action, ControlEvents events);
    // Removes the action's registration for `events` (all of them: ControlEvent::allEvents).
    void removeTarget(ActionId id, ControlEvents events = ControlEvent::allEvents);
    void removeAllTargets();
    // The union of the events any action is registered for.
    ControlEvents allControlEvents() const;
    // The number of actions registered for any of `events`.
    std::size_t actionCount(ControlEvents events) const;
    // Calls, in registration order, every action registered for any of `events` (each once).
    void sendActions(ControlEvents events);
    void sendActions(ControlEvents events, const Event* event);

    // ---- Touch tracking ----
    bool isTracking() const;
    bool isTouchInside() const;
    // Overridable tracking steps (return false to stop tracking the touch).
    virtual bool beginTracking(const Touch& touch, const Event* event);
    virtual bool continueTracking(const Touch& touch, const Event* event);
    virtual void endTracking(const Touch* touch, const Event* event);
    virtual void cancelTracking(const Event* event);

    // Touch delivery: the control tracks the first touch that begins in it (a disabled
    // control ignores touches); it does not pass them on.
    void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
    void touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;

    // How far outside its bounds a dragged touch still counts as inside (the platform's 70).
    static constexpr CGFloat kDragSlop = 70;

protected:
    // Called after any of enabled, selected or highlighted changed.
    virtual void stateDidChange() {}
    // Whether a touch that ends inside also sends primaryActionTriggered (controls with a
    // value send it with valueChanged instead).
    virtual bool sendsPrimaryActionOnTouchUpInside() const { return true; }
    // Whether the point (in the control's coordinates) counts as inside while dragging.
    virtual bool isInsideForTracking(const Point& p) const;

private:
    struct Entry {
        ActionId id;
        ControlEvents events;
        Action action;
    };
    std::vector<Entry> entries_;
    ActionId nextId_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    std::weak_ptr<Touch> trackedTouch_;
    ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::center;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::center;
};

}  // namespace ui
