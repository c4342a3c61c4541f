// UTF-16 text helpers on ICU: conversions, grapheme clusters, sets, case, search, numbers.
#include "platform/foundation/Text.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <unicode/brkiter.h>
#include <unicode/casemap.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include "platform/foundation/Bundle.h"

namespace fnd {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// ICU rejects null pointers even with a zero length; an empty view may carry one.
const char16_t* ptr(std::u16string_view v) { return v.data() ? v.data() : u""; }

// High surrogates are D800-DBFF and low ones DC00-DFFF; a pair is a high unit directly followed by
// a low one.
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The scalar starting at s[i] (U+FFFD for a lone surrogate) and its length in code units.
char32_t scalarAt(std::u16string_view s, std::size_t i, std::size_t& units) {
    // Requires i < s.size(). Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600 with units 2; a high surrogate at the end or before a non-low unit is one unit of
    // U+FFFD.
    const char16_t c = s[i];
    if (isHighSurrogate(c) && i + 1 < s.size() && isLowSurrogate(s[i + 1])) {
        units = 2;
        return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
    }
    units = 1;
    return (isHighSurrogate(c) || isLowSurrogate(c)) ? kReplacement : c;
}

// The scalar ending just before s[end] and its length in code units.
char32_t scalarBefore(std::u16string_view s, std::size_t end, std::size_t& units) {
    // Mirror of scalarAt reading backwards; requires end >= 1, and a low surrogate without a high
    // one before it is one unit of U+FFFD.
    const char16_t c = s[end - 1];
    if (isLowSurrogate(c) && end >= 2 && isHighSurrogate(s[end - 2])) {
        units = 2;
        return 0x10000 + ((char32_t(s[end - 2]) - 0xD800) << 10) + (char32_t(c) - 0xDC00);
    }
    units = 1;
    return (isHighSurrogate(c) || isLowSurrogate(c)) ? kReplacement : c;
}

void appendScalar(std::u16string& out, char32_t cp) {
    // Values past U+10FFFF and surrogate code points have no UTF-16 form and become U+FFFD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        out.push_back(kReplacement);
    } else if (cp >= 0x10000) {
        // Example: 0x1F600 - 0x10000 = 0xF600; its top ten bits 0x3D give D83D and its low ten
        // bits 0x200 give DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

void appendUtf8(std::string& out, char32_t cp) {
    // Expects a scalar from scalarAt or decodeUtf8, neither of which hands over a surrogate.
    // Example: U+00E9 is below 0x800, so it becomes 0xC0|3 = 0xC3 then 0x80|0x29 = 0xA9.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at bytes[i]. Returns the scalar, or U+FFFD for the maximal
// ill-formed subpart (which is then consumed as a whole, as ICU and WHATWG do). `valid`
// tells which of the two it was.
char32_t decodeUtf8(std::string_view bytes, std::size_t& i, bool& valid) {
    // Requires i < bytes.size(); i always advances by at least one, so callers' loops end.
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    valid = false;
    if (b0 < 0x80) {
        ++i;
        valid = true;
        return b0;
    }
    int need = 0;
    char32_t cp = 0;
    unsigned lo = 0x80, hi = 0xBF;
    // Lead bytes C0 and C1 could only start overlong two-byte forms and fall to the invalid
    // branch.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        // Narrowing the second byte's range rejects overlong forms (E0 then 80-9F, F0 then 80-8F),
        // surrogates (ED then A0-BF) and values past U+10FFFF (F4 then 90-BF).
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    } else {
        ++i;
        return kReplacement;
    }
    ++i;
    for (int k = 0; k < need; ++k) {
        // On a truncated or broken sequence i stays on the offending byte, so the valid prefix
        // becomes one U+FFFD and that byte is decoded afresh: E2 82 followed by 'A' gives U+FFFD
        // then 'A'.
        if (i >= bytes.size()) return kReplacement;
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < lo || b > hi) return kReplacement;
        cp = (cp << 6) | (b & 0x3F);
        ++i;
        // Only the first continuation byte has the narrowed range; later ones take the full 80-BF.
        lo = 0x80;
        hi = 0xBF;
    }
    valid = true;
    return cp;
}

// ---- Grapheme clusters -------------------------------------------------------------

// One character break iterator per thread, lent to one walker at a time (a nested walker
// makes its own). Creating an ICU break iterator costs far more than a walk over a note.
thread_local std::unique_ptr<icu::BreakIterator> tlsCharacterIterator;

// Takes the thread's cached iterator and leaves the slot empty, so a nested walker creates its
// own; null when ICU cannot create one.
std::unique_ptr<icu::BreakIterator> borrowCharacterIterator() {
    if (tlsCharacterIterator) return std::move(tlsCharacterIterator);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return nullptr;
    return it;
}

// Code units of grapheme break class Other that are not pictographic (plus the ASCII
// controls, which break on both sides): ASCII, CJK ideographs (main block and extension A),
// the ideographic comma and full stop, and the fullwidth ASCII forms. Between two of them
// the boundary rules only ever join CR LF, whatever comes before.
bool isSimpleUnit(char16_t c) {
    // The test is on single code units, so a surrogate is never simple and always goes through
    // ICU.
    return c < 0x80 || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == 0x3001 ||
           c == 0x3002 || (c >= 0xFF01 && c <= 0xFF5E);
}

// Walks the cluster boundaries of a text from its start. Runs of simple units are walked
// without ICU; every other step asks ICU's iterator for the boundary following the current
// one (always a true boundary, so the answer is the one a walk from the start gives).
class GraphemeWalker {
public:
    explicit GraphemeWalker(std::u16string_view s) : s_(s) {}
    GraphemeWalker(const GraphemeWalker&) = delete;
    GraphemeWalker& operator=(const GraphemeWalker&) = delete;
    // The iterator returns to the thread's slot only if that slot is still empty; when a nested
    // walker has already refilled it, this one is freed.
    ~GraphemeWalker() {
        if (iter_) {
            utext_close(&text_);
            if (!tlsCharacterIterator) tlsCharacterIterator = std::move(iter_);
        }
    }

