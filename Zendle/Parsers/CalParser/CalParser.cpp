#include "Zendle/Parsers/CalParser/CalParser.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Parsers/AddressParser.h"
#include "Zendle/Parsers/CalParser/DatePhraseParser.h"
#include "Zendle/Parsers/CalParser/DateResolution.h"
#include "Zendle/Parsers/CalParser/TimePass.h"
#include "Zendle/Parsers/Contact.h"
#include "Zendle/Parsers/ParserMatch.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/String+.h"
#include "platform/foundation/Text.h"

namespace zendle {
namespace {

constexpr int kMaxTimePasses = 10;

bool repeats(const CalEvent& event) { return event.repeatUnit && event.repeatInterval > 0; }

std::u16string cleaned(std::u16string_view text) { return trimmed(text, false, false, false, false, true); }

// The position of the first of `words` (in list order) that the text contains, and its end.
struct Found {
    std::size_t begin, end;
};

std::optional<Found> firstContained(std::u16string_view lower, std::initializer_list<std::u16string_view> words) {
    for (auto w : words) {
        const auto at = lower.find(w);
        if (at != std::u16string_view::npos) return Found{at, at + w.size()};
    }
    return std::nullopt;
}

bool mentions(std::u16string_view text, std::initializer_list<std::u16string_view> occasionWords) {
    const std::u16string lower = fnd::lowercase(text);
    const auto occasion = firstContained(lower, occasionWords);
    if (!occasion) return false;
    const auto gift = firstContained(lower, {u"buy", u"gift", u"买", u"礼物", u"買", u"禮物"});
    return !(gift && gift->end <= occasion->begin);
}

// The parse's steps over one state and one event.
class EventParse {
public:
    EventParse(const std::u16string& input, std::optional<fnd::Date> curDate, CalParserState& state)
        : input_(input), curDate_(curDate), s_(state) {}

    CalEvent run() {
        const std::u16string trimmedInput = cleaned(input_);
        text_ = trimmedInput;
        collapseSpaces(text_);
        const fnd::Date reference = curDate_.value_or(fnd::Date::now());
        s_.reset(reference);

        runTimePasses();
        orderStarts();
        checkEnds();

        ev_.isAllDay = s_.isAllDay;
        ev_.normalizeAllDayDates();
        ev_.foundTime = s_.isAllDay || !s_.timeCompsArray.empty() || !s_.tilTimeCompsArray.empty();

        const DateFound found = parseDate(text_, ev_, s_);
        ev_.foundDate = found.date;
        ev_.foundEndDate = found.endDate;
        if (!ev_.repeatUnit && ev_.repeatInterval >= 1) ev_.repeatUnit = CalEvent::RepeatUnit::day;

        addDefaultStart(reference);
        const bool multiDay = spansDays();
        resolveDates(multiDay);
        addDuration(multiDay);
        findAddress();

        if (!ev_.foundTime && !ev_.dates.empty() && ev_.repeatUnit == CalEvent::RepeatUnit::day &&
            (ev_.repeatTimes > 0 || ev_.endDate)) {
            ev_.isAllDay = true;
            ev_.normalizeAllDayDates();
            ev_.foundTime = true;
        }

        const std::u16string rest = cleaned(text_);
        ev_.desc = trimmed(firstLine(rest));
        ev_.notes = fromLine(rest, 2);
        ev_.original = trimmed(firstLine(trimmedInput));
        if (trimmed(*ev_.desc).empty()) ev_.desc = trimmedInput;

        if (!repeats(ev_) && (mentionsAnniversary(*ev_.desc) || mentionsBirthday(*ev_.desc))) {
            ev_.repeatUnit = CalEvent::RepeatUnit::year;
            ev_.repeatInterval = 1;
            ev_.repeatTimes = 0;
            ev_.isAllDay = true;
            ev_.normalizeAllDayDates();
        }
        return ev_;
    }

private:
    const std::u16string& input_;
    const std::optional<fnd::Date> curDate_;
    CalParserState& s_;
    std::u16string text_;
    CalEvent ev_;
    std::vector<bool> didAdd12HourList_;
    std::vector<bool> guessedPmList_;  // per pass: its 12 hours were a guess (a bare «3»)
    bool anyTimeWithMeridiem_ = false;
    bool namedToday_ = false;  // a part of the day named today («this morning», «tonight», 今晚)

