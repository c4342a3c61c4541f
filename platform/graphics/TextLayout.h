// Text layout: an attributed string laid out in a container, answering line rectangles,
// caret rectangles, the character at a point and glyph bounds, and drawing into a Context.
//
// Coordinates are the container's: origin at its top left, y down, in points. Indices and
// ranges count UTF-16 code units, as fnd does; a glyph index here is the index of the
// character it shows (glyph ranges equal character ranges).
//
// Attributes read: AttrKey::font (gfx::Font boxed; the layout's default font when absent),
// foregroundColor and backgroundColor (gfx::Color boxed), kern (number: extra points after
// each character), baselineOffset (number: points up), underlineStyle and strikethroughStyle
// (non-zero: single line), underlineColor (gfx::Color boxed), paragraphStyle
// (gfx::ParagraphStyle boxed, see ParagraphStyle.h) and attachment (fnd::TextAttachment on
// U+FFFC): an attachment is an inline object of its own bounds (see InlineAttachment and
// setAttachmentBoundsProvider) standing on the baseline; bounds.origin.y moves it up.
//
// Paragraphs end at LF, CR, CR LF and U+2029; U+2028 breaks a line inside a paragraph.
//
// Vertical layout of a line: [paragraphSpacingBefore on a paragraph's first line] [the line
// (used rect): its height is ascent + descent + leading of the tallest run or attachment,
// adjusted by the paragraph's multiple, minimum and maximum] [lineSpacing, the spacing from
// the line-spacing call-back, and paragraphSpacing after a paragraph's last line]. The line
// fragment rect spans all of it and the container's width.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/ParagraphStyle.h"

namespace gfx {

class Context;

// An attachment that knows its size and how to draw itself. Attachments of other kinds get
// their bounds from the layout's provider (or none: zero size).
class InlineAttachment : public fnd::TextAttachment {
public:
    InlineAttachment() = default;
    explicit InlineAttachment(Rect bounds) : bounds(bounds) {}
    // The bounds the attachment asks for: the size, and an origin.y lifting it above the
    // baseline (negative lowers it).
    Rect bounds;
    // The bounds for the line it lands in; `lineWidth` is the container's width less twice
    // the line-fragment padding. Answers `bounds` unless a kind overrides it.
    virtual Rect attachmentBounds(CGFloat lineWidth, fnd::Index charIndex) const;
    // Draws into `frame` (container coordinates moved by the drawing origin). Draws nothing
    // unless a kind overrides it.
    virtual void draw(Context& ctx, const Rect& frame) const;
};

struct TextContainer {
    // Width and height of the area; kGreatestFiniteMagnitude (or 0 for the height) means no
    // limit. Lines that would end below the height are not laid out.
    Size size{kGreatestFiniteMagnitude, kGreatestFiniteMagnitude};
    // Kept clear at both ends of every line.
    CGFloat lineFragmentPadding = 5;
    // 0: no limit. The last allowed line takes the rest of its paragraph when lineBreakMode
    // clips or truncates.
    std::size_t maximumNumberOfLines = 0;
    LineBreakMode lineBreakMode = LineBreakMode::byWordWrapping;
};

struct LineFragment {
    Rect rect;                  // the fragment, container width, spacings included
    Rect usedRect;              // the glyphs' extent widened by the padding, the line's height
    fnd::Range characterRange;  // the line's characters, paragraph terminator included
    CGFloat baseline = 0;       // y of the baseline
    bool truncated = false;     // drawn shortened (ellipsis or clipped)
    std::size_t paragraph = 0;  // index of the paragraph it belongs to
};

class TextLayout {
public:
    // Spacing after a line: the line's index, the index of its last character and its
    // proposed fragment rect.
    using LineSpacingProvider = std::function<CGFloat(std::size_t line, fnd::Index lastCharIndex, const Rect& proposed)>;
    // Bounds of an attachment; none to fall back to InlineAttachment's own (or zero size).
    using AttachmentBoundsProvider =
        std::function<std::optional<Rect>(const fnd::TextAttachment&, fnd::Index charIndex, CGFloat lineWidth)>;
    // Draws an attachment that is not an InlineAttachment (or instead of it).
    using AttachmentDrawer = std::function<void(Context&, const fnd::TextAttachment&, const Rect& frame)>;

