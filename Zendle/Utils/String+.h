// Text operations on user text (std::u16string), as free functions taking the text first.
//
// Two units, named by each operation: UTF-16 code units (the platform's ranges: length,
// nsRange, containsRange, substring by range, replaceRange, lineRangeFor) and characters
// (extended grapheme clusters: substringTo, substringFrom, the counts of trimmed,
// removingPrefix/removingSuffix). Bad arguments are reported through `er` and answered with
// a fallback; nothing throws. Every function is safe to call from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"

namespace zendle {

// ---- Measuring and testing ----

// Number of UTF-16 code units.
fnd::Index length(std::u16string_view s);
// {0, length}.
fnd::Range nsRange(std::u16string_view s);
// location >= 0, length >= 0 and location + length <= length(s) (without overflow).
bool containsRange(std::u16string_view s, fnd::Range range);
// Not empty and not blank after `trimmed` (a tab counts as a value, see trimmed).
bool hasVal(std::u16string_view s);
// False for none; else the platform's case-insensitive comparison finds them equal.
bool caseInsensitiveEquals(std::u16string_view s, std::optional<std::u16string_view> other);
// No scalar outside the decimal digits of every script; true for the empty text.
bool isAllDigits(std::u16string_view s);
// The range of the first candidate, in list order, that occurs in s (literal search);
// empty candidates never match.
std::optional<fnd::Range> firstRange(std::u16string_view s, const std::vector<std::u16string>& of);
// Pieces when split at every newline-set character (empty text: 1; CR LF counts twice).
std::int64_t numOfLines(std::u16string_view s);
bool firstLineEquals(std::u16string_view s, std::u16string_view firstLineOf, bool trimmed = false);

// Whether `offset` (UTF-16) falls between two characters of s: 0 and s.size() are, a point
// inside a surrogate pair or inside a grapheme cluster is not; past the end is not. Looks
// only at a short neighbourhood of the offset (a run of flags is counted back to its start),
// so it costs the same for any length of s.
bool isCharBoundary(std::u16string_view s, std::size_t offset);

// ---- Cutting ----

// The piece of s in `nsRange` (UTF-16): none for a negative location (reported), the empty
// text from a location at or past the end, the length clamped to the text (a negative
// length is reported and read as 0). None when either end of a non-empty piece cuts a
// character apart (a surrogate pair or a grapheme cluster); a single space is always given.
// `src` names the caller for diagnostics only.
std::optional<std::u16string> substring(std::u16string_view s, fnd::Range nsRange, const std::string& src = "");
// The first n characters, then "..." when addEpsilonAfter (unless that would save at most
// three characters: then s). n < 1 gives "". A text shorter than n is returned whole,
// reported unless expectOverflow.
std::u16string substringTo(std::u16string_view s, std::int64_t n, bool addEpsilonAfter = false,
                           bool expectOverflow = false);
// From character `from`, at most `length` characters (all the rest when none). A negative
// start or length is reported and gives "".
std::u16string substringFrom(std::u16string_view s, std::int64_t from,
                             std::optional<std::int64_t> length = std::nullopt);
// The text before the first line feed (of the trimmed text when `trimmed`); s when none.
std::u16string firstLine(std::u16string_view s, bool trimmed = false);
// The part after the last line feed, one trailing line feed ignored (with `trimmed`, the
// text is trimmed with removeSpecialChars first when it ends with a line feed).
std::u16string lastLine(std::u16string_view s, bool trimmed = false);
// Line `line` (1-based) and everything after it; "" when there are fewer lines; a line
// below 1 is reported and gives "".
std::u16string fromLine(std::u16string_view s, std::int64_t line, bool trimmed = false);
// The platform's line range around `range` (UTF-16); none when the range does not lie in s.
// (Named with its label: fnd::lineRange takes the same arguments.)
std::optional<fnd::Range> lineRangeFor(std::u16string_view s, fnd::Range range);
// The trimmed lines that have a value, in order (split at every newline-set character).
std::vector<std::u16string> nonEmptyLines(std::u16string_view s);
// s without that prefix/suffix when it begins/ends with it as whole characters; else s.
std::u16string removingPrefix(std::u16string_view s, std::u16string_view prefix);
std::u16string removingSuffix(std::u16string_view s, std::u16string_view suffix);

// ---- Trimming and cleaning ----

// Two-sided (default): trims the whitespace-and-newline set (only newlines with
// onlyTrimNewline) and keeps one trailing tab when the text ended in one. frontOnly/endOnly
// drop leading/trailing line feeds and spaces (U+0020; only line feeds with onlyTrimNewline);
// frontOnly leaves a text made only of them unchanged, endOnly empties it. Both set is
// reported and read as two-sided. Then removeTrailingCommas drops trailing "," and "，"
// (a lone comma stays), and removeSpecialChars applies removingSpecialChars.
std::u16string trimmed(std::u16string_view s, bool frontOnly = false, bool endOnly = false,
                       bool onlyTrimNewline = false, bool removeTrailingCommas = false,
                       bool removeSpecialChars = false);
// Line feed + U+FE0F becomes a line feed; attachment characters (U+FFFC) are dropped, and
// replacement characters (U+FFFD) and lone surrogates (a broken pair) are dropped with a
// report each. Format characters are kept (a zero-width joiner holds emoji together).
std::u16string removingSpecialChars(std::u16string_view s);

// ---- Replacing (in place) ----

// Replaces the UTF-16 units in `range`; a range outside s is reported and s is left.
void replaceRange(std::u16string& s, fnd::Range range, std::u16string_view with);
// Replaces the UTF-16 units lower..<upper; reported and left when 0 <= lower <= upper <=
// length does not hold.
void replaceRange(std::u16string& s, std::int64_t lower, std::int64_t upper, std::u16string_view with);
// The range form applied to the match's whole range.
void replaceRange(std::u16string& s, const fnd::TextCheckingResult& match, std::u16string_view with);
// Every literal occurrence of `target` replaced; an empty target changes nothing.
std::u16string replaceAll(std::u16string_view s, std::u16string_view target, std::u16string_view replacement);

// ---- Comma lists ("a,b,c") ----

// The pieces between commas that have a value, untrimmed, in order.
std::vector<std::u16string> commaComps(std::u16string_view s);
// Empty s becomes the item; else "," + item is appended unless avoidDupe and the item is
// already in the list as a whole piece (or a run of whole pieces when it holds commas).
void commaAppend(std::u16string& s, std::u16string_view item, bool avoidDupe = false);
// Unless s is empty or does not contain the item: s becomes commaComps(s) without the
// pieces equal to the item, joined with ",".
void commaRemove(std::u16string& s, std::u16string_view item);

// ---- Paths (the platform's string path rules) ----

std::u16string lastPathComponent(std::u16string_view s);
std::u16string pathExtension(std::u16string_view s);
std::u16string deletingLastPathComponent(std::u16string_view s);
std::u16string deletingPathExtension(std::u16string_view s);
std::vector<std::u16string> pathComponents(std::u16string_view s);
std::u16string stringByAppendingPathComponent(std::u16string_view s, std::u16string_view component);
std::optional<std::u16string> stringByAppendingPathExtension(std::u16string_view s, std::u16string_view ext);

// ---- Matching, ordering, encoding ----

// Whether s contains the query, ignoring case; with includesPinyin, a text holding CJK
// ideographs also matches the query against its toneless pinyin without spaces. An empty
// query is contained in every text.
bool has(std::u16string_view s, std::u16string_view query, bool includesPinyin = false);
// Whether s holds a scalar in U+4E00...U+9FFF.
bool hasCn(std::u16string_view s);
// Latin transliteration without tone marks (without spaces when trimSpaces); s when the
// transform fails.
std::u16string toPinyin(std::u16string_view s, bool trimSpaces = false);

// The tag-list order: texts whose first character lies above "z" come last, letters compare
// by their lower case with lower case first, and a text with a blank or empty first
// character compares case-insensitively as a whole. Answers as the predicate always has
// (two equal texts give true): it is NOT a strict weak ordering, so never hand it to a sort.
bool sortCompareAscending(std::u16string_view s, std::u16string_view to);
// A strict total order for sorting in the same order: false for equal texts, and the same
// answer as sortCompareAscending for unequal texts of ordinary characters. Where that
// predicate answers false both ways (e.g. "Zoo" and "zoo") or contradicts itself around
// characters whose case folding leaves their script, this picks one consistent order.
bool sortCompareLess(std::u16string_view a, std::u16string_view b);
// Sorts in place with sortCompareLess (stable).
void sortAscending(std::vector<std::u16string>& texts);

// djb2 (value * 33 + code point, from 5381) over the Unicode scalars, wrapping in 64 bits.
std::int64_t djb2Hash(std::u16string_view s);
// Four lower-case hex digits per UTF-16 unit.
std::u16string escapeUTF16(std::u16string_view s);
// Reads groups of four characters as hex UTF-16 units, skipping groups that do not parse and
// ignoring a short last group; none for fewer than four characters.
std::optional<std::u16string> unescapeUTF16(std::u16string_view s);
// Inline Markdown into an attributed text (whitespace kept); on a parse error, reported, the
// plain text without attributes.
fnd::AttributedString toMarkdown(std::u16string_view s);
// Number of runs of Latin letters and digits (Han ideographs are not counted).
std::int64_t wordCount(std::u16string_view s);
// The compiled expression, or none with the error's description reported.
std::shared_ptr<const fnd::Regex> toRegex(std::u16string_view pattern, unsigned options = 0);

}  // namespace zendle
