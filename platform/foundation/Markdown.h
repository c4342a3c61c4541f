// Markdown to attributed text.
//
// The inline syntax follows CommonMark (emphasis with its flanking rules, code spans, links,
// images, autolinks, backslash escapes, character references) plus strikethrough with one or
// two tildes. Styles land in AttrKey::inlinePresentationIntent as InlinePresentationIntent
// flags, links in AttrKey::link as URL values, image sources in AttrKey::imageURL (the text
// shown is the image's description). Ranges count UTF-16 code units.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/foundation/AttributedString.h"

namespace fnd {

// Bit flags held (as an integer) under AttrKey::inlinePresentationIntent.
namespace InlinePresentationIntent {
inline constexpr std::int64_t emphasized = 1;
inline constexpr std::int64_t stronglyEmphasized = 2;
inline constexpr std::int64_t code = 4;
inline constexpr std::int64_t strikethrough = 32;
inline constexpr std::int64_t softBreak = 64;
inline constexpr std::int64_t lineBreak = 128;
inline constexpr std::int64_t inlineHTML = 256;
inline constexpr std::int64_t blockHTML = 512;
}  // namespace InlinePresentationIntent

struct MarkdownOptions {
    enum class Syntax {
        // Inline syntax only; every character that is not markup is kept as it is, newlines
        // and runs of spaces included. Block syntax (headings, lists, quotes, fences) stays
        // literal text.
        inlineOnlyPreservingWhitespace,
        // (The full syntax with block structure in AttrKey::presentationIntent joins here.)
    };
    Syntax syntax = Syntax::inlineOnlyPreservingWhitespace;
};

class Markdown {
public:
    // Parses `markdown` with the given options. Throws fnd::Error in "NSCocoaErrorDomain" when
    // the text cannot be parsed (the inline syntax accepts every text: anything that is not
    // well-formed markup reads as literal characters). Lone surrogates read as U+FFFD.
    static AttributedString parse(std::u16string_view markdown, const MarkdownOptions& options = {});
    // The inline syntax with white space preserved.
    static AttributedString parseInline(std::u16string_view markdown) { return parse(markdown, {}); }
};

}  // namespace fnd
