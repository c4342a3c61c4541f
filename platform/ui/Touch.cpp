/*
 * Converts a touch's window-coordinate locations into a view's coordinates and picks an event's
 * touches by view or window. Both location getters share one helper: it returns the point
 * unchanged for a null view or the touch's own window, and otherwise converts from that window (or
 * from nullptr once the window is gone).
 */
#include "platform/ui/Touch.h"

#include "platform/ui/Event.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

gfx::Point fromWindow(const Touch& t, const gfx::Point& p, const View* view) {
    if (!view) return p;
    auto w = t.window.lock();
    if (w && view == w.get()) return p;
    // A view outside the touch's window (or a touch with no window) converts from its own root.
    return view->convertPointFrom(p, w ? static_cast<const View*>(w.get()) : nullptr);
}

}  // namespace

gfx::Point Touch::locationInView(const View* view) const { return fromWindow(*this, locationInWindow, view); }

gfx::Point Touch::previousLocationInView(const View* view) const {
    return fromWindow(*this, previousLocationInWindow, view);
}

// A null view returns every touch as stored, null entries included.
std::vector<std::shared_ptr<Touch>> Event::touchesForView(const View* view) const {
    if (!view) return allTouches;
    std::vector<std::shared_ptr<Touch>> out;
    for (const auto& t : allTouches)
        if (t && t->view.lock().get() == view) out.push_back(t);
    return out;
}

// A null window matches the touches whose window is null or already destroyed.
std::vector<std::shared_ptr<Touch>> Event::touchesForWindow(const Window* window) const {
    std::vector<std::shared_ptr<Touch>> out;
    for (const auto& t : allTouches)
        if (t && t->window.lock().get() == window) out.push_back(t);
    return out;
}

}  // namespace ui
