// Alerts and share sheets presented in a window, as the host shows them: what a dialog
// holds and what a choice does. The dialogs themselves are Qt's; these decisions are not.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class AlertController;
class ActivityViewController;
class ViewController;
class Window;
}  // namespace ui

namespace host {

// The controller at the top of the window's presentation chain (following what the root
// presents, and what that presents...), or null when nothing is presented.
std::shared_ptr<ui::ViewController> topPresentedController(ui::Window& window);

struct SheetButton {
    enum class Role { normal, cancel, destructive };
    std::u16string title;
    Role role = Role::normal;
    bool enabled = true;
    bool preferred = false;  // the default button (Return)
};

struct SheetField {
    std::u16string text;
    std::u16string placeholder;
    bool secure = false;
};

struct AlertSheet {
    std::u16string title;
    std::u16string message;
    bool actionSheet = false;
    std::vector<SheetButton> buttons;  // in display order (AlertController::displayedActions)
    std::vector<SheetField> fields;
};

AlertSheet describeAlert(const ui::AlertController& alert);
// The user chose the button at `displayedIndex`: the texts typed into the dialog go into the
// alert's text fields first, then the action is tapped. False for a disabled or unknown button.
bool chooseAlertButton(ui::AlertController& alert, std::size_t displayedIndex,
                       const std::vector<std::u16string>& fieldTexts = {});
// The dialog was closed without a button (Escape, the close box): the cancel action's
// tap when there is one. False when the alert has no cancel action (it stays up).
bool cancelAlert(ui::AlertController& alert);

struct ShareChoice {
    std::string activityType;
    std::u16string title;
};
// What the desktop share sheet offers: copying and mail, when the sheet does not exclude them.
std::vector<ShareChoice> shareChoices(const ui::ActivityViewController& sheet);
// Performs the choice and ends the sheet: copy puts the items on the general pasteboard
// (texts and URLs as text, images as image data); mail opens a "mailto:" URL through the
// application with the texts and URLs as the body. None cancels (completed false).
// False when the sheet was already completed or the choice is not offered.
bool chooseShare(ui::ActivityViewController& sheet, const std::optional<std::string>& activityType);
// The mail body of the sheet's items (texts and URLs, one per line).
std::u16string shareText(const ui::ActivityViewController& sheet);

}  // namespace host
