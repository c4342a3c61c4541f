// The object that manages one presentation: where the presented view sits, whether the
// presenter's view leaves the screen, and how the style adapts to compact environments.
#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/TraitCollection.h"

namespace ui {

class View;
class ViewController;
class PresentationController;

// The platform's raw values.
enum class ModalPresentationStyle : int {
    fullScreen = 0,
    pageSheet = 1,
    formSheet = 2,
    currentContext = 3,
    custom = 4,
    overFullScreen = 5,
    overCurrentContext = 6,
    popover = 7,
    none = -1,
    automatic = -2,
};

class AdaptivePresentationControllerDelegate {
public:
    virtual ~AdaptivePresentationControllerDelegate() = default;
    // Asked in a horizontally compact environment; none keeps the presentation as it is.
    virtual ModalPresentationStyle adaptivePresentationStyle(PresentationController& controller,
                                                             const TraitCollection& traits) {
        (void)controller, (void)traits;
        return ModalPresentationStyle::fullScreen;
    }
    // After the user dismissed the presentation (not after a dismiss() call).
    virtual void presentationControllerDidDismiss(PresentationController& controller) { (void)controller; }
    virtual bool presentationControllerShouldDismiss(PresentationController& controller) {
        (void)controller;
        return true;
    }
};

class PresentationController : public std::enable_shared_from_this<PresentationController> {
public:
    PresentationController(const std::shared_ptr<ViewController>& presented,
                           const std::shared_ptr<ViewController>& presenting);
    virtual ~PresentationController() = default;

    std::shared_ptr<ViewController> presentedViewController() const { return presented_.lock(); }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
    std::shared_ptr<View> containerView() const { return container_.lock(); }
    std::shared_ptr<View> presentedView() const;

    // The style asked for, and the one in effect after adaptation.
    virtual ModalPresentationStyle presentationStyle() const;
    ModalPresentationStyle adaptedStyle() const { return adapted_; }

    // Whether the presenter's view leaves the window while the presentation stands.
    virtual bool shouldRemovePresentersView() const;
    // The presented view's frame in the container.
    virtual gfx::Rect frameOfPresentedViewInContainerView() const;

    std::weak_ptr<AdaptivePresentationControllerDelegate> delegate;

    // The user dismissed it (a click outside a popover or sheet); the host or a test calls it.
    // Asks the delegate, dismisses animated and then tells the delegate.
    void dismissByUser();

    // ---- For ViewController ----
    virtual void presentationTransitionWillBegin() {}
    virtual void presentationTransitionDidEnd(bool completed) { (void)completed; }
    virtual void dismissalTransitionWillBegin() {}
    virtual void dismissalTransitionDidEnd(bool completed) { (void)completed; }
    void prepare(const std::shared_ptr<ViewController>& presenting, const std::shared_ptr<View>& container,
                 const TraitCollection& traits);

protected:
    std::weak_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    std::weak_ptr<View> container_;
    ModalPresentationStyle adapted_ = ModalPresentationStyle::fullScreen;
};

}  // namespace ui
