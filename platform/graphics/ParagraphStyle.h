// Paragraph styles as values, kept in attributed strings under fnd::AttrKey::paragraphStyle
// as a boxed value (paragraphStyleValue / paragraphStyleOf). A paragraph takes the style of
// its first character.
#pragma once

#include <optional>
#include <vector>

#include "platform/foundation/AttributedString.h"
#include "platform/graphics/Geometry.h"

namespace gfx {

// Natural is left here (the layout does not lay out right-to-left paragraphs from the right).
enum class TextAlignment { left, center, right, justified, natural };

enum class LineBreakMode { byWordWrapping, byCharWrapping, byClipping, byTruncatingHead, byTruncatingTail, byTruncatingMiddle };

// Whether the mode keeps a paragraph on one line (clipping and the truncating modes).
bool isSingleLineMode(LineBreakMode mode);
bool isTruncatingMode(LineBreakMode mode);

struct TextTab {
    TextAlignment alignment = TextAlignment::left;
    CGFloat location = 0;
    bool operator==(const TextTab&) const = default;
};

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::natural;
    // Indents from the leading edge of the text area (inside the line-fragment padding).
    CGFloat firstLineHeadIndent = 0;
    CGFloat headIndent = 0;
    // Positive: the line ends this far from the leading edge; zero or negative: this far in
    // from the trailing edge.
    CGFloat tailIndent = 0;
    // Added after each line of the paragraph.
    CGFloat lineSpacing = 0;
    // Added after the paragraph's last line, and before its first.
    CGFloat paragraphSpacing = 0;
    CGFloat paragraphSpacingBefore = 0;
    // A line's height is the font's (the tallest on the line) times the multiple when above
    // 0, then at least the minimum and, when above 0, at most the maximum.
    CGFloat lineHeightMultiple = 0;
    CGFloat minimumLineHeight = 0;
    CGFloat maximumLineHeight = 0;
    LineBreakMode lineBreakMode = LineBreakMode::byWordWrapping;
    // Tabs past the last stop advance to multiples of this when above 0.
    CGFloat defaultTabInterval = 0;
    // Twelve left tabs every 28 points, as on the platform.
    std::vector<TextTab> tabStops = defaultTabStops();
    // Stored and compared (exactly); the layout does not hyphenate.
    float hyphenationFactor = 0;

    static std::vector<TextTab> defaultTabStops();
    static const ParagraphStyle& defaultStyle();

    bool operator==(const ParagraphStyle&) const = default;
};

// The style as an attribute value (boxed: equal to any box holding an equal style).
fnd::AttrValue paragraphStyleValue(const ParagraphStyle& style);
// The style in an attribute value, null when it holds none.
const ParagraphStyle* paragraphStyleOf(const fnd::AttrValue& value);
// The style of the paragraph holding `index` in the text (the style of the paragraph's first
// character); the default style when absent or for an empty text.
ParagraphStyle paragraphStyleAt(const fnd::AttributedString& text, fnd::Index index);

}  // namespace gfx
