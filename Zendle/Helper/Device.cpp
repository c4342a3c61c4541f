/*
 * Device, window and resource queries. Idiom, screen size, scale and model are read once and
 * cached in static locals, so later changes go unseen. Orientation and shape answers come from the
 * key window's frame and the shared landscapeReady flag. Window-size changes are debounced through
 * one pending delayed post. Free disk space comes from statvfs on the Documents volume and
 * resident memory from /proc/self/status. The vendor id is stored in user defaults under a mutex.
 */
#include "Zendle/Helper/Device.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "Zendle/Utils/Notif.h"
#include "Zendle/Utils/Queues.h"
#include "Zendle/Utils/Report.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Identifiers.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace zendle {

// Until this becomes true, isLandscape answers false whatever the window shape.
std::atomic<bool> landscapeReady{false};
std::atomic<double> windowWidth{0};
std::atomic<double> windowHeight{0};

// ---- Screen and idiom ----

bool iPad() {
    static const bool value =
        ui::Screen::main()->traitCollection().userInterfaceIdiom == ui::UserInterfaceIdiom::pad;
    return value;
}

bool isSmallScreen() {
    // Compares against 568 once; a height of 568 or less counts as small.
    static const bool value = ui::Screen::main()->bounds().height() <= 568;
    return value;
}

double screenScale() {
    static const double value = ui::Screen::main()->scale();
    return value;
}

const std::string& modelId() {
    static const std::string value = [] {
        struct utsname info {};
        // A failed uname caches an empty model id for the rest of the process.
        if (uname(&info) != 0) return std::string();
        // The field is NUL-padded: keep its characters up to the first NUL.
        return std::string(info.machine, strnlen(info.machine, sizeof info.machine));
    }();
    return value;
}

bool supportedOrient(ui::InterfaceOrientation orientation) {
    // Pad accepts every orientation; other idioms accept portrait and both landscape sides.
    if (iPad()) return true;
    return orientation == ui::InterfaceOrientation::portrait ||
           orientation == ui::InterfaceOrientation::landscapeLeft ||
           orientation == ui::InterfaceOrientation::landscapeRight;
}

bool supportedOrientationPortaitOnly(ui::InterfaceOrientation orientation) {
    if (iPad()) return true;
    return orientation == ui::InterfaceOrientation::portrait;
}

// ---- Windows ----

std::shared_ptr<ui::ViewController> keyWindowRootCo() {
    auto window = curKeyWindow();
    return window ? window->rootViewController() : nullptr;
}

namespace {
bool isWiderThanHigh(const ui::Window& window) {
    auto frame = window.frame();
    return frame.width() > frame.height();
}
}  // namespace

bool isLandscape() {
    if (!landscapeReady) return false;
    auto window = curKeyWindow();
    // Once ready, a missing key window is taken as landscape.
    return window ? isWiderThanHigh(*window) : true;
}

bool isWindowWide() {
    auto window = curKeyWindow();
    // With no key window, the ready flag stands in for the shape.
    return window ? isWiderThanHigh(*window) : landscapeReady.load();
}

namespace {
// The pending window-size delivery (main thread only).
std::optional<CancelBlock>& windowSizeCancelBlock() {
    static std::optional<CancelBlock> block;
    return block;
}
}  // namespace

void postWindowSizeChanged() {
    // Each call cancels the pending post, so a burst of calls gives one notification 0.5 s after
    // the last. The held block itself may be empty, hence the inner check.
    auto& pending = windowSizeCancelBlock();
    if (pending) {
        if (*pending) (*pending)();
        pending.reset();
    }
    pending = delay(0.5, dispatch::Queue::main(), [] { postNotif(notifWindowSizeChanged); });
}

std::optional<gfx::Rect> macWindowFrame(const ui::Window& window) {
    (void)window;
    return std::nullopt;
}

bool isNarrowerThanScreen(const ui::Window& window) {
    // Any difference in width counts, a wider window included.
    return window.frame().width() != ui::Screen::main()->bounds().width();
}

// ---- Resources ----

bool isEnoughFreeSpace(std::uint64_t availableBytes) { return availableBytes >= minFreeDiskSpace; }

std::optional<std::uint64_t> homeVolumeAvailableCapacity() {
    // The Documents folder may not exist yet: ask for the volume of its nearest existing parent.
    std::string path = fnd::Dirs::documents();
    // Walks up parents until one exists; a parent equal to its child means the root was reached.
    while (!path.empty() && !fnd::Files::exists(path)) {
        std::string parent = fnd::Files::deletingLastPathComponent(path);
        if (parent == path) break;
        path = parent;
    }
    if (path.empty() || !fnd::Files::exists(path)) {
        er("Capacity is unavailable");
        return std::nullopt;
    }
    struct statvfs info {};
    if (statvfs(path.c_str(), &info) != 0) {
        er(std::string("Retrieving capacity error: ") + std::strerror(errno));
        return std::nullopt;
    }
    // Blocks available to an unprivileged process: what the application can still write.
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

bool hasFreeDiskSpace() {
    auto capacity = homeVolumeAvailableCapacity();
    // An unknown capacity counts as not enough space.
    if (!capacity) return false;
    pr("volumeAvailableCapacityForImportantUsage:" + std::to_string(*capacity));
    return isEnoughFreeSpace(*capacity);
}

bool isiCloudAvailable() {
    // There is no cloud account layer yet: no identity token can be present. The cloud layer
    // supplies the answer once it exists.
    return false;
}

std::optional<std::uint64_t> residentMemoryBytes() {
    std::ifstream status("/proc/self/status");
    if (!status) {
        const char* text = errno ? std::strerror(errno) : nullptr;
        er(std::string("Error with task_info(): ") + (text ? text : "unknown error"));
        return std::nullopt;
    }
    std::string line;
    while (std::getline(status, line)) {
        // Only the line starting "VmRSS:" is read: "VmRSS:   123456 kB" gives 123456 × 1024 =
        // 126418944 bytes.
        if (line.rfind("VmRSS:", 0) != 0) continue;
        std::istringstream in(line.substr(6));
        std::uint64_t kib = 0;
        std::string unit;
        if (in >> kib >> unit && unit == "kB") return kib * 1024;
        // Only the first matching line is tried; a malformed one falls through to the report.
        break;
    }
    er("Error with task_info(): unknown error");
    return std::nullopt;
}

void reportMemory(std::uint64_t residentBytes) {
    // Shifting by 20 rounds down to whole MiB: 209715200 bytes gives 200, which is printed, while
    // 201 and above are reported.
    std::uint64_t mib = residentBytes >> 20;
    if (mib < 201)
        pr("Memory used in MBs: " + std::to_string(mib));
    else
        er("Memory used in MBs > 200: " + std::to_string(mib));
}

void reportMemory() {
    if (auto bytes = residentMemoryBytes()) reportMemory(*bytes);
}

std::string vendorId() {
    // Serialises first use, so concurrent callers cannot each store a different fresh id.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    auto defaults = fnd::UserDefaults::standard();
    // A stored value that does not parse as a UUID is replaced by a new random one.
    if (auto stored = defaults->string(vendorIdKey); stored && fnd::UUID::parse(*stored)) return *stored;
    std::string fresh = fnd::UUID::random().uuidString();
    defaults->set(vendorIdKey, fresh);
    return fresh;
}

}  // namespace zendle
