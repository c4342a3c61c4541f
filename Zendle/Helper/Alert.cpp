/*
 * Alerts and sheets in two steps. The public functions check their input and copy their arguments
 * into a block for toMain. The underscored bodies then run on the main thread: they find the
 * presenting controller through topCo (or take the one given), build the controller, and add
 * actions through makeAction, which turns each optional block into a handler. Actions go through
 * addAction, which turns a refused second cancel action into a report and skips it.
 */
#include "Zendle/Helper/Alert.h"

#include <stdexcept>

#include "Zendle/Ext/VC+.h"
#include "Zendle/Helper/Session.h"
#include "Zendle/Utils/Loc.h"
#include "Zendle/Utils/Queues.h"
#include "Zendle/Utils/Report.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace zendle {
namespace {

// Height of the strip along the bottom edge of the main screen where showConfirm anchors its
// sheet.
constexpr double kSheetAnchorHeight = 60;

// Wraps the optional block so an empty std::function gives a button that only dismisses; the block
// is moved into the handler.
std::shared_ptr<ui::AlertAction> makeAction(const std::u16string& title, ui::AlertActionStyle style,
                                            std::function<void()> block) {
    return ui::AlertAction::make(title, style, [block = std::move(block)](ui::AlertAction&) {
        if (block) block();
    });
}

// Adds the action; a second cancel action is refused by the alert and reported instead.
void addAction(ui::AlertController& alert, const std::shared_ptr<ui::AlertAction>& action) {
    try {
        alert.addAction(action);
    } catch (const std::invalid_argument&) {
        // Only the refused action is dropped; the alert is still built and shown with the others.
        er("alert with more than one cancel button");
    }
}

}  // namespace

std::shared_ptr<ui::ViewController> topCo() {
    auto window = Sessioner::shared()->window();
    // No session window yet: fall back to the key window.
    if (!window) window = curKeyWindow();
    if (!window) return nullptr;
    auto co = window->rootViewController();
    if (!co) return nullptr;
    // A navigation controller contributes the first controller of its stack, not the visible top
    // one; the presented chain is then walked from there.
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(co)) {
        auto stack = nav->viewControllers();
        // An empty stack gives no base, and callers report it.
        if (stack.empty()) return nullptr;
        co = stack.front();
    }
    while (auto presented = co->presentedViewController()) co = presented;
    return co;
}

void show(const std::optional<std::u16string>& title, const std::optional<std::u16string>& msg,
          const std::u16string& okTitle) {
    // Checked on the caller's thread before queueing, so a refused alert never reaches the main
    // queue.
    if (!title && !msg) {
        er("alert with both title & msg nil");
        return;
    }
    // Captures copies, so the texts outlive the caller's arguments.
    toMain([title, msg, okTitle] { _show(title, msg, okTitle); });
}

void _show(const std::optional<std::u16string>& title, const std::optional<std::u16string>& msg,
           const std::u16string& okTitle) {
    auto co = topCo();
    if (!co) {
        er("alert without topCo");
        return;
    }
    auto alert = std::make_shared<ui::AlertController>(title, msg, ui::AlertControllerStyle::alert);
    // Added directly rather than through addAction: a single default-style action cannot meet the
    // refusal of a second cancel action.
    alert->addAction(makeAction(okTitle, ui::AlertActionStyle::defaultStyle, nullptr));
    co->present(alert, true);
}

void showSheet(const std::optional<std::u16string>& title, const std::optional<std::u16string>& msg,
               ui::AlertControllerStyle style, bool addCancelButton, std::function<void()> cancelBlock,
               std::vector<AlertButton> buttons, const gfx::Rect& sourceRectForPad,
               std::shared_ptr<ui::ViewController> baseCo) {
    // Copies the texts, style, flag and rect, and moves the block, buttons and base controller
    // into the queued closure.
    toMain([=, cancelBlock = std::move(cancelBlock), buttons = std::move(buttons), baseCo = std::move(baseCo)] {
        _showSheet(title, msg, style, addCancelButton, cancelBlock, buttons, sourceRectForPad, baseCo);
    });
}

void _showSheet(const std::optional<std::u16string>& title, const std::optional<std::u16string>& msg,
                ui::AlertControllerStyle style, bool addCancelButton, const std::function<void()>& cancelBlock,
                const std::vector<AlertButton>& buttons, const gfx::Rect& sourceRectForPad,
                std::shared_ptr<ui::ViewController> baseCo) {
    // An explicit base controller wins; topCo is asked only when none was given.
    auto base = baseCo ? std::move(baseCo) : topCo();
    if (!base) {
        er("alert without topCo");
        return;
    }
    auto alert = std::make_shared<ui::AlertController>(title, msg, style);
    // Cancel comes first. A button that also has cancel style is then the refused second one and
    // is reported, not added.
    if (addCancelButton) addAction(*alert, makeAction(loc("Cancel"), ui::AlertActionStyle::cancel, cancelBlock));
    for (const auto& button : buttons) addAction(*alert, makeAction(button.title, button.style, button.block));
    // The popover controller exists only when the alert shows as a popover; its rect is read in
    // the base view's coordinates.
    if (auto popover = alert->popoverPresentationController()) {
        popover->sourceView = base->view();
        popover->sourceRect = sourceRectForPad;
    }
    base->present(alert, true);
}

void showConfirm(const std::optional<std::u16string>& title, const std::optional<std::u16string>& msg, bool isSheet,
                 const std::u16string& firstTitle, const std::u16string& secondTitle,
                 std::function<void()> firstBlock, std::function<void()> secondBlock) {
    std::optional<std::u16string> message;
    // A message "Delete all?" becomes "\nDelete all?"; an absent message stays absent.
    if (msg) message = u"\n" + *msg;
    std::vector<AlertButton> buttons{
        {firstTitle, ui::AlertActionStyle::defaultStyle, std::move(firstBlock)},
        {secondTitle, isSheet ? ui::AlertActionStyle::destructive : ui::AlertActionStyle::defaultStyle,
         std::move(secondBlock)},
    };
    // The screen is read on the main thread, where the sheet is made.
    toMain([title, message = std::move(message), isSheet, buttons = std::move(buttons)] {
        const gfx::Rect screen = ui::Screen::main()->bounds();
        // A 390 by 844 screen gives the rect {0, 844, 390, 60}, a strip starting at the bottom
        // edge.
        const gfx::Rect anchor{0, screen.size.height, screen.size.width, kSheetAnchorHeight};
        // No cancel button and no base: the sheet is presented from topCo().
        _showSheet(title, message, isSheet ? ui::AlertControllerStyle::actionSheet : ui::AlertControllerStyle::alert,
                   false, nullptr, buttons, anchor, nullptr);
    });
}

void showSettingsConfirm(const std::optional<std::u16string>& title, const std::optional<std::u16string>& msg) {
    // "OK" gets no block and only dismisses; "Settings" calls openAppSettings when tapped.
    showConfirm(title, msg, false, loc("OK"), loc("Settings"), nullptr, [] { openAppSettings(); });
}

}  // namespace zendle
