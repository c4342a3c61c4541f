/*
 * A scrolling, optionally editable text view that keeps its text as one attributed string and lays
 * it out through a cached gfx text layout. Any change that affects layout goes through
 * layoutChanged, which marks the cache stale, recomputes the content size (and so rebuilds the
 * layout through layoutManager) and asks for a redraw. User edits funnel through userEdit: it asks
 * the delegate, builds the new text from the typing attributes, lets applyEdit replace the
 * characters, record an undo step and move the selection, then lets finishUserChange notify the
 * delegate and post the change notification. A composition (marked text) is recorded as a single
 * undo step, from the text before it began to what it commits. Selection changes go through
 * changeSelection, which clamps the range and refreshes the typing attributes.
 */
#include "platform/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ParagraphStyle.h"

namespace ui {

namespace {

fnd::Index len16(std::u16string_view s) { return static_cast<fnd::Index>(s.size()); }

// Moves a layout-space rect into view space by the inset's left and top only; the right and bottom
// insets play no part.
Rect moved(const Rect& r, const EdgeInsets& inset) { return r.offsetBy(inset.left, inset.top); }

// A word character for the "select" action: anything but white space, newlines and ASCII
// punctuation.
bool isWordUnit(char16_t c) {
    // ASCII letters, digits and underscore count as word units, and every other ASCII character
    // does not; non-ASCII units count unless they are white space or newlines.
    if (c < 0x80) return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    return !fnd::isWhitespaceOrNewline(c);
}

// The width of the text on lines as long as its paragraphs (glyphs only).
CGFloat unwrappedTextWidth(const fnd::AttributedString& text, const gfx::TextContainer& container, const gfx::Font& font) {
    if (text.length() == 0) return 0;
    // A copy of the container keeps its line limit and break mode, but with unbounded size only
    // paragraph breaks end lines.
    gfx::TextContainer unlimited = container;
    unlimited.size = {gfx::kGreatestFiniteMagnitude, gfx::kGreatestFiniteMagnitude};
    gfx::TextLayout wide(text, unlimited);
    wide.setDefaultFont(font);
    return wide.boundingRect().width();
}

CGFloat usedHeight(const gfx::TextLayout& layout) {
    const Rect used = layout.usedRect();
    // Rounded up to whole points, and 0 when the used rect is null; maxY is used, so any space
    // above the first line is counted too.
    return std::ceil(used.isNull() ? 0 : used.maxY());
}

}  // namespace

// font_ is set in the initialiser list before the body runs, because baseAttributes reads it to
// seed the typing attributes with a font and colour.
TextView::TextView() : font_(gfx::Font::systemFont(12)) { typingAttributes_ = baseAttributes(); }

TextView::TextView(const Rect& frame) : ScrollView(frame), font_(gfx::Font::systemFont(12)) {
    typingAttributes_ = baseAttributes();
}

TextView::~TextView() = default;

// The delegate is stored on the scroll view, and it is returned only when it is a
// TextViewDelegate; otherwise the result is null.
std::shared_ptr<TextViewDelegate> TextView::textViewDelegate() const {
    return std::dynamic_pointer_cast<TextViewDelegate>(ScrollView::delegate());
}

// ---- Text ----

std::u16string TextView::text() const { return attributed_.string(); }

const fnd::AttributedString& TextView::attributedText() const { return attributed_; }

// A paragraph style is added only for an explicit alignment, so natural alignment leaves the
// layout's own default in place.
fnd::Attributes TextView::baseAttributes() const {
    fnd::Attributes attrs;
    attrs.insert_or_assign(fnd::AttrKey::font, fnd::AttrValue::boxed(font_));
    attrs.insert_or_assign(fnd::AttrKey::foregroundColor, fnd::AttrValue::boxed(textColor()));
    if (alignment_ != TextAlignment::natural) {
        gfx::ParagraphStyle p;
        p.alignment = alignment_;
        attrs.insert_or_assign(fnd::AttrKey::paragraphStyle, gfx::paragraphStyleValue(p));
    }
    return attrs;
}

void TextView::setText(std::u16string text) { applyText(fnd::AttributedString(std::move(text), baseAttributes())); }

void TextView::setAttributedText(fnd::AttributedString text) { applyText(std::move(text)); }

// Replacing the text drops any composition and clears the undo history, whose ranges refer to the
// old string.
void TextView::applyText(fnd::AttributedString text) {
    attributed_ = std::move(text);
    marked_.reset();
    undoManager_.removeAllActions();
    layoutChanged();
    // The caret moves to the end of the text. When it is already there, changeSelection would
    // return early, so the typing attributes are refreshed directly and the delegate hears
    // nothing.
    const fnd::Range end{attributed_.length(), 0};
    if (selection_ == end) {
        refreshTypingAttributes();
    } else {
        changeSelection(end);
    }
}

// ---- Style ----

const gfx::Font& TextView::font() const { return font_; }

// Overwrites the font on every run, discarding per-run fonts, and puts it in the typing attributes
// so new input uses it too.
void TextView::setFont(const gfx::Font& font) {
    font_ = font;
    if (attributed_.length() > 0)
        attributed_.addAttribute(fnd::AttrKey::font, fnd::AttrValue::boxed(font), {0, attributed_.length()});
    typingAttributes_.insert_or_assign(fnd::AttrKey::font, fnd::AttrValue::boxed(font));
    layoutChanged();
}

// nullopt stands for the system label colour, and that is what gets written into the text.
gfx::Color TextView::textColor() const { return textColor_ ? *textColor_ : gfx::Color::label(); }

void TextView::setTextColor(std::optional<gfx::Color> color) {
    textColor_ = std::move(color);
    const auto value = fnd::AttrValue::boxed(textColor());
    if (attributed_.length() > 0) attributed_.addAttribute(fnd::AttrKey::foregroundColor, value, {0, attributed_.length()});
    typingAttributes_.insert_or_assign(fnd::AttrKey::foregroundColor, value);
    layoutChanged();
}

TextAlignment TextView::textAlignment() const { return alignment_; }

void TextView::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    // Keeps each run's other paragraph settings and swaps only the alignment; runs without a
    // paragraph style get a default one.
    auto aligned = [alignment](const fnd::AttrValue* v) {
        const gfx::ParagraphStyle* old = v ? gfx::paragraphStyleOf(*v) : nullptr;
        gfx::ParagraphStyle p = old ? *old : gfx::ParagraphStyle();
        p.alignment = alignment;
        return gfx::paragraphStyleValue(p);
    };
    if (attributed_.length() > 0) {
        // The changes are collected first and applied after the enumeration, so the string is
        // never mutated while it is being walked.
        std::vector<std::pair<fnd::Range, fnd::AttrValue>> changes;
        attributed_.enumerateAttribute(fnd::AttrKey::paragraphStyle, {0, attributed_.length()}, 0,
                                       [&](const fnd::AttrValue* v, fnd::Range r, bool&) {
                                           changes.emplace_back(r, aligned(v));
                                       });
        for (const auto& [r, v] : changes) attributed_.addAttribute(fnd::AttrKey::paragraphStyle, v, r);
    }
    // The typing attributes get the same treatment, keeping any paragraph settings they already
    // have.
    auto it = typingAttributes_.find(fnd::AttrKey::paragraphStyle);
    typingAttributes_.insert_or_assign(fnd::AttrKey::paragraphStyle,
                                       aligned(it == typingAttributes_.end() ? nullptr : &it->second));
    layoutChanged();
}

