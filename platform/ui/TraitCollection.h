// Traits of the environment a view lives in: interface style, size classes, idiom, scale.
#pragma once

#include "platform/graphics/Color.h"

namespace ui {

enum class SizeClass { unspecified, compact, regular };
enum class UserInterfaceIdiom { unspecified, phone, pad, mac };

struct TraitCollection {
    gfx::InterfaceStyle userInterfaceStyle = gfx::InterfaceStyle::light;
    SizeClass horizontalSizeClass = SizeClass::regular;
    SizeClass verticalSizeClass = SizeClass::regular;
    UserInterfaceIdiom userInterfaceIdiom = UserInterfaceIdiom::pad;
    double displayScale = 1;
    bool operator==(const TraitCollection&) const = default;
    // Whether colours resolve differently between the two.
    bool hasDifferentColorAppearance(const TraitCollection& o) const {
        return userInterfaceStyle != o.userInterfaceStyle;
    }
};

}  // namespace ui
