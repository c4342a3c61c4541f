// The one GUI application object the graphics layer needs for fonts and text painting.
#pragma once

namespace gfx {

// Makes sure the process has its GUI application object (fonts, text shaping and painting
// need one). The first call on the main thread creates it, on Qt's "offscreen" platform
// when QT_QPA_PLATFORM is unset and neither DISPLAY nor WAYLAND_DISPLAY is set; later calls,
// and calls after the desktop shell made its own application object, do nothing.
// Returns whether an application object exists afterwards: a call from another thread
// before one exists creates nothing and answers false.
bool ensureGui();

}  // namespace gfx