const fnd::Attributes& TextView::typingAttributes() const { return typingAttributes_; }

void TextView::setTypingAttributes(fnd::Attributes attrs) { typingAttributes_ = std::move(attrs); }

void TextView::refreshTypingAttributes() {
    const fnd::Index n = attributed_.length();
    if (n == 0) {
        typingAttributes_ = baseAttributes();
        return;
    }
    // With a selection, the attributes come from its first character; with a caret, from the
    // character before it. For example, in a text of length 5 a caret at 0 gives -1, which clamps
    // to 0, and a caret at 5 gives 4.
    fnd::Index at = selection_.length > 0 ? selection_.location : selection_.location - 1;
    at = std::clamp<fnd::Index>(at, 0, n - 1);
    typingAttributes_ = attributed_.attributes(at);
    // The attachment is dropped so that typing never repeats an attachment.
    typingAttributes_.erase(fnd::AttrKey::attachment);
}

fnd::Attributes TextView::textStyling(TextPosition position, TextStorageDirection direction) const {
    const fnd::Index n = attributed_.length();
    // Empty text and positions outside [0, n] fall back to the typing attributes.
    if (n == 0 || position.offset < 0 || position.offset > n) return typingAttributes_;
    // forward reads the character at the position and backward the one before it, both clamped
    // into the text.
    fnd::Index at = direction == TextStorageDirection::forward ? position.offset : position.offset - 1;
    return attributed_.attributes(std::clamp<fnd::Index>(at, 0, n - 1));
}

