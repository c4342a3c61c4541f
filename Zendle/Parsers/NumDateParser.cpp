/*
 * Turns number, month, weekday and year-month texts, written in Chinese, English words or ASCII
 * digits, into integers. intFromText tries Chinese numerals, then English words, then decimal
 * digits. parseNumDate splits its text at the first year separator and decides which side is the
 * year. Most readers return -1 for unreadable text, but intFromText returns 0 and monthFromName
 * returns 0 for no match.
 */
#include "Zendle/Parsers/NumDateParser.h"

#include <climits>
#include <optional>
#include <string>

#include "Zendle/Utils/String+.h"
#include "platform/foundation/Text.h"

namespace zendle {
namespace {

bool startsWith(std::u16string_view s, std::u16string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// An optional leading sign, then ASCII digits only; none for anything else or an overflow.
std::optional<int> decimalInt(std::u16string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (!s.empty() && (s[0] == u'+' || s[0] == u'-')) {
        negative = s[0] == u'-';
        i = 1;
    }
    // A lone sign or an empty text is no number.
    if (i >= s.size()) return std::nullopt;
    long long value = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
        // The bound is INT_MAX + 1, so "-2147483648" still fits after negation. Checking after
        // each digit keeps the long long from overflowing.
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

struct Word {
    std::u16string_view text;
    int value;
};

// Matched by prefix with the longest entry winning, so "fourteen" beats "four" and "twenty-five"
// reads as 20.
constexpr Word kEnglishNumbers[] = {
    {u"zero", 0},      {u"half", NumDateParser::halfValue},
    {u"one", 1},       {u"two", 2},
    {u"three", 3},     {u"four", 4},
    {u"five", 5},      {u"six", 6},
    {u"seven", 7},     {u"eight", 8},
    {u"nine", 9},      {u"ten", 10},
    {u"eleven", 11},   {u"twelve", 12},
    {u"thirteen", 13}, {u"fourteen", 14},
    {u"fifteen", 15},  {u"sixteen", 16},
    {u"seventeen", 17}, {u"eighteen", 18},
    {u"nineteen", 19}, {u"twenty", 20},
    {u"thirty", 30},   {u"fourty", 40},
};

// 1 is Sunday through 7 Saturday. "weekend" counts as 7 and "week" as 2.
constexpr Word kWeekdayPrefixes[] = {
    {u"su", 1}, {u"mo", 2}, {u"tu", 3}, {u"we", 4}, {u"th", 5},
    {u"fr", 6}, {u"sa", 7}, {u"weekend", 7}, {u"week", 2},
};

constexpr Word kMonthPrefixes[] = {
    {u"jan", 1}, {u"feb", 2}, {u"mar", 3}, {u"apr", 4}, {u"may", 5},  {u"jun", 6},
    {u"jul", 7}, {u"aug", 8}, {u"sep", 9}, {u"oct", 10}, {u"nov", 11}, {u"dec", 12},
};

// Only a single character counts. The year slot then holds an offset from -2 to 2, not a calendar
// year.
std::optional<int> relativeYear(std::u16string_view s) {
    if (s.size() != 1) return std::nullopt;
    switch (s[0]) {
        case u'前': return -2;
        case u'去': return -1;
        case u'今': return 0;
        case u'明': return 1;
        case u'后':
        case u'後': return 2;
        default: return std::nullopt;
    }
}

bool isYearSeparator(char16_t c) {
    return c == u'年' || c == u'-' || c == u'/' || c == u'\\' || c == u' ';
}

}  // namespace

// Text that is unreadable or empty after trimming gives 0, the same as a written zero.
int NumDateParser::intFromText(std::u16string_view text) {
    const std::u16string t = trimmed(text, false, false, false, false, true);
    if (const int v = cnNumFromText(t); v != -1) return v;
    if (const int v = enNumFromText(t); v != -1) return v;
    if (t.empty()) return 0;
    return decimalInt(t).value_or(0);
}

// In "明年3月" the split is at 年, "明" gives offset 1 and "3月" gives month 3, so the result is {1, 3}.
// The year may also come after the month; only 1900 to 2100 is read as a year.
std::pair<int, int> NumDateParser::parseNumDate(std::u16string_view text) {
    constexpr std::pair<int, int> unreadable{-1, -1};
    if (text.empty() || fnd::trimWhitespaceAndNewlines(text).empty()) return unreadable;
    std::size_t sep = 0;
    while (sep < text.size() && !isYearSeparator(text[sep])) ++sep;
    if (sep == text.size()) return unreadable;
    const std::u16string_view first = text.substr(0, sep);
    const std::u16string_view second = text.substr(sep + 1);

    int year = 0;
    std::u16string_view monthText;
    if (const auto rel = relativeYear(first)) {
        year = *rel;
        monthText = second;
    } else if (const int y = intFromText(first); y >= 1900 && y <= 2100) {
        year = y;
        monthText = second;
    } else if (const int y2 = intFromText(second); y2 >= 1900 && y2 <= 2100) {
        year = y2;
        monthText = first;
    } else {
        return unreadable;
    }
    const int month = monthFromText(monthText);
    if (month >= 1 && month <= 12) return {year, month};
    return unreadable;
}

int NumDateParser::monthFromText(std::u16string_view text) {
    // A trailing 月 reads the rest as a number without a range check here; parseNumDate checks 1 to
    // 12.
    if (!text.empty() && text.back() == u'月') return intFromText(text.substr(0, text.size() - 1));
    if (!text.empty()) {
        const char16_t last = text.back();
        // Drops one separator left at the end of the month side.
        if (last == u' ' || last == u'/' || last == u'\\' || last == u'-') text.remove_suffix(1);
    }
    if (const int m = monthFromName(text); m > 0) return m;
    // A Chinese numeral above 12 is rejected. 腊 reads as 12.
    if (const int m = cnNumFromText(text); m > 0) return m <= 12 ? m : -1;
    const auto d = decimalInt(text);
    return d && *d >= 1 && *d <= 12 ? *d : -1;
}

int NumDateParser::weekdayFromText(std::u16string_view text) {
    const std::u16string lower = fnd::lowercase(text);
    for (const auto& w : kWeekdayPrefixes) {
        if (!startsWith(lower, w.text)) continue;
        if (w.text == u"we" && startsWith(lower, u"wee")) continue;
        return w.value;
    }
    // Adding 1 and wrapping 8 to 1 makes 日 or 天 (7) Sunday and 一 Monday. Digits follow the same
    // rule: 0 and 7 give 1, and 1 gives 2. A non-digit gives -1 + 1 = 0.
    if (const int c = cnCharValue(text); c >= 0) return c + 1 == 8 ? 1 : c + 1;
    const int d = decimalInt(text).value_or(-1);
    return d + 1 == 8 ? 1 : d + 1;
}

// 二零 and 二一 add the rest to 2000 or 2100, so 二零五 gives 2005.
int NumDateParser::cnNumFromText(std::u16string_view t) {
    const std::size_t n = t.size();
    if (n == 0) return -1;
    if (n == 1) return cnCharValue(t);
    for (const auto& [prefix, century] : {std::pair{std::u16string_view(u"二零"), 2000},
                                          std::pair{std::u16string_view(u"二一"), 2100}}) {
        if (startsWith(t, prefix)) {
            const int r = cnNumFromText(t.substr(2));
            return r == -1 ? -1 : century + r;
        }
    }
    // 十 counts as 1 in front and 0 behind: 十五 gives 15 and 二十 gives 20. A 刻 counts quarter hours,
    // so 三刻 gives 45 and 四刻 gives -1.
    if (n == 2) {
        int a = cnCharValue(t.substr(0, 1));
        if (a == -1) return -1;
        if (a == 10) a = 1;
        if (t[1] == u'刻') return a <= 3 ? a * 15 : -1;
        int b = cnCharValue(t.substr(1, 1));
        if (b == -1) return -1;
        if (b == 10) b = 0;
        return 10 * a + b;
    }
    // The middle character is skipped, so 二十五 gives 25.
    if (n == 3) {
        const int a = cnCharValue(t.substr(0, 1));
        int c = cnCharValue(t.substr(2, 1));
        if (a == -1 || c == -1) return -1;
        if (c == 10) c = 0;
        return 10 * a + c;
    }
    return -1;
}

// Reads only the first character.
int NumDateParser::cnCharValue(std::u16string_view text) {
    if (text.empty()) return -1;
    switch (text[0]) {
        case u'零': return 0;
        case u'一': case u'幺': case u'正': case u'元': return 1;
        case u'二': case u'貳': case u'兩': case u'倆': case u'两': case u'俩': return 2;
        case u'三': case u'仨': case u'弎': return 3;
        case u'四': return 4;
        case u'五': return 5;
        case u'六': case u'末': return 6;
        case u'七': case u'日': case u'天': return 7;
        case u'八': return 8;
        case u'九': return 9;
        case u'十': return 10;
        case u'半': return halfValue;
        case u'腊': case u'臘': case u'蜡': return 12;
        default: return -1;
    }
}

int NumDateParser::enNumFromText(std::u16string_view text) {
    const std::u16string lower = fnd::lowercase(text);
    // "a" counts as one, as in "a week". A word no entry begins gives -1.
    if (lower == u"a") return 1;
    int best = -1;
    std::size_t bestLength = 0;
    for (const auto& w : kEnglishNumbers) {
        if (w.text.size() > bestLength && startsWith(lower, w.text)) {
            best = w.value;
            bestLength = w.text.size();
        }
    }
    return best;
}

// 0 when no three-letter month prefix starts the text.
int NumDateParser::monthFromName(std::u16string_view text) {
    const std::u16string lower = fnd::lowercase(text);
    for (const auto& m : kMonthPrefixes)
        if (startsWith(lower, m.text)) return m.value;
    return 0;
}

}  // namespace zendle
