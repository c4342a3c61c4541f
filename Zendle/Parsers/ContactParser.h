// Reads a person's contact details out of a note's free text, English or Chinese: phone
// numbers by kind, an e-mail address, a company, a postal address (through AddressParser), a
// name from the first line left and notes from the lines after it. Each piece found is taken
// out of the working text before the next step. The expressions are built once on first use
// (thread-safe) and matched case-insensitively; safe to call from any thread.
#pragma once

#include <optional>
#include <string>

#include "Zendle/Parsers/Contact.h"

namespace zendle {

class ContactParser {
public:
    // Absent only for a text that is blank once special characters are removed; otherwise a
    // contact, perhaps with only a (possibly empty) first name.
    static std::optional<Contact> parseContact(std::u16string_view text);
};

}  // namespace zendle
