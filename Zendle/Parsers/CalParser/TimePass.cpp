/*
 * Implements parseTime by running one TimePass over the working text. run reads the current moment
 * into timeComps_, and a copy with hour and minute zeroed into durationComps_. It then tries, in
 * order: an all-day phrase, a time range's start, a part of the day, and, unless a range was
 * found, an explicit time, then relative times and durations. Each finding sets hour_, minute_,
 * meridiem_, isTill_ and flags, and is replaced by a space. compose then applies the am/pm and
 * part-of-day rules, and store pushes the result onto the state's start or till arrays.
 * findPartOfDay must run before the explicit and relative searches, since those read the dayParts_
 * and partOfDay_ it fills.
 */
#include "Zendle/Parsers/CalParser/TimePass.h"

#include <array>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Parsers/CalParser/DateWords.h"
#include "Zendle/Parsers/CalParser/EventPatterns.h"
#include "Zendle/Parsers/NumDateParser.h"
#include "Zendle/Parsers/ParserMatch.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/Text.h"

namespace zendle {
namespace {

using Match = fnd::TextCheckingResult;

// An optional group that did not take part has location NotFound; an empty capture does not count
// either.
bool tookPart(const Match& m, std::size_t group) {
    const fnd::Range r = m.range(group);
    return r.location != fnd::NotFound && r.length > 0;
}

bool startsWithAny(std::u16string_view s, std::initializer_list<std::u16string_view> prefixes) {
    for (auto p : prefixes)
        if (s.size() >= p.size() && s.substr(0, p.size()) == p) return true;
    return false;
}

// Empty when the group did not take part, so meridiem_ is empty and compose treats the time as
// having no am/pm.
std::u16string lowerGroup(std::u16string_view text, const Match& m, std::size_t group) {
    const auto g = groupText(text, m, group);
    return g ? fnd::lowercase(*g) : std::u16string();
}

// 0 when the group is absent; otherwise Chinese numerals, English number words or digits, with
// half words giving NumDateParser::halfValue.
int intOfGroup(std::u16string_view text, const Match& m, std::size_t group) {
    const auto g = groupText(text, m, group);
    return g ? NumDateParser::intFromText(*g) : 0;
}

// A prefix test on the lowercased unit, so "h" covers hour, hours and hr, and "小" covers 小时.
bool isHourUnit(std::u16string_view unit) {
    return startsWithAny(unit, {u"h", u"时", u"時", u"小", u"鐘", u"钟"});
}

// "mi" covers min, mins, minute and minutes.
bool isMinuteUnit(std::u16string_view unit) { return startsWithAny(unit, {u"mi", u"分"}); }

// The working values of one pass.
class TimePass {
public:
    TimePass(std::u16string& text, CalParserState& state) : text_(text), s_(state) {}

    TimeFound run() {
        if (text_.empty()) return {};
        const fnd::Date now = fnd::Date::now();
        // durationComps_ keeps today's date with a zero hour and minute, so store can tell that a
        // duration was found from a nonzero hour or minute.
        timeComps_ = components(now);
        durationComps_ = timeComps_;
        durationComps_.hour = 0;
        durationComps_.minute = 0;

        // An all-day phrase ends the pass without storing any time.
        if (const auto m = firstMatch(EventPatterns::allDayRegex(), text_)) {
            s_.isAllDay = true;
            replaceRange(text_, *m, u" ");
            return {true, false};
        }
        if (text_.empty()) return {};

        bool foundRange = false;
        // The am/pm suffix comes from group 10, after the end hour, and is applied to the start.
        // For "3-5pm" the start hour is 3 with "pm", which compose turns into 15. A missing start
        // hour gives 0.
        if (const auto m = firstMatch(EventPatterns::timeRangeRegex(), text_)) {
            foundRange = true;
            hour_ = tookPart(*m, 4) ? intOfGroup(text_, *m, 4) : 0;
            meridiem_ = lowerGroup(text_, *m, 10);
            // The till word and the end hour stay for the next pass.
            const fnd::Range whole = m->range(0);
            const fnd::Range till = m->range(6);
            // Only the text before the till word is removed. With the match at 10 and the till
            // word at 12, positions 10 to 12 become a space. Without a till word inside the match,
            // the whole match goes.
            const fnd::Index upTo =
                (till.location != fnd::NotFound && till.location >= whole.location) ? till.location : whole.end();
            replaceRange(text_, whole.location, upTo, u" ");
            minute_ = 0;
            explicit_ = true;
        }

        findPartOfDay();

        // A range skips every other search. Without one, the pass ends empty unless a relative
        // time, a duration or a part of the day was taken; partOfDayOnly still goes on to compose.
        if (!foundRange && !findExplicitTime()) {
            const auto relative = findRelativeTime();
            if (relative == Relative::nothing) return {};
        }
        return compose();
    }

private:
    enum class Relative { found, partOfDayOnly, nothing };

