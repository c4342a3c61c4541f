// Widget timelines: the application asks for the timelines of a widget kind to be reloaded;
// the widget program watches for those requests. A request is a change notice: one stamp file
// per kind in the app group's folder ("<group folder>/WidgetTimelines/<kind>.reload", holding
// the request time in seconds since 1970), replaced atomically on every request, so a watcher
// sees a rename into place and reads a whole stamp.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"

namespace widgets {

class WidgetCenter {
public:
    // The process's widget centre.
    static WidgetCenter& shared();

    // The app group whose folder holds the stamp files (fnd::Dirs::appGroup). Until one is set,
    // requests are only recorded in memory.
    void setAppGroupIdentifier(const std::string& groupId);
    std::string appGroupIdentifier() const;

    // Asks for the timelines of `kind` to be reloaded: stamps the kind's file with the clock's
    // now and records the request. Safe from any thread; returns at once.
    void reloadTimelines(const std::string& kind);

    // The time of the last reload request of `kind` as its stamp file tells it (any process);
    // none when the kind was never reloaded, no group is set or the file is unreadable.
    std::optional<fnd::Date> lastReloadStamp(const std::string& kind) const;
    // The stamp file of a kind (empty without a group folder). The kind becomes one path
    // component: "/" and NUL turn into "_", and an empty kind, "." or ".." is refused (empty).
    std::string stampFilePath(const std::string& kind) const;

    // Requests made in this process, oldest first.
    struct ReloadRequest {
        std::string kind;
        fnd::Date date;
        bool operator==(const ReloadRequest&) const = default;
    };
    std::vector<ReloadRequest> reloadRequests() const;
    // Kinds of the requests, oldest first.
    std::vector<std::string> reloadedKinds() const;
    void clearReloadRequestsForTesting();

private:
    WidgetCenter() = default;
    mutable std::mutex mutex_;
    std::string groupId_;
    std::vector<ReloadRequest> requests_;
};

}  // namespace widgets
