#include "Zendle/Helper/Feedback.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "Zendle/Const/Options.h"
#include "Zendle/Utils/Ext.h"
#include "Zendle/Utils/Queues.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

namespace zendle {

// ---- Feedback generators ----

namespace {

std::mutex& feedbackMutex() {
    static std::mutex m;
    return m;
}

std::vector<FeedbackEvent>& feedbackLog() {
    static std::vector<FeedbackEvent> log;
    return log;
}

void record(FeedbackEvent event) {
    std::lock_guard lock(feedbackMutex());
    feedbackLog().push_back(event);
}

std::mutex& presenterMutex() {
    static std::mutex m;
    return m;
}

ToastPresenter& presenterSlot() {
    static ToastPresenter presenter;
    return presenter;
}

constexpr double toastCountdown = 3;

void showToastOnMain(const std::string& message) {
    toMain(true, [text = fnd::u16(message)] {
        ToastPresenter presenter;
        {
            std::lock_guard lock(presenterMutex());
            presenter = presenterSlot();
        }
        if (presenter) presenter(text, ToastType::normal, toastCountdown);
    });
}

void warnByFeedback() {
    NotificationFeedbackGenerator generator;
    generator.prepare();
    generator.notificationOccurred(NotificationFeedbackType::warning);
}

}  // namespace

void NotificationFeedbackGenerator::prepare() { record({FeedbackEvent::Kind::prepare, {}}); }

void NotificationFeedbackGenerator::notificationOccurred(NotificationFeedbackType type) {
    record({FeedbackEvent::Kind::notificationOccurred, type});
}

std::vector<FeedbackEvent> recordedFeedback() {
    std::lock_guard lock(feedbackMutex());
    return feedbackLog();
}

void clearRecordedFeedback() {
    std::lock_guard lock(feedbackMutex());
    feedbackLog().clear();
}

// ---- The error toast ----

void setToastPresenter(ToastPresenter presenter) {
    std::lock_guard lock(presenterMutex());
    presenterSlot() = std::move(presenter);
}

void pushErToast(bool debugOnly, const std::string& message, VeskErrorDomain domain, bool shouldLog,
                 const std::source_location& loc) {
    er(message, domain, shouldLog, loc);
    if (!debugOnly) showToastOnMain(message);
    warnByFeedback();
}

void pushErToast(bool debugOnly, const std::optional<fnd::Error>& error, VeskErrorDomain domain, bool shouldLog,
                 const std::source_location& loc) {
    pushErToast(debugOnly, error ? desc(*error) : std::string(), domain, shouldLog, loc);
}

// ---- Biometrics ----

void authenticateWithFaceId(std::function<void(bool success)> completion) {
    // The prompt's reason would be loc("authenticationNeeded"); with no authentication layer
    // there is no biometric policy to evaluate, which is the "cannot evaluate" answer.
    if (completion) completion(false);
}

// ---- Showing something a few times ----

bool withinTimesLimit(long long limit, const std::string& name) {
    double stored = valueForOption(name);
    long long count;
    if (std::isnan(stored)) {
        count = 0;
    } else if (stored >= static_cast<double>(std::numeric_limits<long long>::max())) {
        count = std::numeric_limits<long long>::max();
    } else if (stored <= static_cast<double>(std::numeric_limits<long long>::min())) {
        count = std::numeric_limits<long long>::min();
    } else {
        count = static_cast<long long>(stored);
    }
    if (count >= limit) return false;
    // A synced setting written without the user's action. The option setter that also mirrors
    // it to the cloud key-value store comes with the settings layer; the value itself lives
    // in the standard user defaults either way.
    if (!name.empty()) fnd::UserDefaults::standard()->set(name, fnd::Value(count + 1));
    return true;
}

}  // namespace zendle
