// Small shared helpers: to-do list tests on plain note text, text transformations,
// optional-value and JSON conveniences, environment and URL helpers, and the text
// scrambler applied to outgoing chat requests.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace zendle {

// ---------------------------------------------------------------------------------------
// To-do line markers (fixed ASCII texts at the beginning of a line)

inline constexpr std::u16string_view todoLinePrefix = u"- [";       // every to-do line
inline constexpr std::u16string_view todoOpenMarker = u"- [ ]";     // open item
inline constexpr std::u16string_view todoCheckedMarker = u"- [v]";  // checked item
inline constexpr std::u16string_view todoCheckedAltMarker = u"- [x]";  // checked item, read only
inline constexpr std::u16string_view todoCrossedMarker = u"- [-]";  // crossed-out item

// Whether the note text is a to-do list: after an optional "# " title line, every
// non-empty line begins with "- [", and there is at least one such line.
bool isTodos(std::u16string_view text);
// Whether the line begins with a checked or crossed marker.
bool isTodoLineMarked(std::u16string_view line);
// Whether "- [-]" occurs anywhere in the text.
bool isTodoIncludeCrossed(std::u16string_view text);
// (every non-blank line is marked, number of lines of the trimmed text, empty ones included).
// An empty text gives (false, 0).
std::pair<bool, int> isTodoAllMarked(std::u16string_view text);

// ---------------------------------------------------------------------------------------
// Text helpers

// The part before the first blank (the whole text when none) as a decimal integer with an
// optional sign; none when it is not such a number (or does not fit).
std::optional<std::int64_t> numBeforeSpace(std::u16string_view text);
// The word's characters (grapheme clusters) joined by line feeds. An empty word is
// reported and returned unchanged.
std::u16string wordToVertical(std::u16string_view word);
// True for exactly " ", ",", ".", ";" or a line feed.
bool isWordSeparator(const std::optional<std::u16string>& text);
// Each number in decimal preceded by the separator: (",", {1, 2}) gives ",1,2".
std::u16string joinNums(std::u16string_view separator, const std::vector<std::int64_t>& numbers);
// The text without "_" and without ",".
std::u16string sanitizeInput(std::u16string_view text);
std::u16string nilToEmpty(const std::optional<std::u16string>& text);

// None or empty (texts and collections alike: a text counts as empty only when it has no
// characters; the trimmed rule of a plain text's hasVal does not apply here).
template <class C>
    requires requires(const C& c) { { c.empty() } -> std::convertible_to<bool>; }
bool noVal(const std::optional<C>& value) {
    return !value || value->empty();
}
template <class C>
    requires requires(const C& c) { { c.empty() } -> std::convertible_to<bool>; }
bool hasVal(const std::optional<C>& value) {
    return !noVal(value);
}

// Stores the value only when there is one.
template <class T, class U>
void assign(T& variable, const std::optional<U>& optionalVal) {
    if (optionalVal) variable = *optionalVal;
}

// Whether any element of a list of optional values is missing.
template <class C>
    requires requires(const C& c) { { std::begin(c)->has_value() } -> std::convertible_to<bool>; }
bool containsAnyNils(const C& values) {
    for (const auto& v : values)
        if (!v.has_value()) return true;
    return false;
}
template <class T>
bool containsAnyNils(std::initializer_list<std::optional<T>> values) {
    for (const auto& v : values)
        if (!v.has_value()) return true;
    return false;
}

double degreesToRadians(double degrees);

// The addend of scrambleText. The chat server reads the scrambled text back with the same
// value.
inline constexpr char16_t kScrambleAddend = 42;
// Each character (grapheme cluster) becomes one code unit: its ASCII code (CR LF counts as
// LF; every non-ASCII character as 0) plus kScrambleAddend. Non-ASCII characters all map to
// the same code, so they cannot be read back.
std::u16string scrambleText(std::u16string_view text);

// ---------------------------------------------------------------------------------------
// JSON

// The bytes as UTF-8 text; none when they are not valid UTF-8.
std::optional<std::string> toJsonString(std::string_view bytes);
// The parsed top-level object; none when not JSON or not an object.
std::optional<fnd::ValueDict> toJsonObj(std::string_view bytes);
// Compact JSON; none for none and for a dictionary that cannot be written as JSON.
std::optional<std::string> toJsonData(const std::optional<fnd::ValueDict>& dict);

// ---------------------------------------------------------------------------------------
// Environment and platform

// Whether this is a test build: ZENDLE_TEST_BUILD set to "1". Once the variable has been
// seen (with any value) the answer is kept for the life of the process; while it is unset
// the answer is false and is asked again next time.
bool isTestFlightOrSimulator();
// Forgets the kept answer (tests only).
void resetIsTestFlightOrSimulatorCache();

// Opens a URL with the desktop's handler. The opener is called on the main thread.
using UrlOpener = std::function<void(const fnd::URL&)>;
// Replaces the opener (tests install a recording one); returns the previous one. An empty
// function restores the default, which starts `xdg-open <url>` directly (no shell).
UrlOpener setUrlOpener(UrlOpener opener);
// False for none and for a URL that cannot be opened (no scheme); otherwise hands it to the
// opener on the main thread (at once when already there, else asynchronously) and answers
// true.
bool openUrl(const std::optional<fnd::URL>& url);
// Makes a URL of the text; false when it is not a valid URL.
bool openUrl(std::string_view text);

// The number of links (web addresses, e-mail addresses), phone numbers and postal
// addresses (house number, street name and a street-type word) found in the text.
int detectLinks(std::u16string_view text);

// Asks the cloud key-value store to synchronise.
void syncKeyValueStore();
// Switches the application back to its primary icon.
void resetAppIcon();

}  // namespace zendle
