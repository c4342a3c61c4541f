// Matching (case-insensitive and pinyin), the tag-list order, the djb2 hash, the hex form of
// UTF-16 text, inline Markdown, the word count and regular-expression compilation.
#include <algorithm>

#include "platform/foundation/Markdown.h"
#include "Zendle/Utils/Ext.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/String+.h"
#include "Zendle/Utils/TextConst.h"

namespace zendle {

namespace {

bool containsIgnoringCase(std::u16string_view text, const std::u16string& lowerQuery) {
    if (lowerQuery.empty()) return true;
    return fnd::contains(fnd::lowercase(text), lowerQuery);
}

std::u16string withoutSpaces(std::u16string t) {
    t.erase(std::remove(t.begin(), t.end(), u' '), t.end());
    return t;
}

// Latin letters without tone marks; none when a transform fails.
std::optional<std::u16string> pinyinOf(std::u16string_view s) {
    const auto latin = fnd::toLatin(s);
    if (!latin) return std::nullopt;
    return fnd::stripCombiningMarks(*latin);
}

// The first character of s ("" for the empty text), without a report.
std::u16string_view firstChar(std::u16string_view s) {
    const auto end = fnd::graphemeOffset(s, 1);
    return s.substr(0, end.value_or(s.size()));
}

// Characters above "z" (accented letters, other scripts, ideographs, "{|}~") sort last.
bool sortsAfterZ(std::u16string_view ch) { return fnd::ordinalCompare(u"z", ch) < 0; }

// One character against another in sortCompareLess: above-"z" last, then by lower case,
// then lower case before other case, then by the characters themselves. A total order.
int compareChars(std::u16string_view a, std::u16string_view b) {
    if (a == b) return 0;
    const bool aHigh = sortsAfterZ(a), bHigh = sortsAfterZ(b);
    if (aHigh != bHigh) return aHigh ? 1 : -1;
    const std::u16string la = fnd::lowercase(a), lb = fnd::lowercase(b);
    if (const int c = fnd::ordinalCompare(la, lb)) return c;
    const int ra = la == a ? 0 : 1, rb = lb == b ? 0 : 1;
    if (ra != rb) return ra - rb;
    return fnd::ordinalCompare(a, b);
}

// The word count's expression, compiled once (a function-local static is made once, safely,
// whichever thread asks first).
struct WordExpression {
    std::shared_ptr<const fnd::Regex> regex;
    fnd::Error error;
};

const WordExpression& wordExpression() {
    static const WordExpression compiled = [] {
        WordExpression w;
        w.regex = fnd::Regex::make(
            u"((?<=[\\p{Han}0-9])|(?<=[0-9])|^|\\b| +)[a-zA-Z0-9]+((?=[\\p{Han}0-9])|$|\\b| +)",
            fnd::Regex::caseInsensitive | fnd::Regex::anchorsMatchLines, &w.error);
        return w;
    }();
    return compiled;
}

int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

}  // namespace

bool has(std::u16string_view s, std::u16string_view query, bool includesPinyin) {
    const std::u16string lowerQuery = fnd::lowercase(query);
    if (containsIgnoringCase(s, lowerQuery)) return true;
    if (!includesPinyin || !hasCn(s)) return false;
    const auto pinyin = pinyinOf(s);
    if (!pinyin) return false;
    return containsIgnoringCase(withoutSpaces(*pinyin), lowerQuery);
}

bool hasCn(std::u16string_view s) {
    // The block lies in the BMP: one code unit each, never a surrogate.
    return std::any_of(s.begin(), s.end(), [](char16_t c) { return c >= 0x4E00 && c <= 0x9FFF; });
}

std::u16string toPinyin(std::u16string_view s, bool trimSpaces) {
    const auto pinyin = pinyinOf(s);
    if (!pinyin) return std::u16string(s);
    return trimSpaces ? withoutSpaces(*pinyin) : *pinyin;
}

bool sortCompareAscending(std::u16string_view s, std::u16string_view to) {
    std::u16string_view o = to;
    while (true) {
        if (s.empty() && o.empty()) return true;
        const std::u16string_view a = firstChar(s), b = firstChar(o);
        if (!hasVal(a) || !hasVal(b)) return fnd::caseInsensitiveCompare(s, o) < 0;
        const bool aHigh = sortsAfterZ(a), bHigh = sortsAfterZ(b);
        if (aHigh && !bHigh) return false;
        if (!aHigh && bHigh) return true;
        if (a == b) {
            s.remove_prefix(a.size());
            o.remove_prefix(b.size());
            continue;
        }
        const std::u16string la = fnd::lowercase(a), lb = fnd::lowercase(b);
        if (la != lb) return fnd::ordinalCompare(la, lb) < 0;
        // The same letter in another case.
        return fnd::ordinalCompare(o, u"Z") <= 0;
    }
}

bool sortCompareLess(std::u16string_view a, std::u16string_view b) {
    // Skip the common start, back to a point between characters in both texts.
    std::size_t p = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
    if (p == a.size() && p == b.size()) return false;
    while (p > 0 && !(isCharBoundary(a, p) && isCharBoundary(b, p))) --p;
    while (true) {
        const std::u16string_view ca = firstChar(a.substr(p)), cb = firstChar(b.substr(p));
        if (ca.empty() || cb.empty()) return ca.empty() && !cb.empty();
        if (const int c = compareChars(ca, cb)) return c < 0;
        p += ca.size();
    }
}

void sortAscending(std::vector<std::u16string>& texts) {
    std::stable_sort(texts.begin(), texts.end(),
                     [](const std::u16string& a, const std::u16string& b) { return sortCompareLess(a, b); });
}

std::int64_t djb2Hash(std::u16string_view s) {
    std::uint64_t value = 5381;
    for (char32_t c : fnd::scalars(s)) value = value * 33 + c;
    return static_cast<std::int64_t>(value);
}

std::u16string escapeUTF16(std::u16string_view s) {
    static constexpr char16_t digits[] = u"0123456789abcdef";
    std::u16string out;
    out.reserve(s.size() * 4);
    for (char16_t c : s) {
        for (int shift = 12; shift >= 0; shift -= 4) out.push_back(digits[(c >> shift) & 0xF]);
    }
    return out;
}

std::optional<std::u16string> unescapeUTF16(std::u16string_view s) {
    // Groups are four characters; a character of more than one unit is never a digit.
    std::vector<std::u16string_view> chars;
    if (std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x80; })) {
        for (std::size_t i = 0; i < s.size(); ++i) chars.push_back(s.substr(i, 1));
    } else {
        const auto bounds = fnd::graphemeBoundaries(s);
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i) chars.push_back(s.substr(bounds[i], bounds[i + 1] - bounds[i]));
    }
    if (chars.size() < 4) return std::nullopt;
    std::u16string out;
    for (std::size_t g = 0; g + 4 <= chars.size(); g += 4) {
        unsigned unit = 0;
        bool ok = true;
        for (std::size_t k = g; k < g + 4; ++k) {
            const int d = chars[k].size() == 1 ? hexDigit(chars[k][0]) : -1;
            if (d < 0) {
                ok = false;
                break;
            }
            unit = unit * 16 + static_cast<unsigned>(d);
        }
        if (ok) out.push_back(static_cast<char16_t>(unit));
    }
    return out;
}

fnd::AttributedString toMarkdown(std::u16string_view s) {
    try {
        return fnd::Markdown::parseInline(s);
    } catch (const fnd::Error& error) {
        er("Error parsing Markdown for string " + fnd::u8(s) + ": " + desc(error));
        return fnd::AttributedString(std::u16string(s));
    }
}

std::int64_t wordCount(std::u16string_view s) {
    const WordExpression& w = wordExpression();
    if (!w.regex) {
        er(std::optional<fnd::Error>(w.error));
        return 0;
    }
    return static_cast<std::int64_t>(w.regex->numberOfMatches(s));
}

std::shared_ptr<const fnd::Regex> toRegex(std::u16string_view pattern, unsigned options) {
    fnd::Error error;
    auto regex = fnd::Regex::make(pattern, options, &error);
    if (!regex) er(std::optional<fnd::Error>(error));
    return regex;
}

}  // namespace zendle
