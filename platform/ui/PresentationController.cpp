/*
 * Decides where a presented controller's view goes and whether the presenter's view is removed,
 * based on a style that prepare() adapts to the environment. The constructor seeds the adapted
 * style from the presented controller. prepare() records the presenting controller and container
 * and recomputes that style, and the frame and removal answers read it. Controllers and the
 * container are held weakly, so each query copes with them being gone. dismissByUser() lets the
 * delegate veto a user dismissal and reports it once the animated dismissal completes.
 */
#include "platform/ui/PresentationController.h"

#include <algorithm>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

PresentationController::PresentationController(const std::shared_ptr<ViewController>& presented,
                                               const std::shared_ptr<ViewController>& presenting)
    : presented_(presented), presenting_(presenting) {
    // Until prepare() runs, the adapted style is the raw requested one, automatic included.
    if (presented) adapted_ = presented->modalPresentationStyle();
}

std::shared_ptr<View> PresentationController::presentedView() const {
    auto vc = presentedViewController();
    return vc ? vc->viewIfLoaded() : nullptr;
}

ModalPresentationStyle PresentationController::presentationStyle() const {
    auto vc = presentedViewController();
    // A missing presented controller counts as fullScreen, and automatic resolves to pageSheet;
    // subclasses override this, so prepare() adapts whatever style the subclass reports.
    auto s = vc ? vc->modalPresentationStyle() : ModalPresentationStyle::fullScreen;
    return s == ModalPresentationStyle::automatic ? ModalPresentationStyle::pageSheet : s;
}

void PresentationController::prepare(const std::shared_ptr<ViewController>& presenting,
                                     const std::shared_ptr<View>& container, const TraitCollection& traits) {
    presenting_ = presenting;
    container_ = container;
    adapted_ = presentationStyle();
    bool adaptable = adapted_ == ModalPresentationStyle::popover || adapted_ == ModalPresentationStyle::formSheet ||
                     adapted_ == ModalPresentationStyle::pageSheet;
    // Only the three sheet-like styles adapt, and only when horizontally compact; without a
    // delegate they become fullScreen, and a delegate answering none keeps the style.
    if (adaptable && traits.horizontalSizeClass == SizeClass::compact) {
        auto d = delegate.lock();
        auto answer = d ? d->adaptivePresentationStyle(*this, traits) : ModalPresentationStyle::fullScreen;
        if (answer != ModalPresentationStyle::none) adapted_ = answer;
    }
}

bool PresentationController::shouldRemovePresentersView() const {
    return adapted_ == ModalPresentationStyle::fullScreen;
}

gfx::Rect PresentationController::frameOfPresentedViewInContainerView() const {
    auto c = containerView();
    gfx::Rect b = c ? c->bounds() : gfx::Rect{};
    auto vc = presentedViewController();
    gfx::Size pref = vc ? vc->preferredContentSize : gfx::Size{};
    auto centred = [&](gfx::Size s) {
        s.width = std::min(s.width, b.size.width);
        s.height = std::min(s.height, b.size.height);
        return gfx::Rect{{b.origin.x + (b.size.width - s.width) / 2, b.origin.y + (b.size.height - s.height) / 2}, s};
    };
    switch (adapted_) {
        case ModalPresentationStyle::formSheet:
            // Example: an 800 x 600 container and no preferred size give 540 x 620 clamped to 540
            // x 600, placed at (130, 0).
            return centred(pref.width > 0 && pref.height > 0 ? pref : gfx::Size{540, 620});
        case ModalPresentationStyle::pageSheet: {
            // Example: a 1024 x 768 container gives a 704-wide sheet at x 160, 20 points down and
            // 748 tall; a container 704 or narrower is filled.
            if (b.size.width <= 704) return b;
            CGFloat top = std::min<CGFloat>(20, b.size.height);
            return gfx::Rect{{b.origin.x + (b.size.width - 704) / 2, b.origin.y + top}, {704, b.size.height - top}};
        }
        default:
            return b;
    }
}

void PresentationController::dismissByUser() {
    auto vc = presentedViewController();
    if (!vc || vc->isBeingDismissed()) return;
    if (auto d = delegate.lock(); d && !d->presentationControllerShouldDismiss(*this)) return;
    // The completion holds a strong reference, so the controller lives until it has told the
    // delegate.
    auto self = shared_from_this();
    vc->dismiss(true, [self] {
        if (auto d = self->delegate.lock()) d->presentationControllerDidDismiss(*self);
    });
}

}  // namespace ui
