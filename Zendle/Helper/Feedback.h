// Talking back to the user: the kind of a toast, the error report that is also shown as a
// toast and felt as a warning, the biometric prompt, and a counter that lets a hint be shown
// only a few times.
#pragma once

#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "Zendle/Utils/Report.h"
#include "platform/foundation/Error.h"

namespace zendle {

enum class ToastType { normal, confirm };

// ---- Feedback generators ----
// A desktop has no haptic engine: the generators do nothing a user can feel and keep a
// record of what was asked of them, which is what their callers can observe.

enum class NotificationFeedbackType { success, warning, error };

struct FeedbackEvent {
    enum class Kind { prepare, notificationOccurred };
    Kind kind = Kind::prepare;
    NotificationFeedbackType type = NotificationFeedbackType::success;  // notificationOccurred only
    bool operator==(const FeedbackEvent&) const = default;
};

class NotificationFeedbackGenerator {
public:
    void prepare();
    void notificationOccurred(NotificationFeedbackType type);
};

// Every generator call of the process so far, in order (any thread).
std::vector<FeedbackEvent> recordedFeedback();
void clearRecordedFeedback();

// ---- The error toast ----

// Shows a toast: the message, its kind and the countdown in seconds before it hides. The
// session's screen model installs it when it exists; without one a toast shows nowhere.
using ToastPresenter = std::function<void(const std::u16string& message, ToastType type, double countdown)>;
void setToastPresenter(ToastPresenter presenter);

// The report the user also sees: reports the message as er() does (domain, shouldLog and the
// caller's location); unless debugOnly, shows it on the main queue as a normal toast for 3 s;
// in every case emits a warning through a fresh, prepared notification feedback generator.
// Any thread. The error form uses desc(error) (empty text for none).
void pushErToast(bool debugOnly, const std::string& message, VeskErrorDomain domain = VeskErrorDomain::general,
                 bool shouldLog = true, const std::source_location& loc = std::source_location::current());
void pushErToast(bool debugOnly, const std::optional<fnd::Error>& error,
                 VeskErrorDomain domain = VeskErrorDomain::general, bool shouldLog = true,
                 const std::source_location& loc = std::source_location::current());

// ---- Biometrics ----

// Asks for biometric authentication and calls the completion with the outcome. No
// authentication layer exists yet, so biometrics are unavailable: the completion receives
// false at once, on the caller's thread, and nothing is shown.
void authenticateWithFaceId(std::function<void(bool success)> completion);

// ---- Showing something a few times ----

// Whether the counter stored under `name` is still below `limit`; when it is, the counter
// goes up by one (stored as a synced setting, not a user action) unless the name is empty.
// A damaged counter is read as a count: not-a-number as 0, the infinities clamped.
bool withinTimesLimit(long long limit, const std::string& name);

}  // namespace zendle
