/*
 * Wraps possibly absent compiled expressions so a missing one yields no match, reads group text
 * with range checks, joins expression pieces, and squeezes space runs in place.
 */
#include "Zendle/Parsers/ParserMatch.h"

namespace zendle {

std::optional<fnd::TextCheckingResult> firstMatch(const std::shared_ptr<const fnd::Regex>& regex,
                                                  std::u16string_view text) {
    if (!regex) return std::nullopt;
    return regex->firstMatch(text);
}

std::vector<fnd::TextCheckingResult> allMatches(const std::shared_ptr<const fnd::Regex>& regex,
                                                std::u16string_view text) {
    if (!regex) return {};
    return regex->matches(text);
}

std::optional<std::u16string> groupText(std::u16string_view text, const fnd::TextCheckingResult& match,
                                        std::size_t group) {
    const fnd::Range r = match.range(group);
    // A group that did not take part has location NotFound; an empty group is treated the same
    // way.
    if (r.location == fnd::NotFound || r.length <= 0) return std::nullopt;
    // A range reaching past this text gives none instead of an out-of-range substring.
    if (r.location < 0 || static_cast<std::size_t>(r.end()) > text.size()) return std::nullopt;
    return std::u16string(text.substr(static_cast<std::size_t>(r.location), static_cast<std::size_t>(r.length)));
}

std::u16string joinPieces(std::initializer_list<std::u16string_view> parts) {
    std::u16string s;
    for (auto p : parts) s += p;
    return s;
}

void collapseSpaces(std::u16string& text) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Compacts in place: out never passes i, so "a   b" becomes "a b" without a second buffer.
        if (text[i] == u' ' && out > 0 && text[out - 1] == u' ') continue;
        text[out++] = text[i];
    }
    text.resize(out);
}

}  // namespace zendle
