/*
 * Answers the three shape keys from the model fields, giving no value for an absent colour, and
 * defers every other key to Layer.
 */
#include "platform/ui/ShapeLayer.h"

namespace ui {

std::optional<AnimValue> ShapeLayer::modelValue(const std::string& keyPath) const {
    if (keyPath == "lineWidth") return AnimValue(lineWidth);
    if (keyPath == "fillColor") return fillColor ? std::optional<AnimValue>(*fillColor) : std::nullopt;
    if (keyPath == "strokeColor") return strokeColor ? std::optional<AnimValue>(*strokeColor) : std::nullopt;
    return Layer::modelValue(keyPath);
}

}  // namespace ui