    std::size_t position() const { return pos_; }

    // Advances to the next boundary; false at the end of the text.
    bool next() {
        const std::size_t n = s_.size();
        if (pos_ >= n) return false;
        const char16_t c = s_[pos_];
        // The next unit must be simple too, because a non-simple follower such as a combining mark
        // can join the current unit; "e" before U+0301 therefore goes to ICU.
        if (isSimpleUnit(c) && (pos_ + 1 == n || isSimpleUnit(s_[pos_ + 1]))) {
            // CR LF is the one pair the fast path keeps together, moving two units.
            pos_ += (c == u'\r' && pos_ + 1 < n && s_[pos_ + 1] == u'\n') ? 2 : 1;
            return true;
        }
        // Without an iterator each scalar is its own cluster, so a surrogate pair still moves two
        // units at once.
        if (!ensureIterator()) {  // no ICU data: fall back to scalars
            std::size_t units = 1;
            scalarAt(s_, pos_, units);
            pos_ += units;
            return true;
        }
        // Stepping on from where ICU already stands is cheaper than seeking.
        const int32_t b = iterAt_ == pos_ ? iter_->next() : iter_->following(static_cast<int32_t>(pos_));
        // DONE or a value past the text clamps to the end, so the following call returns false.
        pos_ = (b == icu::BreakIterator::DONE || static_cast<std::size_t>(b) > n) ? n : static_cast<std::size_t>(b);
        // After a fast-path step pos_ moves on alone and no longer equals iterAt_, so the next ICU
        // step seeks with following() from pos_, which is always a boundary.
        iterAt_ = pos_;
        return true;
    }

private:
    // Attached lazily, so a text of simple units never touches ICU; failed_ keeps a failure from
    // being retried on every later step.
    bool ensureIterator() {
        if (iter_) return true;
        if (failed_) return false;
        iter_ = borrowCharacterIterator();
        UErrorCode status = U_ZERO_ERROR;
        if (iter_) {
            // The UText aliases s_ without copying, so the viewed text must outlive the walker; s_
            // is non-empty here because next() calls this only before the end.
            utext_openUChars(&text_, s_.data(), static_cast<int64_t>(s_.size()), &status);
            if (U_SUCCESS(status)) iter_->setText(&text_, status);
        }
        if (!iter_ || U_FAILURE(status)) {
            if (iter_) {
                utext_close(&text_);
                iter_.reset();
            }
            failed_ = true;
            return false;
        }
        return true;
    }

