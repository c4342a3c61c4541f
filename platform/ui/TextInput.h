// Text-input positions and ranges: offsets into a text view's text in UTF-16 code units.
#pragma once

#include <compare>

#include "platform/foundation/Text.h"

namespace ui {

struct TextPosition {
    fnd::Index offset = 0;
    auto operator<=>(const TextPosition&) const = default;
};

// From start to end (start never after end).
struct TextRange {
    TextPosition start;
    TextPosition end;
    bool isEmpty() const { return start.offset == end.offset; }
    fnd::Range nsRange() const { return {start.offset, end.offset - start.offset}; }
    static TextRange from(fnd::Range r) { return {{r.location}, {r.end()}}; }
    bool operator==(const TextRange&) const = default;
};

// Which side of a position a question looks at.
enum class TextStorageDirection { forward, backward };

}  // namespace ui
