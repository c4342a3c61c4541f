/*
 * Shows text held either as plain text with a font and colour or as an attributed string; when no
 * attributed string is set, one is built from the plain properties. Setters that can change the
 * size go through contentChanged, which invalidates the intrinsic size and redraws, while colour
 * and state setters only redraw. measure serves both size queries and textRect. Drawing shrinks
 * the font through fittingFont, adjusts the colour for highlight and disabled states and centres
 * the text vertically.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/ui/TextSupport.h"

namespace ui {

namespace ts = textsupport;

Label::Label() : font_(gfx::Font::systemFont(17)) { setUserInteractionEnabled(false); }

Label::Label(const Rect& frame) : View(frame), font_(gfx::Font::systemFont(17)) { setUserInteractionEnabled(false); }

Label::~Label() = default;

// ---- Content ----

const std::u16string& Label::text() const { return text_; }

// Plain text drops any attributed text, so the font and colour apply again.
void Label::setText(std::u16string text) {
    text_ = std::move(text);
    attributed_.reset();
    contentChanged();
}

fnd::AttributedString Label::attributedText() const { return attributed_ ? *attributed_ : buildAttributed(font_); }

void Label::setAttributedText(std::optional<fnd::AttributedString> text) {
    // The plain text mirrors the attributed characters; nullopt leaves it empty.
    text_ = text ? text->string() : std::u16string();
    attributed_ = std::move(text);
    contentChanged();
}

bool Label::hasAttributedText() const { return attributed_.has_value(); }

fnd::AttributedString Label::buildAttributed(const gfx::Font& font) const {
    fnd::Attributes attrs;
    attrs.insert_or_assign(fnd::AttrKey::font, fnd::AttrValue::boxed(font));
    attrs.insert_or_assign(fnd::AttrKey::foregroundColor, fnd::AttrValue::boxed(textColor()));
    return fnd::AttributedString(text_, attrs);
}

// ---- Style ----

const gfx::Font& Label::font() const { return font_; }

void Label::setFont(const gfx::Font& font) {
    font_ = font;
    // The new font covers all attributed text, replacing per-range fonts; empty attributed text is
    // left alone.
    if (attributed_ && attributed_->length() > 0)
        attributed_->addAttribute(fnd::AttrKey::font, fnd::AttrValue::boxed(font), {0, attributed_->length()});
    contentChanged();
}

gfx::Color Label::textColor() const { return textColor_ ? *textColor_ : gfx::Color::label(); }

void Label::setTextColor(std::optional<gfx::Color> c) {
    // nullopt restores the default label colour; attributed text is recoloured throughout, and no
    // size invalidation follows.
    textColor_ = std::move(c);
    if (attributed_ && attributed_->length() > 0)
        attributed_->addAttribute(fnd::AttrKey::foregroundColor, fnd::AttrValue::boxed(textColor()),
                                  {0, attributed_->length()});
    setNeedsDisplay();
}

std::optional<gfx::Color> Label::highlightedTextColor() const { return highlightedTextColor_; }

void Label::setHighlightedTextColor(std::optional<gfx::Color> c) {
    highlightedTextColor_ = std::move(c);
    setNeedsDisplay();
}

bool Label::isHighlighted() const { return highlighted_; }

void Label::setHighlighted(bool on) {
    if (highlighted_ == on) return;
    highlighted_ = on;
    setNeedsDisplay();
}

bool Label::isEnabled() const { return enabled_; }

void Label::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    setNeedsDisplay();
}

TextAlignment Label::textAlignment() const { return alignment_; }

void Label::setTextAlignment(TextAlignment a) {
    if (alignment_ == a) return;
    alignment_ = a;
    setNeedsDisplay();
}

// Natural alignment resolves to right under right-to-left layout, else to left.
TextAlignment Label::effectiveTextAlignment() const {
    if (alignment_ != TextAlignment::natural) return alignment_;
    return effectiveUserInterfaceLayoutDirection() == LayoutDirection::rightToLeft ? TextAlignment::right
                                                                                   : TextAlignment::left;
}

// ---- Lines and fitting ----

int Label::numberOfLines() const { return numberOfLines_; }

void Label::setNumberOfLines(int n) {
    // Negative counts clamp to 0.
    n = std::max(0, n);
    if (numberOfLines_ == n) return;
    numberOfLines_ = n;
    contentChanged();
}

LineBreakMode Label::lineBreakMode() const { return lineBreakMode_; }

void Label::setLineBreakMode(LineBreakMode m) {
    if (lineBreakMode_ == m) return;
    lineBreakMode_ = m;
    contentChanged();
}

bool Label::adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }

void Label::setAdjustsFontSizeToFitWidth(bool on) {
    // Only drawing shrinks the font; size queries use the full font, so no size invalidation is
    // needed.
    adjustsFontSize_ = on;
    setNeedsDisplay();
}

double Label::minimumScaleFactor() const { return minimumScaleFactor_; }

void Label::setMinimumScaleFactor(double f) {
    // fittingFont ignores the clamped ends 0 and 1.
    minimumScaleFactor_ = std::clamp(f, 0.0, 1.0);
    setNeedsDisplay();
}

bool Label::allowsDefaultTighteningForTruncation() const { return tightening_; }

void Label::setAllowsDefaultTighteningForTruncation(bool on) {
    tightening_ = on;
    setNeedsDisplay();
}

CGFloat Label::preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }

void Label::setPreferredMaxLayoutWidth(CGFloat w) {
    if (preferredMaxLayoutWidth_ == w) return;
    // This is the wrap width for the intrinsic size; single-line labels ignore it.
    preferredMaxLayoutWidth_ = w;
    invalidateIntrinsicContentSize();
}

gfx::Font Label::fittingFont(CGFloat width) const {
    // The font stays as it is unless shrinking is on, the factor lies strictly between 0 and 1,
    // there is text and the width is positive.
    if (!adjustsFontSize_ || minimumScaleFactor_ <= 0 || minimumScaleFactor_ >= 1 || text_.empty() || width <= 0)
        return font_;
    const CGFloat natural = measure(0, 1, font_).width;
    if (natural <= width) return font_;
    // Start from the proportional guess and step down until the text fits, not below the
    // minimum scale.
    double scale = std::max(minimumScaleFactor_, width / natural);
    // With a 17-pt font, natural width 200, available width 150 and minimum 0.5: try 0.75 (12.75
    // pt), then 0.74, 0.73 and so on until it fits or reaches 0.5, which is returned even if still
    // too wide.
    for (;;) {
        const gfx::Font f = font_.withSize(font_.pointSize() * scale);
        if (scale <= minimumScaleFactor_ || measure(0, 1, f).width <= width) return f;
        scale = std::max(minimumScaleFactor_, scale - 0.01);
    }
}

// ---- Measuring ----

Size Label::measure(CGFloat maxWidth, int lines, const gfx::Font& font) const {
    // Empty text measures 0×0 without calling the text system.
    if (text_.empty()) return {0, 0};
    ts::TextStyle style;
    style.font = font;
    style.color = textColor();
    style.alignment = effectiveTextAlignment();
    style.numberOfLines = lines;
    style.lineBreakMode = lineBreakMode_;
    style.tightening = tightening_;
    const fnd::AttributedString s = attributed_ ? *attributed_ : buildAttributed(font);
    // One line is measured with width 0, the value sizeThatFits passes for a non-positive width;
    // more lines get maxWidth.
    return ts::measure(s, style, lines == 1 ? 0 : maxWidth);
}

Size Label::sizeThatFits(const Size& size) const {
    return ts::ceilSize(measure(size.width > 0 ? size.width : 0, numberOfLines_, font_));
}

Size Label::intrinsicContentSize() const {
    return ts::ceilSize(measure(preferredMaxLayoutWidth_, numberOfLines_, font_));
}

Rect Label::textRect(const Rect& b, int lines) const {
    // Uses the font drawing would use, starts at the bounds' minX, clips to the bounds and centres
    // vertically: 50-high text in 100-high bounds starts 25 below the top.
    const Size s = ts::ceilSize(measure(b.width(), lines, fittingFont(b.width())));
    const CGFloat w = std::min(s.width, b.width());
    const CGFloat h = std::min(s.height, b.height());
    return Rect(b.minX(), b.minY() + std::max<CGFloat>(0, (b.height() - h) / 2), w, h);
}

// ---- Drawing ----

void Label::draw(gfx::Context& ctx, const Rect&) { drawText(ctx, bounds()); }

void Label::drawText(gfx::Context& ctx, const Rect& rect) {
    if (text_.empty() || rect.isEmpty()) return;
    const gfx::Font font = fittingFont(rect.width());
    ts::TextStyle style;
    style.font = font;
    // The highlighted colour needs both the flag and the colour; disabled text keeps 44% of its
    // alpha, so opaque becomes 0.44.
    gfx::Color color = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor();
    if (!enabled_) color = color.withAlpha(color.alpha() * 0.44);
    style.color = color;
    style.alignment = effectiveTextAlignment();
    style.numberOfLines = numberOfLines_;
    style.lineBreakMode = lineBreakMode_;
    style.tightening = tightening_;
    fnd::AttributedString s = attributed_ ? *attributed_ : buildAttributed(font);
    // Attributed text keeps its own colours unless highlighted or disabled, when this copy gets
    // the computed colour throughout.
    if (attributed_ && (highlighted_ || !enabled_))
        s.addAttribute(fnd::AttrKey::foregroundColor, fnd::AttrValue::boxed(color), {0, s.length()});
    const Size used = ts::measure(s, style, numberOfLines_ == 1 ? 0 : rect.width());
    // Height is capped at the rect and the text is drawn in a vertically centred band; the clip
    // hides overflow.
    const CGFloat h = std::min(std::ceil(used.height), rect.height());
    const Rect r(rect.minX(), rect.minY() + std::max<CGFloat>(0, (rect.height() - h) / 2), rect.width(), h);
    ctx.saveGState();
    ctx.clip(rect);
    ts::draw(ctx, s, style, r);
    ctx.restoreGState();
}

void Label::contentChanged() {
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

}  // namespace ui
