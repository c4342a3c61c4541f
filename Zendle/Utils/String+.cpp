// Measuring, cutting, lines, trimming, replacing, comma lists and paths of user text.
#include "Zendle/Utils/String+.h"

#include <algorithm>
#include <limits>

#include "platform/foundation/Files.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/TextConst.h"

namespace zendle {

namespace {

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Code units that the cluster rules never join to a neighbour of the same kind: ASCII,
// Latin-1 and Latin Extended letters, kana, CJK ideographs, Hangul syllables and the
// full-width forms. None of them is an extending mark, a joiner, a regional indicator, a
// prepended mark or an Indic conjunct part, so a rule that looks back never crosses one.
bool isPlainUnit(char16_t c) {
    return c < 0x80 || (c >= 0xA0 && c <= 0x24F) || (c >= 0x3041 && c <= 0x3096) ||
           (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xFF01 && c <= 0xFF5E);
}

// A regional indicator (half of a flag) at i: U+1F1E6...U+1F1FF.
bool isRegionalIndicatorAt(std::u16string_view s, std::size_t i) {
    return i + 1 < s.size() && s[i] == 0xD83C && s[i + 1] >= 0xDDE6 && s[i + 1] <= 0xDDFF;
}

enum class Cut { boundary, inside, unknown };

// What the two neighbouring units alone say about the point `at` (0 < at < size).
Cut classifyCut(std::u16string_view s, std::size_t at) {
    const char16_t x = s[at - 1], y = s[at];
    if (isHigh(x) && isLow(y)) return Cut::inside;
    if (x == u'\r' && y == u'\n') return Cut::inside;
    // A break always follows CR or LF and always precedes them.
    if (x == u'\r' || x == u'\n' || y == u'\r' || y == u'\n') return Cut::boundary;
    if (isPlainUnit(x) && isPlainUnit(y)) return Cut::boundary;
    return Cut::unknown;
}

// How far back the boundary check looks for a point where clusters certainly break.
constexpr std::size_t kBoundaryLookBack = 128;
// Units past the point that the check hands to the break iterator (the rules look one
// character ahead).
constexpr std::size_t kBoundaryLookAhead = 8;

std::string textOf(std::u16string_view s) { return fnd::u8(s); }

std::string num(std::int64_t v) { return std::to_string(v); }

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    if (b > 0 && a > std::numeric_limits<std::int64_t>::max() - b) return std::numeric_limits<std::int64_t>::max();
    return a + b;
}

bool isLineFeedOrSpace(char16_t c, bool onlyNewline) { return c == u'\n' || (!onlyNewline && c == u' '); }

}  // namespace

// ---- Measuring and testing ----

fnd::Index length(std::u16string_view s) { return static_cast<fnd::Index>(s.size()); }

fnd::Range nsRange(std::u16string_view s) { return {0, length(s)}; }

bool containsRange(std::u16string_view s, fnd::Range range) {
    return range.location >= 0 && range.length >= 0 && range.location <= length(s) &&
           range.length <= length(s) - range.location;
}

bool hasVal(std::u16string_view s) { return !s.empty() && !trimmed(s).empty(); }

bool caseInsensitiveEquals(std::u16string_view s, std::optional<std::u16string_view> other) {
    if (!other) return false;
    return fnd::caseInsensitiveCompare(s, *other) == 0;
}

bool isAllDigits(std::u16string_view s) {
    for (char32_t c : fnd::scalars(s)) {
        if (!fnd::isDecimalDigit(c)) return false;
    }
    return true;
}

std::optional<fnd::Range> firstRange(std::u16string_view s, const std::vector<std::u16string>& of) {
    for (const auto& candidate : of) {
        const fnd::Range r = fnd::find(s, candidate);
        if (r.location != fnd::NotFound) return r;
    }
    return std::nullopt;
}

std::int64_t numOfLines(std::u16string_view s) {
    std::int64_t n = 1;
    for (char16_t c : s) {
        if (fnd::isNewline(c)) ++n;
    }
    return n;
}

bool firstLineEquals(std::u16string_view s, std::u16string_view firstLineOf, bool trimmed) {
    return firstLine(s, trimmed) == firstLine(firstLineOf, trimmed);
}

