// Paints a view tree into a drawing context. The renderer walks the layers of the tree from
// the root in sublayer order (a view's sublayers are its subviews' layers, in subview order;
// equal zPosition keeps that order, a higher one draws later) and, for each visible layer
// (hidden or fully transparent layers are skipped, with everything below them), uses the
// values on screen at the clock's now (Layer::presentationValue while animated, the model
// values otherwise):
//
//   1. its transform (the affine part) about the anchor point, placed at its position;
//   2. its shadow: the shadow path, else the layer's rounded shape when it has a background,
//      else the shape of everything the layer draws; none when it masks to its bounds;
//   3. its background colour in the rounded rectangle (corner radius, masked corners);
//   4. with masksToBounds, a clip to that rounded rectangle for what follows;
//   5. its contents image (stretched over the bounds), then the view's own draw() when
//      drawsContent() (clipped to the bounds, with the view's interface style current);
//   6. its sublayers;
//   7. its border, inside the rounded rectangle, above the sublayers.
// A layer with opacity below 1 that draws more than one thing is drawn as a group (into an
// offscreen context, then over the target at that opacity), so overlapping parts do not
// show through one another; a layer with a mask is drawn as a group and cut by the mask's
// alpha.
//
// Qt-free: everything is drawn through gfx::Context.
#pragma once

#include <cstddef>
#include <unordered_map>

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"

namespace ui {
class Layer;
class View;
class Window;
}  // namespace ui

namespace host {

class Renderer {
public:
    struct Stats {
        std::size_t layersDrawn = 0;
        std::size_t groups = 0;
        std::size_t shadows = 0;
    };

    // Paints `root` and its subtree with the root's bounds origin at the context's user-space
    // origin (the root's own position and transform are not applied; a hidden root is still
    // drawn: whether to show it is the caller's choice).
    void paint(ui::View& root, gfx::Context& ctx);
    const Stats& stats() const { return stats_; }

    struct Shown;  // a layer's values on screen (defined by the renderer's source)

private:
    void paintLayer(ui::Layer& layer, gfx::Context& ctx, bool isRoot);
    void paintContent(ui::Layer& layer, ui::View* view, gfx::Context& ctx, const Shown& s);
    void collectViews(ui::View& view);

    std::unordered_map<const ui::Layer*, ui::View*> views_;
    Stats stats_;
};

// Lays out the window and ticks its animations, then renders it into a new image of the
// window's size at `scale` pixels per point (transparent where nothing is drawn).
gfx::ImagePtr renderWindow(ui::Window& window, double scale = 1);

}  // namespace host
