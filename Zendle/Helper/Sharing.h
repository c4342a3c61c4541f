// The one entry to the share sheet: texts, images, URLs and raw data shared from a
// presenting controller, with a short message for the user at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"

namespace ui {
class ViewController;
}

namespace zendle {

// The activity type of the application's own share extension (its bundle identifier).
inline constexpr const char* shareExtensionActivityType = "tovrin.zendle.ZendleShare";
// Destinations the sheet never offers: a microblog, a messenger's timeline, and the
// application's own share extension.
inline constexpr const char* weChatTimelineActivityType = "com.tencent.xin.sharetimeline";
std::vector<std::string> shareExcludedActivityTypes();

// Shows the share sheet from `from` (main thread). The completion receives the message for
// the user, empty when there is nothing to tell:
//  - no presenter: the localised "Oops"; nothing shared;
//  - nothing to share (no text or an empty one, and no non-empty list): "nothingToShare";
//  - otherwise the sheet is presented (after dismissing what `from` presents, if anything)
//    with the items in this order: the text (whenever given, even empty), the images (as PNG
//    bytes), the URLs, the data buffers. When it closes: saved to the photo library gives
//    "PhotoSaved"; sent to the application's own share extension posts notifReadSharedData
//    (0.02 s later on the main queue) and gives ""; anything else, or cancelling, gives "".
// On the pad idiom the sheet is a popover anchored near the lower right corner of the
// presenter's view (10 x 10 points at width - 80, height - 80).
void share(const std::optional<std::u16string>& text,
           const std::optional<std::vector<gfx::ImagePtr>>& images,
           const std::optional<std::vector<fnd::URL>>& urls,
           const std::optional<std::vector<std::vector<std::uint8_t>>>& datas,
           const std::shared_ptr<ui::ViewController>& from,
           std::function<void(const std::u16string& message)> completion);

}  // namespace zendle
