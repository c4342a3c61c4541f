/*
 * Serializes log lines through one mutex. Each line first goes to the test observer when one is
 * set, then is appended with a newline to the file named by the log environment variable. The file
 * is opened and closed for every line. An unset or empty variable, or a failed open, silently
 * skips the file.
 */
#include "platform/foundation/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace fnd {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

std::function<void(const std::string&)>& observer() {
    static std::function<void(const std::string&)> o;
    return o;
}

}  // namespace

void LogSink::write(const std::string& line) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (observer()) observer()(line);
    // Read on every write, so a change to the variable applies from the next line.
    const char* path = std::getenv("ZENDLE_LOG");
    if (path == nullptr || *path == '\0') return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

void LogSink::setObserverForTesting(std::function<void(const std::string&)> o) {
    // Uses the same mutex as write, so the observer is never replaced while a line is being
    // delivered to it.
    std::lock_guard<std::mutex> lock(sinkMutex());
    observer() = std::move(o);
}

}  // namespace fnd