// ---- Selection and marked text ----

fnd::Range TextView::clamp(fnd::Range r) const {
    // The location is clamped to [0, n] and the length to what remains. With n = 10, {8, 5}
    // becomes {8, 2} and {-3, 4} becomes {0, 4}.
    const fnd::Index n = attributed_.length();
    fnd::Range out;
    out.location = std::clamp<fnd::Index>(r.location, 0, n);
    out.length = std::clamp<fnd::Index>(r.length, 0, n - out.location);
    return out;
}

fnd::Range TextView::selectedRange() const { return selection_; }

void TextView::setSelectedRange(fnd::Range range) { changeSelection(range); }

void TextView::changeSelection(fnd::Range range) {
    const fnd::Range r = clamp(range);
    // A range that is equal after clamping causes no refresh, no redraw and no delegate call.
    if (r == selection_) return;
    selection_ = r;
    refreshTypingAttributes();
    setNeedsDisplay();
    // Holds the view alive through the delegate callback, in case that callback drops the view's
    // last owner.
    auto keepAlive = weak_from_this().lock();
    if (auto d = textViewDelegate()) d->textViewDidChangeSelection(*this);
}

std::optional<TextRange> TextView::selectedTextRange() const {
    // A view that is neither selectable nor editable reports no selection at all.
    if (!selectable_ && !editable_) return std::nullopt;
    return TextRange::from(selection_);
}

void TextView::setSelectedTextRange(const std::optional<TextRange>& range) {
    // nullopt collapses the selection to a caret at its start.
    if (!range) {
        changeSelection({selection_.location, 0});
        return;
    }
    changeSelection(range->nsRange());
}

std::optional<TextRange> TextView::markedTextRange() const {
    if (!marked_) return std::nullopt;
    return TextRange::from(*marked_);
}

void TextView::setMarkedText(std::u16string_view markedText, fnd::Range selectedRange) {
    if (!editable_) return;
    // The first call replaces the selection, and each later call replaces the current marked
    // range.
    const fnd::Range target = marked_ ? *marked_ : selection_;
    const bool starting = !marked_;
    const fnd::AttributedString replaced = attributed_.substring(target);
    const fnd::Range oldSelection = selection_;
    const fnd::Index n = len16(markedText);
    fnd::Range inside;
    // The selection inside the marked text is clamped to its length; for example, {3, 4} in 5
    // units gives {3, 2}.
    inside.location = std::clamp<fnd::Index>(selectedRange.location, 0, n);
    inside.length = std::clamp<fnd::Index>(selectedRange.length, 0, n - inside.location);
    // Composition steps are applied with record set to false. If the edit is refused, the marked
    // state stays as it was.
    if (!userEdit(target, markedText, inside, false)) return;
    // What was replaced, and the selection before it, are saved only when a composition starts, so
    // that one undo step can cover the whole composition.
    if (starting) {
        markStart_ = target.location;
        markReplaced_ = replaced;
        markOldSelection_ = oldSelection;
    }
    if (n == 0) {
        // The composition ended empty: one step puts back what it had replaced.
        marked_.reset();
        // When nothing was replaced, the empty composition left the text as it was, so no step is
        // needed.
        if (markReplaced_.length() > 0) registerUndoStep({markStart_, 0}, markReplaced_, markOldSelection_);
    } else {
        // The marked range starts where the composition began and spans the newly marked text.
        marked_ = fnd::Range{target.location, n};
    }
}

