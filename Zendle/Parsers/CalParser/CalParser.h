// The event phrase parser: turns a note's text, English or Chinese, into a CalEvent with the
// times, dates, ranges, durations, repeat, address, description and notes it names, relative to a
// reference moment.
//
// One parse runs up to ten time passes, corrects the times found against each other (starts in
// order, ends after their starts), runs the date step once, resolves each start into a date,
// works out the duration, reads an address and takes what is left as the description (first
// line) and notes. A text that names nothing gives an all-day event on the reference day.
//
// Each parse keeps its findings in a CalParserState of its own, so parses may run on several
// threads at once; when it ends, the parse publishes its state as the last parse's (read by the
// search bar's numeric dates through matchDatePhrase).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Zendle/Parsers/CalEventRecord.h"
#include "Zendle/Parsers/CalParser/CalParserState.h"  // CalParser::parse
#include "platform/foundation/Date.h"

namespace zendle {

// Whether the text speaks of an anniversary (anniversary, 周年, 週年, 纪念日, 紀念日) or a
// birthday (birthday, bday, 生日, 生快), any case, other than as something to buy or give: a
// purchase or gift word (buy, gift, 买, 礼物, 買, 禮物) ending before the occasion word makes it
// false («buy a birthday cake»).
bool mentionsAnniversary(std::u16string_view text);
bool mentionsBirthday(std::u16string_view text);

}  // namespace zendle
