// Reporting: every component reports unexpected states through `er` and carries on.
// A report becomes one line handed to the log sink (fnd::LogSink), which discards it unless
// ZENDLE_LOG names a file.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"

namespace zendle {

// The error that helpers throw. Its code, bridged to an fnd::Error, is the case's position.
enum class Err { invalidParam, notFound, noData, notAuthorized, needsSignIn, oops };

// The domain tag of a report. Accepted by every reporting function and not used.
enum class VeskErrorDomain {
    debug, general, syncer, syncerMedia, cloudKit, realm, httpFailedOnce, httpFailedTwice,
    calendar, dispatchGroup, weather, memory, markdown, mainThread, readWriteQueue, todo,
    location, dupe, media, mediaLoc, syncerCalTitles, substr, conflict, curTopic
};
std::string_view toString(VeskErrorDomain domain);
std::optional<VeskErrorDomain> veskErrorDomainFromString(std::string_view text);

// Where a report comes from: the file, the line and the function text. The function text
// is the enclosing function's unqualified name with one "_:" per parameter, "save()",
// "substring(_:_:)"; inside a lambda it is the enclosing function's.
struct SrcLoc {
    std::string file;
    std::uint32_t line = 0;
    std::string function;
    static SrcLoc from(const std::source_location& loc = std::source_location::current());
};

// The function text of a compiler-printed function signature (see SrcLoc).
std::string functionText(std::string_view prettySignature);

// "HH:mm:ss file:line: function: message" (time of day in UTC, file without folders and
// without its last extension).
std::string formatLogLine(const std::string& file, std::uint32_t line, const std::string& function,
                          const std::string& message);

// The general report: forms "er: " + message; when shouldLog, hands it to logErr with the
// caller's location, so the sink receives "er: ERR: <line ending in er: message>".
void er(const std::string& message, VeskErrorDomain domain = VeskErrorDomain::general,
        bool shouldLog = true, const std::source_location& loc = std::source_location::current());
// Reports an empty message from er()'s own location.
void er();
void logErr(const std::string& message, VeskErrorDomain domain = VeskErrorDomain::general,
            const std::source_location& loc = std::source_location::current());
void pushEr(bool debugOnly, const std::string& message, VeskErrorDomain domain = VeskErrorDomain::general,
            bool shouldLog = true, const std::source_location& loc = std::source_location::current());
// Debug output: produces nothing.
void pr(const std::string& message, const std::source_location& loc = std::source_location::current());
void spr(const std::string& message, const std::source_location& loc = std::source_location::current());

// Reports `message` from assert's own location when the condition is false; never stops.
void assert_(bool condition, const std::string& message);
// True on the main thread; otherwise reports "Assert on Main Thread failed!!" and answers false.
bool assertOnMain();
bool isOnMain();

// ---- Reports that carry an error value, and error texts ----
// An Err as a platform error: domain "Zendle.Err", code = the case's position.
fnd::Error toError(Err e);
// Reports desc(error) (empty text for none) as `er` does, from the caller's location.
void er(const std::optional<fnd::Error>& error, const std::source_location& loc = std::source_location::current());
void pushEr(bool debugOnly, const std::optional<fnd::Error>& error, VeskErrorDomain domain,
            bool shouldLog = true, const std::source_location& loc = std::source_location::current());
// "no error info." for none; else "error: " + desc + ", userInfo: " + the user info's printed form.
std::string errorInfo(const std::optional<fnd::Error>& error);
// None for none; else the localized "error" text, ": " and desc(error).
std::optional<std::u16string> errorText(const std::optional<fnd::Error>& error);

}  // namespace zendle
