/*
 * Reads the current time from the dispatch clock and prints a Date in UTC; flooring first makes
 * −0.5 seconds print as 1969-12-31 23:59:59 +0000.
 */
#include "platform/foundation/Date.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/dispatch/Dispatch.h"

namespace fnd {

Date Date::now() { return {dispatch::Clock::now()}; }

std::string Date::description() const {
    std::time_t t = static_cast<std::time_t>(std::floor(secondsSince1970));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d +0000", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

}  // namespace fnd
