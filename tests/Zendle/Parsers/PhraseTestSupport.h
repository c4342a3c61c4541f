// The fixture of the phrase parser tests: the manual clock at a fixed moment, in a fixed time
// zone, and helpers to read a capture group of a first match.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"
#include "tests/support/LocalDate.h"
#include "tests/support/TestSupport.h"

namespace zendle_test {

// The manual clock at 2026-12-16 09:15:02 UTC, which is 04:15:02 in New York (a Wednesday).
class PhraseTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        fnd::TimeZone::setCurrentForTesting("America/New_York");
    }
    void TearDown() override {
        fnd::TimeZone::setCurrentForTesting(std::nullopt);
        ManualClockTest::TearDown();
    }

    // A moment in the current calendar (New York).
    static fnd::Date local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
        return zendle_test::localDate(year, month, day, hour, minute, second);
    }
};

// The text of group `group` of the first match, none when there is no match or the group took no
// part (or matched nothing).
inline std::optional<std::u16string> groupOf(const std::shared_ptr<const fnd::Regex>& regex, const std::u16string& text,
                                             std::size_t group) {
    if (!regex) return std::nullopt;
    const auto m = regex->firstMatch(text);
    if (!m) return std::nullopt;
    const fnd::Range r = m->range(group);
    if (r.location == fnd::NotFound || r.length <= 0) return std::nullopt;
    return text.substr(static_cast<std::size_t>(r.location), static_cast<std::size_t>(r.length));
}

inline std::string show(const std::optional<std::u16string>& s) { return s ? "\"" + fnd::u8(*s) + "\"" : "(none)"; }

}  // namespace zendle_test
