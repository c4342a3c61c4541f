// A single-line text field. Editing begins when it becomes first responder (its delegate may
// refuse) and ends when it resigns. While editing, the keyboard's edits arrive as
// insertText / deleteBackward / replace: each asks the delegate first
// (shouldChangeCharacters with the UTF-16 range and the replacement), then changes the text,
// moves the caret after the inserted text and sends editingChanged. A typed newline is the
// return key: the delegate's shouldReturn, then editingDidEndOnExit (which also ends
// editing when anyone listens for it). Setting text from code asks and sends nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

namespace ui {

class TextField;

enum class TextBorderStyle { none, line, bezel, roundedRect };
enum class TextFieldViewMode { never, whileEditing, unlessEditing, always };

// Keyboard traits, stored for the host's input method (the platform's raw values).
enum class ReturnKeyType : int {
    default_ = 0, go, google, join, next, route, search, send, yahoo, done, emergencyCall, continue_
};
enum class KeyboardType : int {
    default_ = 0, asciiCapable, numbersAndPunctuation, URL, numberPad, phonePad, namePhonePad, emailAddress,
    decimalPad, twitter, webSearch, asciiCapableNumberPad
};
enum class KeyboardAppearance : int { default_ = 0, dark = 1, light = 2 };
enum class TextAutocapitalizationType : int { none = 0, words, sentences, allCharacters };
enum class TextAutocorrectionType : int { default_ = 0, no, yes };

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // Before a user edit replaces `range` (UTF-16) with `replacement`; false refuses it.
    virtual bool shouldChangeCharacters(TextField&, fnd::Range range, std::u16string_view replacement) {
        (void)range;
        (void)replacement;
        return true;
    }
    virtual void textFieldDidChangeSelection(TextField&) {}
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

class TextField : public Control {
public:
    TextField();
    explicit TextField(const Rect& frame);
    ~TextField() override;

    // ---- Text ----
    const std::u16string& text() const;
    virtual void setText(std::u16string text);
    fnd::AttributedString attributedText() const;
    virtual void setAttributedText(std::optional<fnd::AttributedString> text);
    bool hasText() const { return !text_.empty(); }
    // The placeholder's text (the attributed placeholder's string when one is set).
    std::u16string placeholder() const;
    void setPlaceholder(std::optional<std::u16string> placeholder);
    // The attributed placeholder: the one set, else the plain placeholder in the font and
    // the placeholder colour; nullopt without a placeholder.
    std::optional<fnd::AttributedString> attributedPlaceholder() const;
    void setAttributedPlaceholder(std::optional<fnd::AttributedString> placeholder);

    // ---- Style ----
    const gfx::Font& font() const;
    virtual void setFont(const gfx::Font& font);
    gfx::Color textColor() const;
    void setTextColor(std::optional<gfx::Color> c);
    TextAlignment textAlignment() const;
    void setTextAlignment(TextAlignment a);
    TextBorderStyle borderStyle() const;
    void setBorderStyle(TextBorderStyle s);
    TextFieldViewMode clearButtonMode() const;
    void setClearButtonMode(TextFieldViewMode m);
    bool clearsOnBeginEditing = false;
    bool adjustsFontSizeToFitWidth() const;
    void setAdjustsFontSizeToFitWidth(bool on);
    CGFloat minimumFontSize() const;
    void setMinimumFontSize(CGFloat size);
    // The font the text is drawn with in `width` (shrunk, not below minimumFontSize, when
    // adjustsFontSizeToFitWidth is on).
    gfx::Font fittingFont(CGFloat width) const;

    // ---- Keyboard traits (stored) ----
    ReturnKeyType returnKeyType = ReturnKeyType::default_;
    KeyboardType keyboardType = KeyboardType::default_;
    KeyboardAppearance keyboardAppearance = KeyboardAppearance::default_;
    TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::sentences;
    TextAutocorrectionType autocorrectionType = TextAutocorrectionType::default_;
    bool isSecureTextEntry = false;
    bool enablesReturnKeyAutomatically = false;

    // ---- Selection (UTF-16) ----
    fnd::Range selectedRange() const;
    // Clamped to the text; tells the delegate when it changed.
    void setSelectedRange(fnd::Range range);

    // ---- Editing ----
    std::weak_ptr<TextFieldDelegate> delegate;
    bool isEditing() const;
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

    // User edits (ignored unless editing); each answers whether the text changed.
    bool insertText(std::u16string_view text);
    // Deletes the selection, or the grapheme cluster before the caret.
    bool deleteBackward();
    bool replace(fnd::Range range, std::u16string_view text);
    // The return key: delegate shouldReturn, then editingDidEndOnExit.
    void returnKeyPressed();
    // The clear button: delegate shouldClear, then the text empties (editingChanged).
    bool clearButtonTapped();
    // Whether the clear button shows now (its mode, editing state and a non-empty text).
    bool isClearButtonVisible() const;

    // ---- Geometry (override points) ----
    virtual Rect borderRect(const Rect& bounds) const;
    virtual Rect textRect(const Rect& bounds) const;
    virtual Rect editingRect(const Rect& bounds) const;
    virtual Rect placeholderRect(const Rect& bounds) const;
    virtual Rect clearButtonRect(const Rect& bounds) const;
    Size intrinsicContentSize() const override;
    Size sizeThatFits(const Size& size) const override;

    // Draws the text (bullets for secure entry) or, when empty, the placeholder.
    void draw(gfx::Context& ctx, const Rect& rect) override;
    bool drawsContent() const override { return true; }
    void endTracking(const Touch* touch, const Event* event) override;

    // Placeholder and secure-entry bullet (U+2022).
    static constexpr char16_t kBullet = u'\u2022';

private:
    fnd::AttributedString build(const std::u16string& s, const gfx::Font& font, const gfx::Color& color) const;
    std::shared_ptr<TextFieldDelegate> lockedDelegate() const { return delegate.lock(); }
    void beginEditingNow();
    void endEditingNow();
    bool userReplace(fnd::Range range, std::u16string_view text);
    void textChanged();
    Rect paddedRect(const Rect& bounds) const;
    // The space between the border and the text, the same on every side.
    CGFloat padding() const;

    std::u16string text_;
    std::optional<fnd::AttributedString> attributed_;
    std::optional<std::u16string> placeholder_;
    std::optional<fnd::AttributedString> attributedPlaceholder_;
    gfx::Font font_;
    std::optional<gfx::Color> textColor_;
    TextAlignment alignment_ = TextAlignment::natural;
    TextBorderStyle borderStyle_ = TextBorderStyle::none;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::never;
    bool adjustsFontSize_ = false;
    CGFloat minimumFontSize_ = 0;
    fnd::Range selection_{0, 0};
    bool editing_ = false;
    bool askingToBegin_ = false;
};

}  // namespace ui
