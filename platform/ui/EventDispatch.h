// Touch delivery. The host feeds raw pointer events (down, move, up, cancel: a pointer id, a
// location in window coordinates and a time) to the EventDispatcher of a window. At a
// pointer's down the dispatcher hit-tests the window, creates the Touch (view, window,
// tap count) and collects the enabled gesture recognisers of the hit view and its ancestors
// (those whose delegate accepts the touch). Each change goes first to those recognisers,
// then to the responder chain starting at the hit view, unless a recogniser that cancels
// touches in its view recognised: then the view receives touchesCancelled once and nothing
// more of those touches.
//
// Views receive touches through View's touchesBegan/Moved/Ended/Cancelled, called on the
// hit view; their defaults pass the touches on to the next view in the responder chain.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace ui {

class Touch;
class Event;
class Window;

enum class PointerPhase { down, move, up, cancel };

struct PointerEvent {
    PointerPhase phase = PointerPhase::down;
    gfx::Point location;               // window coordinates
    std::optional<double> timestamp;   // dispatch::Clock seconds; none: now
    int pointerId = 0;                 // one per finger (the mouse: 0)
};

class EventDispatcher {
public:
    explicit EventDispatcher(const std::shared_ptr<Window>& window);
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Whether the event reached a view (a down outside every view, or a change of an unknown
    // pointer, does not).
    bool handlePointer(const PointerEvent& event);
    // Cancels every touch in progress (the window lost focus).
    void cancelAllTouches();
    std::vector<std::shared_ptr<Touch>> activeTouches() const;

    // Two downs within this many seconds and points of the previous lift raise the tap count.
    static constexpr double multiTapInterval = 0.35;
    static constexpr double multiTapDistance = 20;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace ui