    std::u16string& text_;
    CalParserState& s_;
    fnd::DateComponents timeComps_;
    fnd::DateComponents durationComps_;
    int hour_ = 0;
    int minute_ = 0;
    std::u16string meridiem_;
    bool isTill_ = false;
    bool explicit_ = false;
    bool relative_ = false;
    bool partOfDay_ = false;
    std::array<fnd::Range, 6> dayParts_{};  // groups 5 ... 10 of the part-of-day expression
    bool didAdd12Hour_ = false;
    bool guessedPm_ = false;
    bool namesToday_ = false;

    // Takes the part-of-day group number, 5 to 10; for example, hasPart(6) is noon.
    bool hasPart(std::size_t group) const {
        const fnd::Range r = dayParts_[group - 5];
        return r.location != fnd::NotFound && r.length > 0;
    }

    // A later match counts with a part of the day only when it follows it closely.
    bool adjacentToPartOfDay(const Match& m) const {
        // With no part of the day found, every match counts.
        if (!partOfDay_) return true;
        return isAdjacentToRanges(m.range(0), std::vector<fnd::Range>(dayParts_.begin(), dayParts_.end()), true);
    }

    // The phrase is lowercased before the searches, so "This Morning" also names today. A "明" in
    // it moves the date one day ahead.
    void findPartOfDay() {
        const auto m = firstMatch(EventPatterns::partOfDayRegex(), text_);
        if (!m) return;
        const auto whole = groupText(text_, *m, 0);
        const std::u16string lower = whole ? fnd::lowercase(*whole) : std::u16string();
        if (lower.find(u'明') != std::u16string::npos) s_.dateOffset.day += 1;
        namesToday_ = lower.find(u"this") != std::u16string::npos || lower.find(u'今') != std::u16string::npos ||
                      lower.find(u"tonight") != std::u16string::npos || lower.find(u"tonite") != std::u16string::npos;
        for (std::size_t g = 5; g <= 10; ++g) dayParts_[g - 5] = m->range(g);
        replaceRange(text_, *m, u" ");
        partOfDay_ = true;
    }

    // The half-hour word alone («半点») is the next half hour after the reference time.
    void applyHalfHour() {
        // Applies only to the half value with no minutes, and counts from the state's current hour
        // and minute. At 14:40 the minute 40 is at least 31, giving 15:30; at 14:20 it gives
        // 14:30.
        if (hour_ != NumDateParser::halfValue || minute_ != 0) return;
        hour_ = s_.curMinute >= 31 ? s_.curHour + 1 : s_.curHour;
        minute_ = 30;
    }

    // Midnight, a clock time, an hour with "at", an hour with o'clock or am/pm.
    bool findExplicitTime() {
        // Midnight sets explicit_, so compose keeps its 0:00 instead of dropping it as no time.
        if (const auto m = firstMatch(EventPatterns::midnightRegex(), text_)) {
            isTill_ = isTillWord(m->range(3), text_);
            replaceRange(text_, *m, u" ");
            hour_ = 0, minute_ = 0, explicit_ = true;
            return true;
        }
        // A clock match is used only when one of its hour groups took part; otherwise the search
        // falls through to the hour with "at".
        if (const auto m = firstMatch(EventPatterns::clockTimeRegex(), text_); m && adjacentToPartOfDay(*m)) {
            if (readClockTime(*m)) {
                replaceRange(text_, *m, u" ");
                explicit_ = true;
                return true;
            }
        }
        if (const auto m = firstMatch(EventPatterns::hourRegex(), text_); m && adjacentToPartOfDay(*m)) {
            if (tookPart(*m, 7)) {
                isTill_ = isTillWord(m->range(5), text_);
                hour_ = intOfGroup(text_, *m, 7);
                meridiem_ = lowerGroup(text_, *m, 10);
                applyHalfHour();
                replaceRange(text_, *m, u" ");
                explicit_ = true;
                return true;
            }
        }
        if (const auto m = firstMatch(EventPatterns::oClockRegex(), text_); m && adjacentToPartOfDay(*m)) {
            if (tookPart(*m, 6)) {
                isTill_ = isTillWord(m->range(5), text_);
                hour_ = intOfGroup(text_, *m, 6);
                meridiem_ = lowerGroup(text_, *m, 8);
                applyHalfHour();
                replaceRange(text_, *m, u" ");
                explicit_ = true;
                return true;
            }
        }
        return false;
    }

