// Readers of the numbers, number words, Chinese numerals, weekday and month words, and typed
// year-and-month texts that the phrase parsers and the search bar capture. Every reader is a
// pure function of its text (no state, no regular expressions, no locale look-ups) and may run
// on any thread. An unreadable text ends in the reader's sentinel value, named with each.
#pragma once

#include <string_view>
#include <utility>

namespace zendle {

class NumDateParser {
public:
    // The value that "half" and 半 read as; the phrase parsers give it its meaning.
    static constexpr int halfValue = -30;

    // A number in Chinese numerals, English words or decimal digits (tried in that order) in the
    // text trimmed of blanks and special characters. Unreadable: 0.
    static int intFromText(std::u16string_view text);
    // A typed year, or a year and a month, as (year, month): the year 1900...2100, or a relative
    // year −2...2 (前 −2, 去 −1, 今 0, 明 1, 后/後 2); the month 1...12. Unreadable: (−1, −1).
    static std::pair<int, int> parseNumDate(std::u16string_view text);
    // Month 1...12 from a name, a numeral or digits. A text ending in 月 answers intFromText of
    // the rest without a range check. Unreadable: −1.
    static int monthFromText(std::u16string_view text);
    // Weekday 1 = Sunday ... 7 = Saturday from an English prefix, a Chinese character or a digit
    // (1 = Monday ... 7 = Sunday). Unreadable: 0.
    static int weekdayFromText(std::u16string_view text);
    // A Chinese numeral of one to three characters (十五, 二十五, 三刻), or a year written with
    // 二零/二一 and digits in characters (二零二三). Unreadable: −1.
    static int cnNumFromText(std::u16string_view text);
    // The value of the first character (零...十, their variants, 半 as halfValue, 腊 as 12,
    // 末 as 6, 日 and 天 as 7). Unreadable: −1.
    static int cnCharValue(std::u16string_view text);
    // The English number word (zero ... twenty, thirty, fourty, half) that begins the text, the
    // longest when several do; "a" only as the whole text. Unreadable: −1.
    static int enNumFromText(std::u16string_view text);
    // The month of an English month-name prefix ("jan" ... "dec"). Unreadable: 0.
    static int monthFromName(std::u16string_view text);
};

}  // namespace zendle
