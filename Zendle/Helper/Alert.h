// Alerts, confirmations and action sheets presented from anywhere: callers give texts,
// buttons and blocks; the functions move to the main thread, find the controller to present
// from, anchor the popover of an action sheet on the pad idiom and run the tapped button's
// block (on the main thread, once the alert has begun to go away). Nothing reports back
// whether an alert was shown; failures are reported and nothing is shown.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/AlertController.h"

namespace ui {
class ViewController;
}

namespace zendle {

// One button of an alert or sheet, in display order.
struct AlertButton {
    std::u16string title;
    ui::AlertActionStyle style = ui::AlertActionStyle::defaultStyle;
    std::function<void()> block;  // optional
};

// An alert with one default button that only dismisses. Title and message both absent:
// reported, nothing shown. Callable from any thread (see showSheet).
void show(const std::optional<std::u16string>& title, const std::optional<std::u16string>& msg,
          const std::u16string& okTitle);
// The main-thread body of show.
void _show(const std::optional<std::u16string>& title, const std::optional<std::u16string>& msg,
           const std::u16string& okTitle);

// An alert or action sheet: with addCancelButton a "Cancel" action (cancel style, running
// cancelBlock) comes first, then one action per button. An action sheet on the pad idiom is
// a popover anchored at sourceRectForPad in the base controller's view. The base controller
// is baseCo, else topCo(). On the main thread it is presented inside the call; from any other
// thread the call queues it on the main queue (user-initiated) and returns before it exists.
void showSheet(const std::optional<std::u16string>& title, const std::optional<std::u16string>& msg,
               ui::AlertControllerStyle style, bool addCancelButton, std::function<void()> cancelBlock,
               std::vector<AlertButton> buttons, const gfx::Rect& sourceRectForPad,
               std::shared_ptr<ui::ViewController> baseCo = nullptr);
// The main-thread body of showSheet.
void _showSheet(const std::optional<std::u16string>& title, const std::optional<std::u16string>& msg,
                ui::AlertControllerStyle style, bool addCancelButton, const std::function<void()>& cancelBlock,
                const std::vector<AlertButton>& buttons, const gfx::Rect& sourceRectForPad,
                std::shared_ptr<ui::ViewController> baseCo);

// A two-button confirmation: the message (when given) starts with a line feed; the first
// button is default style, the second destructive in a sheet and default in an alert. A
// sheet is anchored at the bottom edge of the main screen (height 60).
void showConfirm(const std::optional<std::u16string>& title, const std::optional<std::u16string>& msg, bool isSheet,
                 const std::u16string& firstTitle, const std::u16string& secondTitle,
                 std::function<void()> firstBlock, std::function<void()> secondBlock);

// A confirmation with "OK" (no block) and "Settings", which opens the application's page in
// the system settings.
void showSettingsConfirm(const std::optional<std::u16string>& title, const std::optional<std::u16string>& msg);

// The controller to present from: the session's window (else the key window), its root
// controller (for a navigation controller the first of its stack), then the end of the chain
// of presented controllers. Null when any step finds nothing. Main thread.
std::shared_ptr<ui::ViewController> topCo();

}  // namespace zendle