bool isCharBoundary(std::u16string_view s, std::size_t offset) {
    const std::size_t n = s.size();
    if (offset == 0 || offset == n) return true;
    if (offset > n) return false;
    const Cut quick = classifyCut(s, offset);
    if (quick != Cut::unknown) return quick == Cut::boundary;
    // Between two regional indicators the count of them since the run began decides (flags
    // pair up from the start of the run), however long the run is.
    if (offset >= 2 && isRegionalIndicatorAt(s, offset - 2) && isRegionalIndicatorAt(s, offset)) {
        std::size_t before = 0;
        for (std::size_t p = offset; p >= 2 && isRegionalIndicatorAt(s, p - 2); p -= 2) ++before;
        return before % 2 == 0;
    }

    // Start the break iterator at a point that is certainly a boundary, so that it sees the
    // clusters exactly as a walk from the text's start would. With no such point within the
    // look-back (a long run of marks or emoji) it starts at the limit: the rules then look back
    // no further than a joiner sequence reaches, far less than the limit in real text.
    const std::size_t floor = offset > kBoundaryLookBack ? offset - kBoundaryLookBack : 0;
    std::size_t start = offset - 1;
    while (start > floor && classifyCut(s, start) != Cut::boundary) --start;
    if (start == floor && floor > 0 && isLow(s[floor]) && isHigh(s[floor - 1])) --start;
    std::size_t end = std::min(n, offset + kBoundaryLookAhead);
    if (end < n && isLow(s[end]) && isHigh(s[end - 1])) ++end;

    const auto bounds = fnd::graphemeBoundaries(s.substr(start, end - start));
    return std::binary_search(bounds.begin(), bounds.end(), offset - start);
}

// ---- Cutting ----

std::optional<std::u16string> substring(std::u16string_view s, fnd::Range nsRange,
                                        [[maybe_unused]] const std::string& src) {
    const fnd::Index n = length(s);
    if (nsRange.location < 0) {
        er("substring with nsRange:" + fnd::toString(nsRange) + " lowerBound < 0");
        return std::nullopt;
    }
    if (nsRange.location >= n) return std::u16string();
    fnd::Index len = std::min(nsRange.length, n - nsRange.location);
    if (len < 0) {
        er("substring len < 0 - " + num(len) + " nsRange:" + fnd::toString(nsRange) + ", nsStr.length:" + num(n) +
           " nsRange.lowerBound:" + num(nsRange.location) + " nsString:" + textOf(s));
        len = 0;
    }
    const auto from = static_cast<std::size_t>(nsRange.location);
    const auto to = from + static_cast<std::size_t>(len);
    std::u16string piece(s.substr(from, to - from));
    if (piece.empty() || piece == space) return piece;
    // A cut through a surrogate pair or a cluster would hand out a broken character.
    if (!isCharBoundary(s, from) || !isCharBoundary(s, to)) return std::nullopt;
    return piece;
}

std::u16string substringTo(std::u16string_view s, std::int64_t n, bool addEpsilonAfter, bool expectOverflow) {
    if (n < 1) return std::u16string();
    const auto cut = fnd::graphemeOffset(s, static_cast<std::size_t>(n));
    if (!cut) {
        if (!expectOverflow) {
            er("substring to:" + num(n) + " but count:" + num(static_cast<std::int64_t>(fnd::graphemeCount(s))) +
               " - returning self");
        }
        return std::u16string(s);
    }
    if (addEpsilonAfter) {
        // Cutting would save at most three characters: keep the whole.
        const auto after = fnd::graphemeOffset(s, static_cast<std::size_t>(saturatingAdd(n, 3)));
        if (!after || *after == s.size()) return std::u16string(s);
        return std::u16string(s.substr(0, *cut)) + u"...";
    }
    return std::u16string(s.substr(0, *cut));
}

std::u16string substringFrom(std::u16string_view s, std::int64_t from, std::optional<std::int64_t> length) {
    if (from < 0) {
        er("substring from negative:" + num(from) + " length:" + (length ? num(*length) : std::string("nil")));
        return std::u16string();
    }
    if (!length) return fnd::graphemeDropFirst(s, static_cast<std::size_t>(from));
    if (*length < 0) {
        er("substring length negative:" + num(*length) + " from:" + num(from));
        return std::u16string();
    }
    const auto start = fnd::graphemeOffset(s, static_cast<std::size_t>(from));
    if (!start) return std::u16string();
    const auto end = fnd::graphemeOffset(s, static_cast<std::size_t>(saturatingAdd(from, *length)));
    return std::u16string(s.substr(*start, end.value_or(s.size()) - *start));
}

std::u16string firstLine(std::u16string_view s, bool trimmed) {
    const std::u16string t = trimmed ? zendle::trimmed(s) : std::u16string(s);
    const fnd::Range r = fnd::find(t, nl);
    if (r.location == fnd::NotFound) return t;
    return t.substr(0, static_cast<std::size_t>(r.location));
}

