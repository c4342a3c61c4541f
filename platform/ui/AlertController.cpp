/*
 * Builds the alert model and enforces its rules. The constructor picks the presentation from style
 * and idiom, and addAction admits at most one cancel action. displayedActions reorders the actions
 * for the host. Text fields live in textFields_ and reach the view whether they are added before
 * or after it loads. A tap goes through tap(), which checks that the action belongs to this alert
 * and is enabled, dismisses when presented, then runs the handler.
 */
#include "platform/ui/AlertController.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace ui {

AlertController::AlertController(std::optional<std::u16string> title, std::optional<std::u16string> msg,
                                 AlertControllerStyle preferredStyle)
    : message(std::move(msg)), style_(preferredStyle) {
    setAlertTitle(std::move(title));
    // The idiom is read once here, so only an action sheet built on the pad idiom becomes a
    // popover.
    bool pad = Screen::main()->traitCollection().userInterfaceIdiom == UserInterfaceIdiom::pad;
    setModalPresentationStyle(style_ == AlertControllerStyle::actionSheet && pad ? ModalPresentationStyle::popover
                                                                                 : ModalPresentationStyle::overFullScreen);
    modalTransitionStyle = ModalTransitionStyle::crossDissolve;
}

void AlertController::setAlertTitle(std::optional<std::u16string> t) {
    alertTitle_ = std::move(t);
    // An absent title gives the base controller an empty title, while alertTitle_ still keeps
    // absent apart from empty.
    setTitle(alertTitle_.value_or(u""));
}

void AlertController::addAction(const std::shared_ptr<AlertAction>& action) {
    if (!action) return;
    if (action->style() == AlertActionStyle::cancel &&
        std::any_of(actions_.begin(), actions_.end(),
                    [](auto& a) { return a->style() == AlertActionStyle::cancel; }))
        throw std::invalid_argument("an alert can have only one cancel action");
    actions_.push_back(action);
}

std::vector<std::shared_ptr<AlertAction>> AlertController::displayedActions() const {
    std::vector<std::shared_ptr<AlertAction>> others, out;
    std::shared_ptr<AlertAction> cancel;
    for (auto& a : actions_) {
        if (a->style() == AlertActionStyle::cancel)
            cancel = a;
        else
            others.push_back(a);
    }
    if (!cancel) return others;
    // The count includes the cancel action. Example: an alert with OK and Cancel shows [Cancel,
    // OK]; a three-action alert, or any action sheet, shows Cancel last.
    if (style_ == AlertControllerStyle::alert && actions_.size() == 2) {
        out.push_back(cancel);
        out.insert(out.end(), others.begin(), others.end());
    } else {
        out = others;
        out.push_back(cancel);
    }
    return out;
}

void AlertController::addTextField(const std::function<void(TextField&)>& configure) {
    if (style_ != AlertControllerStyle::alert)
        throw std::logic_error("text fields can only be added to an alert");
    auto field = std::make_shared<TextField>();
    textFields_.push_back(field);
    if (configure) configure(*field);
    // Fields added before the view exists are attached later by loadView, so every field ends up
    // in the view either way.
    if (auto v = viewIfLoaded()) v->addSubview(field);
}

void AlertController::loadView() {
    auto v = std::make_shared<View>();
    setView(v);
    for (auto& f : textFields_) v->addSubview(f);
}

bool AlertController::tapAction(std::size_t index) {
    return index < actions_.size() && tap(actions_[index]);
}

bool AlertController::tap(const std::shared_ptr<AlertAction>& action) {
    if (!action || !action->isEnabled || std::find(actions_.begin(), actions_.end(), action) == actions_.end())
        return false;
    // Holds this controller for the rest of the call, so a dismissal that drops other references
    // cannot free it before the handler runs.
    auto keep = self();
    // A second tap during a dismissal skips dismissing again but still runs the handler.
    if (presentingViewController() && !isBeingDismissed()) dismiss(true);
    action->perform();
    return true;
}

}  // namespace ui
