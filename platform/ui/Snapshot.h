// Snapshots of a view tree as an image. The view core does not paint; the host does. The host
// installs the renderer here once, and code above the core takes pictures of views through it
// without depending on the host.
#pragma once

#include <functional>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace ui {

class View;

// Draws `view` and its subviews, the view's bounds origin at the image's top left, into an
// image of `size` points at `scale` pixels per point. An opaque image starts black, a
// transparent one clear. Answers null when nothing could be drawn.
using SnapshotProvider = std::function<gfx::ImagePtr(View& view, gfx::Size size, double scale, bool opaque)>;

// Installs (or, with an empty function, removes) the renderer. Safe from any thread.
void setSnapshotProvider(SnapshotProvider provider);
bool hasSnapshotProvider();

// The view drawn by the installed renderer; null without one or when it draws nothing.
// Main thread only, like the view tree.
gfx::ImagePtr renderSnapshot(View& view, gfx::Size size, double scale, bool opaque);

}  // namespace ui
