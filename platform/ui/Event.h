// An input event: the set of touches (or key presses) of one moment.
#pragma once

#include <memory>
#include <vector>

namespace ui {

class Touch;
class View;
class Window;

enum class EventType { touches, motion, remoteControl, presses };

class Event {
public:
    EventType type = EventType::touches;
    double timestamp = 0;  // dispatch::Clock seconds
    // Every touch of the event: those that changed and those that stayed where they were.
    std::vector<std::shared_ptr<Touch>> allTouches;

    // The touches whose view is `view` (or, for a null view, every touch).
    std::vector<std::shared_ptr<Touch>> touchesForView(const View* view) const;
    // The touches in `window`.
    std::vector<std::shared_ptr<Touch>> touchesForWindow(const Window* window) const;
};

}  // namespace ui
