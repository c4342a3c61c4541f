// Greetings by time of day: the short line that the settings menu shows, drawn at random
// from a table for the part of the day and the interface language.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Zendle/Utils/Loc.h"

namespace zendle {

enum class DayPeriod { morning, afternoon, evening };

// Holds no state: the tables are process-wide constants built once on first use.
class Greeter {
public:
    // A source of uniform random numbers in [0, bound).
    using RandomBelow = std::function<std::uint32_t(std::uint32_t bound)>;

    // A line for the current hour (current calendar and time zone) in the interface language;
    // nothing when the hour cannot be determined.
    static std::optional<std::u16string> greetingForNow();
    // A random line of the period's table in the interface language; nothing when the table
    // is empty. Every call draws anew through `randomBelow` (the system generator by default).
    static std::optional<std::u16string> verse(DayPeriod period);
    static std::optional<std::u16string> verse(DayPeriod period, const RandomBelow& randomBelow);

    // 5 to 11: morning; 12 to 18: afternoon; any other hour: evening.
    static DayPeriod dayPeriod(int hour);
    // The table of one language and period (LocLang::sys reads as English).
    static const std::vector<std::u16string>& lines(LocLang lang, DayPeriod period);
};

}  // namespace zendle
