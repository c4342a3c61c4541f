// Shared pieces of the host tests: the widgets application object made before anything
// else, pixel helpers.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/host/Host.h"
#include "platform/ui/Window.h"

namespace host_test {

// Average of the premultiplied channels; 255 is white, 0 black (or transparent).
inline int brightness(gfx::Pixel p) { return (p.red + p.green + p.blue) / 3; }

inline bool near(gfx::Pixel p, int r, int g, int b, int tolerance = 8) {
    return std::abs(p.red - r) <= tolerance && std::abs(p.green - g) <= tolerance && std::abs(p.blue - b) <= tolerance;
}

// A window of `w` x `h` points with an opaque white background.
inline std::shared_ptr<ui::Window> whiteWindow(double w, double h) {
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, w, h});
    window->setBackgroundColor(gfx::Color::fromWhite(1));
    return window;
}

}  // namespace host_test
