/*
 * Implements the shared fixtures. ManualClockTest empties the main loop and drops pending timers
 * around each test, swapping the manual clock in and then back out. LogCapture registers a log
 * sink observer that appends lines under a mutex. writeLocTable creates a localisation folder and
 * writes its table.
 */
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <fstream>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"

namespace zendle_test {

void ManualClockTest::SetUp() {
    // Work queued before the test runs before the manual clock replaces the current one.
    dispatch::MainLoop::drain();
    dispatch::Clock::discardPendingTimersForTesting();
    dispatch::Clock::installManual(kDefaultStart);
}

void ManualClockTest::TearDown() {
    // Whatever a test left scheduled belongs to it: drop it rather than let it fire later,
    // in real time, inside another test.
    dispatch::Clock::discardPendingTimersForTesting();
    // Queued blocks run while the manual clock is still installed, before the system clock
    // returns.
    dispatch::MainLoop::drain();
    dispatch::Clock::installSystem();
}

LogCapture::LogCapture() {
    // The sink may call this from any thread, so each append takes the lock.
    fnd::LogSink::setObserverForTesting([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    });
}

// Unregisters the observer so the sink never calls into a destroyed capture.
LogCapture::~LogCapture() { fnd::LogSink::setObserverForTesting(nullptr); }

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

std::size_t LogCapture::count(const std::string& fragment) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const auto& l : lines_) {
        if (l.find(fragment) != std::string::npos) ++n;
    }
    return n;
}

void writeLocTable(const std::string& root, const std::string& code, const std::string& json) {
    const std::filesystem::path dir = std::filesystem::path(root) / (code + ".lproj");
    std::filesystem::create_directories(dir);
    // The temporary stream is flushed and closed at the end of this statement; a failure to open
    // it goes unreported.
    std::ofstream(dir / "Localizable.json") << json;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

}  // namespace zendle_test
