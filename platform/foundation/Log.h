// The log sink: where the final text of every report goes. It discards by default; when the
// environment names a file in ZENDLE_LOG, each line is appended there. Safe from any thread.
#pragma once

#include <functional>
#include <string>

namespace fnd {

class LogSink {
public:
    static void write(const std::string& line);
    // Tests observe the lines handed to the sink (null removes the observer).
    static void setObserverForTesting(std::function<void(const std::string&)> observer);
};

}  // namespace fnd