void TextView::unmarkText() {
    if (!marked_) return;
    const fnd::Range m = *marked_;
    marked_.reset();
    // The marked text stays as committed text, and one undo step is registered that restores what
    // the composition first replaced.
    registerUndoStep(m, markReplaced_, markOldSelection_);
}

void TextView::select(const std::shared_ptr<Responder>& sender) {
    (void)sender;
    const std::u16string& s = attributed_.string();
    // Grows outward from the selection start over word units. A caret in white space or
    // punctuation therefore keeps an empty range; for example, in "hello world" a caret at 8
    // selects {6, 5}.
    fnd::Index from = std::min<fnd::Index>(selection_.location, len16(s));
    fnd::Index to = from;
    while (from > 0 && isWordUnit(s[static_cast<std::size_t>(from - 1)])) --from;
    while (to < len16(s) && isWordUnit(s[static_cast<std::size_t>(to)])) ++to;
    changeSelection({from, to - from});
}

void TextView::selectAll() { changeSelection({0, attributed_.length()}); }

// ---- Positions ----

std::optional<TextPosition> TextView::position(TextPosition from, fnd::Index offset) const {
    const fnd::Index n = attributed_.length();
    // Both the starting position and the result must lie in [0, n]; otherwise the answer is
    // nullopt rather than a clamped position.
    if (from.offset < 0 || from.offset > n) return std::nullopt;
    const fnd::Index to = from.offset + offset;
    if (to < 0 || to > n) return std::nullopt;
    return TextPosition{to};
}

std::optional<TextRange> TextView::textRange(TextPosition from, TextPosition to) const {
    const fnd::Index n = attributed_.length();
    if (from.offset < 0 || from.offset > n || to.offset < 0 || to.offset > n) return std::nullopt;
    // Reversed positions are swapped, so start never follows end.
    if (to < from) std::swap(from, to);
    return TextRange{from, to};
}

std::optional<std::u16string> TextView::text(const TextRange& range) const {
    const fnd::Index n = attributed_.length();
    if (range.start.offset < 0 || range.end.offset > n || range.end < range.start) return std::nullopt;
    const std::u16string_view part = std::u16string_view(attributed_.string())
                                         .substr(static_cast<std::size_t>(range.start.offset),
                                                 static_cast<std::size_t>(range.end.offset - range.start.offset));
    // Through scalars: a cut UTF-16 pair becomes U+FFFD, as in any well-formed string.
    return fnd::fromScalars(fnd::scalars(part));
}

TextPosition TextView::closestPosition(Point point) const {
    // The point is moved into layout space by subtracting the inset.
    const Point p{point.x - containerInset_.left, point.y - containerInset_.top};
    return {layoutManager().insertionIndexAt(p)};
}

