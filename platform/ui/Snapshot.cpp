/*
 * Keeps one process-wide renderer behind a mutex. Setting and querying take the lock, while
 * renderSnapshot copies the function under the lock and calls the copy after releasing it, so a
 * renderer can be replaced or removed while a draw is running.
 */
#include "platform/ui/Snapshot.h"

#include <mutex>

namespace ui {

namespace {

std::mutex& providerMutex() {
    static std::mutex m;
    return m;
}

SnapshotProvider& provider() {
    static SnapshotProvider p;
    return p;
}

}  // namespace

void setSnapshotProvider(SnapshotProvider p) {
    std::lock_guard lock(providerMutex());
    provider() = std::move(p);
}

bool hasSnapshotProvider() {
    std::lock_guard lock(providerMutex());
    return static_cast<bool>(provider());
}

gfx::ImagePtr renderSnapshot(View& view, gfx::Size size, double scale, bool opaque) {
    SnapshotProvider p;
    {
        std::lock_guard lock(providerMutex());
        p = provider();
    }
    if (!p) return nullptr;
    return p(view, size, scale, opaque);
}

}  // namespace ui
