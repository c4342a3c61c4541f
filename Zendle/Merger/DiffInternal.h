// Helpers shared by the engine's source files. Not part of the engine's interface.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Zendle/Merger/DiffMatchPatch.h"

namespace zendle::dmp_detail {

// A slice [a, b) with both ends clamped to the text and swapped when reversed (the forgiving
// slicing that patch application relies on near the ends of a text).
inline std::u16string_view slice(std::u16string_view s, Index a, Index b) {
    const Index n = static_cast<Index>(s.size());
    a = std::clamp<Index>(a, 0, n);
    b = std::clamp<Index>(b, 0, n);
    if (a > b) std::swap(a, b);
    return s.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
}
inline std::u16string_view sliceFrom(std::u16string_view s, Index a) {
    return slice(s, a, static_cast<Index>(s.size()));
}

inline Index len(std::u16string_view s) { return static_cast<Index>(s.size()); }

// Exact first occurrence of needle in hay at or after `from`, or npos (an empty needle is
// found at `from` when from <= size). Candidates are filtered on the needle's first and last
// units, eight places at a time where SSE2 is available.
inline std::size_t findUnits(std::u16string_view hay, std::u16string_view needle, std::size_t from = 0) {
    constexpr std::size_t npos = std::u16string_view::npos;
    const std::size_t n = hay.size();
    const std::size_t m = needle.size();
    if (from > n) return npos;
    if (m == 0) return from;
    if (n - from < m) return npos;
    const char16_t* h = hay.data();
    const char16_t* p = needle.data();
    const char16_t first = p[0];
    const char16_t last = p[m - 1];
    const std::size_t end = n - m;  // the last possible start
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i vFirst = _mm_set1_epi16(static_cast<short>(first));
    const __m128i vLast = _mm_set1_epi16(static_cast<short>(last));
    // Sixteen starts i .. i + 15 at a time; all loads stay inside the text while i + 15 <= end.
    while (i + 15 <= end) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + 8));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + 8 + m - 1));
        const __m128i hit0 = _mm_and_si128(_mm_cmpeq_epi16(a0, vFirst), _mm_cmpeq_epi16(b0, vLast));
        const __m128i hit1 = _mm_and_si128(_mm_cmpeq_epi16(a1, vFirst), _mm_cmpeq_epi16(b1, vLast));
        std::uint32_t mask = static_cast<std::uint32_t>(_mm_movemask_epi8(hit0)) |
                             (static_cast<std::uint32_t>(_mm_movemask_epi8(hit1)) << 16);
        while (mask != 0) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
            const std::size_t candidate = i + bit / 2;
            if (std::memcmp(h + candidate, p, m * sizeof(char16_t)) == 0) return candidate;
            mask &= ~(std::uint32_t{3} << bit);
        }
        i += 16;
    }
    // Eight starts i .. i + 7 at a time; both loads stay inside the text while i + 7 <= end.
    while (i + 7 <= end) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, vFirst), _mm_cmpeq_epi16(b, vLast))));
        while (mask != 0) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
            const std::size_t candidate = i + bit / 2;
            if (std::memcmp(h + candidate, p, m * sizeof(char16_t)) == 0) return candidate;
            mask &= ~(3u << bit);
        }
        i += 8;
    }
#endif
    for (; i <= end; ++i) {
        if (h[i] == first && h[i + m - 1] == last && std::memcmp(h + i, p, m * sizeof(char16_t)) == 0) return i;
    }
    return npos;
}

// Exact last occurrence of needle in hay, or npos (an empty needle is found at the end), as
// std::u16string_view::rfind; candidates are filtered as in findUnits, from the end.
inline std::size_t rfindUnits(std::u16string_view hay, std::u16string_view needle) {
    constexpr std::size_t npos = std::u16string_view::npos;
    const std::size_t n = hay.size();
    const std::size_t m = needle.size();
    if (m > n) return npos;
    if (m == 0) return n;
    const char16_t* h = hay.data();
    const char16_t* p = needle.data();
    const char16_t first = p[0];
    const char16_t last = p[m - 1];
    std::size_t i = n - m + 1;  // the candidates not yet tried are the starts below i
#if defined(__SSE2__)
    const __m128i vFirst = _mm_set1_epi16(static_cast<short>(first));
    const __m128i vLast = _mm_set1_epi16(static_cast<short>(last));
    // Starts i - 8 .. i - 1 at a time, the latest first.
    while (i >= 8) {
        const std::size_t base = i - 8;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + base));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + base + m - 1));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, vFirst), _mm_cmpeq_epi16(b, vLast))));
        while (mask != 0) {
            const unsigned lane = static_cast<unsigned>(31 - __builtin_clz(mask)) / 2;
            const std::size_t candidate = base + lane;
            if (std::memcmp(h + candidate, p, m * sizeof(char16_t)) == 0) return candidate;
            mask &= ~(3u << (2 * lane));
        }
        i = base;
    }
