// The shared mark styles of note text: the base font of unmarked text and the text colour,
// and the one-character text that wraps an attachment in them.
#pragma once

#include <memory>
#include <optional>

#include "platform/foundation/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace zendle {

// Process-wide; any thread may read or update the styles. Until the font service and the
// theme store supply them, the base font is the system font at defaultFontSize and the text
// colour is defaultTextColorHex.
class MarkStyles {
public:
    MarkStyles() = delete;

    static constexpr double defaultFontSize = 17;
    // The theme store's colour named "text" replaces this once the theme is read.
    static constexpr const char* defaultTextColorHex = "000000";

    static gfx::Font baseFont();
    static gfx::Color textColor();
    // Replaces either style; an absent argument keeps that style.
    static void update(const std::optional<gfx::Font>& baseFont, const std::optional<gfx::Color>& textColor);
    // Both back to their defaults.
    static void reset();

    // The styles as attribute values (boxed gfx::Font and gfx::Color).
    static fnd::AttrValue baseFontValue();
    static fnd::AttrValue textColorValue();
};

// A new attributed text of one attachment character holding `attachment` (not null), with the
// base font and text colour over it and no paragraph style.
fnd::AttributedString astrWithAttachment(std::shared_ptr<fnd::TextAttachment> attachment);

}  // namespace zendle
