// The regular expressions of the event phrase parser and the pattern pieces they and the date
// phrase patterns are joined from. Capture groups are read by number, so a piece's text, its
// groups included, must never change. Every piece and expression is built once, on first use
// (safe when several threads ask at once), and is read-only afterwards. The expressions are
// case-insensitive with anchors matching at line starts and ends; an expression that does not
// compile is reported and stays null, and the step that needs it finds nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Regex.h"

namespace zendle {

class EventPatterns {
public:
    using RegexPtr = std::shared_ptr<const fnd::Regex>;

    // The options of every event and date phrase expression: case-insensitive, anchors at lines.
    static constexpr unsigned options = fnd::Regex::caseInsensitive | fnd::Regex::anchorsMatchLines;
    // Compiles a pattern text with `options`, its long alternations guarded (PatternGuards.h);
    // null (reported) when it does not compile.
    static RegexPtr toRegex(const std::u16string& pattern);

    // ---- Stored texts shared by many patterns ----
    static const std::u16string& notQuotedPiece();      // no match right after a quotation mark
    static const std::u16string& leadWordsPiece();      // groups: 1 date word, 2 range word
    static const std::u16string& andPrefixPiece();      // opens a group it leaves open
    static const std::u16string& countDigitsPiece();
    static const std::u16string& countWordsPiece();
    static const std::u16string& cnCountPiece();
    static const std::u16string& digitCharsPiece();     // the body of a character class
    static const std::u16string& thisNextPiece();
    static const std::u16string& ordinalSuffixPiece();

    // ---- Pieces ----
    static const std::u16string& hanPiece();
    static const std::u16string& hanDigitClass();
    static const std::u16string& hanLetterClass();
    static const std::u16string& hanLetterAhead();
    static const std::u16string& hanBehind();
    static const std::u16string& hanAhead();
    static const std::u16string& hanBoundaryPiece();
    static const std::u16string& listOrTillPiece();
    static const std::u16string& amPmPiece();
    static const std::u16string& hourEndPiece();
    static const std::u16string& hourSuffixPiece();
    static const std::u16string& hourMinuteSeparatorPiece();
    static const std::u16string& hourPiece();
    static const std::u16string& rangeHourPiece();
    static const std::u16string& minutePiece();
    static const std::u16string& todayPiece();
    static const std::u16string& weekdayPiece();
    static const std::u16string& looseWeekdayPiece();
    static const std::u16string& dayOfMonthPiece();
    static const std::u16string& dateSeparatorPiece();
    static const std::u16string& monthPiece();
    static const std::u16string& yearPiece();
    static const std::u16string& monthDayYearPiece();
    static const std::u16string& dayMonthYearPiece();
    static const std::u16string& yearMonthDayPiece();
    static const std::u16string& ordinalDayPiece();     // not before a street word
    static const std::u16string& dayNumberPiece();      // not before a street word
    static const std::u16string& relativeWeekdayPiece();
    static const std::u16string& relativeWeekPiece();
    static const std::u16string& relativeWeekendPiece();

    // ---- Compiled expressions (the groups their readers use) ----
    // The whole match only.
    static const RegexPtr& allDayRegex();
    // 1 the hour, alone at the end of a line.
    static const RegexPtr& bareHourRegex();
    // 4 the start hour; 6 the till word; 10 the am/pm suffix after the end hour.
    static const RegexPtr& timeRangeRegex();
    // Three alternatives: hour 7 / 18 / 30; lead word 5 / 16 / 28; minutes 10 / 21 / 33;
    // am/pm suffix 11 / 23 / 34.
    static const RegexPtr& clockTimeRegex();
    // 5 the lead word; 7 the hour; 10 the am/pm suffix ("at" or "@" required).
    static const RegexPtr& hourRegex();
    // 5 the lead word; 6 the hour; 8 the suffix (am/pm or an o'clock word).
    static const RegexPtr& oClockRegex();
    // 4 the whole phrase; 5 morning; 6 noon; 7 evening; 8 afternoon; 9 late night; 10 tonight.
    static const RegexPtr& partOfDayRegex();
    // 3 the lead word.
    static const RegexPtr& midnightRegex();
    // First / second alternative: count 3 / 8; half mark 6 / 11; unit 7 / 12.
    static const RegexPtr& durationRegex();
    // First / second alternative, the same for both: lead word 3 / 21; count 7 / 23;
    // half mark 10 / 26; unit 11 / 27; further minutes 15 / 31.
    static const RegexPtr& inDurationRegex();
    static const RegexPtr& afterDurationRegex();
    // 3 the English word; 4 the Chinese phrase; 6 the interval word; 8 day; 9 week; 10 月;
    // 11 年; 12 初; 13 底 or 末.
    static const RegexPtr& repeatFrequencyRegex();
};

}  // namespace zendle