std::u16string lastLine(std::u16string_view s, bool trimmed) {
    std::u16string t(s);
    if (!t.empty() && t.back() == u'\n') {
        if (trimmed) {
            t = zendle::trimmed(t, false, false, false, false, true);
        } else {
            // The last character: a CR LF goes as one.
            t.pop_back();
            if (!t.empty() && t.back() == u'\r') t.pop_back();
        }
    }
    const fnd::Range r = fnd::findBackward(t, nl);
    if (r.location == fnd::NotFound) return t;
    return t.substr(static_cast<std::size_t>(r.end()));
}

std::u16string fromLine(std::u16string_view s, std::int64_t line, bool trimmed) {
    if (line < 1) {
        er("Expect at least 1");
        return std::u16string();
    }
    const std::u16string t = trimmed ? zendle::trimmed(s, false, false, false, false, true) : std::u16string(s);
    std::size_t pos = 0;
    for (std::int64_t k = 1; k < line; ++k) {
        const fnd::Range r = fnd::find(t, nl, pos);
        if (r.location == fnd::NotFound) return std::u16string();
        pos = static_cast<std::size_t>(r.end());
    }
    const std::u16string_view rest = std::u16string_view(t).substr(pos);
    return trimmed ? zendle::trimmed(rest, false, false, false, false, true) : std::u16string(rest);
}

std::optional<fnd::Range> lineRangeFor(std::u16string_view s, fnd::Range range) {
    if (!containsRange(s, range)) return std::nullopt;
    const fnd::Range r = fnd::lineRange(s, range);
    if (r.location < 0 || r.length < 0 || r.location == fnd::NotFound) {
        er("lineRange for " + fnd::toString(range) + " got r:" + fnd::toString(r));
        return std::nullopt;
    }
    return r;
}

std::vector<std::u16string> nonEmptyLines(std::u16string_view s) {
    std::vector<std::u16string> out;
    for (const auto& piece : fnd::splitNewlines(trimmed(s))) {
        std::u16string line = trimmed(piece);
        if (hasVal(line)) out.push_back(std::move(line));
    }
    return out;
}

std::u16string removingPrefix(std::u16string_view s, std::u16string_view prefix) {
    if (!s.starts_with(prefix) || !isCharBoundary(s, prefix.size())) return std::u16string(s);
    return std::u16string(s.substr(prefix.size()));
}

std::u16string removingSuffix(std::u16string_view s, std::u16string_view suffix) {
    if (!s.ends_with(suffix) || !isCharBoundary(s, s.size() - suffix.size())) return std::u16string(s);
    return std::u16string(s.substr(0, s.size() - suffix.size()));
}

// ---- Trimming and cleaning ----

std::u16string trimmed(std::u16string_view s, bool frontOnly, bool endOnly, bool onlyTrimNewline,
                       bool removeTrailingCommas, bool removeSpecialChars) {
    if (frontOnly && endOnly) {
        er("trimmed shouldn't have both frontOnly & endOnly");
        frontOnly = endOnly = false;
    }
    std::u16string t;
    if (frontOnly) {
        std::size_t i = 0;
        while (i < s.size() && isLineFeedOrSpace(s[i], onlyTrimNewline)) ++i;
        // A space that a following mark extends is not a space character: it stays.
        if (i > 0 && i < s.size() && !isCharBoundary(s, i)) --i;
        t = (i > 0 && i < s.size()) ? std::u16string(s.substr(i)) : std::u16string(s);
    } else if (endOnly) {
        std::size_t j = s.size();
        while (j > 0 && isLineFeedOrSpace(s[j - 1], onlyTrimNewline) &&
               !(s[j - 1] == u'\n' && j >= 2 && s[j - 2] == u'\r')) {
            --j;
        }
        if (j < s.size() && !isCharBoundary(s, j)) ++j;
        t = std::u16string(s.substr(0, j));
    } else {
        t = onlyTrimNewline ? fnd::trimNewlines(s) : fnd::trimWhitespaceAndNewlines(s);
        // A trailing tab survives (once: it is put back only when the trim took it).
        if (!s.empty() && s.back() == u'\t' && (t.empty() || t.back() != u'\t')) t.push_back(u'\t');
    }
    if (removeTrailingCommas) {
        while (t.size() >= 2 && (t.back() == u',' || t.back() == u'\uFF0C') && isCharBoundary(t, t.size() - 1)) {
            t.pop_back();
        }
    }
    if (removeSpecialChars) t = removingSpecialChars(t);
    return t;
}