std::optional<TextRange> TextView::characterRange(Point point) const {
    if (attributed_.length() == 0) return std::nullopt;
    const Point p{point.x - containerInset_.left, point.y - containerInset_.top};
    // The hit index is clamped to a real character, and the loop then finds the grapheme cluster
    // holding it: the last boundary at or before it and the first boundary after it. For example,
    // boundaries 0, 1, 3, 4 with index 2 give {1, 3}.
    const fnd::Index at = std::clamp<fnd::Index>(layoutManager().characterIndexAt(p).index, 0, attributed_.length() - 1);
    const auto bounds = fnd::graphemeBoundaries(attributed_.string());
    fnd::Index start = 0;
    fnd::Index end = attributed_.length();
    for (std::size_t b : bounds) {
        const auto i = static_cast<fnd::Index>(b);
        if (i <= at) start = i;
        if (i > at) {
            end = i;
            break;
        }
    }
    return TextRange{{start}, {end}};
}

Rect TextView::caretRect(TextPosition position) const {
    // Positions outside the text snap to its ends instead of failing.
    const fnd::Index at = std::clamp<fnd::Index>(position.offset, 0, attributed_.length());
    return moved(layoutManager().caretRect(at), containerInset_);
}

Rect TextView::firstRect(const TextRange& range) const {
    const fnd::Index n = attributed_.length();
    if (range.start.offset < 0 || range.end.offset > n || range.end < range.start) return Rect::null();
    // An empty range answers with the caret rect.
    if (range.isEmpty()) return caretRect(range.start);
    const gfx::TextLayout& l = layoutManager();
    const auto line = l.lineIndexForCharacter(range.start.offset);
    if (!line) return Rect::null();
    // Only the part of the range on its first character's line is measured; for example, 5..20 on
    // a line ending at 12 gives the rect of 5..12.
    const fnd::Range lineRange = l.lines()[*line].characterRange;
    const fnd::Index end = std::min(range.end.offset, lineRange.end());
    return moved(l.boundingRectForGlyphRange({range.start.offset, end - range.start.offset}), containerInset_);
}

// ---- User edits ----

void TextView::applyEdit(fnd::Range range, const fnd::AttributedString& with, fnd::Range selection, bool record) {
    // The replaced text and the selection are captured before the change, and the undo step's
    // range {location, with.length()} covers the new text.
    const fnd::AttributedString old = attributed_.substring(range);
    const fnd::Range oldSelection = selection_;
    attributed_.replaceCharacters(range, with);
    if (record) registerUndoStep({range.location, with.length()}, old, oldSelection);
    layoutChanged();
    // The new selection is clamped against the new length.
    selection_ = clamp(selection);
    refreshTypingAttributes();
}

void TextView::registerUndoStep(fnd::Range range, fnd::AttributedString old, fnd::Range oldSelection) {
    std::weak_ptr<Responder> weak = weak_from_this();
    // The closure holds the view weakly and does nothing once the view is gone or the range no
    // longer fits. It applies the old text with record set to true, which registers the reverse
    // step in turn.
    undoManager_.registerUndo([weak, range, old = std::move(old), oldSelection] {
        auto self = std::dynamic_pointer_cast<TextView>(weak.lock());
        if (!self || range.end() > self->attributed_.length()) return;
        self->marked_.reset();
        self->applyEdit(range, old, oldSelection, true);
        self->finishUserChange();
    });
}

void TextView::finishUserChange() {
    // Holds the view alive across the delegate calls, and also supplies the object for the
    // notification. Each change is reported first as a selection change, then as a text change.
    auto keepAlive = weak_from_this().lock();
    setNeedsDisplay();
    if (auto d = textViewDelegate()) {
        d->textViewDidChangeSelection(*this);
        d->textViewDidChange(*this);
    }
    fnd::NotificationCenter::defaultCenter().post(TextViewTextDidChangeNotification,
                                                  std::static_pointer_cast<void>(std::static_pointer_cast<TextView>(keepAlive)));
}

