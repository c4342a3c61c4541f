// A layer that draws a path: filled in its fill colour, then stroked in its stroke colour, in
// the layer's own coordinates. Model values only; the host draws it.
#pragma once

#include <optional>

#include "platform/graphics/Path.h"
#include "platform/ui/Layer.h"

namespace ui {

class ShapeLayer : public Layer {
public:
    ShapeLayer() = default;

    std::optional<gfx::Path> path;
    // None: not filled. Opaque black by default, as on the platform.
    std::optional<gfx::Color> fillColor = gfx::Color::black();
    // None: not stroked.
    std::optional<gfx::Color> strokeColor;
    double lineWidth = 1;
    gfx::FillRule fillRule = gfx::FillRule::nonZero;

    // Adds "lineWidth", "fillColor" and "strokeColor" to the layer's keys.
    std::optional<AnimValue> modelValue(const std::string& keyPath) const override;
};

}  // namespace ui
