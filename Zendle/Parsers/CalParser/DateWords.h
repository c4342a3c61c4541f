// Reading one numeric or mixed date out of a text, and the small word tests and state changes
// that the date phrase steps share. No state of their own; the ones that need the reference
// moment read it from the parse state they are given.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Zendle/Parsers/CalEventRecord.h"
#include "Zendle/Parsers/CalParser/CalParserState.h"

namespace zendle {

// The first numeric or mixed date of the text («5/3», «2024-5-3», «3 May», «May 3rd 2024»,
// 2024年5月3日): what it says, and the text with the date replaced by one space. Without a year,
// a date about a month or more behind the reference day of this year means next year. Absent
// when there is no date (or the expression is unavailable).
std::optional<std::pair<DateInfo, std::u16string>> matchDatePhrase(const std::u16string& text,
                                                                   const CalParserState& state);
// The same against the state the last parse published (the search bar's use).
std::optional<std::pair<DateInfo, std::u16string>> matchDatePhrase(const std::u16string& text);

// Whether the text in `range` opens an end phrase (til, until, thro, thru, to, -, ~, 到, 至, ...).
bool isTillWord(fnd::Range range, std::u16string_view text);
// «next next», 下下 or 再 (the whole trimmed word, any case).
bool isNextNextWord(std::u16string_view text);
// A word beginning with «next», 下, 来 or 來 (trimmed, any case).
bool isNextWord(std::u16string_view text);
// Year, month and day of the offset to 0; hour and minute stay.
void clearDayOffset(DateOffsetTuple& offset);
// Day, month and year all given and those of the reference day.
bool isTodayComps(const fnd::DateComponents& comps, const CalParserState& state);
// Hour and minute of `time` with day, weekday, month and year of `date` (absent stays absent).
fnd::DateComponents combineTimeAndDate(const fnd::DateComponents& time, const fnd::DateComponents& date);
// What a matched week word becomes: "周" when a weekday follows the range (每周一 -> 周一), else
// empty (a lone 每周 disappears).
std::u16string weekWordReplacement(std::u16string_view text, fnd::Range range);
// A repeat without a unit repeats daily; an interval below 1 becomes 1.
void applyRepeatDefaults(CalEvent& event);

}  // namespace zendle
