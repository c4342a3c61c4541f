/*
 * Shares items_ through a sheet that is presented as a popover on the pad idiom and as a page
 * sheet otherwise. availableActivityTypes returns a fixed set of built-in types, in that order,
 * minus any listed in excludedActivityTypes. complete passes the outcome to
 * completionWithItemsHandler.
 */
#include "platform/ui/ActivityViewController.h"

#include <algorithm>

#include "platform/ui/Screen.h"

namespace ui {

ActivityViewController::ActivityViewController(std::vector<ActivityItem> items) : items_(std::move(items)) {
    bool pad = Screen::main()->traitCollection().userInterfaceIdiom == UserInterfaceIdiom::pad;
    setModalPresentationStyle(pad ? ModalPresentationStyle::popover : ModalPresentationStyle::pageSheet);
}

std::vector<std::string> ActivityViewController::availableActivityTypes() const {
    std::vector<std::string> out;
    for (const char* t : {ActivityType::mail, ActivityType::message, ActivityType::copyToPasteboard,
                          ActivityType::print, ActivityType::saveToCameraRoll, ActivityType::postToWeibo})
        if (std::find(excludedActivityTypes.begin(), excludedActivityTypes.end(), t) == excludedActivityTypes.end())
            out.emplace_back(t);
    return out;
}

void ActivityViewController::complete(std::optional<std::string> activityType, bool completed,
                                      std::vector<ActivityItem> returnedItems, std::optional<fnd::Error> error) {
    // Only the first call reports; later calls return here, so the handler runs at most once.
    if (completed_) return;
    completed_ = true;
    // The closure holds a strong pointer so the controller lives through dismissal until the
    // handler has run.
    auto keep = std::static_pointer_cast<ActivityViewController>(self());
    auto run = [keep, activityType = std::move(activityType), completed, returnedItems = std::move(returnedItems),
                error = std::move(error)] {
        if (keep->completionWithItemsHandler) keep->completionWithItemsHandler(activityType, completed, returnedItems, error);
    };
    // While still presented and not already being dismissed, the handler runs after the animated
    // dismissal; otherwise it runs at once.
    if (presentingViewController() && !isBeingDismissed())
        dismiss(true, run);
    else
        run();
}

}  // namespace ui