    std::u16string_view s_;
    std::size_t pos_ = 0;
    std::unique_ptr<icu::BreakIterator> iter_;
    // Starts at a position pos_ never takes, so the first ICU step seeks with following().
    std::size_t iterAt_ = static_cast<std::size_t>(-1);  // where ICU's iterator stands
    UText text_ = UTEXT_INITIALIZER;
    bool failed_ = false;
};

// ---- Sets ----------------------------------------------------------------------------

bool isSpaceSeparatorOrTab(char32_t c) {
    // Tab plus the Unicode space separators (category Zs); line breaks are left to isNewline.
    if (c == 0x09 || c == 0x20 || c == 0xA0) return true;
    if (c < 0x1680) return false;
    return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

template <typename Pred>
std::u16string trimBy(std::u16string_view s, Pred pred) {
    // Scalars are stripped from the front, then from the back, stopping where the ends meet, so a
    // text made only of matching scalars gives an empty result.
    std::size_t start = 0, end = s.size(), units = 1;
    while (start < end && pred(scalarAt(s, start, units))) start += units;
    while (end > start && pred(scalarBefore(s, end, units))) end -= units;
    return std::u16string(s.substr(start, end - start));
}

// ---- Case ----------------------------------------------------------------------------

template <typename Fn>
std::u16string mapCase(std::u16string_view s, Fn fn) {
    if (s.empty()) return {};
    // Starts with 16 spare units; on U_BUFFER_OVERFLOW_ERROR ICU reports the needed length and a
    // single retry uses exactly that. Any other failure returns the text unchanged, and an empty
    // text returns before fn is called.
    std::u16string out(s.size() + 16, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t len = fn(out.data(), static_cast<int32_t>(out.size()), status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(len), u'\0');
        status = U_ZERO_ERROR;
        len = fn(out.data(), static_cast<int32_t>(out.size()), status);
    }
    if (U_FAILURE(status)) return std::u16string(s);
    out.resize(static_cast<std::size_t>(len));
    return out;
}

// ---- Line terminators ----------------------------------------------------------------

bool isLineTerminator(char16_t c) {
    // Narrower than isNewline: VT and FF do not end lines here.
    return c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The end (past its terminator) of the line holding the code unit at idx.
std::size_t lineEndFrom(std::u16string_view s, std::size_t idx) {
    std::size_t k = idx;
    while (k < s.size() && !isLineTerminator(s[k])) ++k;
    // A last line without a terminator ends at the text end; CR LF counts as one two-unit
    // terminator.
    if (k == s.size()) return k;
    if (s[k] == u'\r' && k + 1 < s.size() && s[k + 1] == u'\n') return k + 2;
    return k + 1;
}

// ---- Numbers -------------------------------------------------------------------------

locale_t cNumericLocale() {
    // Built once and kept for the process; null if newlocale fails, which parseDouble checks.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// ---- Transforms ----------------------------------------------------------------------

// ICU transliterators are not thread-safe and slow to build: one cache per thread, which
// also remembers the ids that failed.
icu::Transliterator* transliteratorFor(const std::string& id) {
    // Ids that fail are cached as null so they are not rebuilt on each call; each thread keeps its
    // own instances.
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::Transliterator>> cache;
    auto it = cache.find(id);
    if (it != cache.end()) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, parseError, status));
    if (U_FAILURE(status)) t.reset();
    return cache.emplace(id, std::move(t)).first->second.get();
}

// The standard Base64 alphabet: index 62 is '+' and 63 is '/'.
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

// Prints as "{location, length}", e.g. "{3, 2}".
std::string toString(const Range& r) {
    return "{" + std::to_string(r.location) + ", " + std::to_string(r.length) + "}";
}

// ---- Conversions ---------------------------------------------------------------------

std::u16string u16(std::string_view utf8) {
    // One unit per byte is an upper bound, since no sequence yields more UTF-16 units than it has
    // bytes.
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    bool valid = false;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // ASCII bytes copy straight through; everything else is decoded, with ill-formed bytes
        // becoming U+FFFD, so any byte string converts.
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        appendScalar(out, decodeUtf8(utf8, i, valid));
    }
    return out;
}

std::string u8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    std::size_t i = 0, units = 1;
    while (i < utf16.size()) {
        if (utf16[i] < 0x80) {
            out.push_back(static_cast<char>(utf16[i]));
            ++i;
            continue;
        }
        // Lone surrogates arrive from scalarAt as U+FFFD and are written in its three-byte form,
        // so the output is always valid UTF-8.
        appendUtf8(out, scalarAt(utf16, i, units));
        i += units;
    }
    return out;
}

