// What the host's keyboard and input method do to the first responder when it edits text.
// The editing views that exist (TextField, TextView) are recognised here; every call
// answers false for any other responder, so the key goes on to key-command routing.
#pragma once

#include <string_view>

#include "platform/foundation/Text.h"

namespace ui {
class Responder;
class View;
}  // namespace ui

namespace host {

enum class CaretMove { left, right, up, down };

// Whether the responder takes typed text now (an editing text field, an editable text view).
bool acceptsText(const ui::Responder* responder);
// Typed or committed text (a newline in a text field is its return key).
bool insertText(ui::Responder& responder, std::u16string_view text);
bool deleteBackward(ui::Responder& responder);
// Input-method composition: the preedit text with its selection inside it (UTF-16); an
// empty text ends the composition. False when the responder cannot show marked text.
bool supportsMarkedText(const ui::Responder& responder);
bool setMarkedText(ui::Responder& responder, std::u16string_view text, fnd::Range selectedRange);
bool unmarkText(ui::Responder& responder);
// Arrow keys: collapses a selection to its edge, else moves the caret one UTF-16 character
// (a surrogate pair as one) left or right; up and down go to the start or the end of a
// one-line field. False when the responder does not edit text.
bool moveCaret(ui::Responder& responder, CaretMove move);
// The view of a text responder (for the input method's caret rectangle), or null.
ui::View* textInputView(ui::Responder& responder);

}  // namespace host