bool TextView::userEdit(fnd::Range range, std::u16string_view text, std::optional<fnd::Range> selectionInText,
                        bool record) {
    if (!editable_) return false;
    // Uneditable views, and ranges that are negative or run past the end, are rejected before the
    // delegate is asked.
    if (range.location < 0 || range.length < 0 || range.end() > attributed_.length()) return false;
    auto keepAlive = weak_from_this().lock();
    if (auto d = textViewDelegate(); d && !d->shouldChangeTextIn(*this, range, text)) return false;
    // The delegate may have changed the text itself; the range must still fit.
    if (range.end() > attributed_.length()) return false;
    // The new text takes the typing attributes, not the attributes of the characters around the
    // range.
    const fnd::AttributedString inserted(std::u16string(text), typingAttributes_);
    // Without a given selection the caret goes after the inserted text; for example, replacing {2,
    // 3} with 4 units leaves {6, 0}.
    const fnd::Range inText = selectionInText.value_or(fnd::Range{len16(text), 0});
    applyEdit(range, inserted, {range.location + inText.location, inText.length}, record);
    finishUserChange();
    return true;
}

bool TextView::replace(const TextRange& range, std::u16string_view text) {
    // Any composition is committed first, so the replacement becomes an undo step of its own.
    if (marked_) unmarkText();
    return userEdit(range.nsRange(), text, std::nullopt, true);
}

bool TextView::insertText(std::u16string_view text) {
    if (!marked_) return userEdit(selection_, text, std::nullopt, true);
    // Committing a composition: one step from before it began to the committed text.
    const fnd::Range m = *marked_;
    // The commit itself is not recorded. The single step registered afterwards spans from
    // markStart_ over the committed text and restores what the composition first replaced.
    if (!userEdit(m, text, std::nullopt, false)) return false;
    marked_.reset();
    registerUndoStep({markStart_, len16(text)}, markReplaced_, markOldSelection_);
    return true;
}

bool TextView::deleteBackward() {
    if (marked_) unmarkText();
    fnd::Range r = selection_;
    if (r.length == 0) {
        // With the caret at 0 there is nothing to delete, and the delegate is not asked.
        if (r.location == 0) return false;
        // The grapheme cluster that ends at the caret.
        std::size_t start = 0;
        // Finds the last boundary before the caret; for example, boundaries 0, 2, 4 with the caret
        // at 4 delete {2, 2}.
        for (std::size_t b : fnd::graphemeBoundaries(attributed_.string())) {
            if (static_cast<fnd::Index>(b) >= r.location) break;
            start = b;
        }
        r = {static_cast<fnd::Index>(start), r.location - static_cast<fnd::Index>(start)};
    }
    // A non-empty selection is deleted as it stands.
    return userEdit(r, u"", std::nullopt, true);
}

// ---- Behaviour ----

void TextView::setEditable(bool on) {
    if (editable_ == on) return;
    editable_ = on;
    // Turning editing off in the middle of editing resigns first responder, which ends editing.
    if (!on && editing_) resignFirstResponder();
}

void TextView::setSelectable(bool on) { selectable_ = on; }

void TextView::setScrollEnabled(bool on) {
    ScrollView::setScrollEnabled(on);
    // Enabling scrolling switches between no intrinsic size and a size based on the text, so the
    // size is invalidated.
    invalidateIntrinsicContentSize();
}

// ---- Container and layout ----

void TextView::setTextContainerInset(const EdgeInsets& insets) {
    if (containerInset_ == insets) return;
    containerInset_ = insets;
    layoutChanged();
}

gfx::TextContainer TextView::effectiveContainer(CGFloat boundsWidth) const {
    gfx::TextContainer c = container_;
    // Width tracking replaces the stored width with the bounds width minus the horizontal insets,
    // never going below 0.
    if (widthTracks_) c.size.width = std::max<CGFloat>(0, boundsWidth - containerInset_.left - containerInset_.right);
    return c;
}

gfx::TextContainer TextView::textContainer() const { return effectiveContainer(bounds().width()); }

void TextView::setTextContainer(const gfx::TextContainer& container) {
    container_ = container;
    layoutChanged();
}

void TextView::setLineFragmentPadding(CGFloat padding) {
    container_.lineFragmentPadding = padding;
    layoutChanged();
}

