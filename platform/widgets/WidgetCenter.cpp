/*
 * Records each reload request in a mutex-guarded list. When an app group folder is available, it
 * also rewrites the kind's stamp file with the request time as fixed decimal seconds.
 * lastReloadStamp reads that file back and so sees stamps from any process, while reloadRequests
 * and reloadedKinds see only this process's list.
 */
#include "platform/widgets/WidgetCenter.h"

#include <charconv>
#include <string_view>
#include <system_error>

#include "platform/foundation/Files.h"

namespace widgets {

namespace {

constexpr const char* kStampFolder = "WidgetTimelines";
constexpr const char* kStampExtension = ".reload";

// The kind as one path component, or empty when it cannot be one.
std::string kindComponent(const std::string& kind) {
    // "a/b" becomes "a_b"; names that would stay in or climb out of the folder are refused.
    if (kind.empty() || kind == "." || kind == "..") return {};
    std::string out = kind;
    for (char& c : out)
        if (c == '/' || c == '\0') c = '_';
    return out;
}

}  // namespace

WidgetCenter& WidgetCenter::shared() {
    // Never deleted, so the centre stays usable during static destruction.
    static WidgetCenter* center = new WidgetCenter();  // lives for the process
    return *center;
}

void WidgetCenter::setAppGroupIdentifier(const std::string& groupId) {
    std::lock_guard<std::mutex> lock(mutex_);
    groupId_ = groupId;
}

std::string WidgetCenter::appGroupIdentifier() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return groupId_;
}

std::string WidgetCenter::stampFilePath(const std::string& kind) const {
    const std::string component = kindComponent(kind);
    const std::string groupId = appGroupIdentifier();
    if (component.empty() || groupId.empty()) return {};
    const std::string group = fnd::Dirs::appGroup(groupId);
    if (group.empty()) return {};
    return fnd::Files::appendingPathComponent(fnd::Files::appendingPathComponent(group, kStampFolder),
                                              component + kStampExtension);
}

void WidgetCenter::reloadTimelines(const std::string& kind) {
    const fnd::Date now = fnd::Date::now();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The request is recorded before any file work, so it stays in memory even when there is
        // no path or the directory cannot be made.
        requests_.push_back({kind, now});
    }
    const std::string path = stampFilePath(kind);
    if (path.empty()) return;
    if (!fnd::Files::createDirectory(fnd::Files::deletingLastPathComponent(path))) return;
    // Locale-independent decimal text, so every program reads what another wrote.
    char text[64];
    // One byte is held back for the newline; six decimal places keep microseconds, so 1.5 is
    // written "1.500000\n".
    auto res = std::to_chars(text, text + sizeof text - 1, now.secondsSince1970, std::chars_format::fixed, 6);
    *res.ptr++ = '\n';
    fnd::Files::write(path, std::string_view(text, static_cast<std::size_t>(res.ptr - text)), true);
}

std::optional<fnd::Date> WidgetCenter::lastReloadStamp(const std::string& kind) const {
    const std::string path = stampFilePath(kind);
    if (path.empty()) return std::nullopt;
    const auto bytes = fnd::Files::read(path);
    if (!bytes || bytes->empty()) return std::nullopt;
    double seconds = 0;
    const char* begin = bytes->data();
    // from_chars stops at the newline, so the trailing line end does no harm; text without a
    // leading number yields none.
    auto res = std::from_chars(begin, begin + bytes->size(), seconds, std::chars_format::fixed);
    if (res.ec != std::errc() || res.ptr == begin) return std::nullopt;
    return fnd::Date{seconds};
}

std::vector<WidgetCenter::ReloadRequest> WidgetCenter::reloadRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<std::string> WidgetCenter::reloadedKinds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> kinds;
    kinds.reserve(requests_.size());
    for (const auto& r : requests_) kinds.push_back(r.kind);
    return kinds;
}

void WidgetCenter::clearReloadRequestsForTesting() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

}  // namespace widgets
