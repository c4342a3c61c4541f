// Finds a postal address, English or Chinese, in free text: fills the address fields of a
// Contact (country, street, city, state, zip, fullAddress), takes what it read out of the text
// and answers the full address. The expressions are built once on first use (thread-safe) and
// matched case-insensitively; an expression that does not compile is reported and its step
// skipped. Safe to call from any thread: the text and the contact belong to the caller.
#pragma once

#include <optional>
#include <string>

#include "Zendle/Parsers/Contact.h"

namespace zendle {

class AddressParser {
public:
    // Runs, each once as the first match in what is left of the text: a country name at the end
    // of a line, a Chinese address after a place word (at, in, 在, 去, 到, a line start), a
    // Chinese address, a labelled or plain English address ending a street line (with its city
    // lines), an English address after a place word, and last a bare address label, which is
    // only removed. Answers absent for a blank text and when nothing was found; a text emptied
    // by the cleaning or by the matches answers what was found so far, perhaps empty.
    static std::optional<std::u16string> parse(std::u16string& text, Contact& contact);

    // The street words of English addresses ("way|street|st|..."), an alternation the date
    // phrase patterns also join into their day-number pieces.
    static const std::u16string& streetWords();
};

}  // namespace zendle
