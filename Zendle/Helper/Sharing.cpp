/*
 * Builds the share sheet's items from the optional text, images, URLs and buffers, and refuses
 * early when there is no presenter or no content. It anchors the sheet for popover presentation
 * and reports the outcome through the completion. The completion runs at once for a refusal,
 * otherwise from the sheet's handler when the sheet closes. The excluded destinations come from
 * shareExcludedActivityTypes.
 */
#include "Zendle/Helper/Sharing.h"

#include "Zendle/Utils/Loc.h"
#include "Zendle/Utils/Notif.h"
#include "Zendle/Utils/NotifNames.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace zendle {

std::vector<std::string> shareExcludedActivityTypes() {
    return {ui::ActivityType::postToWeibo, weChatTimelineActivityType, shareExtensionActivityType};
}

namespace {

template <class T>
bool hasItems(const std::optional<std::vector<T>>& list) {
    return list && !list->empty();
}

std::vector<ui::ActivityItem> shareItems(const std::optional<std::u16string>& text,
                                         const std::optional<std::vector<gfx::ImagePtr>>& images,
                                         const std::optional<std::vector<fnd::URL>>& urls,
                                         const std::optional<std::vector<std::vector<std::uint8_t>>>& datas) {
    std::vector<ui::ActivityItem> items;
    if (text) items.push_back(ui::ActivityItem::makeText(*text));
    if (images) {
        for (const auto& image : *images) {
            // Null images and images that give no PNG data are skipped silently, so the sheet may
            // hold fewer images than were given.
            if (!image) continue;
            auto png = image->pngData();
            if (!png) continue;
            items.push_back(ui::ActivityItem::makeImage(std::vector<std::uint8_t>(png->begin(), png->end())));
        }
    }
    if (urls)
        for (const auto& url : *urls) items.push_back(ui::ActivityItem::makeURL(url.absoluteString()));
    // The sheet's items know text, URLs and image bytes; a raw buffer travels as bytes.
    if (datas)
        for (const auto& data : *datas) items.push_back(ui::ActivityItem::makeImage(data));
    return items;
}

}  // namespace

void share(const std::optional<std::u16string>& text,
           const std::optional<std::vector<gfx::ImagePtr>>& images,
           const std::optional<std::vector<fnd::URL>>& urls,
           const std::optional<std::vector<std::vector<std::uint8_t>>>& datas,
           const std::shared_ptr<ui::ViewController>& from,
           std::function<void(const std::u16string& message)> completion) {
    // Captures by reference only because it is called before share returns.
    auto done = [&completion](const std::u16string& message) {
        if (completion) completion(message);
    };
    if (!from) {
        done(loc("Oops"));
        return;
    }
    // An empty text alone counts as nothing to share. With a non-empty list it is still passed on
    // as an empty text item.
    bool hasContent = (text && !text->empty()) || hasItems(images) || hasItems(urls) || hasItems(datas);
    if (!hasContent) {
        done(loc("nothingToShare"));
        return;
    }

    auto sheet = std::make_shared<ui::ActivityViewController>(shareItems(text, images, urls, datas));
    sheet->excludedActivityTypes = shareExcludedActivityTypes();

    if (auto popover = sheet->popoverPresentationController()) {
        auto view = from->view();
        auto frame = view->frame();
        popover->sourceView = view;
        // Example: a 320 x 480 view gives a 10 x 10 rect at (240, 400).
        popover->sourceRect = gfx::Rect(frame.width() - 80, frame.height() - 80, 10, 10);
    }

    // Captures the completion by copy, since the sheet calls this handler after share has
    // returned.
    sheet->completionWithItemsHandler = [completion](const std::optional<std::string>& activityType,
                                                     bool completed, const std::vector<ui::ActivityItem>&,
                                                     const std::optional<fnd::Error>&) {
        std::u16string message;
        // Only a completed share to the application's own extension posts notifReadSharedData, and
        // the message then stays empty.
        if (completed && activityType == shareExtensionActivityType) {
            // The share extension has just written its hand-off: let the application read it.
            postNotif(notifReadSharedData);
        } else if (completed && activityType == ui::ActivityType::saveToCameraRoll) {
            message = loc("PhotoSaved");
        }
        if (completion) completion(message);
    };

    // When `from` already presents a controller, that one is dismissed first and the sheet is
    // presented in the dismissal's callback. The presenter is held weakly, so a released one is
    // not presented from, and the sheet is held strongly until then.
    if (from->presentedViewController()) {
        std::weak_ptr<ui::ViewController> weakFrom = from;
        from->dismiss(true, [weakFrom, sheet] {
            if (auto presenter = weakFrom.lock()) presenter->present(sheet, true);
        });
    } else {
        from->present(sheet, true);
    }
}

}  // namespace zendle