// Stops at the first ill-formed sequence; an empty text counts as valid.
bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    bool valid = false;
    while (i < bytes.size()) {
        decodeUtf8(bytes, i, valid);
        if (!valid) return false;
    }
    return true;
}

// One entry per scalar, a lone surrogate giving U+FFFD.
std::vector<char32_t> scalars(std::u16string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    std::size_t i = 0, units = 1;
    while (i < s.size()) {
        out.push_back(scalarAt(s, i, units));
        i += units;
    }
    return out;
}

std::u16string fromScalars(const std::vector<char32_t>& cps) {
    std::u16string out;
    out.reserve(cps.size());
    for (char32_t cp : cps) appendScalar(out, cp);
    return out;
}

std::u16string fromScalar(char32_t cp) {
    std::u16string out;
    appendScalar(out, cp);
    return out;
}

// ---- Grapheme clusters ---------------------------------------------------------------

std::vector<std::size_t> graphemeBoundaries(std::u16string_view s) {
    // Starts with 0 and, for a non-empty text, ends with s.size(); an empty text gives just {0}.
    std::vector<std::size_t> out{0};
    GraphemeWalker w(s);
    while (w.next()) out.push_back(w.position());
    return out;
}

std::size_t graphemeCount(std::u16string_view s) {
    std::size_t count = 0;
    GraphemeWalker w(s);
    while (w.next()) ++count;
    return count;
}

std::vector<std::u16string> graphemes(std::u16string_view s) {
    std::vector<std::u16string> out;
    GraphemeWalker w(s);
    std::size_t last = 0;
    while (w.next()) {
        out.emplace_back(s.substr(last, w.position() - last));
        last = w.position();
    }
    return out;
}

// With n past the cluster count the whole text comes back; n = 0 gives an empty text.
std::u16string graphemePrefix(std::u16string_view s, std::size_t n) {
    GraphemeWalker w(s);
    for (std::size_t k = 0; k < n && w.next(); ++k) {
    }
    return std::u16string(s.substr(0, w.position()));
}

std::u16string graphemeDropFirst(std::u16string_view s, std::size_t n) {
    GraphemeWalker w(s);
    for (std::size_t k = 0; k < n && w.next(); ++k) {
    }
    return std::u16string(s.substr(w.position()));
}

// An index equal to the cluster count gives s.size(); a larger one gives nullopt. With "ab", index
// 2 gives 2 and index 3 nullopt.
std::optional<std::size_t> graphemeOffset(std::u16string_view s, std::size_t index) {
    GraphemeWalker w(s);
    for (std::size_t k = 0; k < index; ++k) {
        if (!w.next()) return std::nullopt;
    }
    return w.position();
}

// ---- Sets ----------------------------------------------------------------------------