std::u16string removingSpecialChars(std::u16string_view s) {
    const auto special = [](char16_t c) {
        return c == u'\uFE0F' || c == attachment[0] || c == partialEmoji[0] || isHigh(c) || isLow(c);
    };
    if (std::none_of(s.begin(), s.end(), special)) return std::u16string(s);

    // One pass. A variation selector after a line feed is a character of its own (a break
    // always follows a line feed), so dropping it leaves every other character as it was.
    std::u16string out;
    out.reserve(s.size());
    std::size_t run = 0;  // start of the ordinary units not yet copied
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (!special(c)) continue;
        bool drop = false;
        if (isHigh(c) && i + 1 < s.size() && isLow(s[i + 1])) {
            ++i;  // a whole pair
        } else if (isHigh(c) || isLow(c)) {  // half of a broken pair: reads as a replacement character
            er("Malformed utf16 (e.g. broken emoji)");
            drop = true;
        } else if (c == u'\uFE0F') {
            drop = i > 0 && s[i - 1] == u'\n';
        } else if (isCharBoundary(s, i) && isCharBoundary(s, i + 1)) {  // U+FFFC or U+FFFD standing alone
            if (c == partialEmoji[0]) er("Malformed utf16 (e.g. broken emoji)");
            drop = true;
        }
        if (drop) {
            out.append(s.substr(run, i - run));
            run = i + 1;
        }
    }
    out.append(s.substr(run));
    return out;
}

// ---- Replacing ----

void replaceRange(std::u16string& s, fnd::Range range, std::u16string_view with) {
    if (!containsRange(s, range)) {
        er("replaceRange:" + fnd::toString(range) + " but doesn't contain. self:" + textOf(s));
        return;
    }
    replaceRange(s, range.location, range.end(), with);
}

void replaceRange(std::u16string& s, std::int64_t lower, std::int64_t upper, std::u16string_view with) {
    if (lower < 0 || upper > length(s) || lower > upper) {
        er("replaceRange outOfRange range:" + num(lower) + "..<" + num(upper) + " self:" + textOf(s));
        return;
    }
    s.replace(static_cast<std::size_t>(lower), static_cast<std::size_t>(upper - lower), with);
}

void replaceRange(std::u16string& s, const fnd::TextCheckingResult& match, std::u16string_view with) {
    replaceRange(s, match.range(), with);
}

std::u16string replaceAll(std::u16string_view s, std::u16string_view target, std::u16string_view replacement) {
    return fnd::replaceAll(s, target, replacement);
}

// ---- Comma lists ----

std::vector<std::u16string> commaComps(std::u16string_view s) {
    std::vector<std::u16string> out;
    for (auto& piece : fnd::split(s, u",")) {
        if (hasVal(piece)) out.push_back(std::move(piece));
    }
    return out;
}

void commaAppend(std::u16string& s, std::u16string_view item, bool avoidDupe) {
    if (s.empty()) {
        s = item;
        return;
    }
    // Whole pieces only: "ab,c" does not hold the item "b".
    if (avoidDupe && fnd::contains(u"," + s + u",", u"," + std::u16string(item) + u",")) return;
    s += u",";
    s += item;
}

void commaRemove(std::u16string& s, std::u16string_view item) {
    if (s.empty() || !fnd::contains(s, item)) return;
    std::vector<std::u16string> kept;
    for (auto& piece : commaComps(s)) {
        if (piece != item) kept.push_back(std::move(piece));
    }
    s = fnd::join(kept, u",");
}

// ---- Paths ----

std::u16string lastPathComponent(std::u16string_view s) { return fnd::u16(fnd::Files::lastPathComponent(fnd::u8(s))); }

std::u16string pathExtension(std::u16string_view s) { return fnd::u16(fnd::Files::pathExtension(fnd::u8(s))); }

std::u16string deletingLastPathComponent(std::u16string_view s) {
    return fnd::u16(fnd::Files::deletingLastPathComponent(fnd::u8(s)));
}

std::u16string deletingPathExtension(std::u16string_view s) {
    return fnd::u16(fnd::Files::deletingPathExtension(fnd::u8(s)));
}

std::vector<std::u16string> pathComponents(std::u16string_view s) {
    std::vector<std::u16string> out;
    for (const auto& c : fnd::Files::pathComponents(fnd::u8(s))) out.push_back(fnd::u16(c));
    return out;
}

std::u16string stringByAppendingPathComponent(std::u16string_view s, std::u16string_view component) {
    return fnd::u16(fnd::Files::appendingPathComponent(fnd::u8(s), fnd::u8(component)));
}

std::optional<std::u16string> stringByAppendingPathExtension(std::u16string_view s, std::u16string_view ext) {
    auto r = fnd::Files::appendingPathExtension(fnd::u8(s), fnd::u8(ext));
    if (!r) return std::nullopt;
    return fnd::u16(*r);
}

}  // namespace zendle
