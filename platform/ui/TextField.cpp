/*
 * Implements a single-line text field kept as a plain UTF-16 string. An optional attributed copy,
 * when present, is edited in step so both hold the same characters. Editing runs between
 * beginEditingNow and endEditingNow, reached through the responder calls. Typed, deleted and
 * replaced text all go through userReplace, which asks the delegate, applies the change, moves the
 * caret to its end and sends editingChanged. The text, editing and placeholder rects share
 * paddedRect, and draw picks text or placeholder, shrinks the font to fit when asked, and centres
 * one clipped line.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/ui/TextSupport.h"

namespace ui {

namespace ts = textsupport;

namespace {
constexpr CGFloat kClearButtonSide = 19;
constexpr CGFloat kClearButtonMargin = 5;

// Lengths and offsets are in UTF-16 code units, the unit of every range in this file.
fnd::Index len(const std::u16string& s) { return static_cast<fnd::Index>(s.size()); }
}  // namespace

TextField::TextField() : font_(gfx::Font::systemFont(17)) {}
TextField::TextField(const Rect& frame) : Control(frame), font_(gfx::Font::systemFont(17)) {}
TextField::~TextField() = default;

// ---- Text ----

const std::u16string& TextField::text() const { return text_; }

void TextField::setText(std::u16string text) {
    text_ = std::move(text);
    // Plain text replaces any attributed text, and the caret moves to the end, for example to 5
    // for a five-unit string.
    attributed_.reset();
    selection_ = {len(text_), 0};
    textChanged();
}

fnd::AttributedString TextField::build(const std::u16string& s, const gfx::Font& font, const gfx::Color& color) const {
    fnd::Attributes attrs;
    attrs.insert_or_assign(fnd::AttrKey::font, fnd::AttrValue::boxed(font));
    attrs.insert_or_assign(fnd::AttrKey::foregroundColor, fnd::AttrValue::boxed(color));
    return fnd::AttributedString(s, attrs);
}

fnd::AttributedString TextField::attributedText() const {
    // Without stored attributed text, one is built on each call from the plain text, font and
    // current colour.
    return attributed_ ? *attributed_ : build(text_, font_, textColor());
}

void TextField::setAttributedText(std::optional<fnd::AttributedString> text) {
    // Null clears both forms; otherwise the plain string mirrors the attributed one.
    text_ = text ? text->string() : std::u16string();
    attributed_ = std::move(text);
    selection_ = {len(text_), 0};
    textChanged();
}

std::u16string TextField::placeholder() const {
    if (attributedPlaceholder_) return attributedPlaceholder_->string();
    // An attributed placeholder takes precedence over the plain one; with neither, the result is
    // empty.
    return placeholder_.value_or(u"");
}

void TextField::setPlaceholder(std::optional<std::u16string> placeholder) {
    placeholder_ = std::move(placeholder);
    attributedPlaceholder_.reset();
    textChanged();
}

std::optional<fnd::AttributedString> TextField::attributedPlaceholder() const {
    if (attributedPlaceholder_) return attributedPlaceholder_;
    if (!placeholder_) return std::nullopt;
    // A plain placeholder uses the field's font in the placeholder colour.
    return build(*placeholder_, font_, gfx::Color::placeholderText());
}

void TextField::setAttributedPlaceholder(std::optional<fnd::AttributedString> placeholder) {
    // Both forms are set together so placeholder() and attributedPlaceholder() agree.
    placeholder_ = placeholder ? std::optional<std::u16string>(placeholder->string()) : std::nullopt;
    attributedPlaceholder_ = std::move(placeholder);
    textChanged();
}

// ---- Style ----

const gfx::Font& TextField::font() const { return font_; }

void TextField::setFont(const gfx::Font& font) {
    font_ = font;
    // The new font is applied over the whole attributed text, replacing any per-range fonts; an
    // empty string is skipped.
    if (attributed_ && attributed_->length() > 0)
        attributed_->addAttribute(fnd::AttrKey::font, fnd::AttrValue::boxed(font), {0, attributed_->length()});
    textChanged();
}

gfx::Color TextField::textColor() const { return textColor_ ? *textColor_ : gfx::Color::label(); }

void TextField::setTextColor(std::optional<gfx::Color> c) {
    textColor_ = std::move(c);
    // The resolved colour (the label colour when c is null) overwrites colours across the whole
    // attributed text.
    if (attributed_ && attributed_->length() > 0)
        attributed_->addAttribute(fnd::AttrKey::foregroundColor, fnd::AttrValue::boxed(textColor()),
                                  {0, attributed_->length()});
    setNeedsDisplay();
}

TextAlignment TextField::textAlignment() const { return alignment_; }

void TextField::setTextAlignment(TextAlignment a) {
    alignment_ = a;
    setNeedsDisplay();
}

TextBorderStyle TextField::borderStyle() const { return borderStyle_; }

void TextField::setBorderStyle(TextBorderStyle s) {
    borderStyle_ = s;
    textChanged();
}

TextFieldViewMode TextField::clearButtonMode() const { return clearButtonMode_; }

void TextField::setClearButtonMode(TextFieldViewMode m) {
    clearButtonMode_ = m;
    setNeedsLayout();
    setNeedsDisplay();
}

bool TextField::adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }

void TextField::setAdjustsFontSizeToFitWidth(bool on) {
    adjustsFontSize_ = on;
    setNeedsDisplay();
}

CGFloat TextField::minimumFontSize() const { return minimumFontSize_; }

void TextField::setMinimumFontSize(CGFloat size) {
    minimumFontSize_ = size;
    setNeedsDisplay();
}

gfx::Font TextField::fittingFont(CGFloat width) const {
    // The font shrinks only when asked, with text present and a positive width; otherwise the set
    // font is used.
    if (!adjustsFontSize_ || text_.empty() || width <= 0) return font_;
    ts::TextStyle style;
    style.font = font_;
    const CGFloat natural = ts::measure(build(text_, font_, textColor()), style, 0).width;
    if (natural <= width) return font_;
    // The floor never exceeds the current size and never drops below 1 point.
    const CGFloat floor = std::max<CGFloat>(std::min(minimumFontSize_, font_.pointSize()), 1);
    // Scales by width over natural width. For example, 17 pt text 200 wide in a 100-wide area
    // gives 8.5 pt, raised to 12 if the minimum font size is 12.
    return font_.withSize(std::max(floor, font_.pointSize() * width / natural));
}

// ---- Selection ----

fnd::Range TextField::selectedRange() const { return selection_; }

void TextField::setSelectedRange(fnd::Range range) {
    const fnd::Index n = len(text_);
    fnd::Range r;
    // Both ends are clamped into the text: for length 5, {3, 10} becomes {3, 2} and {-2, 1}
    // becomes {0, 1}.
    r.location = std::clamp<fnd::Index>(range.location, 0, n);
    r.length = std::clamp<fnd::Index>(range.length, 0, n - r.location);
    // An unchanged selection sends no delegate call.
    if (r == selection_) return;
    selection_ = r;
    setNeedsDisplay();
    if (auto d = lockedDelegate()) d->textFieldDidChangeSelection(*this);
}

// ---- Editing ----

bool TextField::isEditing() const { return editing_; }

bool TextField::canBecomeFirstResponder() const { return isEnabled(); }

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // Holds a strong reference so a delegate call that drops the field's other owners cannot
    // destroy it mid-call.
    auto keepAlive = weak_from_this().lock();
    if (auto d = lockedDelegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    // Tells didBecomeFirstResponder, which the base call may trigger, to leave beginning editing
    // to this method.
    askingToBegin_ = true;
    const bool ok = Responder::becomeFirstResponder();
    askingToBegin_ = false;
    // Editing begins only after the delegate agreed and the base call succeeded.
    if (ok && !editing_) beginEditingNow();
    return ok;
}

void TextField::didBecomeFirstResponder() {
    // Made first responder by the window directly, or through becomeFirstResponder above
    // (which begins editing itself once the window agreed).
    if (!askingToBegin_ && !editing_) beginEditingNow();
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) {
        // A field that is not first responder still ends any editing it is in, and the call
        // reports success.
        if (editing_) endEditingNow();
        return true;
    }
    auto keepAlive = weak_from_this().lock();
    // The delegate can refuse only while editing; a refusal keeps the field first responder.
    if (auto d = lockedDelegate(); d && editing_ && !d->textFieldShouldEndEditing(*this)) return false;
    const bool ok = Responder::resignFirstResponder();
    if (ok && editing_) endEditingNow();
    return ok;
}

void TextField::didResignFirstResponder() {
    if (editing_) endEditingNow();
}

void TextField::beginEditingNow() {
    editing_ = true;
    // With clearsOnBeginEditing the delegate may veto clearing. The attributed copy is emptied
    // too, so both forms stay equal.
    if (clearsOnBeginEditing && !text_.empty()) {
        auto d = lockedDelegate();
        if (!d || d->textFieldShouldClear(*this)) {
            text_.clear();
            if (attributed_) attributed_->deleteCharacters({0, attributed_->length()});
            textChanged();
        }
    }
    // Editing always starts with the caret at the end of the text.
    selection_ = {len(text_), 0};
    if (auto d = lockedDelegate()) d->textFieldDidBeginEditing(*this);
    sendActions(ControlEvent::editingDidBegin);
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::endEditingNow() {
    editing_ = false;
    if (auto d = lockedDelegate()) d->textFieldDidEndEditing(*this);
    sendActions(ControlEvent::editingDidEnd);
    setNeedsLayout();
    setNeedsDisplay();
}

bool TextField::insertText(std::u16string_view text) {
    if (!editing_) return false;
    // A lone return character counts as the return key, not text: it runs returnKeyPressed and
    // inserts nothing.
    if (text == u"\n" || text == u"\r") {
        returnKeyPressed();
        return false;
    }
    // A single-line field keeps no line breaks from typed or pasted text.
    std::u16string clean;
    clean.reserve(text.size());
    // Other line breaks become spaces, which keeps the length, so "a\nb" is inserted as "a b".
    for (char16_t c : text) clean.push_back(c == u'\n' || c == u'\r' ? u' ' : c);
    return userReplace(selection_, clean);
}

bool TextField::deleteBackward() {
    if (!editing_) return false;
    fnd::Range r = selection_;
    if (r.length == 0) {
        // There is nothing before the caret at the start of the text.
        if (r.location == 0) return false;
        // The grapheme cluster that ends at the caret.
        const auto bounds = fnd::graphemeBoundaries(text_);
        std::size_t start = 0;
        // Takes the last boundary strictly before the caret. With boundaries 0, 1, 2, 4 and the
        // caret at 4, start is 2, and the two units of the last cluster are deleted.
        for (std::size_t b : bounds) {
            if (static_cast<fnd::Index>(b) >= r.location) break;
            start = b;
        }
        r = {static_cast<fnd::Index>(start), r.location - static_cast<fnd::Index>(start)};
    }
    return userReplace(r, u"");
}

bool TextField::replace(fnd::Range range, std::u16string_view text) {
    if (!editing_) return false;
    return userReplace(range, text);
}

bool TextField::userReplace(fnd::Range range, std::u16string_view text) {
    // A negative or out-of-text range is refused before the delegate is asked.
    if (range.location < 0 || range.length < 0 || range.end() > len(text_)) return false;
    auto keepAlive = weak_from_this().lock();
    if (auto d = lockedDelegate(); d && !d->shouldChangeCharacters(*this, range, text)) return false;
    // The delegate may have changed the text itself; the range must still fit.
    if (range.end() > len(text_)) return false;
    if (attributed_) {
        // The attributed copy is edited and the plain string read back from it, so the two cannot
        // drift apart.
        attributed_->replaceCharacters(range, text);
        text_ = attributed_->string();
    } else {
        text_.replace(static_cast<std::size_t>(range.location), static_cast<std::size_t>(range.length), text);
    }
    // The caret lands after the inserted text: replacing {2, 3} with "xy" leaves it at 4.
    selection_ = {range.location + static_cast<fnd::Index>(text.size()), 0};
    textChanged();
    sendActions(ControlEvent::editingChanged);
    if (auto d = lockedDelegate()) d->textFieldDidChangeSelection(*this);
    return true;
}

void TextField::returnKeyPressed() {
    if (!editing_) return;
    auto keepAlive = weak_from_this().lock();
    if (auto d = lockedDelegate(); d && !d->textFieldShouldReturn(*this)) return;
    sendActions(ControlEvent::editingDidEndOnExit);
    // Resigns only if some target listens for editingDidEndOnExit; otherwise the field stays in
    // editing.
    if (actionCount(ControlEvent::editingDidEndOnExit) > 0) resignFirstResponder();
}

bool TextField::clearButtonTapped() {
    auto keepAlive = weak_from_this().lock();
    if (auto d = lockedDelegate(); d && !d->textFieldShouldClear(*this)) return false;
    // The delegate is asked even when there is nothing to clear; an empty field then reports
    // success with no change and no actions.
    if (text_.empty()) return true;
    text_.clear();
    if (attributed_) attributed_->deleteCharacters({0, attributed_->length()});
    selection_ = {0, 0};
    textChanged();
    sendActions(ControlEvent::editingChanged);
    return true;
}

bool TextField::isClearButtonVisible() const {
    // Empty text never shows the clear button, whatever the mode.
    if (text_.empty()) return false;
    switch (clearButtonMode_) {
        case TextFieldViewMode::never:
            return false;
        case TextFieldViewMode::whileEditing:
            return editing_;
        case TextFieldViewMode::unlessEditing:
            return !editing_;
        case TextFieldViewMode::always:
            return true;
    }
    return false;
}

void TextField::textChanged() {
    invalidateIntrinsicContentSize();
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::endTracking(const Touch* touch, const Event* event) {
    Control::endTracking(touch, event);
    // A touch that ends inside the field makes it first responder, which starts editing.
    if (isTouchInside() && !isFirstResponder()) becomeFirstResponder();
}

// ---- Geometry ----

CGFloat TextField::padding() const {
    switch (borderStyle_) {
        case TextBorderStyle::none:
            return 0;
        case TextBorderStyle::line:
        case TextBorderStyle::bezel:
            return 2;
        case TextBorderStyle::roundedRect:
            return 7;
    }
    return 0;
}

Rect TextField::borderRect(const Rect& b) const { return b; }

Rect TextField::clearButtonRect(const Rect& b) const {
    return Rect(b.maxX() - kClearButtonMargin - kClearButtonSide, b.minY() + (b.height() - kClearButtonSide) / 2,
                kClearButtonSide, kClearButtonSide);
}

Rect TextField::textRect(const Rect& b) const { return paddedRect(b); }

// The three text areas share this; none goes through another's override.
Rect TextField::paddedRect(const Rect& b) const {
    // Horizontal inset by border style; the full height is kept.
    const CGFloat h = padding();
    Rect r(b.minX() + h, b.minY(), std::max<CGFloat>(0, b.width() - 2 * h), b.height());
    if (isClearButtonVisible()) {
        // The text area stops kClearButtonMargin before the clear button. For width 200 with a
        // rounded rect, the text starts at 7 and the button at 176, so the width is 171 - 7 = 164.
        const CGFloat right = clearButtonRect(b).minX() - kClearButtonMargin;
        r.size.width = std::max<CGFloat>(0, std::min(r.maxX(), right) - r.minX());
    }
    return r;
}

Rect TextField::editingRect(const Rect& b) const { return paddedRect(b); }

Rect TextField::placeholderRect(const Rect& b) const { return paddedRect(b); }

Size TextField::intrinsicContentSize() const {
    ts::TextStyle style;
    style.font = font_;
    CGFloat w = 0;
    // The width comes from the text, else from the placeholder, else it is 0.
    if (!text_.empty())
        w = ts::measure(attributedText(), style, 0).width;
    else if (auto p = attributedPlaceholder())
        w = ts::measure(*p, style, 0).width;
    CGFloat height = ts::lineHeight(font_);
    w += 2 * padding();
    // Room for the clear button is kept whenever the mode lets it show, even while it is hidden.
    // For example, 100 of text with a rounded rect gives 100 + 14 + 29 = 143.
    if (clearButtonMode_ != TextFieldViewMode::never) w += kClearButtonSide + 2 * kClearButtonMargin;
    return ts::ceilSize({w, height + 2 * padding()});
}

Size TextField::sizeThatFits(const Size&) const { return intrinsicContentSize(); }

// ---- Drawing ----

void TextField::draw(gfx::Context& ctx, const Rect&) {
    const Rect b = bounds();
    std::optional<fnd::AttributedString> shown;
    Rect area;
    ts::TextStyle style;
    if (text_.empty()) {
        shown = attributedPlaceholder();
        area = placeholderRect(b);
        style.font = font_;
    } else {
        // While editing the editing rect is used, otherwise the text rect; the placeholder always
        // uses its own.
        area = editing_ ? editingRect(b) : textRect(b);
        style.font = fittingFont(area.width());
        if (isSecureTextEntry)
            shown = build(std::u16string(text_.size(), kBullet), style.font, textColor());
        else
            shown = attributed_ ? *attributed_ : build(text_, style.font, textColor());
    }
    // Nothing is drawn when there is no placeholder, the string is empty or the area is empty.
    if (!shown || shown->length() == 0 || area.isEmpty()) return;
    style.color = textColor();
    // Natural alignment becomes right in right-to-left layout and left otherwise.
    style.alignment = alignment_ == TextAlignment::natural
                          ? (effectiveUserInterfaceLayoutDirection() == LayoutDirection::rightToLeft
                                 ? TextAlignment::right
                                 : TextAlignment::left)
                          : alignment_;
    style.numberOfLines = 1;
    style.lineBreakMode = LineBreakMode::byClipping;
    const Size used = ts::measure(*shown, style, 0);
    // The line is centred vertically with its height capped at the area's, and the clip keeps any
    // overflow inside the area.
    const CGFloat h = std::min(std::ceil(used.height), area.height());
    ctx.saveGState();
    ctx.clip(area);
    ts::draw(ctx, *shown, style, Rect(area.minX(), area.minY() + (area.height() - h) / 2, area.width(), h));
    ctx.restoreGState();
}

}  // namespace ui
