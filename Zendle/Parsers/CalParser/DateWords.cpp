/*
 * Reads one numeric or mixed date with the shared numeric-date expression, and provides the word
 * tests, offset clearing and component merging that the date phrase steps call. matchDatePhrase
 * works on a space-collapsed copy of the text. It picks capture groups by which of the
 * expression's three orders matched, converts them through NumDateParser, and infers a missing
 * year from the reference day in the parse state.
 */
#include "Zendle/Parsers/CalParser/DateWords.h"

#include <algorithm>
#include <array>

#include "Zendle/Parsers/CalParser/DatePatterns.h"
#include "Zendle/Parsers/NumDateParser.h"
#include "Zendle/Parsers/ParserMatch.h"
#include "Zendle/Utils/String+.h"

namespace zendle {
namespace {

bool startsWith(std::u16string_view s, std::u16string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

std::u16string lowerTrimmed(std::u16string_view text) {
    return trimmed(fnd::lowercase(text), false, false, false, false, true);
}

}  // namespace

std::optional<std::pair<DateInfo, std::u16string>> matchDatePhrase(const std::u16string& typed,
                                                                   const CalParserState& state) {
    // The search bar hands in whatever was typed: long space runs would make the expression
    // backtrack for minutes.
    std::u16string text = typed;
    collapseSpaces(text);
    const auto match = firstMatch(DatePatterns::numericDateRegex(), text);
    if (!match) return std::nullopt;

    DateInfo info;
    // Group 2 holds the connector before the date; a till word there marks the date as an end.
    info.isTill = isTillWord(match->range(2), text);

    // The defaults are for month-day-year; a non-empty group 22 means year-month-day, and a
    // non-empty group 39 means day-month-year, each with its own group numbers.
    std::size_t yearGroup = 18, monthGroup = 5, dayGroup = 11;
    if (match->range(22).length > 0) {
        yearGroup = 23, monthGroup = 28, dayGroup = 34;
    } else if (match->range(39).length > 0) {
        dayGroup = 40, monthGroup = 46, yearGroup = 53;
    }

    if (const auto month = groupText(text, *match, monthGroup))
        info.toMonth = NumDateParser::monthFromText(fnd::lowercase(*month));
    if (const auto day = groupText(text, *match, dayGroup)) info.toDay = NumDateParser::intFromText(*day);
    if (const auto year = groupText(text, *match, yearGroup)) {
        const int y = NumDateParser::intFromText(*year);
        // Years below 1000 are read as years of this century: 24 becomes 2024.
        info.toYear = y >= 1000 ? y : y + 2000;
    } else if (state.dateComps.year && *state.dateComps.year == state.curYear) {
        // Months count as 30 days. Example: reference June 15 and date May 3 give (6-5)*30+15-3 =
        // 42, so next year; May 20 gives 30-5 = 25 and stays in this year.
        const int behind = (state.curMonth - info.toMonth) * 30 + state.curDay - info.toDay;
        if (behind >= 31) info.toYear = *state.dateComps.year + 1;
    }

    std::u16string rest = text;
    // The rest is the space-collapsed text, not the typed one, because the match ranges refer to
    // it.
    replaceRange(rest, match->range(0), u" ");
    return std::make_pair(info, std::move(rest));
}

std::optional<std::pair<DateInfo, std::u16string>> matchDatePhrase(const std::u16string& text) {
    return matchDatePhrase(text, CalParser::lastState());
}

bool isTillWord(fnd::Range range, std::u16string_view text) {
    if (range.location == fnd::NotFound || range.length <= 0) return false;
    // A failed substring reads as no till word.
    const auto word = substring(text, range, "isTillWord");
    if (!word) return false;
    static constexpr std::array<std::u16string_view, 12> kTillWords{u"til", u"until", u"thro", u"thru", u"to", u"-",
                                                                    u"~",   u"～",    u"一直到", u"直到", u"到", u"至"};
    const std::u16string lower = fnd::lowercase(*word);
    // A prefix test, so longer typed forms such as «through» or «untill» also match.
    for (auto w : kTillWords)
        if (startsWith(lower, w)) return true;
    return false;
}

bool isNextNextWord(std::u16string_view text) {
    const std::u16string w = lowerTrimmed(text);
    // Whole-word equality, unlike isNextWord's prefix test, so «next next week» does not match.
    return w == u"next next" || w == u"下下" || w == u"再";
}

bool isNextWord(std::u16string_view text) {
    const std::u16string w = lowerTrimmed(text);
    // A prefix test, so 下下 and «nextweek» also pass.
    return startsWith(w, u"next") || startsWith(w, u"下") || startsWith(w, u"来") || startsWith(w, u"來");
}

void clearDayOffset(DateOffsetTuple& offset) {
    offset.year = 0;
    offset.month = 0;
    offset.day = 0;
}

// Any absent component makes this false.
bool isTodayComps(const fnd::DateComponents& comps, const CalParserState& state) {
    return comps.day && comps.month && comps.year && *comps.day == state.curDay && *comps.month == state.curMonth &&
           *comps.year == state.curYear;
}

fnd::DateComponents combineTimeAndDate(const fnd::DateComponents& time, const fnd::DateComponents& date) {
    // Seconds and other fields of `time` are dropped; only hour and minute carry over.
    fnd::DateComponents c;
    c.hour = time.hour;
    c.minute = time.minute;
    c.day = date.day;
    c.weekday = date.weekday;
    c.month = date.month;
    c.year = date.year;
    return c;
}

std::u16string weekWordReplacement(std::u16string_view text, fnd::Range range) {
    const fnd::Index from = range.location + range.length;
    // A negative start is the text-range fault that substringFrom reports; it reads as no text.
    const std::u16string after = from < 0 ? substringFrom(text, from)
                                          : std::u16string(text.substr(std::min<std::size_t>(from, text.size())));
    static constexpr std::u16string_view kWeekdayStarts = u"一二貳弎三四五六末七日天1234567";
    // Example: a range covering 每周 in 每周三 is followed by 三, so it becomes 周 and 周三 remains; a
    // digit 1 to 7 after it works the same way.
    if (!after.empty() && kWeekdayStarts.find(after.front()) != std::u16string_view::npos) return u"周";
    return u"";
}

void applyRepeatDefaults(CalEvent& event) {
    if (!event.repeatUnit) event.repeatUnit = CalEvent::RepeatUnit::day;
    if (event.repeatInterval < 1) event.repeatInterval = 1;
}

}  // namespace zendle
