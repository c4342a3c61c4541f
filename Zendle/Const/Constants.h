// Identifiers and numbers shared by the screens and the three programs: notification
// identifiers, app-group keys, layout numbers and fonts, the application's identity and
// version, and the helpers built on them. The URL scheme and routes are in Routes.h.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

namespace zendle {

using gfx::CGFloat;

// ---- Local notifications and quick actions ----

inline constexpr const char* idPushNotifCategoryReminder = "reminder";
inline constexpr const char* idPushNotifActionSnooze10Mins = "snooze10Mins";
// Prefix of the quick-action item types ("tovrin.zendle.newIdea", ...).
inline constexpr const char* shortcutTypePrefix = "tovrin.zendle";

// ---- App-group keys (suite "group.tovrin.zendle") ----

inline constexpr const char* keyShareContentTextPrefix = "keyShareContentTextPrefix";
inline constexpr const char* keyDebugInfoPrefix = "keyDebugInfoPrefix";
inline constexpr const char* keyShouldShowDayModeShortcut = "keyShouldShowDayModeShortcut";
inline constexpr const char* keyIsMilitaryTime = "keyIsMilitaryTime";
inline constexpr const char* keyUnfinishedTodosDueCount = "keyUnfinishedTodosDueCount";
inline constexpr const char* keyUnfinishedTodosUpdate = "keyUnfinishedTodosUpdate";
inline constexpr const char* keyUnfinishedTodoPrefix = "keyUnfinishedTodoPrefix";
inline constexpr const char* keyTodayUpdatedTodoPrefix = "keyTodayUpdatedTodoPrefix";
inline constexpr const char* keyUpcomingCalEventsUpdate = "keyUpcomingCalEventsUpdate";
inline constexpr const char* keyUpcomingCalEventPrefix = "keyUpcomingCalEventPrefix";
inline constexpr const char* keyTdyCalEventCount = "keyTdyCalEventCount";
inline constexpr const char* keyTmrCalEventCount = "keyTmrCalEventCount";
inline constexpr const char* keyShowDueTodos = "keyShowDueTodos";
inline constexpr const char* keyTdyTodoCount = "keyTdyTodoCount";
inline constexpr const char* keyTmrTodoCount = "keyTmrTodoCount";

// ---- Layout numbers (points unless said) ----

inline constexpr CGFloat journalTitleFontSize = 24;
inline constexpr CGFloat titleFontSize = 19;
inline constexpr CGFloat titleFontSizeTimeline = 16;
inline constexpr CGFloat defaultFontSize = 18;
inline constexpr CGFloat timelineFontSize = 15;
inline constexpr CGFloat titleFontSizeTodayWidget = 16;
inline constexpr CGFloat fontSizeTodayWidget = 15;
inline constexpr CGFloat fontSizeToSnapshot = 45;
// The attributed-string attribute under which text keeps its font before substitution.
inline constexpr const char* originalFontKey = "NSOriginalFont";
inline constexpr CGFloat tagPad = 0;
inline constexpr CGFloat tagTailPad = 5;
inline constexpr CGFloat tagDefaultWidth = 80;
inline constexpr double tagsAnimateDuration = 0.2;  // seconds
inline constexpr CGFloat baseTopInset = 44;
inline constexpr CGFloat baseTopInsetLandscape = 32;
// thumbWidth (60, the width of image thumbnails) is declared with the theme store in
// Zendle/Theme/Themer.h.
inline constexpr int socialTextLimit = 140;
inline constexpr CGFloat inlineMenuBottom = 2;
inline constexpr CGFloat inlineMenuHeight = 38;
inline constexpr CGFloat macInlineMenuHeightOffset = 10;
inline constexpr double defaultMoveDuration = 0.25;  // seconds
inline constexpr CGFloat picurCheckInset = 15;
inline constexpr CGFloat maxImageSide = 1200;  // pixels
inline constexpr CGFloat farXorY = 9999;
inline constexpr gfx::Point farPoint{farXorY, farXorY};

// Tags shown under a note: the system font of size 12, light.
const gfx::Font& displayTagFont();
// Tag labels: Helvetica Neue Light of size 14 (drawn with the fallback family when that
// family is not installed).
const gfx::Font& tagFont();

// ---- Names read by other parts of the application ----

// The table of AI chat dialogs in the dialog store.
const std::string& dialogsTableName();

// ---- Application identity ----

// The application's store identifier: a setting of the build, the main bundle's info entry
// "ZendleAppID"; empty when the build names none.
const std::string& zendleAppID();

// An application's name, version and build from a bundle's info entries, with the stand-ins
// "NA_appName", "NA_curVersion" and "NA_curBuild" for a missing entry.
struct AppIdentity {
    std::string appName;
    std::string version;
    std::string build;
    // name + "-" + version + "-" + build.
    std::string appId() const;
};
AppIdentity appIdentity(const fnd::Bundle& bundle);

// The main bundle's identity, read once.
const std::string& curAppName();
const std::string& curVersion();
const std::string& curBuild();
const std::string& curAppId();

// "versionFirstStart" + curVersion() + curBuild() + suffix, without separators: a key that
// is new for every build.
std::string curVersionKey(const std::string& suffix);

// Whether the whole-number part of the number under "flagVersionIntro" is at least `version`.
bool hasSeenIntroVer(int version);
// Stores `version` under "flagVersionIntro" through the option API (synced, not a user action).
void setSeenIntroVer(int version);

// ---- Device and images ----

// This installation's vendor identifier as upper-case UUID text; the same on every call and
// every run (see vendorId in Zendle/Helper/Device.h). None when no identifier can be had.
std::optional<std::string> deviceId();

// The size to store an image of width x height pixels at: with limit = maxImageSide / scale
// (a scale of 0 or less counts as 1), unchanged when the limit is not smaller than both
// sides; otherwise the shorter side becomes the limit and the other keeps the aspect ratio.
gfx::Size limitedImageSize(CGFloat width, CGFloat height, CGFloat scale);

}  // namespace zendle
