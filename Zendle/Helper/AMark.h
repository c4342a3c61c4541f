// Named font weights and Markdown text read into attributed text.
#pragma once

#include <string_view>

#include "platform/foundation/AttributedString.h"
#include "platform/graphics/Font.h"

namespace zendle {

// Constants of the platform's weight scale, fixed at compile time (so any thread may read
// them first).
inline constexpr gfx::FontWeight FontWeightLight = gfx::FontWeight::light;
inline constexpr gfx::FontWeight FontWeightRegular = gfx::FontWeight::regular;
inline constexpr gfx::FontWeight FontWeightMedium = gfx::FontWeight::medium;
inline constexpr gfx::FontWeight FontWeightSemibold = gfx::FontWeight::semibold;

// The Markdown text in the full syntax, block structure included (fnd::Markdown::parseFull:
// no extended attributes, no base address, so relative links stay unresolved). A text that
// the parser refuses gives an empty attributed text, without a report.
fnd::AttributedString aMark(std::u16string_view markdown);

}  // namespace zendle