void TextView::setMaximumNumberOfLines(std::size_t lines) {
    container_.maximumNumberOfLines = lines;
    layoutChanged();
}

void TextView::setLineBreakMode(LineBreakMode mode) {
    container_.lineBreakMode = mode;
    layoutChanged();
}

void TextView::setWidthTracksTextView(bool on) {
    if (on == widthTracks_) return;
    // When tracking stops, the width in use becomes the fixed width, so the text wraps as before.
    if (!on) container_.size.width = textContainer().size.width;
    widthTracks_ = on;
    layoutChanged();
}

const gfx::TextLayout& TextView::layoutManager() const {
    // Rebuilt on read after layoutChanged. The method is const while refreshing layout_, which
    // makes the layout cached state.
    if (!layoutValid_) {
        layout_.setText(attributed_);
        layout_.setContainer(effectiveContainer(bounds().width()));
        layout_.setDefaultFont(font_);
        layout_.setDefaultColor(textColor());
        layoutValid_ = true;
    }
    return layout_;
}

void TextView::layoutChanged() {
    layoutValid_ = false;
    // Recomputing the content size reads layoutManager, so the layout is rebuilt right away.
    updateContentSize();
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextView::updateContentSize() {
    // The content height is the used text height plus the vertical insets, and the content width
    // follows the bounds.
    setContentSize({bounds().width(), usedHeight(layoutManager()) + containerInset_.top + containerInset_.bottom});
}

// ---- Scrolling ----

void TextView::scrollRangeToVisible(fnd::Range range) {
    const fnd::Range r = clamp(range);
    Rect target;
    // A caret rect is already in view space. A glyph rect still has to be moved by the inset, and
    // a null glyph rect leaves the scroll position alone.
    if (r.length == 0) {
        target = caretRect({r.location});
    } else {
        target = layoutManager().boundingRectForGlyphRange(r);
        if (target.isNull()) return;
        target = moved(target, containerInset_);
    }
    // With the container insets around it, so that the first line scrolls to the very top.
    target = Rect(target.minX(), target.minY() - containerInset_.top, target.width(),
                  target.height() + containerInset_.top + containerInset_.bottom);
    scrollRectToVisible(target, false);
}

void TextView::scrollRectToVisible(const Rect& rect, bool animated) {
    if (rect.isNull()) return;
    const Rect visible = bounds();
    Point offset = contentOffset();
    auto fit = [](CGFloat start, CGFloat length, CGFloat from, CGFloat extent) {
        // Moves the window [start, start + length) the least to hold [from, from + extent).
        if (from < start) return from;
        if (from + extent > start + length) return std::min(from, from + extent - length);
        return start;
    };
    // The target's start is used if it lies before the window; otherwise the window moves just
    // enough to show the target's end without hiding its start. For a window of 0..100 and a
    // target of 90..130, the offset becomes 30.
    offset.x = fit(offset.x, visible.width(), rect.minX(), rect.width());
    offset.y = fit(offset.y, visible.height(), rect.minY(), rect.height());
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    // The offset is then clamped to the scrollable range; taking the max of lo and hi keeps the
    // clamp valid when the content is smaller than the view.
    offset.x = std::clamp(offset.x, lo.x, std::max(lo.x, hi.x));
    offset.y = std::clamp(offset.y, lo.y, std::max(lo.y, hi.y));
    if (offset != contentOffset()) setContentOffset(offset, animated);
}

// ---- View ----

CGFloat TextView::unwrappedWidth() const {
    // The glyph width plus the line fragment padding on both sides, rounded up, plus the
    // horizontal insets.
    return std::ceil(unwrappedTextWidth(attributed_, container_, font_) + 2 * container_.lineFragmentPadding) +
           containerInset_.left + containerInset_.right;
}

CGFloat TextView::heightAtWidth(CGFloat width) const {
    const CGFloat vInsets = containerInset_.top + containerInset_.bottom;
    // At the current width the cached layout is reused. Any other width builds a layout thrown
    // away afterwards, and a width of zero or below means no limit.
    if (width > 0 && width == bounds().width()) return usedHeight(layoutManager()) + vInsets;
    gfx::TextContainer c = effectiveContainer(width);
    if (width <= 0) c.size.width = gfx::kGreatestFiniteMagnitude;
    gfx::TextLayout l(attributed_, c);
    l.setDefaultFont(font_);
    return usedHeight(l) + vInsets;
}

Size TextView::intrinsicContentSize() const {
    // A scrolling text view has no intrinsic size. Otherwise the width is the unwrapped text width
    // and the height is the height at the current width.
    if (isScrollEnabled()) return {NoIntrinsicMetric, NoIntrinsicMetric};
    return {unwrappedWidth(), heightAtWidth(bounds().width())};
}

Size TextView::sizeThatFits(const Size& size) const {
    const CGFloat unwrapped = unwrappedWidth();
    // The width is capped by the offered width when that width is positive.
    return {size.width > 0 ? std::min(unwrapped, size.width) : unwrapped, heightAtWidth(size.width)};
}

void TextView::setBounds(const Rect& b) {
    const CGFloat oldWidth = bounds().width();
    ScrollView::setBounds(b);
    // Only a change in width affects wrapping, so changes to height alone skip the relayout.
    if (bounds().width() != oldWidth) layoutChanged();
}

void TextView::setFrame(const Rect& frame) {
    const CGFloat oldWidth = bounds().width();
    ScrollView::setFrame(frame);
    if (bounds().width() != oldWidth) layoutChanged();
}

void TextView::draw(gfx::Context& ctx, const Rect& rect) {
    (void)rect;
    // The whole layout is drawn, offset by the inset; the dirty rect is not used.
    layoutManager().draw(ctx, {containerInset_.left, containerInset_.top});
}

// ---- Responder ----

bool TextView::canBecomeFirstResponder() const { return editable_ || selectable_; }

bool TextView::becomeFirstResponder() {
    // A view that is already first responder succeeds without asking the delegate again.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto keepAlive = weak_from_this().lock();
    if (editable_) {
        if (auto d = textViewDelegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    }
    // askingToBegin_ keeps didBecomeFirstResponder, if it runs inside the base call, from
    // beginning editing. Editing begins here instead, once the base call has succeeded.
    askingToBegin_ = true;
    const bool ok = Responder::becomeFirstResponder();
    askingToBegin_ = false;
    if (ok && editable_ && !editing_) beginEditingNow();
    return ok;
}

void TextView::didBecomeFirstResponder() {
    // When the view becomes first responder by another route, it still begins editing if it is
    // editable.
    if (!askingToBegin_ && editable_ && !editing_) beginEditingNow();
}

bool TextView::resignFirstResponder() {
    // A view that is not first responder only ends any editing and reports success, without asking
    // the delegate.
    if (!isFirstResponder()) {
        if (editing_) endEditingNow();
        return true;
    }
    auto keepAlive = weak_from_this().lock();
    // The delegate can refuse only while editing is under way.
    if (auto d = textViewDelegate(); d && editing_ && !d->textViewShouldEndEditing(*this)) return false;
    const bool ok = Responder::resignFirstResponder();
    if (ok && editing_) endEditingNow();
    return ok;
}

void TextView::didResignFirstResponder() {
    if (editing_) endEditingNow();
}

void TextView::beginEditingNow() {
    editing_ = true;
    if (auto d = textViewDelegate()) d->textViewDidBeginEditing(*this);
    setNeedsDisplay();
}

void TextView::endEditingNow() {
    editing_ = false;
    // Any composition is committed before the delegate hears that editing ended.
    if (marked_) unmarkText();
    if (auto d = textViewDelegate()) d->textViewDidEndEditing(*this);
    setNeedsDisplay();
}

}  // namespace ui
