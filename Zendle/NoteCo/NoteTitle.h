// The one-line summary of a note: its title, else (for calendar notes, or when the user asked
// for the first line as title) the first line of its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zendle {

// The title when it is not empty. Otherwise, for a calendar note or with the setting
// "firstLineAsTitle" on: the first line of the trimmed text, without a leading bullet or to-do
// marker, tabs made spaces, trimmed, and cut to at most `maxLength` characters (grapheme
// clusters). Otherwise the empty text.
std::u16string titleOrFirstLine(std::u16string_view title, std::u16string_view text, std::int64_t maxLength,
                                std::string_view type);

// The first line of a text as a title would show it (the steps above without the title and
// option checks).
std::u16string firstLineAsTitle(std::u16string_view text, std::int64_t maxLength);

}  // namespace zendle
