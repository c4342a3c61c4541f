// A stopwatch in seconds of the reference clock (seconds since 2001-01-01 UTC).
#pragma once

#include <optional>

namespace zendle {

class StopTimer {
public:
    // Starts now.
    StopTimer();
    virtual ~StopTimer() = default;

    double startTime = 0;
    std::optional<double> endTime;

    // Starts again now; endTime keeps its value.
    virtual void restart();
    // Stops now and answers the elapsed seconds.
    virtual double stop();
    // endTime - startTime once stopped; nothing while running.
    virtual std::optional<double> elapsed() const;
};

}  // namespace zendle
