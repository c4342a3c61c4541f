// The event record that carries an event between the phrase parsers and the device calendar.
// Header-only on purpose: the phrase parsers fill it and the note store adjusts it, and neither
// library has to link the other for that.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Zendle/Ext/Calendar+.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"

namespace zendle {

class NoteR;

struct CalEvent {
    // The unit of a repeat. Its raw text is also the localisation key of the unit's word.
    enum class RepeatUnit { year, month, week, day };

    CalEvent() = default;
    // Rebuilt from a note and the text to read its details from (defined with the note store's
    // calendar interface).
    CalEvent(const NoteR& note, const std::u16string& text);

    bool foundWeekday = false;
    bool foundTime = false;
    bool foundDate = false;
    bool foundEndDate = false;
    std::optional<std::u16string> desc;  // first line: the event's title
    std::optional<std::u16string> address;
    std::optional<std::u16string> url;
    std::optional<std::u16string> tags;
    std::optional<std::u16string> original;
    std::optional<fnd::TimeZone> timezone;  // whose day bounds count for an all-day event
    std::optional<std::u16string> notes;
    bool isAllDay = false;
    std::vector<fnd::Date> dates;           // one device event per date
    std::vector<double> durationInSecs;     // per date; may be shorter than dates
    std::optional<RepeatUnit> repeatUnit;
    int repeatInterval = 0;                 // 0: no repeat
    int repeatTimes = 0;                    // <= 0: no count
    std::optional<fnd::Date> endDate;
    std::vector<int> daysOfWeek;            // 1 = Sunday ... 7 = Saturday
    std::vector<int> daysOfMonth;           // 1 ... 31

    // For an all-day event: every date moved to the start of its day (in `timezone` when set),
    // and the end moved to a day's last second (start of day + 86,399 s): a repeat's end to the
    // end of its own day; a single event's end to at least the end of the last date's day.
    // An all-day event without dates is left as it is; a timed event too.
    void normalizeAllDayDates() {
        if (!isAllDay) return;
        std::vector<fnd::Date> starts;
        starts.reserve(dates.size());
        for (const fnd::Date& d : dates) starts.push_back(startOfDay(d, timezone));
        if (starts.empty()) return;
        auto endOfDayOf = [this](fnd::Date d) { return startOfDay(d, timezone, 1, -1); };
        if (repeatInterval != 0) {
            if (endDate) endDate = endOfDayOf(*endDate);
        } else {
            const fnd::Date lastEnd = endOfDayOf(starts.back());
            if (!endDate || *endDate < lastEnd) endDate = lastEnd;
        }
        dates = std::move(starts);
    }
};

// "year", "month", "week", "day".
inline std::string_view rawValue(CalEvent::RepeatUnit unit) {
    switch (unit) {
        case CalEvent::RepeatUnit::year: return "year";
        case CalEvent::RepeatUnit::month: return "month";
        case CalEvent::RepeatUnit::week: return "week";
        case CalEvent::RepeatUnit::day: return "day";
    }
    return "day";
}

// The unit whose raw text equals `raw` exactly; none for any other text.
inline std::optional<CalEvent::RepeatUnit> repeatUnitFromRaw(std::string_view raw) {
    for (auto u : {CalEvent::RepeatUnit::year, CalEvent::RepeatUnit::month, CalEvent::RepeatUnit::week,
                   CalEvent::RepeatUnit::day})
        if (rawValue(u) == raw) return u;
    return std::nullopt;
}

// The device calendar's repeat frequency: daily 0, weekly 1, monthly 2, yearly 3.
inline int recurrenceFrequency(CalEvent::RepeatUnit unit) { return 3 - static_cast<int>(unit); }

inline constexpr std::u16string_view iCloudWord = u"iCloud";
inline constexpr std::u16string_view iCloudTitlePrefix = u"iCloud - ";
inline constexpr std::string_view shortDateFormat = "MMM d";
inline constexpr std::string_view shortDateYearFormat = "MMM d y";

}  // namespace zendle
