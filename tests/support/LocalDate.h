// A moment given by its local date and time in the current calendar and time zone.
#pragma once

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"

namespace zendle_test {

inline fnd::Date localDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    fnd::DateComponents c;
    c.year = year, c.month = month, c.day = day, c.hour = hour, c.minute = minute, c.second = second;
    return fnd::Calendar::current().date(c).value();
}

}  // namespace zendle_test
