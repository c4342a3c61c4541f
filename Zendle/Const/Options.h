// Reading settings from the standard user defaults.
#pragma once

#include <optional>
#include <string>

namespace zendle {

// The setting that holds the forced interface language (a LocLang raw value, or nothing).
inline constexpr const char* forceLocKey = "forceLocKey";

// The value stored under `key`, as text: a text unchanged; a number with a whole value as
// its decimal integer ("7"); any other number in its printed form ("7.5"); a flag as 1 or 0;
// empty text when nothing, or anything else, is stored. Reads the store at every call.
std::string stringForOption(const std::string& key);

// The number stored under `key`: 0 for no key or nothing stored; a number as it is (a flag
// as 1 or 0); a text by the integer written before its first blank ("5 min" reads 5).
// Anything else is reported as "Unexpected object:" with the value, and reads 0.
double valueForOption(const std::optional<std::string>& key);

}  // namespace zendle
