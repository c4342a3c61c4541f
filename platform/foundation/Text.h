// UTF-16 text: ranges, conversions, grapheme clusters, character sets, case, search.
//
// User text is std::u16string; every Range and index here counts UTF-16 code units unless
// the name says "grapheme" (extended grapheme clusters, ICU's character break rules: CR LF
// is one cluster, an emoji with modifiers is one).
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

using Index = std::int64_t;
inline constexpr Index NotFound = std::numeric_limits<Index>::max();

// The platform range: a location and a length in UTF-16 code units.
struct Range {
    Index location = 0;
    Index length = 0;
    Index end() const { return location + length; }
    bool operator==(const Range&) const = default;
};
// "{location, length}", the platform's printed form of a range.
std::string toString(const Range& r);

// The one pair of conversions at the edges. Invalid input is repaired with U+FFFD.
std::u16string u16(std::string_view utf8);
std::string u8(std::u16string_view utf16);
// Whether the bytes are valid UTF-8.
bool isValidUtf8(std::string_view bytes);

// Unicode scalars of a UTF-16 text (a lone surrogate reads as U+FFFD).
std::vector<char32_t> scalars(std::u16string_view s);
std::u16string fromScalars(const std::vector<char32_t>& cps);
std::u16string fromScalar(char32_t cp);

// Grapheme clusters.
// Boundaries in code units: 0, each cluster end ..., s.size() (only {0} for empty text).
std::vector<std::size_t> graphemeBoundaries(std::u16string_view s);
std::size_t graphemeCount(std::u16string_view s);
std::vector<std::u16string> graphemes(std::u16string_view s);
// The first n clusters (the whole text when shorter).
std::u16string graphemePrefix(std::u16string_view s, std::size_t n);
// The text without its first n clusters (empty when shorter).
std::u16string graphemeDropFirst(std::u16string_view s, std::size_t n);
// The code-unit offset of cluster `index` (s.size() when index == count), or nullopt past it.
std::optional<std::size_t> graphemeOffset(std::u16string_view s, std::size_t index);

// Character sets (the platform's), tested on scalars.
bool isWhitespace(char32_t c);            // Unicode White_Space minus the newlines
bool isWhitespaceOrNewline(char32_t c);   // Unicode White_Space plus the newlines below
bool isNewline(char32_t c);               // LF, VT, FF, CR, NEL, LS, PS
bool isDecimalDigit(char32_t c);          // general category Nd, every script
// Trimming both ends by a set.
std::u16string trimWhitespaceAndNewlines(std::u16string_view s);
std::u16string trimNewlines(std::u16string_view s);
// Splits at every character of the newline set (CR LF gives two breaks, so an empty piece).
std::vector<std::u16string> splitNewlines(std::u16string_view s);

// Case (locale-independent, full Unicode mappings).
std::u16string lowercase(std::u16string_view s);
std::u16string uppercase(std::u16string_view s);
// First letter of each word upper (title) case, the rest lower; words are the runs between
// white space and newlines.
std::u16string capitalized(std::u16string_view s);
// <0, 0, >0. Case-insensitive by Unicode case folding, then ordinal.
int caseInsensitiveCompare(std::u16string_view a, std::u16string_view b);
// Ordinal comparison of Unicode scalars.
int ordinalCompare(std::u16string_view a, std::u16string_view b);
// Localised comparison (ICU collator of the current locale).
int localizedCompare(std::u16string_view a, std::u16string_view b);

// Literal search in code units. NotFound location when absent, and for an empty needle
// (a `from` past the end finds nothing). `contains`, `hasPrefix` and `hasSuffix` hold for
// an empty needle.
Range find(std::u16string_view s, std::u16string_view needle, std::size_t from = 0);
Range findBackward(std::u16string_view s, std::u16string_view needle);
bool contains(std::u16string_view s, std::u16string_view needle);
bool hasPrefix(std::u16string_view s, std::u16string_view prefix);
bool hasSuffix(std::u16string_view s, std::u16string_view suffix);
std::u16string replaceAll(std::u16string_view s, std::u16string_view target, std::u16string_view replacement);
// Split keeping empty pieces (the empty text gives one empty piece); an empty separator
// gives the whole text. An empty target makes replaceAll return the text unchanged.
std::vector<std::u16string> split(std::u16string_view s, std::u16string_view separator);
std::u16string join(const std::vector<std::u16string>& pieces, std::u16string_view separator);

// The platform's line range: from the start of the line holding r.location to past the
// line terminator (LF, CR, CR LF, NEL, LS, PS) of the line holding the last code unit of r
// (of r.location when r is empty). The LF of a CR LF belongs to the line its CR ends. An
// empty range at the end of the text just after a terminator gives {s.size(), 0}.
// A range outside s gives {NotFound, 0}.
Range lineRange(std::u16string_view s, Range r);

// Numbers.
// Shortest text that reads back as the same double, keeping ".0" for whole numbers
// ("17.0", "0.1", "1e-05", "inf", "nan").
std::string formatDouble(double v);
// Whole-string parses: no leading/trailing junk, no blanks; an optional sign ("+" or "-",
// one only). ASCII digits only. parseInt fails on overflow. parseDouble accepts
// "inf"/"infinity"/"nan" in any case (as strtod does), rejects hexadecimal ("0x1p3"),
// and gives what strtod gives for a well-formed value past the double range (±inf, 0).
std::optional<std::int64_t> parseInt(std::string_view s);
std::optional<double> parseDouble(std::string_view s);

// Transliteration (ICU transforms, built once per thread and id). nullopt when the
// transform cannot be made.
std::optional<std::u16string> transliterate(std::u16string_view s, const std::string& transformId);
std::optional<std::u16string> toLatin(std::u16string_view s);             // "Any-Latin"
std::optional<std::u16string> stripCombiningMarks(std::u16string_view s); // NFD, drop Mn, NFC

// Base64 (standard alphabet, no line breaks); decoding is strict: padded to a multiple of
// 4, alphabet only, "=" only as the last one or two characters (unused low bits of the
// last group are not checked).
std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace fnd
