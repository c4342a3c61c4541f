/*
 * Recognises the first responder as an editing text field or an editable text view and turns host
 * keyboard and input-method actions into that view's own editing calls. The helpers field and
 * textView are the only gate: a field counts only while editing and a text view only while
 * editable, so the same responder can accept text at one moment and not the next. Caret moves are
 * computed here from the view's text and selection and written back as a collapsed selection.
 */
#include "platform/host/TextInputBridge.h"

#include <algorithm>

#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace host {

namespace {

ui::TextField* field(const ui::Responder* r) {
    // The const is cast away because the callers edit the view through the returned pointer.
    auto* f = dynamic_cast<ui::TextField*>(const_cast<ui::Responder*>(r));
    return f && f->isEditing() ? f : nullptr;
}

ui::TextView* textView(const ui::Responder* r) {
    auto* t = dynamic_cast<ui::TextView*>(const_cast<ui::Responder*>(r));
    return t && t->isEditable() ? t : nullptr;
}

// UTF-16 surrogate ranges: a high unit followed by a low unit form one character.
bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The caret after one move within `text` from the selection `sel`.
fnd::Range moved(const std::u16string& text, fnd::Range sel, CaretMove move, bool multiline) {
    const fnd::Index len = static_cast<fnd::Index>(text.size());
    // A non-empty selection collapses to its start on left and its end on right without moving
    // further, so {2,3} gives {2,0} or {5,0}.
    if (sel.length > 0 && (move == CaretMove::left || move == CaretMove::right))
        return {move == CaretMove::left ? sel.location : sel.location + sel.length, 0};
    fnd::Index at = sel.location;
    switch (move) {
    case CaretMove::left:
        if (at > 0) {
            --at;
            // Steps over a whole surrogate pair: in "a" followed by one emoji (units a, high, low;
            // length 3), left from 3 lands on 1 and right from 1 lands on 3.
            if (at > 0 && isLow(text[static_cast<std::size_t>(at)]) && isHigh(text[static_cast<std::size_t>(at - 1)])) --at;
        }
        break;
    case CaretMove::right:
        if (at < len) {
            ++at;
            if (at < len && isLow(text[static_cast<std::size_t>(at)]) && isHigh(text[static_cast<std::size_t>(at - 1)])) ++at;
        }
        break;
    case CaretMove::up:
        // In a one-line field, up goes to 0 and down goes to the end, collapsing any selection.
        if (!multiline) at = 0;
        break;
    case CaretMove::down:
        if (!multiline) at = len;
        break;
    }
    // The clamp keeps a caret taken from a stale selection inside the text.
    return {std::clamp<fnd::Index>(at, 0, len), 0};
}

}  // namespace

bool acceptsText(const ui::Responder* responder) { return field(responder) || textView(responder); }

bool insertText(ui::Responder& responder, std::u16string_view text) {
    if (auto* f = field(&responder)) {
        // Only a text that is exactly one newline counts as the return key; "a\n" is inserted as
        // text.
        if (text == u"\n" || text == u"\r") {
            f->returnKeyPressed();
            return true;
        }
        return f->insertText(text);
    }
    if (auto* t = textView(&responder)) return t->insertText(text);
    return false;
}

bool deleteBackward(ui::Responder& responder) {
    if (auto* f = field(&responder)) return f->deleteBackward();
    if (auto* t = textView(&responder)) return t->deleteBackward();
    return false;
}

// Text fields have no marked text here; only an editable text view does.
bool supportsMarkedText(const ui::Responder& responder) { return textView(&responder) != nullptr; }

bool setMarkedText(ui::Responder& responder, std::u16string_view text, fnd::Range selectedRange) {
    auto* t = textView(&responder);
    if (!t) return false;
    t->setMarkedText(text, selectedRange);
    return true;
}

bool unmarkText(ui::Responder& responder) {
    auto* t = textView(&responder);
    if (!t) return false;
    t->unmarkText();
    return true;
}

bool moveCaret(ui::Responder& responder, CaretMove move) {
    if (auto* f = field(&responder)) {
        f->setSelectedRange(moved(f->text(), f->selectedRange(), move, false));
        return true;
    }
    if (auto* t = textView(&responder)) {
        // Lines are the text view's business; up and down stay with key commands there.
        if (move == CaretMove::up || move == CaretMove::down) return false;
        const std::u16string all = t->text();
        t->setSelectedRange(moved(all, t->selectedRange(), move, true));
        return true;
    }
    return false;
}

ui::View* textInputView(ui::Responder& responder) {
    if (auto* f = field(&responder)) return f;
    if (auto* t = textView(&responder)) return t;
    return nullptr;
}

}  // namespace host
