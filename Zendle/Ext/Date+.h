// Date helpers shared with the reporting line.
#pragma once

#include <string>

#include "platform/foundation/Date.h"

namespace zendle {

// The time of day of a date in UTC ("HH:mm:ss"): the second blank-separated part of the
// date's standard printed form, or empty text when that form has fewer than two parts.
std::string timeDesc(const fnd::Date& date);

// The placeholder that means "no date": 1 January 1970 00:00:00 UTC, created once.
const fnd::Date& nilDate();

}  // namespace zendle
