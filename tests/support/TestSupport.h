// Shared test fixtures: a fresh ZENDLE_HOME per test program, the manual clock, and a
// capture of the lines handed to the log sink.
#pragma once

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zendle_test {

// The ZENDLE_HOME folder the test program runs in (fresh, removed at exit).
const std::string& testHome();

// Installs the manual clock at `start` (seconds since 1970; default 2026-12-16 09:15:02 UTC)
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

// Writes a localisation table "<root>/<code>.lproj/Localizable.json" holding `json`, so a
// test can point ZENDLE_RESOURCES at tables of its own.
void writeLocTable(const std::string& root, const std::string& code, const std::string& json);

// Sets (or, with nullopt, unsets) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace zendle_test
