// Private to the controls: measuring and drawing attributed text for labels, buttons and
// text fields, on top of gfx text layout. Not for use outside platform/ui.
#pragma once

#include "platform/foundation/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Label.h"

namespace gfx {
class Context;
}

namespace ui::textsupport {

struct TextStyle {
    gfx::Font font = gfx::Font::systemFont(17);   // for runs without a font
    gfx::Color color = gfx::Color::black();        // for runs without a colour
    TextAlignment alignment = TextAlignment::left;  // already resolved (no natural)
    int numberOfLines = 1;                         // 0: no limit
    LineBreakMode lineBreakMode = LineBreakMode::byTruncatingTail;
    bool tightening = false;
};

// The size the text takes with lines no wider than maxWidth (<= 0: no limit), cut to the
// style's number of lines; fractional (callers round).
gfx::Size measure(const fnd::AttributedString& text, const TextStyle& style, gfx::CGFloat maxWidth);

// The height of one line of the font.
gfx::CGFloat lineHeight(const gfx::Font& font);

// Draws the text into rect (lines from its top, aligned within its width).
void draw(gfx::Context& ctx, const fnd::AttributedString& text, const TextStyle& style, const gfx::Rect& rect);

// Rounds a measured size up to whole points.
inline gfx::Size ceilSize(gfx::Size s) {
    auto up = [](gfx::CGFloat v) {
        const auto i = static_cast<long long>(v);
        return static_cast<gfx::CGFloat>(v > static_cast<gfx::CGFloat>(i) ? i + 1 : i);
    };
    return {up(s.width), up(s.height)};
}

}  // namespace ui::textsupport
