// The marker words of a note's `meta` text: flags kept as a comma-separated list (edit it
// with commaAppend, commaComps and commaRemove). The words are stored and synchronised with
// the note, so they never change.
#pragma once

#include <string_view>

namespace zendle {

struct NoteMeta {
    NoteMeta() = delete;

    // A to-do list whose lines are all checked.
    static constexpr std::u16string_view todoAllChecked = u"todoAllChecked";
    // A calendar note of an event in a view-only calendar.
    static constexpr std::u16string_view viewOnly = u"viewOnly";
    // A calendar note of an all-day event.
    static constexpr std::u16string_view allDay = u"allDay";
    // Calendar notes of anniversaries, birthdays, events over several days, repeating events.
    static constexpr std::u16string_view calAnniversary = u"calAnniversary";
    static constexpr std::u16string_view calBirthday = u"calBirthday";
    static constexpr std::u16string_view calMultiDay = u"calMultiDay";
    static constexpr std::u16string_view calRepeating = u"calRepeating";
};

}  // namespace zendle
