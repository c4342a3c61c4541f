/*
 * A stopwatch over reference-clock seconds: construction or restart sets startTime, stop records
 * endTime and returns the difference, and elapsed answers that difference only after a stop.
 */
#include "Zendle/Utils/StopTimer.h"

#include "platform/foundation/Date.h"

namespace zendle {
namespace {

double referenceNow() { return fnd::Date::now().secondsSinceReference(); }

}  // namespace

StopTimer::StopTimer() : startTime(referenceNow()) {}

void StopTimer::restart() { startTime = referenceNow(); }

double StopTimer::stop() {
    endTime = referenceNow();
    return *endTime - startTime;
}

std::optional<double> StopTimer::elapsed() const {
    if (!endTime) return std::nullopt;
    return *endTime - startTime;
}

}  // namespace zendle
