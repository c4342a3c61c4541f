// Markdown to attributed text.
//
// The inline syntax follows CommonMark (emphasis with its flanking rules, code spans, links,
// images, autolinks, backslash escapes, character references) plus strikethrough with one or
// two tildes. Styles land in AttrKey::inlinePresentationIntent as InlinePresentationIntent
// flags, links in AttrKey::link as URL values, image sources in AttrKey::imageURL (the text
// shown is the image's description). Ranges count UTF-16 code units.
//
// The full syntax adds CommonMark's block structure: ATX and setext headings, paragraphs,
// block quotes, bullet and ordered lists, fenced and indented code blocks and thematic breaks
// (tabs count to the next multiple of four columns). Every character of a block carries a
// PresentationIntent under AttrKey::presentationIntent. What the result holds:
//  - Blocks follow each other separated by one "\n" that carries no attributes; a block
//    without text (an empty heading, list item or code block) leaves nothing.
//  - A paragraph or heading holds its inline content. A line ending inside it is a soft break,
//    one " " flagged softBreak; after two or more spaces or a backslash it is a hard break, one
//    "\n" flagged lineBreak. Spaces around line endings and at either end are dropped.
//  - A code block holds its lines as written, joined by "\n", without a final line ending and
//    without inline markup.
//  - A thematic break holds one U+2015 HORIZONTAL BAR.
//  - Not interpreted (they read as paragraph text): HTML blocks, link reference definitions
//    and reference links, tables, and the extended attribute syntax "^[text](name: value)".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The block a run of full-syntax Markdown belongs to, kept under AttrKey::presentationIntent
// as a boxed value (read it with AttrValue::asObject<const PresentationIntent>()). The
// components go from the innermost block outwards: a paragraph in the second item of an
// ordered list inside a quote is [paragraph, listItem(2), orderedList, blockQuote]. Each block
// has an identity of its own, so two neighbouring paragraphs never share one value.
struct PresentationIntent {
    enum class Kind { paragraph, header, orderedList, unorderedList, listItem, codeBlock, blockQuote, thematicBreak };
    struct Component {
        Kind kind = Kind::paragraph;
        int identity = 0;           // 1, 2, ... in the order the blocks open
        int headerLevel = 0;        // header: 1 to 6
        long long ordinal = 0;      // listItem: its number (an ordered list counts from its start)
        std::string languageHint;   // codeBlock: the first word of a fence's info string
        bool operator==(const Component&) const = default;
    };
    std::vector<Component> components;

    bool operator==(const PresentationIntent&) const = default;
    // The component of `kind` nearest the text, or null.
    const Component* find(Kind kind) const;
    // "paragraph < listItem(2) < orderedList < blockQuote", with "header(2)" and
    // "codeBlock(swift)" forms; identities left out.
    std::string description() const;
};

struct MarkdownOptions {
    enum class Syntax {
        // Inline syntax only; every character that is not markup is kept as it is, newlines
        // and runs of spaces included. Block syntax (headings, lists, quotes, fences) stays
        // literal text.
        inlineOnlyPreservingWhitespace,
        // Block structure and inline syntax (see the top of this file).
        full,
    };
    Syntax syntax = Syntax::inlineOnlyPreservingWhitespace;
};

class Markdown {
public:
    // A block more than this many levels deep makes the full syntax throw (each quote, list,
    // list item and the paragraph or other leaf inside them counts one level).
    static constexpr int maxBlockDepth = 100;

    // Parses `markdown` with the given options. Throws fnd::Error in "NSCocoaErrorDomain" when
    // the text cannot be parsed: the inline syntax accepts every text (anything that is not
    // well-formed markup reads as literal characters); the full syntax refuses blocks nested
    // deeper than maxBlockDepth. Lone surrogates (and, in the full syntax, NUL) read as U+FFFD.
    static AttributedString parse(std::u16string_view markdown, const MarkdownOptions& options = {});
    // The inline syntax with white space preserved.
    static AttributedString parseInline(std::u16string_view markdown) { return parse(markdown, {}); }
    // The full syntax.
    static AttributedString parseFull(std::u16string_view markdown) {
        return parse(markdown, {MarkdownOptions::Syntax::full});
    }
};

}  // namespace fnd
