/*
 * Measures and draws attributed text for the controls, building a fresh gfx text layout on every
 * call with nothing cached in between. prepared copies the text and stamps one paragraph style
 * over the whole string. That style uses the control's alignment unless the first character brings
 * its own paragraph style, and it wraps by word or by character inside paragraphs. makeLayout
 * pairs that text with a container of the caller's width and unbounded height. The container
 * carries the style's line limit and its original break mode, so truncation is left to the
 * container on the last allowed line. measure and draw each build their own layout from the same
 * steps.
 */
#include "platform/ui/TextSupport.h"

#include <algorithm>

#include "platform/graphics/TextLayout.h"

namespace ui::textsupport {

namespace {

// The text with the control's paragraph settings: its alignment (unless the text brings
// its own paragraph style) and wrapping inside paragraphs; truncation and clipping are the
// container's business, applied to the last allowed line.
fnd::AttributedString prepared(const fnd::AttributedString& text, const TextStyle& style) {
    fnd::AttributedString s = text;
    // Empty text is returned as it is, since there is no range to stamp a paragraph style on.
    if (s.length() == 0) return s;
    // Only the first character is checked: if it has a paragraph style, that style's alignment is
    // kept for the whole string.
    const bool ownStyle = s.attribute(fnd::AttrKey::paragraphStyle, 0).has_value();
    gfx::ParagraphStyle p = gfx::paragraphStyleAt(s, 0);
    if (!ownStyle) p.alignment = style.alignment;
    // Only character wrapping survives here; every other mode, truncating ones included, becomes
    // word wrapping inside paragraphs, because the container applies the real mode itself.
    p.lineBreakMode = style.lineBreakMode == LineBreakMode::byCharWrapping ? LineBreakMode::byCharWrapping
                                                                            : LineBreakMode::byWordWrapping;
    s.addAttribute(fnd::AttrKey::paragraphStyle, gfx::paragraphStyleValue(p), {0, s.length()});
    return s;
}

gfx::TextLayout makeLayout(const fnd::AttributedString& text, const TextStyle& style, gfx::Size size) {
    gfx::TextContainer c;
    c.size = size;
    c.lineFragmentPadding = 0;
    // A numberOfLines of zero or below becomes 0, which is no limit; for example, 3 allows three
    // lines.
    c.maximumNumberOfLines = style.numberOfLines > 0 ? static_cast<std::size_t>(style.numberOfLines) : 0;
    c.lineBreakMode = style.lineBreakMode;
    gfx::TextLayout layout(prepared(text, style), c);
    layout.setDefaultFont(style.font);
    layout.setDefaultColor(style.color);
    return layout;
}

}  // namespace

gfx::CGFloat lineHeight(const gfx::Font& font) { return font.lineHeight(); }

gfx::Size measure(const fnd::AttributedString& text, const TextStyle& style, gfx::CGFloat maxWidth) {
    if (text.length() == 0) return {0, 0};
    // A maxWidth of zero or below means no width limit; otherwise the reported width is capped, so
    // a bounding width of 130.5 with maxWidth 120 gives 120.
    const gfx::CGFloat w = maxWidth > 0 ? maxWidth : gfx::kGreatestFiniteMagnitude;
    const gfx::TextLayout layout = makeLayout(text, style, {w, gfx::kGreatestFiniteMagnitude});
    const gfx::Rect r = layout.boundingRect();
    return {maxWidth > 0 ? std::min(r.width(), maxWidth) : r.width(), r.height()};
}

void draw(gfx::Context& ctx, const fnd::AttributedString& text, const TextStyle& style, const gfx::Rect& rect) {
    if (text.length() == 0 || rect.isEmpty()) return;
    // Only the rect's width bounds the lines; its height does not limit how many lines are laid
    // out.
    const gfx::TextLayout layout = makeLayout(text, style, {rect.width(), gfx::kGreatestFiniteMagnitude});
    layout.draw(ctx, rect.origin);
}

}  // namespace ui::textsupport
