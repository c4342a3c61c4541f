// Text-view helpers for the note editor and its find, drop and gesture code: the caret
// rectangle at an index, scrolling a range into view, moving the caret without splitting a
// UTF-16 pair, default typing attributes, and replacing the whole attributed text while
// keeping the selection. Indices and offsets count UTF-16 code units. Main thread only,
// except setAstr, which hops to the main queue itself.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/AttributedString.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextView.h"

namespace zendle {

// The caret rectangle just after the character at `index` (raised to 0 when negative,
// lowered to the text's length); the zero rectangle when there is no position after it
// (the index is at the end of the text).
gfx::Rect caretPos(const ui::TextView& tv, long long index);

// Selects `range` (first sending the view's select action, with the view as sender, when
// `select`) and, when the content is taller than the visible height, scrolls it into view,
// animated, leaving at most 50 points of room below the content's end.
void scrollToRange(ui::TextView& tv, fnd::Range range, bool select);

// Puts an empty selection `offset` positions (negative: to the left) from `startPos`, else
// from the start of the selection, moving one unit further (up to three times) rather than
// cut a UTF-16 pair. Reports "Expect offsetStr" when a position, range or text is missing.
void focusRight(ui::TextView& tv, long long offset, std::optional<ui::TextPosition> startPos = std::nullopt);

// Restores the default typing attributes: the base font and the text colour of the shared
// mark styles; no background colour, underline or paragraph style.
void resetTypingAttrs(ui::TextView& tv);

// A text view that replaces setAstr's behaviour (the editor's does); its override may call
// setAstrBase for the default behaviour.
class AstrSetting {
public:
    virtual ~AstrSetting() = default;
    virtual void setAstr(const fnd::AttributedString& astr, bool keepCursor, long long cursorOffset,
                         const std::string& src) = 0;
};

// Replaces the attributed text on the main thread (at once on it, else queued there at
// user-initiated quality of service), scrolling off meanwhile; an empty text gets the default
// typing attributes. With keepCursor, the old selection moved by cursorOffset is selected in
// the new text when both its ends exist there. `src` names the caller and changes nothing.
// Dispatches to the view's AstrSetting override when it has one.
void setAstr(const std::shared_ptr<ui::TextView>& tv, const fnd::AttributedString& astr, bool keepCursor = false,
             long long cursorOffset = 0, const std::string& src = "");
// The default behaviour, without the dispatch.
void setAstrBase(const std::shared_ptr<ui::TextView>& tv, const fnd::AttributedString& astr, bool keepCursor = false,
                 long long cursorOffset = 0, const std::string& src = "");

}  // namespace zendle
