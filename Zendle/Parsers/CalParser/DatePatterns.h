// The regular expressions of the date phrase parser and the numeric date reader, joined from the
// event phrase pieces (EventPatterns) and a few texts of their own. Groups are read by number;
// each accessor names the groups its readers use. Built once on first use, thread-safe,
// case-insensitive with anchors at lines; null (reported) when a text does not compile.
#pragma once

#include <string>

#include "Zendle/Parsers/CalParser/EventPatterns.h"

namespace zendle {

class DatePatterns {
public:
    using RegexPtr = EventPatterns::RegexPtr;

    static const std::u16string& startEndSuffixPiece();
    static const std::u16string& listJoinerPiece();
    static const std::u16string& listOrRangeJoinerPiece();

    // 3 English word; 4 Chinese phrase; 6 interval word; 8 day; 9 week; 10 月; 11 年; 12 初; 13 底/末.
    static const RegexPtr& repeatFrequencyRegex();
    // 2 every-word; 3 other-word; 5 ordinal or count; 6 unit word.
    static const RegexPtr& repeatEveryRegex();
    // 15 the first day of a day-of-month list.
    static const RegexPtr& andListRegex();
    // 3 the this/next word; 18 the first day of a day-of-month list.
    static const RegexPtr& rangeListRegex();
    // 3 the range word before the item; 5 the weekday token.
    static const RegexPtr& weekdayItemRegex();
    // 3 the range word before the item; 4 the day number.
    static const RegexPtr& dayItemRegex();
    // 2 range word; 22 year-month-day took part; 39 day-month-year took part;
    // month 5 / 28 / 46, day 11 / 34 / 40, year 18 / 23 / 53 (month-day-year / y-m-d / d-m-y).
    static const RegexPtr& numericDateRegex();
    // 2 lead date word; 3 range word; 4 this/next word.
    static const RegexPtr& weekendPhraseRegex();
    // 3 range word; 4 end-of; 6 next-word; 8 ordinal day; 14 English month; 15 明年;
    // 16 Chinese or numeric month; 17 底/末 after it; 18 this/next-month alternative; 19 its
    // this/next word; 22 底/末 after 月; 24 the day after it; 28 that day's ordinal suffix;
    // 30 the boundary after it; 31 月初; 32 月底/月末; 33 年底/年末.
    static const RegexPtr& monthPhraseRegex();
    // Whether a street word begins the text (any line).
    static const RegexPtr& streetSuffixRegex();
    // 2 lead date word; 3 range word; 5 this/next before a weekday; 7 weekday token; 9 plural s;
    // 10 this/next before a week word.
    static const RegexPtr& weekdayPhraseRegex();
    // 3 range word; 5 "day after"; 7 English day word; 9 Chinese day words and "yesterday".
    static const RegexPtr& relativeDayRegex();
    // Shared numbering: 3 / 12 range word; 7 / 13 count; 10 / 16 unit (English / Chinese).
    static const RegexPtr& inDaysRegex();
    static const RegexPtr& daysLaterRegex();
    // 4 English count; 7 English unit; 10 Chinese count; 13 Chinese unit.
    static const RegexPtr& repeatCountRegex();
    // 2 range word; 3 end-of; 5 next-word; 7 the year word or a year 2000-2099.
    static const RegexPtr& yearPhraseRegex();
};

}  // namespace zendle