    TextLayout();
    explicit TextLayout(fnd::AttributedString text, TextContainer container = {});
    ~TextLayout();
    TextLayout(TextLayout&&) noexcept;
    TextLayout& operator=(TextLayout&&) noexcept;
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    const fnd::AttributedString& text() const { return text_; }
    void setText(fnd::AttributedString text);
    const TextContainer& container() const { return container_; }
    void setContainer(const TextContainer& container);
    // Font and colour of text without those attributes (system font 12, black), and of the
    // extra line fragment of an empty text.
    const Font& defaultFont() const { return defaultFont_; }
    void setDefaultFont(const Font& font);
    const Color& defaultColor() const { return defaultColor_; }
    void setDefaultColor(const Color& color) { defaultColor_ = color; }
    void setLineSpacingProvider(LineSpacingProvider provider);
    void setAttachmentBoundsProvider(AttachmentBoundsProvider provider);
    void setAttachmentDrawer(AttachmentDrawer drawer) { attachmentDrawer_ = std::move(drawer); }

    // ---- results (laid out on first use after a change) ----
    std::size_t numberOfLines() const;
    const std::vector<LineFragment>& lines() const;
    // The characters laid out (less than the text when lines or height ran out).
    fnd::Range laidOutCharacterRange() const;
    // The fragment for a caret after a final paragraph terminator, or in an empty text; null
    // when there is none.
    Rect extraLineFragmentRect() const;
    // Union of the lines' used rects and the extra fragment's.
    Rect usedRect() const;
    // The extent of the glyphs: from (0, 0) to the widest line's end (indents included,
    // padding not) and the last line's bottom (spacing after it not included).
    Rect boundingRect() const;

    // The line holding the character (a caret index equal to the length answers the last
    // line); none when not laid out.
    std::optional<std::size_t> lineIndexForCharacter(fnd::Index index) const;
    // The spacing added after the line by the line-spacing call-back.
    CGFloat lineSpacingAfterLine(std::size_t line) const;

    // The caret before the character at `index` (0...length): 2 points wide, the line's used
    // height. After a soft line break the caret is at the start of the next line.
    Rect caretRect(fnd::Index index) const;
    struct CharacterHit {
        fnd::Index index = 0;    // the character under (or nearest to) the point
        CGFloat fraction = 0;    // where the point lies across it, 0...1
    };
    // The character at a point: lines above the first or below the last answer for the
    // nearest line; left or right of a line its first or last character (fraction 0 or 1).
    // A point in the extra line fragment answers the text's length.
    CharacterHit characterIndexAt(Point p) const;
    // The insertion point nearest to a point (0...length).
    fnd::Index insertionIndexAt(Point p) const;
    fnd::Range glyphRangeForCharacterRange(fnd::Range range) const;
    // Union, over the lines the range touches, of the glyphs' horizontal extent and the
    // line's used height. Null for a range outside the laid-out text.
    Rect boundingRectForGlyphRange(fnd::Range range) const;
    // The frame of the attachment at `index`; null when there is none.
    Rect attachmentFrame(fnd::Index index) const;

    // Draws backgrounds, glyphs, underlines and attachments with the container's origin at
    // `origin` in the context's user space.
    void draw(Context& ctx, Point origin) const;

private:
    struct Impl;
    void ensure() const;

    fnd::AttributedString text_;
    TextContainer container_;
    Font defaultFont_;
    Color defaultColor_;
    LineSpacingProvider lineSpacing_;
    AttachmentBoundsProvider attachmentBounds_;
    AttachmentDrawer attachmentDrawer_;
    mutable std::unique_ptr<Impl> impl_;
};

// ---- measuring and drawing strings ----

// The size of a text laid out from a line-fragment origin at `width` (no padding; unlimited
// by default): one line's width for unwrapped text, the wrapped height otherwise. The rect's
// origin is (0, 0). Empty text measures zero.
Rect boundingRect(std::u16string_view text, const Font& font, CGFloat width = kGreatestFiniteMagnitude,
                  const ParagraphStyle& style = ParagraphStyle::defaultStyle());
Rect boundingRect(const fnd::AttributedString& text, Size size = {kGreatestFiniteMagnitude, kGreatestFiniteMagnitude},
                  std::size_t maximumNumberOfLines = 0);
// Draws the text wrapped within `rect` (no padding), lines that do not fit left out.
void drawString(Context& ctx, std::u16string_view text, const Font& font, const Color& color, const Rect& rect,
                const ParagraphStyle& style = ParagraphStyle::defaultStyle());
void drawAttributedString(Context& ctx, const fnd::AttributedString& text, const Rect& rect);

}  // namespace gfx
