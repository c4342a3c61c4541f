// Small matching helpers shared by the phrase parsers.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Regex.h"

namespace zendle {

// The first match in the whole text; none when the expression is absent or nothing matches.
std::optional<fnd::TextCheckingResult> firstMatch(const std::shared_ptr<const fnd::Regex>& regex,
                                                  std::u16string_view text);
// Every match in the whole text in text order; empty when the expression is absent.
std::vector<fnd::TextCheckingResult> allMatches(const std::shared_ptr<const fnd::Regex>& regex,
                                                std::u16string_view text);
// The text of a group that counts: it took part in the match and is not empty.
std::optional<std::u16string> groupText(std::u16string_view text, const fnd::TextCheckingResult& match,
                                        std::size_t group);

// The pieces of an expression joined in order.
std::u16string joinPieces(std::initializer_list<std::u16string_view> parts);

// Runs of spaces become one space. The phrase expressions put several optional space runs side
// by side, and on a long run of spaces their backtracking grows with a high power of its length
// (16 spaces take seconds, 32 minutes); a single space keeps every match and the time bounded.
void collapseSpaces(std::u16string& text);

}  // namespace zendle
