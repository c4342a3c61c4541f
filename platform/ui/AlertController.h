// An alert or action sheet as a controller model the host shows: title, message, actions
// in order, text fields, and a popover anchor for action sheets on the pad idiom. The host
// (or a test) taps an action through tapAction(): the alert is dismissed and the action's
// handler runs once the dismissal has begun.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class TextField;

enum class AlertControllerStyle { actionSheet = 0, alert = 1 };
enum class AlertActionStyle { defaultStyle = 0, cancel = 1, destructive = 2 };

class AlertAction {
public:
    using Handler = std::function<void(AlertAction&)>;
    AlertAction(std::optional<std::u16string> title, AlertActionStyle style, Handler handler = nullptr)
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}
    static std::shared_ptr<AlertAction> make(std::optional<std::u16string> title, AlertActionStyle style,
                                             Handler handler = nullptr) {
        return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
    }

    const std::optional<std::u16string>& title() const { return title_; }
    AlertActionStyle style() const { return style_; }
    bool isEnabled = true;
    // Runs the handler (if any).
    void perform() {
        if (handler_) handler_(*this);
    }

private:
    std::optional<std::u16string> title_;
    AlertActionStyle style_;
    Handler handler_;
};

class AlertController : public ViewController {
public:
    // Action sheets on the pad idiom present as popovers; everything else over the full screen.
    AlertController(std::optional<std::u16string> title, std::optional<std::u16string> message,
                    AlertControllerStyle preferredStyle);

    const std::optional<std::u16string>& alertTitle() const { return alertTitle_; }
    void setAlertTitle(std::optional<std::u16string> t);
    std::optional<std::u16string> message;
    AlertControllerStyle preferredStyle() const { return style_; }

    // Throws std::invalid_argument for a second cancel action.
    void addAction(const std::shared_ptr<AlertAction>& action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    std::shared_ptr<AlertAction> preferredAction;
    // The actions in the order the host shows them: the cancel action first in a two-button
    // alert, last otherwise.
    std::vector<std::shared_ptr<AlertAction>> displayedActions() const;

    // Alerts only (throws std::logic_error on an action sheet); `configure` runs on the new field.
    void addTextField(const std::function<void(TextField&)>& configure = nullptr);
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return textFields_; }

    // A controller of the caller's shown inside the alert.
    std::shared_ptr<ViewController> contentViewController;

    // Taps the action (by index in actions(), or the object): dismisses the alert when it is
    // presented, then runs the handler. False for a disabled or unknown action.
    bool tapAction(std::size_t index);
    bool tap(const std::shared_ptr<AlertAction>& action);

    void loadView() override;

private:
    std::optional<std::u16string> alertTitle_;
    AlertControllerStyle style_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
    std::vector<std::shared_ptr<TextField>> textFields_;
};

}  // namespace ui
