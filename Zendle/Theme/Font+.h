// Additions to gfx::Font used by the font service and the Markdown marks: tests for boldness
// and likeness, the fallback cascade, settable shared fonts for the text styles, and derived
// fonts (weight, italic, bold, leading). A derived font keeps its source's point size.
#pragma once

#include "platform/graphics/Font.h"

namespace zendle {

enum class Leading { loose, tight };

// System font designs. Serif and monospaced are drawn in the installed DejaVu Serif and
// DejaVu Sans Mono; the rounded design is not available here.
enum class FontDesign { standard, rounded, serif, monospaced };

// The family that draws a design, none when the design is not available.
std::optional<std::string> designFamily(FontDesign design);

// The bold trait, or a face name ending with "Bold" or "Medium".
bool isBold(const gfx::Font& font);
// Point sizes within the larger size times `tolerance`, and equal face names.
bool isSimilar(const gfx::Font& font, const gfx::Font& other, double tolerance);
// The font with Helvetica Neue as the cascade for glyphs it lacks. Drawing a gfx::Font
// already cascades to the platform's fallback families (the system family, then Noto Sans
// CJK), which stand in for Helvetica Neue here, so the font comes back unchanged.
gfx::Font cascaded(const gfx::Font& font);

// The system font of that size and weight in the design; the plain system font when the
// design is not available.
gfx::Font systemFont(gfx::CGFloat size, gfx::FontWeight weight, FontDesign design);
// The text style's preferred font in the design; the default design when not available.
gfx::Font systemFont(gfx::TextStyle style, FontDesign design);

// The font with that weight.
gfx::Font weight(const gfx::Font& font, gfx::FontWeight weight);
// The font with only the italic trait (a bold face loses its boldness); the italic system
// font of the same size when the family has no italic face.
gfx::Font italic(const gfx::Font& font);
// The font with only the bold trait; the bold-weight system font of the same size when the
// family has no bold face.
gfx::Font bold(const gfx::Font& font);
// Loose or tight leading; the platform's fonts carry no leading traits, so the font is
// returned unchanged.
gfx::Font leading(const gfx::Font& font, Leading leading);

// Shared fonts for the text styles: each set on first use to the style's preferred font and
// replaceable afterwards (caption1 is "caption", title1 is "title"). Any thread.
gfx::Font sharedFont(gfx::TextStyle style);
void setSharedFont(gfx::TextStyle style, const gfx::Font& font);

}  // namespace zendle