    // The clock time's alternative that matched; false when none did.
    bool readClockTime(const Match& m) {
        // Each alternative keeps the minutes 3 groups after its hour (10, 21, 33) and the lead
        // word 2 before it (5, 16, 28). Its am/pm suffix is 4 after the hour (11, 34), except the
        // second alternative, which uses 23.
        for (const std::size_t hourGroup : {std::size_t{7}, std::size_t{18}, std::size_t{30}}) {
            if (!tookPart(m, hourGroup)) continue;
            const std::size_t minuteGroup = hourGroup + 3;
            const std::size_t meridiemGroup = hourGroup == 18 ? 23 : hourGroup + 4;
            isTill_ = isTillWord(m.range(hourGroup - 2), text_);
            hour_ = intOfGroup(text_, m, hourGroup);
            minute_ = 0;
            if (tookPart(m, minuteGroup)) {
                minute_ = intOfGroup(text_, m, minuteGroup);
                if (minute_ == NumDateParser::halfValue) minute_ = 30;
            }
            meridiem_ = lowerGroup(text_, m, meridiemGroup);
            return true;
        }
        return false;
    }

    // «in 2 hours», «2小时后», «for 30 minutes»; `nothing` when neither these nor a part of the
    // day was found.
    Relative findRelativeTime() {
        // The in and after expressions share one group layout. A first match that does not follow
        // the part of the day closely stops this loop, and the duration search runs next.
        for (const auto* regex : {&EventPatterns::inDurationRegex(), &EventPatterns::afterDurationRegex()}) {
            const auto m = firstMatch(*regex, text_);
            if (!m) continue;
            if (!adjacentToPartOfDay(*m)) break;
            // The first alternative is taken when its count took part, or when neither count did.
            const bool first = tookPart(*m, 7) || !tookPart(*m, 23);
            isTill_ = isTillWord(tookPart(*m, 3) ? m->range(3) : m->range(21), text_);
            const int count = intOfGroup(text_, *m, first ? 7 : 23);
            // A count of 0, whether written as zero or unreadable, removes the phrase and leaves
            // only the duration search.
            if (count == 0) {
                replaceRange(text_, *m, u" ");
                break;
            }
            const std::u16string unit = lowerGroup(text_, *m, first ? 11 : 27);
            // Counted from the current moment, and the minutes may pass 59. At 14:40, "in 2 hours"
            // plus a half mark gives hour 16 and minute 70; "half an hour" gives minute 70 and
            // keeps hour 14. A unit that is neither hours nor minutes keeps the current time.
            const int nowHour = timeComps_.hour.value_or(0), nowMinute = timeComps_.minute.value_or(0);
            if (isHourUnit(unit)) {
                if (count == NumDateParser::halfValue) {
                    timeComps_.minute = nowMinute + 30;
                } else {
                    int extra = 0;
                    if (tookPart(*m, first ? 10 : 26)) {
                        extra = 30;
                    } else if (tookPart(*m, first ? 15 : 31)) {
                        extra = intOfGroup(text_, *m, first ? 15 : 31);
                        if (extra == NumDateParser::halfValue) extra = 30;
                    }
                    timeComps_.hour = nowHour + count;
                    timeComps_.minute = nowMinute + extra;
                }
            } else if (isMinuteUnit(unit)) {
                timeComps_.minute = nowMinute + count;
            }
            replaceRange(text_, *m, u" ");
            hour_ = timeComps_.hour.value_or(0);
            minute_ = timeComps_.minute.value_or(0);
            // relative_ makes compose skip the am/pm and part-of-day rules.
            relative_ = explicit_ = true;
            return Relative::found;
        }
        {
            const auto m = firstMatch(EventPatterns::durationRegex(), text_);
            // A duration that does not follow the part of the day is ignored, but the part of the
            // day is still composed.
            if (m && !adjacentToPartOfDay(*m)) return Relative::partOfDayOnly;
            if (m) {
                // "1 and a half hours" gives hour 1 and minute 30. A half count alone gives minute
                // 30 and keeps hour 0. isTill_ makes store add the duration to the latest start.
                const bool first = tookPart(*m, 3) || !tookPart(*m, 8);
                const int count = intOfGroup(text_, *m, first ? 3 : 8);
                const std::u16string unit = lowerGroup(text_, *m, first ? 7 : 12);
                if (isHourUnit(unit)) {
                    if (tookPart(*m, first ? 6 : 11)) durationComps_.minute = 30;
                    if (count == NumDateParser::halfValue) durationComps_.minute = 30;
                    else durationComps_.hour = count;
                } else if (isMinuteUnit(unit)) {
                    durationComps_.minute = count == NumDateParser::halfValue ? 30 : count;
                }
                replaceRange(text_, *m, u" ");
                isTill_ = true;
                relative_ = explicit_ = true;
                return Relative::found;
            }
        }
        return partOfDay_ ? Relative::partOfDayOnly : Relative::nothing;
    }

