// The share sheet as a controller model: the items to share, the activity types left out,
// and the completion that runs whether or not anything was sent. The host shows it and ends
// it through complete() (tests do the same).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ui/ViewController.h"

namespace ui {

// One item to share: text, a URL, or image data (PNG or JPEG bytes).
struct ActivityItem {
    enum class Kind { text, url, imageData };
    Kind kind = Kind::text;
    std::u16string text;
    std::string url;
    std::vector<std::uint8_t> data;

    static ActivityItem makeText(std::u16string t) { return {Kind::text, std::move(t), {}, {}}; }
    static ActivityItem makeURL(std::string u) { return {Kind::url, {}, std::move(u), {}}; }
    static ActivityItem makeImage(std::vector<std::uint8_t> bytes) { return {Kind::imageData, {}, {}, std::move(bytes)}; }
    bool operator==(const ActivityItem&) const = default;
};

// Activity type identifiers the sheet offers.
namespace ActivityType {
inline constexpr const char* mail = "ui.activity.mail";
inline constexpr const char* message = "ui.activity.message";
inline constexpr const char* copyToPasteboard = "ui.activity.copyToPasteboard";
inline constexpr const char* print = "ui.activity.print";
inline constexpr const char* saveToCameraRoll = "ui.activity.saveToCameraRoll";
inline constexpr const char* postToWeibo = "ui.activity.postToWeibo";
}  // namespace ActivityType

class ActivityViewController : public ViewController {
public:
    using CompletionWithItemsHandler =
        std::function<void(const std::optional<std::string>& activityType, bool completed,
                           const std::vector<ActivityItem>& returnedItems, const std::optional<fnd::Error>& error)>;

    // On the pad idiom the sheet presents as a popover (anchor it through
    // popoverPresentationController()).
    explicit ActivityViewController(std::vector<ActivityItem> items);

    const std::vector<ActivityItem>& activityItems() const { return items_; }
    std::vector<std::string> excludedActivityTypes;
    CompletionWithItemsHandler completionWithItemsHandler;

    // The built-in activity types less the excluded ones.
    std::vector<std::string> availableActivityTypes() const;

    // Ends the sheet (once): it is dismissed when presented and the completion runs after the
    // dismissal (at once when not presented). activityType is empty when the user cancelled.
    void complete(std::optional<std::string> activityType, bool completed,
                  std::vector<ActivityItem> returnedItems = {}, std::optional<fnd::Error> error = std::nullopt);
    bool isCompleted() const { return completed_; }

private:
    std::vector<ActivityItem> items_;
    bool completed_ = false;
};

}  // namespace ui
