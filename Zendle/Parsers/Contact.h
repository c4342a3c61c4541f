// A person's contact details as the contact parser reads them out of a note: fifteen optional
// texts, each absent until a step of the parser finds it.
#pragma once

#include <optional>
#include <string>

namespace zendle {

struct Contact {
    std::optional<std::u16string> firstName;
    std::optional<std::u16string> lastName;
    std::optional<std::u16string> company;
    std::optional<std::u16string> phone;
    std::optional<std::u16string> mobile;
    std::optional<std::u16string> iPhone;
    std::optional<std::u16string> fax;
    std::optional<std::u16string> email;
    std::optional<std::u16string> street;
    std::optional<std::u16string> city;
    std::optional<std::u16string> state;
    std::optional<std::u16string> zip;
    std::optional<std::u16string> country;
    std::optional<std::u16string> notes;
    // The whole address as found: English parts in front of what was found before them,
    // Chinese parts behind it.
    std::optional<std::u16string> fullAddress;

    bool operator==(const Contact&) const = default;
};

}  // namespace zendle