bool isNewline(char32_t c) {
    // LF, VT, FF and CR, plus NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR.
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isWhitespace(char32_t c) { return isSpaceSeparatorOrTab(c); }

bool isWhitespaceOrNewline(char32_t c) { return isSpaceSeparatorOrTab(c) || isNewline(c); }

// Decimal digits of any script count (category Nd); the ASCII test spares the ICU lookup.
bool isDecimalDigit(char32_t c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}

std::u16string trimWhitespaceAndNewlines(std::u16string_view s) { return trimBy(s, isWhitespaceOrNewline); }

std::u16string trimNewlines(std::u16string_view s) { return trimBy(s, isNewline); }

// Each newline unit splits by itself, so CR LF leaves an empty piece: "a\r\nb" gives "a", "", "b".
// An empty text gives one empty piece.
std::vector<std::u16string> splitNewlines(std::u16string_view s) {
    std::vector<std::u16string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Every newline is a single BMP code unit.
        if (isNewline(s[i])) {
            out.emplace_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    out.emplace_back(s.substr(start));
    return out;
}

// ---- Case ----------------------------------------------------------------------------

std::u16string lowercase(std::u16string_view s) {
    return mapCase(s, [&](char16_t* dest, int32_t cap, UErrorCode& status) {
        return u_strToLower(dest, cap, ptr(s), static_cast<int32_t>(s.size()), "", &status);
    });
}

std::u16string uppercase(std::u16string_view s) {
    return mapCase(s, [&](char16_t* dest, int32_t cap, UErrorCode& status) {
        return u_strToUpper(dest, cap, ptr(s), static_cast<int32_t>(s.size()), "", &status);
    });
}

std::u16string capitalized(std::u16string_view s) {
    // Words are runs between white space and newlines; each is title-cased as a whole
    // (its first cased letter upper or title case, the rest lower case).
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0, units = 1;
    while (i < s.size()) {
        std::size_t start = i;
        while (i < s.size() && isWhitespaceOrNewline(scalarAt(s, i, units))) i += units;
        // The run of white space and newlines is copied unchanged; only the word after it is
        // case-mapped.
        out.append(s.substr(start, i - start));
        start = i;
        while (i < s.size() && !isWhitespaceOrNewline(scalarAt(s, i, units))) i += units;
        const std::u16string_view word = s.substr(start, i - start);
        // At the text end the word can be empty; mapCase then returns before toTitle is called.
        out += mapCase(word, [&](char16_t* dest, int32_t cap, UErrorCode& status) {
            return icu::CaseMap::toTitle("", U_TITLECASE_WHOLE_STRING, nullptr, word.data(),
                                         static_cast<int32_t>(word.size()), dest, cap, nullptr, status);
        });
    }
    return out;
}

int caseInsensitiveCompare(std::u16string_view a, std::u16string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    // Full case folding with code point order, so a supplementary character sorts after every BMP
    // character; on failure the ordinal order decides.
    const int32_t r = u_strCaseCompare(ptr(a), static_cast<int32_t>(a.size()), ptr(b),
                                       static_cast<int32_t>(b.size()),
                                       U_FOLD_CASE_DEFAULT | U_COMPARE_CODE_POINT_ORDER, &status);
    if (U_FAILURE(status)) return ordinalCompare(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int ordinalCompare(std::u16string_view a, std::u16string_view b) {
    // The true flag compares by code point rather than by UTF-16 unit; the result is reduced to
    // -1, 0 or 1.
    const int32_t r = u_strCompare(ptr(a), static_cast<int32_t>(a.size()), ptr(b),
                                   static_cast<int32_t>(b.size()), true);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int localizedCompare(std::u16string_view a, std::u16string_view b) {
    // Collators are kept per thread and per locale identifier.
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::Collator>> collators;
    std::string id = Locale::current().identifier();
    auto it = collators.find(id);
    if (it == collators.end()) {
        std::string icuId = id;
        // Identifiers use '-' where ICU expects '_', so "en-US" becomes "en_US". A collator that
        // cannot be created is cached as null and leads to ordinal comparison.
        std::replace(icuId.begin(), icuId.end(), '-', '_');
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale(icuId.c_str()), status));
        if (U_FAILURE(status)) c.reset();
        it = collators.emplace(id, std::move(c)).first;
    }
    if (!it->second) return ordinalCompare(a, b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = it->second->compare(ptr(a), static_cast<int32_t>(a.size()), ptr(b),
                                                   static_cast<int32_t>(b.size()), status);
    if (U_FAILURE(status)) return ordinalCompare(a, b);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

// ---- Literal search ------------------------------------------------------------------

Range find(std::u16string_view s, std::u16string_view needle, std::size_t from) {
    // An empty needle or a start past the text end finds nothing; the range is in code units.
    if (needle.empty() || from > s.size()) return {NotFound, 0};
    const std::size_t at = s.find(needle, from);
    if (at == std::u16string_view::npos) return {NotFound, 0};
    return {static_cast<Index>(at), static_cast<Index>(needle.size())};
}

Range findBackward(std::u16string_view s, std::u16string_view needle) {
    if (needle.empty()) return {NotFound, 0};
    const std::size_t at = s.rfind(needle);
    if (at == std::u16string_view::npos) return {NotFound, 0};
    return {static_cast<Index>(at), static_cast<Index>(needle.size())};
}

bool contains(std::u16string_view s, std::u16string_view needle) {
    return s.find(needle) != std::u16string_view::npos;
}

bool hasPrefix(std::u16string_view s, std::u16string_view prefix) { return s.starts_with(prefix); }

bool hasSuffix(std::u16string_view s, std::u16string_view suffix) { return s.ends_with(suffix); }

// Matches are replaced left to right without overlap: target "aa" in "aaa" replaces only the first
// two units. An empty target returns the text unchanged.
std::u16string replaceAll(std::u16string_view s, std::u16string_view target, std::u16string_view replacement) {
    if (target.empty()) return std::u16string(s);
    std::u16string out;
    out.reserve(s.size());
    std::size_t last = 0;
    for (std::size_t at = s.find(target); at != std::u16string_view::npos; at = s.find(target, last)) {
        out.append(s.substr(last, at - last));
        out.append(replacement);
        last = at + target.size();
    }
    out.append(s.substr(last));
    return out;
}

// Adjacent separators give empty pieces: "a,,b" split by "," is "a", "", "b"; an empty text gives
// one empty piece.
std::vector<std::u16string> split(std::u16string_view s, std::u16string_view separator) {
    if (separator.empty()) return {std::u16string(s)};
    std::vector<std::u16string> out;
    std::size_t last = 0;
    for (std::size_t at = s.find(separator); at != std::u16string_view::npos; at = s.find(separator, last)) {
        out.emplace_back(s.substr(last, at - last));
        last = at + separator.size();
    }
    out.emplace_back(s.substr(last));
    return out;
}

std::u16string join(const std::vector<std::u16string>& pieces, std::u16string_view separator) {
    std::u16string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i) out.append(separator);
        out.append(pieces[i]);
    }
    return out;
}

Range lineRange(std::u16string_view s, Range r) {
    const auto n = static_cast<Index>(s.size());
    // The range must lie inside the text; comparing with n - location avoids computing an
    // overflowing end.
    if (r.location < 0 || r.length < 0 || r.location > n || r.length > n - r.location) return {NotFound, 0};
    const auto loc = static_cast<std::size_t>(r.location);

    // Start: just past the terminator before the line holding `loc`. The LF of a CR LF
    // belongs to the line its CR ends.
    std::size_t start = loc;
    // Example "ab\r\ncd" with {3, 0}: unit 3 is the LF of a CR LF, so start moves to the CR at 2
    // and then back to 0; the end is just past the LF, giving {0, 4}.
    if (start > 0 && start < s.size() && s[start] == u'\n' && s[start - 1] == u'\r') --start;
    while (start > 0 && !isLineTerminator(s[start - 1])) --start;

    std::size_t end;
    if (r.length > 0) {
        // With a length, the line of the range's last unit decides the end, so a range ending just
        // after a terminator does not pull in the next line.
        end = lineEndFrom(s, static_cast<std::size_t>(r.end()) - 1);
    } else {
        // An empty range at the text end gives an empty line there: in "ab\n", {3, 0} gives {3,
        // 0}.
        end = loc < s.size() ? lineEndFrom(s, loc) : s.size();
    }
    return {static_cast<Index>(start), static_cast<Index>(end - start)};
}

// ---- Numbers -------------------------------------------------------------------------

std::string formatDouble(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";

    // Shortest round-trip digits and exponent, laid out like a repr: positional for
    // exponents -4 ... 15, else d.ddde±XX.
    char buf[64];
    // Shortest round-trip digits; 123.0 gives "1.23e+02", from which the digits "123" and exponent
    // 2 are taken.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    std::string sign;
    if (!sci.empty() && sci[0] == '-') {
        sign = "-";
        sci.remove_prefix(1);
    }
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos)) {
        if (c != '.') digits.push_back(c);
    }
    int exp = 0;
    // from_chars rejects a leading '+', so it is skipped.
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp);

    std::string out = sign;
    // Examples: 1e16 prints "1e+16", 1.5e-5 prints "1.5e-05", 100.0 prints "100.0" (digit "1"
    // padded to three places), 0.001 prints "0.001".
    if (exp < -4 || exp >= 16) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += exp < 0 ? "e-" : "e+";
        const int mag = exp < 0 ? -exp : exp;
        if (mag < 10) out += '0';
        out += std::to_string(mag);
    } else if (exp >= 0) {
        const auto intLen = static_cast<std::size_t>(exp) + 1;
        if (digits.size() <= intLen) {
            out += digits;
            out.append(intLen - digits.size(), '0');
            out += ".0";
        } else {
            out.append(digits, 0, intLen);
            out += '.';
            out.append(digits, intLen);
        }
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(-exp - 1), '0');
        out += digits;
    }
    return out;
}

