// Dates: seconds since 1970 UTC, "now" read from the one clock.
#pragma once

#include <string>

namespace fnd {

struct Date {
    double secondsSince1970 = 0;

    static constexpr double referenceOffset = 978307200.0;  // 2001-01-01 00:00:00 UTC

    static Date now();
    static Date fromReference(double secondsSince2001) { return {secondsSince2001 + referenceOffset}; }
    double secondsSinceReference() const { return secondsSince1970 - referenceOffset; }
    double timeIntervalSince(const Date& o) const { return secondsSince1970 - o.secondsSince1970; }
    Date addingSeconds(double s) const { return {secondsSince1970 + s}; }

    // The platform's standard printed form: "yyyy-MM-dd HH:mm:ss +0000" in UTC.
    std::string description() const;

    auto operator<=>(const Date&) const = default;
};

}  // namespace fnd
