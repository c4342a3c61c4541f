// The app group "group.tovrin.zendle" that the application, the widget program and the share
// program share: its user-defaults suite, its container folder, the indexed keys of the
// hand-off and the widget centre that stamps timeline reloads into the group's folder.
// The key constants themselves are in Zendle/Const/Constants.h.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/UserDefaults.h"
#include "platform/widgets/WidgetCenter.h"

namespace zendle {

inline constexpr const char* appGroupIdentifier = "group.tovrin.zendle";

// Key prefix of the flag the share program sets (to 1) once share n has left an image file.
inline constexpr const char* hasShareImages = "hasShareImages";
// Folder prefix of the images of share n, and the file-name prefix of each image.
inline constexpr const char* shareImagesFolderPrefix = "shareImages";
inline constexpr const char* shareImageFilePrefix = "shareImage_";

// Index ranges of the indexed keys: share slots and widget to-do changes 0 to 99.
inline constexpr int maxShareSlotCount = 100;
inline constexpr int maxTodayUpdatedTodoCount = 100;

// The group's suite, made once per process on first use (thread-safe); null for the life of
// the process when it cannot be made, and then every hand-off read or write is skipped.
std::shared_ptr<fnd::UserDefaults> sharedGroupDefaults();
// Tests: answer `suite` (null: an absent suite) from now on, until reset.
void setSharedGroupDefaultsForTesting(std::shared_ptr<fnd::UserDefaults> suite);
void resetSharedGroupDefaultsForTesting();

// The group's container folder; none when it cannot be made.
std::optional<std::string> sharedGroupContainerPath();
// The folder of share slot n: the container path + "/shareImages" + n + "/"; none without a
// container or for a negative n.
std::optional<std::string> shareImagesFolder(int n);

// prefix + the index in decimal without leading zeros ("keyUnfinishedTodoPrefix3").
std::string indexedKey(const std::string& prefix, int index);

// The process's widget centre, bound to the app group's folder.
widgets::WidgetCenter& widgetCenter();

}  // namespace zendle
