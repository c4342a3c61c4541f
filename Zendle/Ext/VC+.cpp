/*
 * Runs view-controller work on the main thread. addChildCo, removeFromParentCo and dismissCo wrap
 * their steps in toMain, and the fades go through animateOnMain with the 0.2 s kFadeDuration; the
 * removal is delayed by that same duration so it matches the fade-out. The remaining helpers act
 * at once on a single controller's view, responder or presentation style. updateContentInset
 * animates through animateOnMain with kInsetDuration. No state is shared between calls.
 */
#include "Zendle/Ext/VC+.h"

#include "Zendle/Ext/NavCo+.h"
#include "Zendle/Utils/Queues.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/URL.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace zendle {
namespace {

constexpr double kFadeDuration = 0.2;
constexpr double kInsetDuration = 0.1;

// The views that take typed text: text fields and text views.
bool isTextInput(const std::shared_ptr<ui::View>& view) {
    return std::dynamic_pointer_cast<ui::TextField>(view) != nullptr ||
           std::dynamic_pointer_cast<ui::TextView>(view) != nullptr;
}

}  // namespace

void addSubviews(ui::View& view, const std::vector<std::shared_ptr<ui::View>>& subviews) {
    for (auto& v : subviews)
        if (v) view.addSubview(usingConstraints(v));
}

void animateOnMain(double duration, double delay, unsigned options, std::function<void()> animations,
                   std::function<void(bool finished)> completion) {
    toMain([duration, delay, options, animations = std::move(animations), completion = std::move(completion)] {
        // With zero duration and zero delay, ui::animate is skipped, so the changes and
        // completion(true) happen before this lambda returns. A positive delay alone still goes
        // through ui::animate.
        if (duration <= 0 && delay <= 0) {
            if (animations) animations();
            if (completion) completion(true);
            return;
        }
        // An empty animations function is replaced by a no-op, so ui::animate always gets a
        // callable.
        ui::animate(duration, delay, options, animations ? animations : [] {}, completion);
    });
}

void openAppSettings() {
    toMain([] {
        // Nothing opens when the settings URL string does not parse.
        if (auto url = fnd::URL::parse(ui::Application::openSettingsURLString))
            ui::Application::shared()->open(*url);
    });
}

void addChildCo(const std::shared_ptr<ui::ViewController>& receiver, const std::shared_ptr<ui::ViewController>& child,
                const std::shared_ptr<ui::View>& baseView, bool usingConstraints) {
    if (!receiver || !child) return;
    toMain([receiver, child, baseView, usingConstraints] {
        auto base = baseView ? baseView : receiver->view();
        receiver->addChild(child);
        auto childView = child->view();
        // Alpha goes to 0 before the view is added, so it never shows at full opacity before the
        // fade-in at the end.
        childView->setAlpha(0);
        if (usingConstraints)
            addSubviews(*base, {childView});
        else if (childView->superview() != base)
            base->addSubview(childView);
        // didMove is sent only once the controller is a child and its view is in the hierarchy.
        child->didMove(receiver);
        animateOnMain(kFadeDuration, 0, 0, [childView] { childView->setAlpha(1); });
    });
}

void removeFromParentCo(const std::shared_ptr<ui::ViewController>& receiver) {
    if (!receiver) return;
    toMain([receiver] {
        auto view = receiver->view();
        animateOnMain(kFadeDuration, 0, 0, [view] { view->setAlpha(0); });
        // The delay equals the fade's duration, so the view leaves after it has faded out.
        // willMove(nullptr) precedes removeFromParent, and viewIfLoaded avoids loading a view only
        // to remove it.
        delay(kFadeDuration, dispatch::Queue::main(), [receiver] {
            receiver->willMove(nullptr);
            if (auto v = receiver->viewIfLoaded()) v->removeFromSuperview();
            receiver->removeFromParent();
        });
    });
}

void dismissCo(const std::shared_ptr<ui::ViewController>& receiver, bool isModal, std::function<void()> completion) {
    if (!receiver) return;
    toMain([receiver, isModal, completion = std::move(completion)] {
        receiver->resignFirstResponder();
        if (isModal) {
            receiver->dismiss(true, completion);
            return;
        }
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(receiver)) {
            // The top controller goes through a recursive call with isModal false, which takes it
            // through the remaining branches.
            if (auto top = nav->topViewController()) dismissCo(top, false, completion);
            return;
        }
        if (auto nav = receiver->navigationController()) {
            if (receiver->presentingViewController()) {
                receiver->dismiss(true, completion);
                return;
            }
            nav->popViewController(true);
            // popViewController takes no completion, so afterTransition on the same navigation
            // controller runs it when the pop ends.
            afterTransition(*nav, true, completion);
            return;
        }
        receiver->dismiss(true, completion);
    });
}

gfx::Rect safeFrame(ui::ViewController& receiver) {
    auto view = receiver.view();
    const gfx::EdgeInsets insets = view->safeAreaInsets();
    const gfx::Size size = view->bounds().size;
    // Example: bounds 390 x 844 with insets top 47, bottom 34, left and right 0 give the rect (0,
    // 47, 390, 763).
    return {insets.left, insets.top, size.width - insets.left - insets.right, size.height - insets.top - insets.bottom};
}

void fullScreen(ui::ViewController& receiver) {
    receiver.setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
}

void resign(ui::ViewController& receiver) { receiver.resignFirstResponder(); }

void focus(ui::ViewController& receiver) { receiver.becomeFirstResponder(); }

void focusFirstTextInput(ui::ViewController& receiver) {
    if (auto* alert = dynamic_cast<ui::AlertController*>(&receiver)) {
        if (auto content = alert->contentViewController) {
            auto& subviews = content->view()->subviews();
            // Only the first subview of the alert's content is checked; any other text input there
            // is not focused.
            if (!subviews.empty() && isTextInput(subviews.front())) subviews.front()->becomeFirstResponder();
        }
        return;
    }
    auto view = receiver.view();
    if (isTextInput(view)) {
        view->becomeFirstResponder();
        return;
    }
    // Only direct subviews are searched, in subview order, and the first text input found wins.
    for (auto& sub : view->subviews()) {
        if (isTextInput(sub)) {
            sub->becomeFirstResponder();
            return;
        }
    }
}

void updateContentInset(ui::ScrollView& scrollView, bool adjustOffset, bool compareBottom,
                        const gfx::EdgeInsets& inset) {
    (void)adjustOffset;
    (void)compareBottom;
    if (scrollView.contentInset() == inset) return;
    // weak_from_this lets the animation hold the scroll view through a shared_ptr when one owns
    // it; the raw pointer is used when held is null.
    auto held = std::static_pointer_cast<ui::ScrollView>(scrollView.weak_from_this().lock());
    ui::ScrollView* target = &scrollView;
    animateOnMain(kInsetDuration, 0, 0, [held, target, inset] { (held ? held.get() : target)->setContentInset(inset); });
}

}  // namespace zendle