#endif
    while (i > 0) {
        --i;
        if (h[i] == first && h[i + m - 1] == last && std::memcmp(h + i, p, m * sizeof(char16_t)) == 0) return i;
    }
    return npos;
}

// First position at or after `from` of the unit c in s, or npos; eight units at a time where
// SSE2 is available.
inline std::size_t findUnit(std::u16string_view s, char16_t c, std::size_t from = 0) {
    const std::size_t n = s.size();
    const char16_t* h = s.data();
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi16(static_cast<short>(c));
    while (i + 8 <= n) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(a, v)));
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
        i += 8;
    }
#endif
    for (; i < n; ++i)
        if (h[i] == c) return i;
    return std::u16string_view::npos;
}

// Last position before `end` of the unit c in s, or npos.
inline std::size_t findUnitBackward(std::u16string_view s, char16_t c, std::size_t end) {
    const char16_t* h = s.data();
    std::size_t i = std::min(end, s.size());
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi16(static_cast<short>(c));
    while (i >= 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i - 8));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(a, v)));
        if (mask != 0) return i - 8 + static_cast<std::size_t>(31 - __builtin_clz(mask)) / 2;
        i -= 8;
    }
#endif
    while (i > 0) {
        --i;
        if (h[i] == c) return i;
    }
    return std::u16string_view::npos;
}

// Number of units equal from a[0] and b[0] on, at most n; four units at a time.
inline std::size_t matchForward(const char16_t* a, const char16_t* b, std::size_t n) {
    std::size_t k = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    while (k + 4 <= n) {
        std::uint64_t x, y;
        std::memcpy(&x, a + k, 8);
        std::memcpy(&y, b + k, 8);
        if (x != y) return k + static_cast<std::size_t>(__builtin_ctzll(x ^ y)) / 16;
        k += 4;
    }
#endif
    while (k < n && a[k] == b[k]) ++k;
    return k;
}

// Number of units equal from a[-1] and b[-1] backwards, at most n; four units at a time.
inline std::size_t matchBackward(const char16_t* aEnd, const char16_t* bEnd, std::size_t n) {
    std::size_t k = 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    while (k + 4 <= n) {
        std::uint64_t x, y;
        std::memcpy(&x, aEnd - k - 4, 8);
        std::memcpy(&y, bEnd - k - 4, 8);
        if (x != y) return k + static_cast<std::size_t>(__builtin_clzll(x ^ y)) / 16;
        k += 4;
    }
#endif
    while (k < n && aEnd[-1 - static_cast<std::ptrdiff_t>(k)] == bEnd[-1 - static_cast<std::ptrdiff_t>(k)]) ++k;
    return k;
}

// findUnits with -1 for "not found" and a negative start read as 0.
inline Index find(std::u16string_view hay, std::u16string_view needle, Index from = 0) {
    if (from < 0) from = 0;
    const std::size_t at = findUnits(hay, needle, static_cast<std::size_t>(from));
    return at == std::u16string_view::npos ? -1 : static_cast<Index>(at);
}

// ---- Boundary classes of the semantic score ----
// They reproduce what ICU matches, case-insensitively and with anchors at every line, for
// "[^a-zA-Z0-9]", "\s", "[\r\n]", "\n\r?\n$" and "^\r?\n\r?\n" on UTF-16 text.

// ICU's line terminators for "^" and "$" with anchors at every line.
inline bool isLineTerminator(char16_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}
// "[^a-zA-Z0-9]" case-insensitively: case closure adds U+017F (long s) and U+212A (Kelvin).
inline bool isNonAlphaNumeric(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return false;
    return c != 0x017F && c != 0x212A;
}
// "\s": Unicode White_Space.
inline bool isRegexWhitespace(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}
inline bool isCrOrLf(char16_t c) { return c == u'\r' || c == u'\n'; }

