/*
 * Reads the date part of an event phrase and writes what it finds into the parse state and the
 * event. DateParse::run calls its steps in a fixed order: repeat words, lists, numeric dates,
 * weekends, month phrases, weekday phrases, relative days, in-N phrases, repeat counts, then
 * years. Each step finds its phrase, writes start or end dates and offsets into the shared
 * CalParserState and repeat fields into the CalEvent, and cuts the phrase out, so later steps see
 * only what is left. Flags set by earlier steps make later steps skip a start or end that is
 * already taken. The result says whether a start date and an end date were found.
 */
#include "Zendle/Parsers/CalParser/DatePhraseParser.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "Zendle/Parsers/CalParser/DatePatterns.h"
#include "Zendle/Parsers/CalParser/DateWords.h"
#include "Zendle/Parsers/NumDateParser.h"
#include "Zendle/Parsers/ParserMatch.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/String+.h"

namespace zendle {
namespace {

using Unit = CalEvent::RepeatUnit;
using Match = fnd::TextCheckingResult;

bool startsWith(std::u16string_view s, std::u16string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::u16string_view s, std::u16string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool startsWithAny(std::u16string_view s, std::initializer_list<std::u16string_view> prefixes) {
    for (auto p : prefixes)
        if (startsWith(s, p)) return true;
    return false;
}

// A group that did not take part has location NotFound. A group that matched nothing also counts
// as absent here.
bool tookPart(const Match& m, std::size_t group) {
    const fnd::Range r = m.range(group);
    return r.location != fnd::NotFound && r.length > 0;
}

// Hours and minutes are ignored, so an offset holding only a time still counts as no day offset.
bool hasDays(const DateOffsetTuple& o) { return o.year != 0 || o.month != 0 || o.day != 0; }

// (month, day) of a before (month, day) of b.
bool monthDayBefore(int aMonth, int aDay, int bMonth, int bDay) {
    return aMonth < bMonth || (aMonth == bMonth && aDay < bDay);
}

// The working values of one call.
class DateParse {
public:
    // baseTime_ is the first start time from the time passes, or 10:00 today when none was found.
    // The steps compare it against the reference time to decide whether today's occurrence has
    // passed.
    DateParse(std::u16string& text, CalEvent& event, CalParserState& state) : text_(text), ev_(event), s_(state) {
        if (!s_.timeCompsArray.empty()) {
            baseTime_ = s_.timeCompsArray.front();
        } else {
            baseTime_ = components(fnd::Date::now());
            baseTime_.hour = 10;
            baseTime_.minute = 0;
        }
    }

    // The order matters, because each step sees only the text left by the steps before it. A step
    // that returns true has emptied the text, and the parse stops. repeatPhrase, numericDates,
    // weekdayPhrases, repeatCount and years never stop it.
    DateFound run() {
        if (text_.empty()) return result();
        if (frequencyWords()) return result();
        repeatPhrase();
        if (list()) return result();
        numericDates();
        if (weekends()) return result();
        if (monthPhrases()) return result();
        weekdayPhrases();
        if (relativeDays()) return result();
        if (inDays()) return result();
        repeatCount();
        years();
        return result();
    }

private:
    std::u16string& text_;
    CalEvent& ev_;
    CalParserState& s_;
    fnd::DateComponents baseTime_;

    bool dateFound_ = false, endFound_ = false;
    bool frequencyFound_ = false, everyFound_ = false;
    bool numericStart_ = false, numericEnd_ = false;
    bool weekendStart_ = false, weekendEnd_ = false;
    bool monthStart_ = false, monthEnd_ = false;
    bool weekdayStart_ = false;
    int weekdayCount_ = 0;

    DateFound result() const { return {dateFound_, endFound_}; }

    std::optional<std::u16string> group(const Match& m, std::size_t g) const { return groupText(text_, m, g); }
    std::u16string lowerGroup(const Match& m, std::size_t g) const {
        const auto t = group(m, g);
        return t ? fnd::lowercase(*t) : std::u16string();
    }
    std::u16string trimmedLowerGroup(const Match& m, std::size_t g) const {
        return trimmed(lowerGroup(m, g));
    }

    // An absent hour or minute counts as 0, that is, midnight.
    int baseHour() const { return baseTime_.hour.value_or(0); }
    int baseMinute() const { return baseTime_.minute.value_or(0); }
    // The event time lies before the reference time.
    bool baseTimeBeforeNow() const {
        return baseHour() < s_.curHour || (baseHour() == s_.curHour && baseMinute() < s_.curMinute);
    }
    // Whether today's occurrence of a weekday list has passed; at exactly the reference time an
    // event at 10:00 or earlier keeps today.
    bool todayHasPassed() const {
        // Example: with the reference at 11:30 and the event at 11:30, today has passed. With the
        // reference at 10:00 and the event at 10:00, it has not.
        if (baseTimeBeforeNow()) return true;
        if (baseHour() == s_.curHour && baseMinute() == s_.curMinute)
            return !(baseHour() < 10 || (baseHour() == 10 && baseMinute() == 0));
        return false;
    }

    // The weekday start shift of «on weekdays»: a Saturday starts on Monday, a Sunday tomorrow.
    void weekdayStartShift() {
        // curWeekday 7 (Saturday) moves the start 2 days ahead and 1 (Sunday) moves it 1 day
        // ahead, so both reach Monday. Other days keep their offset.
        if (s_.curWeekday == 7) s_.dateOffset.day = 2;
        else if (s_.curWeekday == 1) s_.dateOffset.day = 1;
    }

    void replaceAllMatches(const DatePatterns::RegexPtr& regex) {
        // A null regex leaves the text unchanged.
        if (regex) text_ = regex->replaceAll(text_, u" ");
    }

    // ---- Repeat frequency words: daily, biweekly, 每两周, 每月底 ----
    bool frequencyWords() {
        // Group 3 holds an English frequency word and group 4 a Chinese phrase. Only the first
        // match is read.
        const auto m = firstMatch(DatePatterns::repeatFrequencyRegex(), text_);
        if (!m) return false;
        std::u16string replacement = u" ";
        if (const auto en = group(*m, 3)) {
            const std::u16string word = fnd::lowercase(*en);
            // «daily» gives 1 day. Words ending in weekly, monthly or yearly give that unit, with
            // interval 2 for a «bi» prefix: «biweekly» is every 2 weeks. Any other English word
            // sets nothing, but it is still cut from the text.
            if (startsWith(word, u"daily")) {
                ev_.repeatUnit = Unit::day;
                ev_.repeatInterval = 1;
            } else {
                std::optional<Unit> unit;
                if (endsWith(word, u"weekly")) unit = Unit::week;
                else if (endsWith(word, u"monthly")) unit = Unit::month;
                else if (endsWith(word, u"yearly")) unit = Unit::year;
                if (unit) {
                    ev_.repeatUnit = unit;
                    ev_.repeatInterval = startsWith(word, u"bi") ? 2 : 1;
                }
            }
        } else if (tookPart(*m, 4)) {
            // Example: 每两周 has an interval word, so the interval is 2 with unit week. 每周 gives 1.
            ev_.repeatInterval = tookPart(*m, 6) ? 2 : 1;
            if (tookPart(*m, 8)) {
                ev_.repeatUnit = Unit::day;
            } else if (tookPart(*m, 9)) {
                ev_.repeatUnit = Unit::week;
                replacement = u"周";
            } else if (tookPart(*m, 10)) {
                ev_.repeatUnit = Unit::month;
            } else if (tookPart(*m, 11)) {
                ev_.repeatUnit = Unit::year;
            }
            if (tookPart(*m, 12)) {  // 初: the first of next month
                // Only the month and day change. Years and offsets stay as they are.
                s_.dateComps.month = s_.curMonth + 1;
                s_.dateComps.day = 1;
                dateFound_ = true;
            } else if (tookPart(*m, 13)) {  // 底, 末: day 0 of next month, the last of this one
                s_.dateComps.month = s_.curMonth + 1;
                s_.dateComps.day = 0;
                dateFound_ = true;
            }
        }
        // A weekly repeat is replaced by text that weekWordReplacement derives from the match, not
        // by the literal 周.
        if (startsWith(replacement, u"周")) replacement = weekWordReplacement(text_, m->range(0));
        replaceRange(text_, m->range(0), replacement);
        frequencyFound_ = true;
        // The step counts as having found a frequency even when the matched English word set no
        // unit.
        return text_.empty();
    }

    // ---- Repeat phrases: every other week, each month, on weekdays, 每隔两天, 逢周末 ----
    void repeatPhrase() {
        const auto m = firstMatch(DatePatterns::repeatEveryRegex(), text_);
        if (!m) return;
        std::u16string replacement = u" ";
        // Every repeat phrase starts at interval 1. «on weekdays» sets Monday to Friday (2...6)
        // weekly and moves a weekend reference day to Monday.
        ev_.repeatInterval = 1;
        if (startsWith(lowerGroup(*m, 2), u"on")) {
            ev_.daysOfWeek = {2, 3, 4, 5, 6};
            ev_.repeatUnit = Unit::week;
            weekdayStartShift();
        }

        bool countRead = false;
        if (const auto countText = group(*m, 5)) {
            const std::u16string count = fnd::lowercase(*countText);
            // «sec» covers «second» and «2nd», «third» and «3rd» give 3, and other counts go
            // through intFromText. Only a count of 1 or more is taken.
            if (startsWithAny(count, {u"sec", u"2nd"})) {
                ev_.repeatInterval = 2, countRead = true;
            } else if (startsWithAny(count, {u"third", u"3rd"})) {
                ev_.repeatInterval = 3, countRead = true;
            } else if (const int n = NumDateParser::intFromText(count); n >= 1) {
                // An unreadable count (0) keeps the interval of 1 rather than ending the repeat.
                ev_.repeatInterval = n, countRead = true;
            }
        }
        if (tookPart(*m, 3)) {
            // Example: 隔两周 reads count 2, and the other-word adds 1, giving every third week.
            // «every other week» has no count, so the interval is 2.
            if (countRead) ev_.repeatInterval += 1;  // 隔两周: every third week
            else ev_.repeatInterval = 2;             // every other week
        }

        if (const auto unitText = group(*m, 6)) {
            const std::u16string unit = fnd::lowercase(*unitText);
            if (startsWithAny(unit, {u"weekday", u"工作日", u"工作天"})) {
                ev_.daysOfWeek = {2, 3, 4, 5, 6};
                ev_.repeatUnit = Unit::week;
                weekdayStartShift();
            } else if (startsWithAny(unit, {u"weekend", u"周末", u"週末", u"礼拜末", u"禮拜末", u"星期末"})) {
                // A weekend repeat uses days {7, 1}, and the offset reaches Saturday. Example: on
                // Wednesday (4) the offset is 3. On Sunday the offset is left unchanged.
                ev_.daysOfWeek = {7, 1};
                ev_.repeatUnit = Unit::week;
                if (s_.curWeekday != 1) s_.dateOffset.day = 7 - s_.curWeekday;
            } else if (startsWithAny(unit, {u"day", u"天", u"日"})) {
                ev_.repeatUnit = Unit::day;
            } else if (startsWithAny(unit, {u"week", u"周", u"週", u"礼拜", u"禮拜", u"星期"})) {
                ev_.repeatUnit = Unit::week;
                replacement = u"周";
            } else if (startsWithAny(unit, {u"month", u"月"})) {
                ev_.repeatUnit = Unit::month;
            } else if (startsWithAny(unit, {u"year", u"年"})) {
                ev_.repeatUnit = Unit::year;
            } else if (const auto u = repeatUnitFromRaw(fnd::u8(unit))) {
                ev_.repeatUnit = u;
            } else {
                er("Unexpected repeatUnit:" + fnd::u8(unit));
            }
        }

        if (startsWith(replacement, u"周") || startsWith(replacement, u"週"))
            replacement = weekWordReplacement(text_, m->range(0));
        replaceRange(text_, m->range(0), replacement);
        everyFound_ = true;
    }

    // ---- Lists: Mon, Wed and Fri; every Mon to Wed; the 5th, 10th and 20th ----
    // True when the text is empty (the parse returns).
    bool list() {
        // Range joiners are allowed only while a repeat has an interval and either no unit yet or
        // a weekly one, as in «every Mon to Wed». Otherwise only plain list joiners count.
        const bool rangeWords = ev_.repeatInterval >= 1 && (!ev_.repeatUnit || *ev_.repeatUnit == Unit::week);
        const auto& regex = rangeWords ? DatePatterns::rangeListRegex() : DatePatterns::andListRegex();
        // Emptiness is checked after the regex is chosen but before any match, so an empty text
        // ends the parse here.
        if (text_.empty()) return true;
        const auto m = firstMatch(regex, text_);
        if (!m) return false;

        bool nextNext = false, next = false;
        if (rangeWords) {
            const std::u16string word = trimmedLowerGroup(*m, 3);
            nextNext = isNextNextWord(word);
            next = !nextNext && isNextWord(word);
        }
        // The first day-of-month group has a different number in each regex, so its presence tells
        // a day list from a weekday list.
        const bool dayList = tookPart(*m, rangeWords ? 18 : 15);

        const std::u16string listText = fnd::lowercase(*group(*m, 0));
        std::vector<int> values;
        int firstValue = 0, previous = 0;
        bool isRange = false;
        const auto& itemRegex = dayList ? DatePatterns::dayItemRegex() : DatePatterns::weekdayItemRegex();
        // An item with a range word before it adds every value from the previous item + 1 up to
        // itself. Example: «mon to wed» gives 2, then 3 and 4. A backward range such as Fri to Mon
        // adds nothing but still sets isRange. Items that read as 0 are skipped and do not change
        // previous.
        for (const Match& item : allMatches(itemRegex, listText)) {
            const auto token = groupText(listText, item, dayList ? 4 : 5);
            const int value = !token ? 0
                              : dayList ? NumDateParser::intFromText(*token)
                                        : NumDateParser::weekdayFromText(*token);
            if (value == 0) continue;
            if (firstValue == 0) firstValue = value;
            if (!tookPart(item, 3)) {
                values.push_back(value);
            } else {
                if (previous != 0 && previous < value)
                    for (int v = previous + 1; v <= value; ++v) values.push_back(v);
                isRange = true;
            }
            previous = value;
        }
        const int lastValue = previous;
        const bool repeatWord = frequencyFound_ || everyFound_;
        // A list is a repeat set unless it is a range without a repeat word. A range with no
        // repeat word instead becomes one event from the first value to the last.
        const bool repeatLike = repeatWord || !isRange;

        if (!dayList) {
            int& start = s_.dateOffset.day;
            // Example: on Wednesday (4) with first value Monday (2), the offset is −2, then +7 =
            // 5. A start of 0 moves a week only when todayHasPassed.
            start = firstValue - s_.curWeekday;
            if (nextNext) start += 14;
            else if (next) start += 7;
            else if (start < 0) start += 7;
            else if (start == 0 && todayHasPassed()) start += 7;

            if (!repeatLike) {
                applyRepeatDefaults(ev_);
                int& end = s_.tilDateOffset.day;
                end = lastValue - s_.curWeekday;
                const int tilHour = s_.tilDateComps.hour.value_or(0), tilMinute = s_.tilDateComps.minute.value_or(0);
                if (end < 0) end += 7;
                else if (end == 0 && (tilHour < s_.curHour || (tilHour == s_.curHour && tilMinute < s_.curMinute)))
                    end += 7;
                // The end moves a week ahead when it would not come after the start. This does not
                // apply when the end date is still today with no offset.
                if (!(isTodayComps(s_.tilDateComps, s_) && s_.tilDateOffset == DateOffsetTuple{})) {
                    if (s_.dateComps.day.value_or(0) + start >= s_.tilDateComps.day.value_or(0) + end) end += 7;
                }
            } else {
                ev_.daysOfWeek = values;
                ev_.repeatUnit = Unit::week;
                if (ev_.repeatInterval == 0) ev_.repeatInterval = 1;
                // A plain list without a repeat word repeats once (repeatTimes 1), and its end
                // offset moves seven days ahead.
                if (!repeatWord && !isRange) {
                    ev_.repeatTimes = 1;
                    s_.tilDateOffset.day += 7;
                }
            }
        } else {
            // A day of the month that is today counts as passed when the event time is; the
            // start then moves to the same day of the next month.
            s_.dateOffset.day = firstValue - s_.curDay;
            bool startRolled = false;
            // Example: on the 20th, a first value of 5 gives −15. The offset is cleared, and the
            // start becomes the 5th of next month.
            if (s_.dateOffset.day < 0 || (s_.dateOffset.day == 0 && baseTimeBeforeNow())) {
                clearDayOffset(s_.dateOffset);
                s_.dateComps.month = s_.curMonth + 1;
                s_.dateComps.day = firstValue;
                startRolled = true;
            }
            if (!repeatLike) {
                applyRepeatDefaults(ev_);
                // An end offset set by an earlier step is kept.
                if (!hasDays(s_.tilDateOffset)) {
                    s_.tilDateOffset.day = lastValue - s_.curDay;
                    if (s_.tilDateOffset.day < 0 || (s_.tilDateOffset.day == 0 && startRolled)) {
                        clearDayOffset(s_.tilDateOffset);
                        s_.tilDateComps.month = s_.curMonth + 1;
                        s_.tilDateComps.day = lastValue;
                    }
                }
            } else {
                ev_.daysOfMonth = values;
                ev_.repeatUnit = Unit::month;
                if (ev_.repeatInterval == 0) ev_.repeatInterval = 1;
                if (!repeatWord && !isRange) {
                    ev_.repeatTimes = 1;
                    // The end takes the list's last day in the reference month.
                    s_.tilDateComps.month = s_.curMonth;
                    s_.tilDateComps.day = lastValue;
                }
            }
        }
        replaceRange(text_, m->range(0), u" ");
        dateFound_ = true;
        return false;
    }

    // ---- Numeric dates: 5/3, 5/3/2024, 2024-5-3, 3 May, 2024年5月3日 ----
    void numericDates() {
        // matchDatePhrase gives a DateInfo and the text without the phrase. The first match is
        // taken as the start only when it is not an end phrase.
        if (const auto first = matchDatePhrase(text_, s_); first && !first->first.isTill) {
            const DateInfo& d = first->first;
            clearDayOffset(s_.dateOffset);
            s_.dateComps.month = std::max(d.toMonth, 0);
            s_.dateComps.day = std::max(d.toDay, 0);
            if (d.toYear != 0) s_.dateComps.year = d.toYear;
            if (ev_.repeatInterval >= 1 && !ev_.repeatUnit) ev_.repeatUnit = Unit::month;
            text_ = first->second;
            dateFound_ = true;
            numericStart_ = true;
        }

        // The second search runs on the text after any start was removed, and it is taken only
        // when it is an end phrase.
        const auto second = matchDatePhrase(text_, s_);
        if (!second || !second->first.isTill) return;
        const DateInfo& d = second->first;
        // When there is exactly one start and one end time, and the first end flag is set, an end
        // hour of 12 or later is moved back by 12.
        if (s_.timeCompsArray.size() == 1 && s_.tilTimeCompsArray.size() == 1 && !s_.tilTimeFlagsArray.empty() &&
            s_.tilTimeFlagsArray.front()) {
            auto& endTime = s_.tilTimeCompsArray.front();
            if (endTime && endTime->hour && *endTime->hour >= 12) *endTime->hour -= 12;
        }
        clearDayOffset(s_.tilDateOffset);
        s_.tilDateComps.month = std::max(d.toMonth, 0);
        s_.tilDateComps.day = std::max(d.toDay, 0);
        if (d.toYear != 0) {
            s_.tilDateComps.year = d.toYear;
        } else {
            // Without a year the end lies in the start's year, or in the year after when its month
            // and day come before the start's (5/3 to 5/1); an end on the start's day stays.
            const int endMonth = s_.tilDateComps.month.value_or(0) + s_.tilDateOffset.month;
            const int endDay = s_.tilDateComps.day.value_or(0) + s_.tilDateOffset.day;
            const int startYear = s_.dateComps.year.value_or(0) + s_.dateOffset.year;
            const int startMonth = s_.dateComps.month.value_or(0) + s_.dateOffset.month;
            const int startDay = s_.dateComps.day.value_or(0) + s_.dateOffset.day;
            // Example: a start of 5/3 with an end of 5/1 and no year puts the end in the start
            // year + 1. An end of 5/3 stays in the start year.
            s_.tilDateComps.year = startYear + (monthDayBefore(endMonth, endDay, startMonth, startDay) ? 1 : 0);
        }
        // A start and an end both given as numeric dates make the event a single span, not a
        // repeat.
        if (numericStart_) applyRepeatDefaults(ev_);
        numericEnd_ = true;
        text_ = second->second;
        endFound_ = true;
    }

    // ---- Weekends: this weekend, till next weekend, 下周末 ----
    bool weekends() {
        const auto& regex = DatePatterns::weekendPhraseRegex();
        const auto matches = allMatches(regex, text_);
        int taken = 0;
        for (const Match& m : matches) {
            // Whether a range word precedes the match decides between the start and the end. A
            // side already set by a numeric date wins, and the match is skipped.
            const bool isEnd = isTillWord(m.range(3), text_);
            if (isEnd ? numericEnd_ : numericStart_) continue;
            ev_.foundWeekday = true;

            const std::u16string word = trimmedLowerGroup(m, 4);
            int days;
            // Gives the offset to Saturday. Example: on Tuesday (3), «this weekend» is 4 days
            // ahead, «next weekend» 11 and «next next weekend» 18. On Saturday «this weekend»
            // gives 1.
            if (isNextNextWord(word)) days = 21 - s_.curWeekday;
            else if (isNextWord(word)) days = 14 - s_.curWeekday;
            else days = s_.curWeekday == 7 ? 1 : 7 - s_.curWeekday;

            if (isEnd) {
                s_.tilDateOffset.day = days;
                const int endMonth = s_.tilDateComps.month.value_or(0) + s_.tilDateOffset.month;
                const int endDay = s_.tilDateComps.day.value_or(0) + s_.tilDateOffset.day;
                const int startMonth = s_.dateComps.month.value_or(0) + s_.dateOffset.month;
                const int startDay = s_.dateComps.day.value_or(0) + s_.dateOffset.day;
                // An end whose month and day fall before the start's moves a week ahead.
                if (monthDayBefore(endMonth, endDay, startMonth, startDay)) s_.tilDateOffset.day += 7;
                // taken is 1 only when a start weekend came first, which makes the phrase a range,
                // so the repeat defaults apply.
                if (taken == 1) applyRepeatDefaults(ev_);
                weekendEnd_ = true;
                endFound_ = true;
            } else {
                s_.dateOffset.day = days;
                if (!ev_.repeatUnit && ev_.repeatInterval >= 1)
                    ev_.repeatUnit = tookPart(m, 2) ? Unit::day : Unit::week;
                weekendStart_ = true;
                dateFound_ = true;
            }
            ++taken;
        }
        if (matches.empty()) return text_.empty();
        // Every match is cut, including the ones skipped because a numeric date was already taken.
        replaceAllMatches(regex);
        return text_.empty();
    }

    // ---- Month phrases: May 3, the 5th, end of this month, next month the 3rd, 五月底, 月初,
    // 年底, 明年初 ----
    // True when the text became empty (the parse returns).
    bool monthPhrases() {
        // Month phrases are read only while the start or the end is still today with no day
        // offset. Once both have been set, the step does nothing.
        const bool startOpen = isTodayComps(s_.dateComps, s_) && !hasDays(s_.dateOffset);
        const bool endOpen = isTodayComps(s_.tilDateComps, s_) && !hasDays(s_.tilDateOffset);
        if (!startOpen && !endOpen) return false;
        const auto& regex = DatePatterns::monthPhraseRegex();

        // Every pass replaces a match, which holds at least one word character, by a space, so
        // the loop ends within as many passes as the text has characters; the bound only guards
        // against an expression that would match a lone space.
        const std::size_t maxPasses = text_.size() + 1;
        for (std::size_t pass = 0;; ++pass) {
            const auto m = firstMatch(regex, text_);
            if (!m) return false;
            if (pass == maxPasses) {
                er("month phrase passes capped at " + std::to_string(maxPasses));
                return false;
            }
            const fnd::Range whole = m->range(0);
            const std::u16string after = text_.substr(static_cast<std::size_t>(whole.end()));
            // A street word right after the match marks it as part of an address. The step stops
            // and leaves that match and the rest of the text in place.
            if (!after.empty() && firstMatch(DatePatterns::streetSuffixRegex(), after)) return false;  // an address

            const bool isEnd = isTillWord(m->range(3), text_);
            if (isEnd ? numericEnd_ : numericStart_) return false;

            int day = 0;
            bool dayTyped = false;
            // The day comes from the ordinal group or from the day after «next month». dayTyped
            // records that a day was written, even when it reads as 0.
            if (const auto t = group(*m, 8)) day = NumDateParser::intFromText(*t), dayTyped = true;
            else if (const auto t24 = group(*m, 24)) day = NumDateParser::intFromText(*t24), dayTyped = true;
            int month = 0;
            int year = 0;
            if (const auto name = group(*m, 14)) {
                month = NumDateParser::monthFromText(fnd::lowercase(*name));
            } else if (const auto number = group(*m, 16)) {
                month = NumDateParser::intFromText(*number);
            } else if (tookPart(*m, 18)) {
                // this month, 下个月, next next month
                const std::u16string word = trimmedLowerGroup(*m, 19);
                // Example: in June, «next month» gives 7 and «next next month» gives 8.
                month = s_.curMonth + (isNextNextWord(word) ? 2 : isNextWord(word) ? 1 : 0);
            }
            if (month < 0) month = 0;
            // «next» with no month named means the month after the start month (or after the
            // reference month when the start month is unset).
            if (tookPart(*m, 6) && month == 0) month = s_.dateComps.month.value_or(s_.curMonth) + 1;
            // Example: 明年 sets the year to the reference year + 1.
            if (tookPart(*m, 15)) year = s_.curYear + 1;
            // The ordinal suffix of a day after «next month» (下个月3号) does not make it the end of
            // the month: the typed day stands.
            bool endOf = tookPart(*m, 4) || tookPart(*m, 17) || tookPart(*m, 22);
            if (tookPart(*m, 31)) {  // 月初
                month = s_.curMonth, day = 1, dayTyped = true;
            } else if (tookPart(*m, 32)) {  // 月底, 月末
                month = s_.curMonth, endOf = true;
            } else if (tookPart(*m, 33)) {  // 年底, 年末
                month = 12, day = 31, dayTyped = true, endOf = false;
            } else if (tookPart(*m, 34)) {  // 明年初
                year = s_.curYear + 1, month = 1, day = 1, dayTyped = true;
            }

            // Example: «end of May» becomes month 6, day 0. With no month named, the month after
            // the start month is used.
            if (endOf) {
                if (month == 0) month = s_.dateComps.month.value_or(s_.curMonth);
                month += 1;
                day = 0;
                dayTyped = true;
            }
            const bool monthGiven = month != 0;
            // A named month without a day starts on the 1st, or on today when it is the current
            // month of the current year. Example: «June» on June 20 gives the 20th.
            if (monthGiven && !dayTyped) {
                day = 1;
                if (month == s_.curMonth && year == 0 && day < s_.curDay) day = s_.curDay;
            }

            // reset fills both date components, so this branch only reports and takes nothing.
            if (!s_.dateComps.month || !s_.dateComps.day) {
                er("huh?");
            } else if (!isEnd) {
                takeMonthStart(month, day, year, dayTyped);
            } else {
                takeMonthEnd(month, day, year);
            }

            // Each pass cuts its match and looks again, so several month phrases are read in turn.
            replaceRange(text_, whole, u" ");
            if (text_.empty()) return true;
        }
    }

    void takeMonthStart(int month, int day, int year, bool dayTyped) {
        if (month != 0) {
            clearDayOffset(s_.dateOffset);
            s_.dateComps.month = month;
            const bool thisYear = s_.dateComps.year.value_or(0) + s_.dateOffset.year == s_.curYear && year == 0;
            // Only a typed day of today rolls a year for a passed time: «May» in May keeps today.
            const bool passed = month < s_.curMonth || (month == s_.curMonth && day < s_.curDay) ||
                                (month == s_.curMonth && day == s_.curDay && dayTyped && baseHour() < s_.curHour);
            // Example: in June, «May 3» has passed and moves to next year. «June» on June 20 keeps
            // day 20 and does not move.
            if (thisYear && passed) s_.dateComps.year = s_.curYear + 1;
            // «3rd May»: a day taken before by a phrase of its own stays.
            if (dayTyped || s_.dateComps.day.value_or(0) == s_.curDay) s_.dateComps.day = day;
        } else {
            // A bare day before today moves to next month. Example: «the 5th» on the 20th gives
            // the 5th of next month.
            if (day < s_.curDay) s_.dateComps.month = s_.curMonth + 1;
            if (s_.dateComps.year.value_or(0) == s_.curYear && s_.dateComps.month.value_or(0) < s_.curMonth)
                s_.dateComps.month = s_.curMonth;
            s_.dateComps.day = day;
        }
        if (year != 0) s_.dateComps.year = year;
        if (ev_.repeatInterval >= 1 && !ev_.repeatUnit) ev_.repeatUnit = Unit::month;
        monthStart_ = true;
        dateFound_ = true;
    }

    void takeMonthEnd(int month, int day, int year) {
        const int startMonth = s_.dateComps.month.value_or(0) + s_.dateOffset.month;
        const int startDay = s_.dateComps.day.value_or(0) + s_.dateOffset.day;
        if (month != 0) {
            clearDayOffset(s_.tilDateOffset);
            s_.tilDateComps.month = month;
            const int startYear = s_.dateComps.year.value_or(0) + s_.dateOffset.year;
            // Example: with a start of Dec 20 and an end of Jan 5 this year, the end moves to next
            // year.
            if (year == 0 && s_.tilDateComps.year.value_or(0) == s_.curYear && startYear == s_.curYear &&
                monthDayBefore(month, day, startMonth, startDay))
                s_.tilDateComps.year = s_.curYear + 1;
        } else {
            const int endMonth = s_.tilDateComps.month.value_or(0) + s_.tilDateOffset.month;
            // With no month named, an end day not after the start day goes to the start month. If
            // the day is below the start day, it goes to the month after, and the month offset is
            // cleared.
            if (!monthDayBefore(startMonth, startDay, endMonth, day)) {  // the end is not after the start
                s_.tilDateComps.month = startMonth + (day < startDay ? 1 : 0);
                s_.tilDateOffset.month = 0;
            }
        }
        if (day >= 0) s_.tilDateComps.day = day;
        if (year != 0) s_.tilDateComps.year = year;
        // A second month phrase makes a range, not a repeat.
        if (monthStart_ || monthEnd_) applyRepeatDefaults(ev_);
        monthEnd_ = true;
        endFound_ = true;
    }

    // ---- Weekday phrases: Friday, next Mon, Mondays, Mon to Fri, next week, 下周三 ----
    void weekdayPhrases() {
        const auto matches = allMatches(DatePatterns::weekdayPhraseRegex(), text_);
        std::vector<fnd::Range> taken;
        // startDiff follows the start offset within this step, so an end weekday is compared with
        // a start taken earlier in the same loop.
        int startDiff = s_.dateOffset.day;
        for (const Match& m : matches) {
            const bool isEnd = isTillWord(m.range(3), text_);
            int weekday = NumDateParser::weekdayFromText(lowerGroup(m, 7));
            const bool weekPhrase = tookPart(m, 10) && weekday == 0;
            // A week phrase with no weekday starts on Monday (2) and ends on Sunday (1).
            if (weekPhrase) weekday = isEnd ? 1 : 2;  // a week runs from Monday to Sunday
            int diff = weekday == 0 ? 0 : weekday - s_.curWeekday;

            if (weekPhrase && !tookPart(m, 2) && !tookPart(m, 3)) {
                const std::u16string word = trimmedLowerGroup(m, 10);
                if (startsWith(word, u"next") || startsWith(word, u"下")) {
                    // Example: «next week» on Wednesday (4) gives diff −2. Because −2 < 9 − 4, it
                    // becomes 5, which is Monday. «next next week» adds 7 more.
                    if (diff < 9 - s_.curWeekday) diff += 7;
                    if (isNextNextWord(word)) diff += 7;
                }
            }
            if (weekday != 0) {
                if (diff < 0) diff += 7;
                else if (diff == 0 && baseTimeBeforeNow()) diff += 7;
            }
            const std::u16string word = trimmedLowerGroup(m, 5);
            if (isNextNextWord(word)) {
                diff += 14;
            } else if (isNextWord(word)) {
                // Example: «next Mon» on Wednesday already lies in the next week, so diff is −2 +
                // 7 = 5. «next Fri» on Wednesday gives 2 + 7 = 9. A named Sunday always gets the
                // extra week.
                const bool alreadyNextWeek = weekday != 1 && (s_.curWeekday == 1 || weekday < s_.curWeekday);
                if (!alreadyNextWeek) diff += 7;
            }

            // A skipped match is not added to taken, so it stays in the text.
            if (isEnd ? (numericEnd_ || monthEnd_) : (numericStart_ || monthStart_ || weekdayStart_)) continue;
            ev_.foundWeekday = true;
            if (isEnd) {
                // An end that does not come after the start moves a week ahead. The second weekday
                // phrase read makes a range, so the repeat defaults apply.
                if (s_.dateComps.day.value_or(0) + startDiff >= s_.tilDateComps.day.value_or(0) + diff) diff += 7;
                if (weekdayCount_ == 1) applyRepeatDefaults(ev_);
                diff += 1;  // up to the day after the end weekday
                s_.tilDateOffset.day = diff;
                endFound_ = true;
            } else {
                if (!ev_.repeatUnit) {
                    // The unit becomes weekly when there is an interval or a plural («Mondays»). A
                    // lone weekday after a lead date word with no range word becomes daily.
                    if (ev_.repeatInterval >= 1 || tookPart(m, 9)) ev_.repeatUnit = Unit::week;
                    else if (tookPart(m, 2) && !tookPart(m, 3)) ev_.repeatUnit = Unit::day;
                }
                // «Mondays» repeats weekly: without an interval the unit alone would repeat nothing.
                if (tookPart(m, 9) && ev_.repeatInterval < 1) ev_.repeatInterval = 1;
                s_.dateOffset.day = diff;
                startDiff = diff;
                weekdayStart_ = true;
                dateFound_ = true;
            }
            weekdayCount_ += 1;
            taken.push_back(m.range(0));
        }
        // Ranges are cut from last to first, so the earlier ranges still point at the right text.
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) replaceRange(text_, *it, u" ");
    }

    // ---- Relative days: today, tomorrow, the day after tomorrow, 后天, 大后天, yesterday ----
    // A day starts at 04:00: before that the calendar day before still counts as today.
    bool relativeDays() {
        const auto& regex = DatePatterns::relativeDayRegex();
        const auto matches = allMatches(regex, text_);
        if (matches.empty()) return text_.empty();
        // Example: at 02:00, «tomorrow» gives no shift, «the day after tomorrow» gives 1, and
        // «yesterday» gives none.
        const bool dayBegun = s_.curHour >= 4;
        int taken = 0;
        for (const Match& m : matches) {
            const bool isEnd = isTillWord(m.range(3), text_);
            if (isEnd ? (numericEnd_ || weekendEnd_ || monthEnd_) : (numericStart_ || weekendStart_)) continue;

            std::u16string keyword;
            if (tookPart(m, 5)) {
                keyword = u"dayAfterTmr";
            } else if (const auto en = group(m, 7)) {
                keyword = startsWith(fnd::lowercase(*en), u"tod") ? u"today" : u"tmr";
            } else if (const auto cn = group(m, 9)) {
                const std::u16string w = fnd::lowercase(*cn);
                if (startsWithAny(w, {u"今", u"本", u"当", u"當"})) keyword = u"today";
                else if (startsWith(w, u"明")) keyword = u"tmr";
                else if (startsWithAny(w, {u"后", u"後"})) keyword = u"dayAfterTmr";
                else if (startsWithAny(w, {u"大后", u"大後"})) keyword = u"afterDayAfterTmr";
                else if (startsWith(w, u"昨")) keyword = u"yesterday";
                else if (startsWith(w, u"前")) keyword = u"dayBefore";
                else keyword = w;
            }

            std::optional<int> shift;
            if (keyword == u"dayBefore") { if (dayBegun) shift = -2; }
            else if (keyword == u"yesterday") { if (dayBegun) shift = -1; }
            else if (keyword == u"tmr") { if (dayBegun) shift = 1; }
            else if (keyword == u"dayAfterTmr") shift = dayBegun ? 2 : 1;
            else if (keyword == u"afterDayAfterTmr") shift = dayBegun ? 3 : 2;

            if (isEnd) {
                // An end phrase moves the end only once the day has begun. The second phrase read
                // makes a range.
                if (shift && dayBegun) s_.tilDateOffset.day = *shift;
                if (taken == 1) applyRepeatDefaults(ev_);
                endFound_ = true;
            } else {
                if (shift) s_.dateOffset.day = *shift;
                dateFound_ = true;
            }
            ++taken;
        }
        // Every match is cut, including the ones skipped because another step took that side.
        replaceAllMatches(regex);
        return text_.empty();
    }

    // ---- In-N and N-later: in 3 days, in half a month, 3 weeks later, 三天后, 两个月内 ----
    bool inDays() {
        auto m = firstMatch(DatePatterns::inDaysRegex(), text_);
        if (!m) m = firstMatch(DatePatterns::daysLaterRegex(), text_);
        if (!m) return false;

        // The English group is read first and the Chinese one otherwise. This works because both
        // regexes share their numbering.
        const auto count = group(*m, 7) ? group(*m, 7) : group(*m, 13);
        auto unitText = group(*m, 10) ? group(*m, 10) : group(*m, 16);
        const fnd::Range rangeWord = tookPart(*m, 3) ? m->range(3) : m->range(12);
        const int n = count ? NumDateParser::intFromText(*count) : 0;
        const bool isEnd = isTillWord(rangeWord, text_);
        // A numeric date on the same side wins, and the phrase is left in the text.
        if (isEnd ? numericEnd_ : numericStart_) return false;  // the phrase stays
        (isEnd ? endFound_ : dateFound_) = true;

        if (n != 0 && unitText) {
            std::u16string unit = fnd::lowercase(*unitText);
            // A leading 个 or 個 is dropped, so 个月 reads as 月.
            if (startsWith(unit, u"个") || startsWith(unit, u"個")) unit.erase(0, 1);
            DateOffsetTuple& target = isEnd ? s_.tilDateOffset : s_.dateOffset;
            const bool half = n == NumDateParser::halfValue;
            if (startsWithAny(unit, {u"day", u"天", u"日"})) {
                if (!isEnd) {
                    if (half) addHalfDayToStart();
                    else target.day = n;
                } else if (half && !s_.tilTimeCompsArray.empty() && s_.tilTimeCompsArray.front()) {
                    // «till half a day» puts the first end time at the event time + 12 hours, and
                    // leaves the end date unchanged.
                    s_.tilTimeCompsArray.front()->hour = baseHour() + 12;
                } else {
                    target.day = n;
                }
            } else if (startsWithAny(unit, {u"week", u"周", u"週", u"礼拜", u"禮拜", u"星期"})) {
                if (isEnd) applyRepeatDefaults(ev_);
                // Half a week is 4 days, half a month 15 days and half a year 6 months.
                target.day = half ? 4 : 7 * n;
            } else if (startsWithAny(unit, {u"month", u"月"})) {
                if (isEnd) applyRepeatDefaults(ev_);
                if (half) target.day = 15;
                else target.month = n;
            } else if (startsWithAny(unit, {u"year", u"年"})) {
                if (isEnd) applyRepeatDefaults(ev_);
                if (half) target.month = 6;
                else target.year = n;
            }
        }
        replaceRange(text_, m->range(0), u" ");
        return text_.empty();
    }

    // «in half a day»: twelve hours on the event time (the lenient calendar carries an hour past
    // 23 into the next day). The first start time carries it too, so the event moves.
    void addHalfDayToStart() {
        baseTime_.hour = baseHour() + 12;
        if (!s_.timeCompsArray.empty()) s_.timeCompsArray.front().hour = baseTime_.hour;
    }

    // ---- Repeat counts: for 3 weeks, repeat 5 times, until 2 months later, 重复5次, 持续三天 ----
    void repeatCount() {
        const auto m = firstMatch(DatePatterns::repeatCountRegex(), text_);
        if (!m) return;
        const auto count = group(*m, 4) ? group(*m, 4) : group(*m, 10);
        const auto unitText = group(*m, 7) ? group(*m, 7) : group(*m, 13);
        const int n = count ? NumDateParser::intFromText(*count) : 0;
        // A count of zero, or a count without a unit, only cuts the phrase and marks an end as
        // found.
        if (n == 0 || !unitText) {
            replaceRange(text_, m->range(0), u" ");
            endFound_ = true;
            return;
        }

        // The end starts at the start, offsets included.
        s_.tilDateComps = combineTimeAndDate(baseTime_, s_.dateComps);
        clearDayOffset(s_.tilDateOffset);
        s_.tilDateOffset.year = s_.dateOffset.year;
        s_.tilDateOffset.month = s_.dateOffset.month;
        s_.tilDateOffset.day = s_.dateOffset.day;

        const std::u16string unit = fnd::lowercase(*unitText);
        const bool times = startsWithAny(unit, {u"time", u"次"});
        if (startsWithAny(unit, {u"day", u"天", u"日"})) {
            s_.tilDateOffset.day += n;
            if (!ev_.repeatUnit) ev_.repeatUnit = Unit::day;
            // The count becomes repeatTimes only when the unit matches the repeat unit. Example:
            // «daily for 2 weeks» moves the end 14 days and keeps repeatTimes.
            if (*ev_.repeatUnit == Unit::day) ev_.repeatTimes = n;
        } else if (startsWithAny(unit, {u"week", u"周", u"週", u"礼拜", u"禮拜", u"星期"})) {
            s_.tilDateOffset.day += 7 * n;
            if (ev_.repeatUnit == Unit::week) ev_.repeatTimes = n;
        } else if (startsWithAny(unit, {u"month", u"月"})) {
            s_.tilDateOffset.month += n;
            if (ev_.repeatUnit == Unit::month) ev_.repeatTimes = n;
        } else if (startsWithAny(unit, {u"year", u"年"})) {
            s_.tilDateOffset.year += n;
            if (ev_.repeatUnit == Unit::year) ev_.repeatTimes = n;
        } else if (times) {
            ev_.repeatTimes = n;
        }

        if (!ev_.repeatUnit && !ev_.endDate) {
            // With no unit set, «times» means weekly after a weekday, daily without a month phrase
            // and monthly after one.
            if (times) ev_.repeatUnit = ev_.foundWeekday ? Unit::week : !monthStart_ ? Unit::day : Unit::month;
            else ev_.repeatUnit = ev_.foundWeekday ? Unit::week : Unit::day;
        }
        if (ev_.repeatInterval == 0) ev_.repeatInterval = 1;
        if (!ev_.endDate && times) {
            // Example: every 2 days, repeated 3 times, gives 6 steps, so the end offset is the
            // start offset + 6.
            const int steps = ev_.repeatInterval * ev_.repeatTimes;
            if (ev_.repeatUnit == Unit::day) s_.tilDateOffset.day = s_.dateOffset.day + steps;
            else if (ev_.repeatUnit == Unit::week) s_.tilDateOffset.day = s_.dateOffset.day + steps * 7;
        }
        replaceRange(text_, m->range(0), u" ");
        endFound_ = true;
    }

    // ---- Years: this year, next year, end of next year, 2027, 明年, 年底 ----
    void years() {
        const auto& regex = DatePatterns::yearPhraseRegex();
        const auto matches = allMatches(regex, text_);
        if (matches.empty()) return;
        for (const Match& m : matches) {
            int year = s_.curYear;
            const std::u16string word = lowerGroup(m, 7);
            // A year written as 20xx is read as a number. «next» adds 1 and «next next» adds 2.
            if (startsWith(word, u"2")) year = NumDateParser::intFromText(word);
            if (const auto next = group(m, 5)) year += isNextNextWord(*next) ? 2 : 1;
            const bool isEnd = isTillWord(m.range(2), text_);
            const bool endOf = tookPart(m, 3);
            // A later year without «end of» starts on January 1. The current year, and any «end
            // of» year, fall on December 31.
            const bool januaryFirst = !endOf && year != s_.curYear;
            if (!isEnd) {
                s_.dateComps.year = year;
                // A month and day from a numeric date or a month phrase stay, and only the year
                // changes.
                if (!numericStart_ && !monthStart_) {
                    s_.dateComps.month = januaryFirst ? 1 : 12;
                    s_.dateComps.day = januaryFirst ? 1 : 31;
                }
                dateFound_ = true;
            } else {
                s_.tilDateComps.year = year;
                if (!numericEnd_ && !monthEnd_) {
                    s_.tilDateComps.month = januaryFirst ? 1 : 12;
                    s_.tilDateComps.day = januaryFirst ? 1 : 31;
                }
                endFound_ = true;
            }
        }
        // All year phrases are cut after the loop, so every match is read against the same text.
        replaceAllMatches(regex);
    }
};

}  // namespace

// DateParse holds the text, the event and the state by reference, so the changes are made in the
// caller's objects.
DateFound parseDate(std::u16string& text, CalEvent& event, CalParserState& state) {
    return DateParse(text, event, state).run();
}

}  // namespace zendle
