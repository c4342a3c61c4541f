/*
 * Reads Markdown into attributed text, answering empty text when the parser throws.
 */
#include "Zendle/Helper/AMark.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Markdown.h"

namespace zendle {

fnd::AttributedString aMark(std::u16string_view markdown) {
    try {
        return fnd::Markdown::parseFull(markdown);
    } catch (const fnd::Error&) {
        return {};
    }
}

}  // namespace zendle
