/*
 * Gives process-wide access to the app group. It serves a user-defaults suite that tests can
 * replace under a mutex, the container and share-slot folder paths, indexed key names, and a
 * widget centre bound to the group once.
 */
#include "Zendle/Models/Shared/SharedGroup.h"

#include <mutex>

#include "platform/foundation/Files.h"

namespace zendle {

namespace {

std::mutex& overrideMutex() {
    static std::mutex m;
    return m;
}
// Set while a test answers its own suite.
std::optional<std::shared_ptr<fnd::UserDefaults>>& overrideSuite() {
    static std::optional<std::shared_ptr<fnd::UserDefaults>> suite;
    return suite;
}

}  // namespace

std::shared_ptr<fnd::UserDefaults> sharedGroupDefaults() {
    {
        std::lock_guard<std::mutex> lock(overrideMutex());
        // The override is checked on every call under the lock; an override set to null is
        // answered as null.
        if (overrideSuite()) return *overrideSuite();
    }
    // A function-local static is built once even with concurrent first calls.
    static const std::shared_ptr<fnd::UserDefaults> suite = fnd::UserDefaults::suite(appGroupIdentifier);
    return suite;
}

void setSharedGroupDefaultsForTesting(std::shared_ptr<fnd::UserDefaults> suite) {
    std::lock_guard<std::mutex> lock(overrideMutex());
    overrideSuite() = std::move(suite);
}

void resetSharedGroupDefaultsForTesting() {
    std::lock_guard<std::mutex> lock(overrideMutex());
    overrideSuite().reset();
}

std::optional<std::string> sharedGroupContainerPath() {
    std::string path = fnd::Dirs::appGroup(appGroupIdentifier);
    if (path.empty()) return std::nullopt;
    return path;
}

std::optional<std::string> shareImagesFolder(int n) {
    if (n < 0) return std::nullopt;
    auto container = sharedGroupContainerPath();
    if (!container) return std::nullopt;
    // For n = 3 this gives the container path + "/shareImages3/".
    return fnd::Files::appendingPathComponent(*container, shareImagesFolderPrefix + std::to_string(n)) + "/";
}

std::string indexedKey(const std::string& prefix, int index) { return prefix + std::to_string(index); }

widgets::WidgetCenter& widgetCenter() {
    static std::once_flag once;
    // call_once binds the identifier exactly once, even if several threads call at the same
    // moment.
    std::call_once(once, [] { widgets::WidgetCenter::shared().setAppGroupIdentifier(appGroupIdentifier); });
    return widgets::WidgetCenter::shared();
}

}  // namespace zendle
