// Shared test fixtures: a fresh ZENDLE_HOME per test program, the manual clock, and a
// capture of the lines handed to the log sink.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zendle_test {

// The ZENDLE_HOME folder the test program runs in (fresh, removed at exit).
const std::string& testHome();

// Installs the manual clock at `start` (seconds since 1970; default 2026-12-17 09:15:02 UTC)
// for the life of the fixture, and restores the system clock after it.
class ManualClockTest : public ::testing::Test {
protected:
    static constexpr double kDefaultStart = 1797412502.0;
    void SetUp() override;
    void TearDown() override;
};

// Collects every line the log sink receives while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;
    // Lines that contain `fragment`.
    std::size_t count(const std::string& fragment) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace zendle_test