// Whether "\n\r?\n" ends at `j` (exclusive) in s, i.e. s[j-1] == '\n' and the units before it
// are "\n" or "\n\r".
inline bool blankLineEndsAt(std::u16string_view s, std::size_t j) {
    if (j < 2 || s[j - 1] != u'\n') return false;
    if (s[j - 2] == u'\n') return true;
    return j >= 3 && s[j - 2] == u'\r' && s[j - 3] == u'\n';
}
// "$" with anchors at every line at position j of s (j == size is the end of the input).
// Every caller has s[j-1] == '\n', so the "between CR and LF" exception never applies.
inline bool lineEndAt(std::u16string_view s, std::size_t j) { return j == s.size() || isLineTerminator(s[j]); }
// Whether "\r?\n\r?\n" matches at position i of s.
inline bool blankLineStartsAt(std::u16string_view s, std::size_t i) {
    const std::size_t n = s.size();
    if (i < n && s[i] == u'\r') ++i;
    if (i >= n || s[i] != u'\n') return false;
    ++i;
    if (i < n && s[i] == u'\r') ++i;
    return i < n && s[i] == u'\n';
}
// "^" with anchors at every line at position i of s (i < size here), as ICU's search tries
// it: at the start, and after a line terminator except between a CR and its LF.
inline bool lineStartAt(std::u16string_view s, std::size_t i) {
    if (i == 0) return true;
    if (!isLineTerminator(s[i - 1])) return false;
    return !(s[i - 1] == u'\r' && i < s.size() && s[i] == u'\n');
}

// "\n\r?\n$" found anywhere in s. Every match ends just after a line feed.
inline bool hasBlankLineEnd(std::u16string_view s) {
    for (std::size_t q = findUnit(s, u'\n', 1); q != std::u16string_view::npos; q = findUnit(s, u'\n', q + 1))
        if (blankLineEndsAt(s, q + 1) && lineEndAt(s, q + 1)) return true;
    return false;
}
// "^\r?\n\r?\n" found anywhere in s. Every match starts at a line feed or at a carriage
// return just before one.
inline bool hasBlankLineStart(std::u16string_view s) {
    for (std::size_t q = findUnit(s, u'\n'); q != std::u16string_view::npos; q = findUnit(s, u'\n', q + 1)) {
        if (q >= 1 && s[q - 1] == u'\r' && lineStartAt(s, q - 1) && blankLineStartsAt(s, q - 1)) return true;
        if (q + 1 < s.size() && lineStartAt(s, q) && blankLineStartsAt(s, q)) return true;
    }
    return false;
}

// The score of a boundary between a text ending in c1 and one starting with c2, with the
// blank-line tests asked only when needed.
template <typename BlankEnd, typename BlankStart>
int boundaryScore(char16_t c1, char16_t c2, BlankEnd&& blankEndInOne, BlankStart&& blankStartInTwo) {
    const bool nonAlpha1 = isNonAlphaNumeric(c1);
    const bool nonAlpha2 = isNonAlphaNumeric(c2);
    const bool ws1 = nonAlpha1 && isRegexWhitespace(c1);
    const bool ws2 = nonAlpha2 && isRegexWhitespace(c2);
    const bool lb1 = ws1 && isCrOrLf(c1);
    const bool lb2 = ws2 && isCrOrLf(c2);
    const bool blank1 = lb1 && blankEndInOne();
    const bool blank2 = lb2 && blankStartInTwo();
    if (blank1 || blank2) return 5;
    if (lb1 || lb2) return 4;
    if (nonAlpha1 && !ws1 && ws2) return 3;
    if (ws1 || ws2) return 2;
    if (nonAlpha1 || nonAlpha2) return 1;
    return 0;
}

// diff_main with a resolved deadline.
Diffs diffMain(const DiffMatchPatch& dmp, std::u16string_view text1, std::u16string_view text2, bool checklines,
               double deadline);

// Seconds on the engine's clock (dispatch::Clock::monotonic()).
double clockNow();

}  // namespace zendle::dmp_detail