    void add12() {
        hour_ += 12;
        didAdd12Hour_ = true;
    }

    // "点" and "點" suffixes are o'clock words, not am/pm. With pm, hours 0 to 11 get 12 added; 12am
    // becomes 0. Morning with no time gives 9. At noon, 0 to 3 get 12 added (1 becomes 13), 10 to
    // 15 stay, and any other hour becomes 12:00.
    TimeFound compose() {
        if (!relative_) {
            const bool hasMeridiem = !meridiem_.empty() && !startsWithAny(meridiem_, {u"点", u"點"});
            if (hasMeridiem) {
                if (meridiem_[0] == u'p') {
                    if (hour_ >= 0 && hour_ <= 11) add12();
                } else if (hour_ == 12 && meridiem_[0] == u'a') {
                    hour_ = 0;
                }
            } else if (partOfDay_ && hasPart(5)) {
                if (hour_ == 0 && minute_ == 0) hour_ = 9;
            } else if (partOfDay_ && hasPart(6)) {
                if (hour_ >= 0 && hour_ <= 3) add12();
                else if (hour_ < 10 || hour_ > 15) hour_ = 12, minute_ = 0;
            } else if (partOfDay_ && (hasPart(7) || hasPart(8) || hasPart(9) || hasPart(10))) {
                // With no time given, the hour defaults to 14 for afternoon, 17 for evening, 23
                // for late night and otherwise 20 for tonight. A given hour from 0 to 11 gets 12
                // added.
                if (hour_ == 0 && minute_ == 0) {
                    hour_ = hasPart(8) ? 14 : hasPart(7) ? 17 : hasPart(9) ? 23 : 20;
                    s_.usedPartOfDayHour = true;
                } else if (hour_ >= 0 && hour_ <= 11) {
                    add12();
                }
            } else {
                // With neither am/pm nor a part of the day, a bare 1 to 6 is guessed as pm. A 0:00
                // that was never found explicitly stores nothing.
                s_.timeWithoutMeridiem = true;
                if (hour_ >= 1 && hour_ <= 6) add12(), guessedPm_ = true;
                else if (hour_ == 0 && minute_ == 0 && !explicit_) return {};
            }
        }
        store();
        return {true, didAdd12Hour_, namesToday_, guessedPm_};
    }

    // A start time clears lastTimeWasTil and is appended to timeCompsArray.
    void store() {
        if (!isTill_) {
            s_.lastTimeWasTil = false;
            timeComps_.hour = hour_;
            timeComps_.minute = minute_;
            s_.timeCompsArray.push_back(timeComps_);
            return;
        }
        s_.lastTimeWasTil = true;
        // Pads the till array with empty entries until it is one shorter than the start array, so
        // the new end lines up with the latest start. With 3 starts and no ends, 2 empty entries
        // are added and the end lands at index 2.
        while (s_.tilTimeCompsArray.size() + 1 < s_.timeCompsArray.size()) {
            s_.tilTimeCompsArray.push_back(std::nullopt);
            s_.tilTimeFlagsArray.push_back(false);
        }
        fnd::DateComponents end;
        // A duration is added to the latest start, or to the current moment when no start exists
        // yet. Otherwise the end is today with the hour and minute found.
        if (durationComps_.hour.value_or(0) != 0 || durationComps_.minute.value_or(0) != 0) {
            end = s_.timeCompsArray.empty() ? components(fnd::Date::now()) : s_.timeCompsArray.back();
            addTo(end.hour, durationComps_.hour);
            addTo(end.minute, durationComps_.minute);
        } else {
            end = timeComps_;
            end.hour = hour_;
            end.minute = minute_;
        }
        s_.tilTimeCompsArray.push_back(end);
        s_.tilTimeFlagsArray.push_back(false);
    }
};

}  // namespace

// A fresh TimePass per call, so no working values carry over between passes.
TimeFound parseTime(std::u16string& text, CalParserState& state) { return TimePass(text, state).run(); }

}  // namespace zendle
