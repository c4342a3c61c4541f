/*
 * Classifies line-break modes, builds the default tab stops and the shared default style, and
 * finds a paragraph's style in an attributed string. The lookup walks back from an index to the
 * paragraph's first character and unboxes the style stored there.
 */
#include "platform/graphics/ParagraphStyle.h"

#include <algorithm>

namespace gfx {

bool isSingleLineMode(LineBreakMode mode) {
    return mode != LineBreakMode::byWordWrapping && mode != LineBreakMode::byCharWrapping;
}

bool isTruncatingMode(LineBreakMode mode) {
    return mode == LineBreakMode::byTruncatingHead || mode == LineBreakMode::byTruncatingTail ||
           mode == LineBreakMode::byTruncatingMiddle;
}

std::vector<TextTab> ParagraphStyle::defaultTabStops() {
    std::vector<TextTab> tabs;
    // Stops at 28 * i for i from 1 to 12, so 28, 56, … 336 points.
    for (int i = 1; i <= 12; ++i) tabs.push_back({TextAlignment::left, 28.0 * i});
    return tabs;
}

const ParagraphStyle& ParagraphStyle::defaultStyle() {
    // A function-local static built once on first call; every caller gets a reference to the same
    // object.
    static const ParagraphStyle style;
    return style;
}

fnd::AttrValue paragraphStyleValue(const ParagraphStyle& style) { return fnd::AttrValue::boxed(style); }

const ParagraphStyle* paragraphStyleOf(const fnd::AttrValue& value) {
    return value.asObject<const ParagraphStyle>().get();
}

ParagraphStyle paragraphStyleAt(const fnd::AttributedString& text, fnd::Index index) {
    const std::u16string& s = text.string();
    if (s.empty()) return ParagraphStyle::defaultStyle();
    // Out-of-range indices are pulled inside the text, e.g. length 5 and index 9 reads index 4.
    index = std::clamp<fnd::Index>(index, 0, text.length() - 1);
    fnd::Index start = index;
    // Stops once the preceding character is a line feed, carriage return or paragraph separator.
    while (start > 0) {
        const char16_t c = s[start - 1];
        if (c == u'\n' || c == u'\r' || c == u'\u2029') break;
        --start;
    }
    if (auto v = text.attribute(fnd::AttrKey::paragraphStyle, start)) {
        if (const ParagraphStyle* p = paragraphStyleOf(*v)) return *p;
    }
    return ParagraphStyle::defaultStyle();
}

}  // namespace gfx
