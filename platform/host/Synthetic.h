// Synthetic desktop input for tests and scripted checks: real Qt events built here and sent
// to a host window's drawing area (or its frame) with QCoreApplication::sendEvent, so they
// take the same path as the user's. Each answers whether the event was accepted.
#pragma once

#include <optional>
#include <string>

#include "platform/graphics/Geometry.h"

namespace host {

class HostWindow;

namespace synthetic {

enum class MouseAction { press, move, release };
// The left button at `location` (window coordinates).
bool mouse(HostWindow& window, MouseAction action, gfx::Point location);
// A right-button press (the view layer takes only the left button).
bool rightClick(HostWindow& window, gfx::Point location);
// A key press of `input` (a character, "\b", "\t", "\r" or a ui::KeyInput name) with
// ui::KeyModifierFlags; `text` is what the key types (none: the input itself when it is one
// character and neither Command nor Control is held, upper case with Shift).
bool key(HostWindow& window, const std::string& input, unsigned modifierFlags = 0,
         std::optional<std::u16string> text = std::nullopt);
// A wheel turn in Qt's eighths of a degree (120 a notch), or a trackpad move in pixels.
bool wheel(HostWindow& window, gfx::Point location, double angleX, double angleY);
bool trackpad(HostWindow& window, gfx::Point location, double pixelX, double pixelY);
// Input-method composition: preedit text with the cursor inside it, or committed text.
bool preedit(HostWindow& window, const std::u16string& text, int cursor);
bool commit(HostWindow& window, const std::u16string& text);
// The frame's close box.
bool closeBox(HostWindow& window);

}  // namespace synthetic
}  // namespace host