std::optional<std::int64_t> parseInt(std::string_view s) {
    // from_chars takes no '+', so one is removed here; "+" and "+-5" are refused, as are empty
    // text, trailing characters and values outside int64.
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        if (s.empty() || s[0] < '0' || s[0] > '9') return std::nullopt;
    }
    std::int64_t v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> parseDouble(std::string_view s) {
    // Same '+' handling; from_chars skips no white space, so " 1" fails, while "inf" and "nan" are
    // accepted.
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        if (s.empty() || s[0] == '+' || s[0] == '-') return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (res.ptr != s.data() + s.size()) return std::nullopt;
    // from_chars leaves v untouched on overflow, so strtod_l computes the value instead: "1e999"
    // gives infinity.
    if (res.ec == std::errc::result_out_of_range) {
        // Well-formed but beyond the double range: what strtod gives (±inf, or a tiny or
        // zero value), read in the C locale.
        const std::string copy(s);
        locale_t loc = cNumericLocale();
        if (!loc) return std::nullopt;
        return strtod_l(copy.c_str(), nullptr, loc);
    }
    if (res.ec != std::errc()) return std::nullopt;
    return v;
}

// ---- Transliteration -----------------------------------------------------------------

std::optional<std::u16string> transliterate(std::u16string_view s, const std::string& transformId) {
    icu::Transliterator* t = transliteratorFor(transformId);
    // A transform id ICU cannot build gives nullopt.
    if (!t) return std::nullopt;
    icu::UnicodeString text(ptr(s), static_cast<int32_t>(s.size()));
    t->transliterate(text);
    return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

std::optional<std::u16string> toLatin(std::u16string_view s) { return transliterate(s, "Any-Latin"); }

std::optional<std::u16string> stripCombiningMarks(std::u16string_view s) {
    // Decomposes, removes nonspacing marks, then recomposes, so "é" becomes "e".
    return transliterate(s, "NFD; [:Nonspacing Mark:] Remove; NFC");
}

// ---- Base64 --------------------------------------------------------------------------

std::string base64Encode(std::string_view bytes) {
    std::string out;
    // Every full or partial group of three bytes gives four characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16) |
                                (std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                                std::uint32_t(static_cast<unsigned char>(bytes[i + 2]));
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += kBase64Alphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // One trailing byte gives two characters and "==", two give three characters and "=".
    if (rest > 0) {
        std::uint32_t v = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) v |= std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    // The length must be a multiple of four; white space and line breaks are refused.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int vals[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            // '=' is allowed only in the last quartet and only in its third and fourth places; a
            // data character after it fails the decode.
            if (c == '=' && last && k >= 2) {
                ++pad;
                vals[k] = 0;
                continue;
            }
            if (pad > 0) return std::nullopt;  // data after padding
            vals[k] = base64Value(c);
            if (vals[k] < 0) return std::nullopt;
        }
        const std::uint32_t v = (std::uint32_t(vals[0]) << 18) | (std::uint32_t(vals[1]) << 12) |
                                (std::uint32_t(vals[2]) << 6) | std::uint32_t(vals[3]);
        out += static_cast<char>((v >> 16) & 0xFF);
        // Each '=' drops one output byte: a quartet with two gives 1 byte, with one gives 2, a
        // full quartet 3.
        if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(v & 0xFF);
    }
    return out;
}

}  // namespace fnd
