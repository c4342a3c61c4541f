// Local notifications of the application: the pending requests the application has scheduled
// and the answer to its permission requests. Kept in memory for the process; delivery of due
// requests and the centre's delegate are not part of this layer yet.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace notif {

// What a permission request asks for (bits, combinable).
enum AuthorizationOptions : unsigned { badge = 1u << 0, sound = 1u << 1, alert = 1u << 2 };

// The sound of a delivered notification: none, the default one, or a named sound file.
struct NotificationSound {
    enum class Kind { none, defaultSound, named };
    Kind kind = Kind::none;
    std::string name;  // named: the file name (".caf")
    bool operator==(const NotificationSound&) const = default;
};

struct NotificationContent {
    std::u16string title;
    std::u16string body;
    NotificationSound sound;
    std::string categoryIdentifier;
    bool timeSensitive = false;
    fnd::ValueDict userInfo;
    bool operator==(const NotificationContent&) const = default;
};

// Fires when the clock matches the given components (year to minute; absent ones match any).
struct CalendarTrigger {
    fnd::DateComponents dateMatching;
    bool repeats = false;
    bool operator==(const CalendarTrigger&) const = default;
};
// Fires the given number of seconds after it was added.
struct TimeIntervalTrigger {
    double timeInterval = 0;
    bool repeats = false;
    bool operator==(const TimeIntervalTrigger&) const = default;
};
using NotificationTrigger = std::variant<CalendarTrigger, TimeIntervalTrigger>;

struct NotificationRequest {
    std::string identifier;
    NotificationContent content;
    std::optional<NotificationTrigger> trigger;  // none: deliver at once
    bool operator==(const NotificationRequest&) const = default;
};

class NotificationCenter {
public:
    // The process's centre.
    static NotificationCenter& current();

    // Answers (granted, error) on the centre's own queue, never inside the call. Every request
    // is granted.
    void requestAuthorization(unsigned options, std::function<void(bool, std::optional<fnd::Error>)> completion);

    // Adds a pending request; one with the same identifier is replaced (it keeps the new
    // request's place at the end). The completion, when given, gets no error on the centre's
    // queue.
    void add(const NotificationRequest& request, std::function<void(std::optional<fnd::Error>)> completion = nullptr);
    void removePendingNotificationRequests(const std::vector<std::string>& identifiers);
    void removeAllPendingNotificationRequests();
    // The pending requests in the order added, handed to the completion on the centre's queue.
    void getPendingNotificationRequests(std::function<void(std::vector<NotificationRequest>)> completion);
    // The same, answered at once (a snapshot).
    std::vector<NotificationRequest> pendingRequests() const;

    // Waits until every answer queued so far has been delivered.
    void drain();

    // Tests: the options of each permission request, oldest first; and a clean slate.
    std::vector<unsigned> authorizationRequests() const;
    void resetForTesting();

private:
    NotificationCenter();
    void answer(std::function<void()> block);

    mutable std::mutex mutex_;
    std::vector<NotificationRequest> pending_;
    std::vector<unsigned> authorizationRequests_;
    dispatch::QueuePtr queue_;
};

}  // namespace notif
