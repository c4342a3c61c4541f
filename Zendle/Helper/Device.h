// The device: the observable orientation flag of a scene, and process-wide facts about the
// machine, its screen, its windows and its resources that layout code reads everywhere.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/declarative/Published.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Scene.h"

namespace ui {
class ViewController;
class Window;
}  // namespace ui

namespace zendle {

// ---- Orientation of a scene ----

// Whether the scene's interface is in a landscape orientation, as an observable model: every
// write of isLandscape first announces through objectWillChange, then stores. The scene
// delegate owns one for the life of its scene and is its only writer (main thread).
class Device {
public:
    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    bool isLandscape() const { return isLandscape_.value(); }
    void setIsLandscape(bool landscape) { isLandscape_.set(landscape); }
    // The flag's own publisher (receives the coming value).
    decl::Published<bool>& isLandscapePublished() { return isLandscape_; }
    decl::ObservableObjectPublisher& objectWillChange() { return objectWillChange_; }

private:
    decl::ObservableObjectPublisher objectWillChange_;  // declared first: the flag refers to it
    decl::Published<bool> isLandscape_{false, &objectWillChange_};
};

// ---- Screen and idiom (each computed once on first use, safe from any thread) ----

bool iPad();            // the main screen's idiom is pad
bool isSmallScreen();   // the main screen is at most 568 points high
double screenScale();   // the main screen's scale

// The hardware model code: the machine field of the system's uname record ("x86_64").
const std::string& modelId();

// Orientations a screen supports: every orientation on pad; otherwise portrait and the two
// landscapes (supportedOrient), or portrait only.
bool supportedOrient(ui::InterfaceOrientation orientation);
bool supportedOrientationPortaitOnly(ui::InterfaceOrientation orientation);

// ---- Windows ----

// The key window of the first foreground-active scene, else none. Main thread. Defined
// beside the session coordinator (Zendle/Helper/Session.cpp), which presents from it.
std::shared_ptr<ui::Window> curKeyWindow();
// The root controller of curKeyWindow().
std::shared_ptr<ui::ViewController> keyWindowRootCo();

// False until a screen has laid out; set by the layout and presentation code of the screens,
// never cleared.
extern std::atomic<bool> landscapeReady;
// The window scene's size as the scene delegate last recorded it; 0 at start.
extern std::atomic<double> windowWidth;
extern std::atomic<double> windowHeight;

// False while landscapeReady is false; then whether the key window is strictly wider than
// high, and true when there is no key window. Main thread.
bool isLandscape();
// With a key window, whether it is strictly wider than high; without one, landscapeReady.
bool isWindowWide();

inline constexpr const char* notifWindowSizeChanged = "notifWindowSizeChanged";
// Replaces the pending delivery with a new one 0.5 s later on the main queue, which posts
// notifWindowSizeChanged (0.02 s later, as postNotif does): a burst of resizes yields one
// notification 0.5 s after the last. Main thread.
void postWindowSizeChanged();

// The frame of the desktop window that hosts `window` when the host keeps one apart from the
// ui window. The desktop host sizes the ui window to its own window, so there is no separate
// frame to read: always none.
std::optional<gfx::Rect> macWindowFrame(const ui::Window& window);
// The window's width differs from the width of the main screen's bounds.
bool isNarrowerThanScreen(const ui::Window& window);

// ---- Resources (any thread) ----

// The least free space that counts as enough: 10 MiB.
inline constexpr std::uint64_t minFreeDiskSpace = 10485760;
bool isEnoughFreeSpace(std::uint64_t availableBytes);
// The bytes available to the application on the volume of its home folder (statvfs of the
// Documents folder, or of its nearest existing parent). Failures are reported ("Retrieving
// capacity error: ..." / "Capacity is unavailable") and answer none.
std::optional<std::uint64_t> homeVolumeAvailableCapacity();
// Whether that capacity is at least minFreeDiskSpace; false when it cannot be read.
bool hasFreeDiskSpace();

// Whether a cloud account is signed in (an identity token is present).
bool isiCloudAvailable();

// The process's resident memory in bytes (VmRSS of /proc/self/status); none (reported) when
// it cannot be read.
std::optional<std::uint64_t> residentMemoryBytes();
// Reports the resident memory in whole MiB: a debug line up to 200 MiB, the error
// "Memory used in MBs > 200: <n>" from 201 MiB on.
void reportMemory();
void reportMemory(std::uint64_t residentBytes);

// This installation's vendor identifier: a random UUID made on first use and kept in the
// standard user defaults under vendorIdKey, so every read (and every later run) answers the
// same text. A stored value that is not a UUID is replaced.
inline constexpr const char* vendorIdKey = "localVendorId";
std::string vendorId();

}  // namespace zendle
