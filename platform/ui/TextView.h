// A scrollable, multi-line, editable view of attributed text.
//
// The text is laid out with gfx::TextLayout in the text container: its width follows the
// view's bounds width less the left and right container insets (while widthTracksTextView),
// its height is unlimited; lines keep the container's line-fragment padding clear at both
// ends. The view's coordinates of a container point are that point moved by the container
// inset's left and top. Content size = (bounds width, laid-out height + top and bottom
// insets), set through the overridable setContentSize after every change of text or geometry.
//
// Selection, marked text and every position count UTF-16 code units.
//
// Programmatic changes (setText, setAttributedText, setSelectedRange...) never ask the
// delegate's shouldChangeTextIn and never send textViewDidChange; a change of the selection
// they cause is told through textViewDidChangeSelection. User edits (replace, insertText,
// deleteBackward, setMarkedText) need an editable view and go, in this order: delegate
// shouldChangeTextIn (false refuses, nothing else happens), the change (inserted text takes
// the typing attributes), the selection moves after the insertion,
// textViewDidChangeSelection, textViewDidChange, then the notification
// TextViewTextDidChangeNotification (object: the view) on the default centre. Each user
// edit is one undo step (a composition of marked text: one step when committed).
//
// Editing: becomeFirstResponder works when the view is editable or selectable; when
// editable it asks textViewShouldBeginEditing first and tells textViewDidBeginEditing after.
// Resigning asks textViewShouldEndEditing (while editing) and tells textViewDidEndEditing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/UndoManager.h"

namespace ui {

class TextView;

inline constexpr const char* TextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

// Set with ScrollView::setDelegate (held weakly), as a text view's delegate is also its
// scroll delegate. Every call is optional (the "should" calls allow by default).
class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    // Before a user edit replaces `range` with `replacementText`; false refuses it.
    virtual bool shouldChangeTextIn(TextView&, fnd::Range range, std::u16string_view replacementText) {
        (void)range;
        (void)replacementText;
        return true;
    }
    virtual void textViewDidChange(TextView&) {}
    virtual void textViewDidChangeSelection(TextView&) {}
};

enum class SpellCheckingType : int { default_ = 0, no, yes };

// The keyboard and input-method traits, stored for the host.
struct TextInputTraits {
    KeyboardAppearance keyboardAppearance = KeyboardAppearance::default_;
    KeyboardType keyboardType = KeyboardType::default_;
    ReturnKeyType returnKeyType = ReturnKeyType::default_;
    TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::sentences;
    TextAutocorrectionType autocorrectionType = TextAutocorrectionType::default_;
    SpellCheckingType spellCheckingType = SpellCheckingType::default_;
    bool enablesReturnKeyAutomatically = false;
    bool isSecureTextEntry = false;
};

class TextView : public ScrollView {
public:
    TextView();
    explicit TextView(const Rect& frame);
    ~TextView() override;

    // ---- Text ----
    // The plain text. Setting it drops every attribute: the whole text takes the view's font,
    // colour and alignment; the caret goes to the end.
    std::u16string text() const;
    virtual void setText(std::u16string text);
    const fnd::AttributedString& attributedText() const;
    // Runs without a font or colour keep none (the layout draws them in the view's font and
    // colour); the caret goes to the end.
    virtual void setAttributedText(fnd::AttributedString text);
    bool hasText() const { return attributed_.length() > 0; }

    // ---- Style ----
    // The view's font (system 12 until set). Setting it applies it to the whole text and the
    // typing attributes.
    const gfx::Font& font() const;
    virtual void setFont(const gfx::Font& font);
    gfx::Color textColor() const;
    void setTextColor(std::optional<gfx::Color> color);
    TextAlignment textAlignment() const;
    // Applies the alignment to every paragraph (keeping their other paragraph settings).
    void setTextAlignment(TextAlignment alignment);
    // The attributes of typed text. They follow the selection: after every change of it, they
    // become the attributes of the character before the caret (at a range's start, the first
    // selected character; in an empty text, the view's font and colour). Setting them holds
    // until the selection moves.
    const fnd::Attributes& typingAttributes() const;
    void setTypingAttributes(fnd::Attributes attrs);
    // The attributes at a position: forward, the character at it (the one before it at the
    // end); backward, the one before it (the first at the start). The typing attributes for
    // an empty text or a position outside it.
    fnd::Attributes textStyling(TextPosition position, TextStorageDirection direction) const;

    // ---- Selection and marked text ----
    fnd::Range selectedRange() const;
    // Clamped to the text; tells the delegate when it changed.
    void setSelectedRange(fnd::Range range);
    std::optional<TextRange> selectedTextRange() const;
    void setSelectedTextRange(const std::optional<TextRange>& range);
    // The text being composed by an input method, none when not composing.
    std::optional<TextRange> markedTextRange() const;
    // Puts `markedText` in place of the marked text (or of the selection when not composing)
    // as a user edit; the selection becomes `selectedRange` inside the marked text. An empty
    // text ends the composition.
    void setMarkedText(std::u16string_view markedText, fnd::Range selectedRange);
    // Commits the marked text as it stands.
    void unmarkText();
    // The standard "select" action: selects the word around the caret.
    void select(const std::shared_ptr<Responder>& sender);
    void selectAll();

