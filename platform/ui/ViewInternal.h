// Private to the view core's .cpp files.
#pragma once

namespace ui {

class Window;

namespace detail {

// Clears the window's first responder even when it refuses to resign (endEditing(true),
// a first responder leaving its window). didResignFirstResponder still runs.
void forceResignFirstResponder(Window& window);

}  // namespace detail
}  // namespace ui