    // Up to ten passes, each taking one time phrase. When one pass's start came from a part-of-day
    // default («tonight» = 20:00) and the next one's did not, or the reverse, the two describe
    // one time: the default is dropped and the text is taken back whole.
    void runTimePasses() {
        for (int pass = 0; pass < kMaxTimePasses; ++pass) {
            const bool previousUsedDefault = s_.usedPartOfDayHour;
            s_.usedPartOfDayHour = false;
            const TimeFound found = parseTime(text_, s_);
            collapseSpaces(text_);
            if (!s_.timeWithoutMeridiem) anyTimeWithMeridiem_ = true;
            didAdd12HourList_.push_back(found.didAdd12Hour);
            guessedPmList_.push_back(found.guessedPm);
            if (found.namesToday) namedToday_ = true;

            auto& starts = s_.timeCompsArray;
            if (pass >= 1 && s_.usedPartOfDayHour != previousUsedDefault &&
                starts.size() == static_cast<std::size_t>(pass) + 1) {
                if (previousUsedDefault) {
                    starts.erase(starts.begin() + (pass - 1));
                } else {
                    starts.erase(starts.begin() + pass);
                    if (found.didAdd12Hour) didAdd12HourList_.pop_back(), guessedPmList_.pop_back();
                }
                text_ = input_;
                collapseSpaces(text_);
                break;
            }
            if (!found.foundTime || s_.isAllDay) break;
        }
    }

    // A start earlier than the start before it, where the earlier one had 12 hours added
    // («3 or 1pm»), is read in the same half of the day. Only a guessed afternoon goes back to
    // the morning: a typed pm or a part of the day stays («9pm till 2am» keeps 21:00).
    void orderStarts() {
        auto& starts = s_.timeCompsArray;
        if (starts.size() < 2) return;
        for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
            if (!starts[i].hour || !starts[i + 1].hour) continue;
            if (*starts[i + 1].hour >= *starts[i].hour) continue;
            if (i >= didAdd12HourList_.size() || !didAdd12HourList_[i]) continue;
            if (anyTimeWithMeridiem_) {
                if (i >= guessedPmList_.size() || !guessedPmList_[i]) continue;
                *starts[i].hour -= 12;
            } else {
                starts[i + 1].hour = starts[i + 1].hour.value_or(0) + 12;
            }
            s_.timeWithoutMeridiem = false;
        }
    }

    // An end before its start in the morning is read in the afternoon («10 to 2» ends at 14:00).
    void checkEnds() {
        auto& ends = s_.tilTimeCompsArray;
        for (std::size_t i = 0; i < ends.size(); ++i) {
            if (!ends[i]) continue;
            if (i >= s_.timeCompsArray.size()) {
                er("tilTimeCompsArray.count:" + std::to_string(ends.size()) +
                   " > timeCompsArray.count:" + std::to_string(s_.timeCompsArray.size()));
                return;
            }
            const int endHour = ends[i]->hour.value_or(0);
            const int startHour = s_.timeCompsArray[i].hour.value_or(0);
            if (endHour < startHour && (!ends[i]->hour || *ends[i]->hour < 12)) ends[i]->hour = endHour + 12;
        }
    }

    // Without a start time the event starts at the reference moment when an end time was found,
    // else it is all-day.
    void addDefaultStart(fnd::Date reference) {
        if (ev_.foundTime && !s_.timeCompsArray.empty()) return;
        fnd::DateComponents start = components(reference);
        start.minute = 0;
        if (!s_.tilTimeCompsArray.empty()) {
            start.hour = s_.curHour;
            start.minute = s_.curMinute;
        } else {
            start.hour = 0;
            ev_.isAllDay = true;
            ev_.normalizeAllDayDates();
        }
        s_.timeCompsArray.push_back(start);
    }