    // ---- Positions ----
    TextPosition beginningOfDocument() const { return {0}; }
    TextPosition endOfDocument() const { return {attributed_.length()}; }
    // None when the result falls outside the text.
    std::optional<TextPosition> position(TextPosition from, fnd::Index offset) const;
    fnd::Index offset(TextPosition from, TextPosition to) const { return to.offset - from.offset; }
    // The range between two positions in document order; none when either is outside the text.
    std::optional<TextRange> textRange(TextPosition from, TextPosition to) const;
    // The text of a range (a UTF-16 pair cut at either end reads as U+FFFD); none when the
    // range is outside the text.
    std::optional<std::u16string> text(const TextRange& range) const;
    // The insertion point nearest to a point in the view's coordinates.
    TextPosition closestPosition(Point point) const;
    // The character (grapheme cluster) at a point; none for an empty text.
    std::optional<TextRange> characterRange(Point point) const;
    // The caret before the position, in the view's coordinates.
    Rect caretRect(TextPosition position) const;
    // The part of the range on its first line, in the view's coordinates (null when the
    // range is outside the text; for an empty range its caret rect).
    Rect firstRect(const TextRange& range) const;

    // ---- User edits ----
    // Each answers whether the text changed.
    bool replace(const TextRange& range, std::u16string_view text);
    // Replaces the selection (the marked text while composing, committing it).
    bool insertText(std::u16string_view text);
    // Deletes the selection, or the character (grapheme cluster) before the caret.
    bool deleteBackward();

    UndoManager& undoManager() { return undoManager_; }

    // ---- Behaviour ----
    // The scroll delegate when it is a TextViewDelegate.
    std::shared_ptr<TextViewDelegate> textViewDelegate() const;
    bool isEditable() const { return editable_; }
    void setEditable(bool on);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool on);
    bool isEditing() const { return editing_; }
    // Hides ScrollView's: also invalidates the intrinsic size.
    void setScrollEnabled(bool on);

    TextInputTraits inputTraits;
    // The views standing in for the keyboard and riding above it (the host shows them).
    std::shared_ptr<View> inputView;
    std::shared_ptr<View> inputAccessoryView;
    // Counts reloadInputViews calls (the host re-reads the two views).
    void reloadInputViews() { ++inputViewReloads_; }
    int inputViewReloadCount() const { return inputViewReloads_; }

    // ---- Container and layout ----
    EdgeInsets textContainerInset() const { return containerInset_; }
    virtual void setTextContainerInset(const EdgeInsets& insets);
    // The container (its width is the tracked width while widthTracksTextView).
    gfx::TextContainer textContainer() const;
    void setTextContainer(const gfx::TextContainer& container);
    void setLineFragmentPadding(CGFloat padding);
    void setMaximumNumberOfLines(std::size_t lines);
    void setLineBreakMode(LineBreakMode mode);
    bool widthTracksTextView() const { return widthTracks_; }
    void setWidthTracksTextView(bool on);
    // The layout of the text in the container (container coordinates).
    const gfx::TextLayout& layoutManager() const;

    // ---- Scrolling ----
    // Moves the content just enough to show the range's rect (its caret rect when empty)
    // with the container's top and bottom insets around it.
    void scrollRangeToVisible(fnd::Range range);
    // Moves the content offset the least to show the rect (content coordinates), kept
    // within the offsets the content may rest at.
    void scrollRectToVisible(const Rect& rect, bool animated);

    // ---- View ----
    // Scrolling on: no intrinsic size. Off: the text's width (its longest paragraph on one
    // line, even past the bounds) and its height at the current width (unwrapped when the
    // view has no width), padding and insets included.
    Size intrinsicContentSize() const override;
    // The text's width, at most size.width when that is above 0, and its height wrapped there.
    Size sizeThatFits(const Size& size) const override;
    void setBounds(const Rect& bounds) override;
    void setFrame(const Rect& frame) override;
    void draw(gfx::Context& ctx, const Rect& rect) override;
    bool drawsContent() const override { return true; }

    // ---- Responder ----
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    fnd::Attributes baseAttributes() const;
    // Stores the text (no delegate calls), caret to the end.
    void applyText(fnd::AttributedString text);
    // The one path of every text change: replaces `range` with `with`, moves the selection
    // to `selection`, records the undo step. User edits then tell the delegate and post.
    void applyEdit(fnd::Range range, const fnd::AttributedString& with, fnd::Range selection, bool record);
    void registerUndoStep(fnd::Range range, fnd::AttributedString old, fnd::Range oldSelection);
    // Asks the delegate, replaces with `text` in the typing attributes, caret after it (or
    // `selectionInText` inside it), records the step when `record`, tells and posts.
    bool userEdit(fnd::Range range, std::u16string_view text, std::optional<fnd::Range> selectionInText, bool record);
    void finishUserChange();
    void changeSelection(fnd::Range range);
    void refreshTypingAttributes();
    void layoutChanged();
    void updateContentSize();
    gfx::TextContainer effectiveContainer(CGFloat boundsWidth) const;
    CGFloat unwrappedWidth() const;
    CGFloat heightAtWidth(CGFloat width) const;
    void beginEditingNow();
    void endEditingNow();
    fnd::Range clamp(fnd::Range r) const;

    fnd::AttributedString attributed_;
    gfx::Font font_;
    std::optional<gfx::Color> textColor_;
    TextAlignment alignment_ = TextAlignment::natural;
    fnd::Attributes typingAttributes_;
    fnd::Range selection_{0, 0};
    std::optional<fnd::Range> marked_;
    // While composing: where the composition began and the text it replaced.
    fnd::Index markStart_ = 0;
    fnd::AttributedString markReplaced_;
    fnd::Range markOldSelection_{0, 0};
    EdgeInsets containerInset_{8, 0, 8, 0};
    gfx::TextContainer container_;
    bool widthTracks_ = true;
    bool editable_ = true;
    bool selectable_ = true;
    bool editing_ = false;
    bool askingToBegin_ = false;
    int inputViewReloads_ = 0;
    UndoManager undoManager_;
    mutable gfx::TextLayout layout_;
    mutable bool layoutValid_ = false;
};

}  // namespace ui
