// A label: read-only text in one or more lines, measured and drawn through gfx text layout.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ParagraphStyle.h"
#include "platform/ui/View.h"

namespace ui {

// Text alignment and line breaking (the platform's raw values, shared with gfx text layout).
using TextAlignment = gfx::TextAlignment;
using LineBreakMode = gfx::LineBreakMode;

class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);
    ~Label() override;

    // ---- Content ----
    // The plain text (empty when none). Setting it drops attributed text set earlier.
    const std::u16string& text() const;
    virtual void setText(std::u16string text);
    // The attributed text: the one set, else the plain text with the label's font, colour
    // and alignment. Setting it makes its string the plain text.
    fnd::AttributedString attributedText() const;
    virtual void setAttributedText(std::optional<fnd::AttributedString> text);
    bool hasAttributedText() const;

    // ---- Style ----
    // Setting font or colour also applies them to the whole of an attributed text.
    const gfx::Font& font() const;
    virtual void setFont(const gfx::Font& font);
    gfx::Color textColor() const;
    void setTextColor(std::optional<gfx::Color> c);  // nullopt: the default label colour
    std::optional<gfx::Color> highlightedTextColor() const;
    void setHighlightedTextColor(std::optional<gfx::Color> c);
    bool isHighlighted() const;
    void setHighlighted(bool on);
    // A disabled label draws its text dimmed.
    bool isEnabled() const;
    void setEnabled(bool on);
    TextAlignment textAlignment() const;
    void setTextAlignment(TextAlignment a);
    // left/right for natural (and justified's last line) in the current layout direction.
    TextAlignment effectiveTextAlignment() const;

    // ---- Lines and fitting ----
    // Lines at most (0: as many as the text needs).
    int numberOfLines() const;
    void setNumberOfLines(int n);
    LineBreakMode lineBreakMode() const;
    void setLineBreakMode(LineBreakMode m);
    bool adjustsFontSizeToFitWidth() const;
    void setAdjustsFontSizeToFitWidth(bool on);
    // The smallest scale (0..1) the font may shrink to; 0 keeps the font's own size.
    double minimumScaleFactor() const;
    void setMinimumScaleFactor(double f);
    bool allowsDefaultTighteningForTruncation() const;
    void setAllowsDefaultTighteningForTruncation(bool on);
    // Width at which multi-line text wraps for the intrinsic size (0: no preferred width).
    CGFloat preferredMaxLayoutWidth() const;
    void setPreferredMaxLayoutWidth(CGFloat w);

    // The font the text is drawn with in `width`: the label's font, or, when it shrinks to
    // fit, the font scaled down (not below minimumScaleFactor) until the text fits.
    gfx::Font fittingFont(CGFloat width) const;

    // ---- Measuring and drawing ----
    // Single line: the whole text's size. Several lines: wrapped at size.width (no limit
    // when it is 0 or less) and cut to numberOfLines. Sizes round up to whole points.
    Size sizeThatFits(const Size& size) const override;
    // Text size; multi-line text wraps at preferredMaxLayoutWidth when set.
    Size intrinsicContentSize() const override;
    // Where the text of `bounds` lies with at most `numberOfLines` lines (0: no limit);
    // vertically centred, as the platform draws it.
    virtual Rect textRect(const Rect& bounds, int numberOfLines) const;
    // Draws the text in `rect` (the override point for insets and effects).
    virtual void drawText(gfx::Context& ctx, const Rect& rect);
    void draw(gfx::Context& ctx, const Rect& rect) override;
    bool drawsContent() const override { return true; }

private:
    void contentChanged();
    fnd::AttributedString buildAttributed(const gfx::Font& font) const;
    Size measure(CGFloat maxWidth, int lines, const gfx::Font& font) const;

    std::u16string text_;
    std::optional<fnd::AttributedString> attributed_;
    gfx::Font font_;
    std::optional<gfx::Color> textColor_;
    std::optional<gfx::Color> highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    TextAlignment alignment_ = TextAlignment::natural;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::byTruncatingTail;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
    bool tightening_ = false;
    CGFloat preferredMaxLayoutWidth_ = 0;
};

}  // namespace ui