    // A single event with a start and an end date, and one time for each (or two starts), spans
    // from the first time on the start date to the second on the end date.
    bool spansDays() {
        if (repeats(ev_) || !ev_.foundTime || !ev_.foundDate || !ev_.foundEndDate) return false;
        auto& starts = s_.timeCompsArray;
        auto& ends = s_.tilTimeCompsArray;
        const bool twoStarts = starts.size() == 2 && ends.empty();
        if (!twoStarts && !(starts.size() == 1 && ends.size() == 1)) return false;
        const auto& a = s_.dateComps;
        const auto& b = s_.tilDateComps;
        if (!a.year || !a.month || !a.day || !b.year || !b.month || !b.day) return false;
        const auto& ao = s_.dateOffset;
        const auto& bo = s_.tilDateOffset;
        const long start = (long{*a.year} + ao.year) * 365 + (long{*a.month} + ao.month) * 30 + *a.day + ao.day;
        const long end = (long{*b.year} + bo.year) * 365 + (long{*b.month} + bo.month) * 30 + *b.day + bo.day;
        if (end - start < 0) return false;
        ev_.repeatInterval = 0;
        if (twoStarts) {
            ends.push_back(starts.back());
            starts.pop_back();
            s_.tilTimeFlagsArray.push_back(false);
        }
        return true;
    }

    // Without a reference date, a start that has passed today moves forward (to the afternoon or
    // by one step), except when the text said the day after all: an all-day event has not passed
    // while its day lasts, and «this morning» or «tonight» name today even after the time.
    void resolveDates(bool multiDay) {
        const bool rollIfPast = !curDate_ && !ev_.isAllDay && !namedToday_;
        std::optional<int> endHour, endMinute;
        if (multiDay && !s_.tilTimeCompsArray.empty() && s_.tilTimeCompsArray.front()) {
            endHour = s_.tilTimeCompsArray.front()->hour;
            endMinute = s_.tilTimeCompsArray.front()->minute;
        }
        const fnd::Calendar calendar = cal();
        const std::vector<fnd::DateComponents> starts = s_.timeCompsArray;
        for (const auto& start : starts)
            resolveEventDates(s_, ev_, start, endHour, endMinute, rollIfPast, calendar);
    }

    // The first end that lies after its start gives the duration.
    void addDuration(bool multiDay) {
        const auto& ends = s_.tilTimeCompsArray;
        for (std::size_t i = 0; i < ends.size(); ++i) {
            if (!ends[i] || i >= s_.timeCompsArray.size()) return;
            ev_.foundDate = true;
            const auto& start = s_.timeCompsArray[i];
            double seconds = (ends[i]->hour.value_or(0) - start.hour.value_or(0)) * 3600.0 +
                             (ends[i]->minute.value_or(0) - start.minute.value_or(0)) * 60.0;
            if (multiDay && ev_.endDate && ev_.dates.size() == 1)
                seconds = std::trunc(ev_.endDate->timeIntervalSince(ev_.dates.front()));
            if (seconds >= 1) {
                ev_.durationInSecs.push_back(seconds);
                return;
            }
        }
    }

    void findAddress() {
        std::u16string copy = text_;
        Contact contact;
        const auto address = AddressParser::parse(copy, contact);
        if (address && hasVal(*address)) ev_.address = replaceAll(*address, u"\n", u", ");
    }
};

}  // namespace

bool mentionsAnniversary(std::u16string_view text) {
    return mentions(text, {u"anniversary", u"周年", u"週年", u"纪念日", u"紀念日"});
}

bool mentionsBirthday(std::u16string_view text) { return mentions(text, {u"birthday", u"bday", u"生日", u"生快"}); }

CalEvent CalParser::parse(const std::u16string& text, std::optional<fnd::Date> curDate, CalParserState& state) {
    CalEvent event = EventParse(text, curDate, state).run();
    CalParser::publishState(state);
    return event;
}

CalEvent CalParser::parse(const std::u16string& text, std::optional<fnd::Date> curDate) {
    CalParserState state;
    return parse(text, curDate, state);
}

}  // namespace zendle
