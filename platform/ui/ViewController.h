// A view controller: owns a lazily loaded view, gets the life-cycle calls of that view in the
// platform's order, contains child controllers, and presents and dismisses other controllers.
// Controllers live in shared_ptr (std::make_shared); a parent owns its children, a child holds
// its parent weakly; a presenter owns what it presents. Main thread only.
//
// Appearance. Each controller keeps an appearance state (disappeared, appearing, appeared,
// disappearing). beginAppearanceTransition(true) calls viewWillAppear and
// endAppearanceTransition() the matching viewDidAppear (likewise for disappearing); calls
// that do not change the state do nothing. A controller forwards its own appearance calls,
// after its own, to the children whose views are inside its view, unless
// shouldAutomaticallyForwardAppearanceMethods() is false (then the container calls
// begin/endAppearanceTransition itself). With automatic forwarding, a child whose view is in
// an appeared window gets viewWillAppear/viewDidAppear when didMove(parent) is called, and
// viewWillDisappear/viewDidDisappear between willMove(nullptr) and removeFromParent()'s
// didMove(nullptr) — the same order as the platform's view-driven calls.
//
// Layout. viewWillLayoutSubviews/viewDidLayoutSubviews run around the layout of the view:
// View calls ViewController::noteViewWillLayout/noteViewDidLayout for a controller's root
// view, and an appearing controller lays out its view between viewWillAppear and viewDidAppear.
//
// Presentation (B presented full screen from A): B.viewDidLoad, A.viewWillDisappear,
// B.viewWillAppear, B's layout, ...transition..., B.viewDidAppear, A.viewDidDisappear,
// completion. Dismissal: B.viewWillDisappear, A.viewWillAppear, A's layout, ...,
// B.viewDidDisappear, A.viewDidAppear, completion. Styles that leave the presenter on screen
// (sheets, popovers, over-context) skip A's calls. Animated transitions take the animator's
// duration (default 0.3 s) on the main loop's clock; without animation everything happens
// inside the call. presented/presenting links are set at once and cleared when a dismissal
// ends. setView, containment and presentation need the controller in a shared_ptr (not from
// a constructor).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/PresentationController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TraitCollection.h"
#include "platform/ui/Transitioning.h"

namespace ui {

class View;
class Window;
class NavigationItem;
class NavigationController;
class PopoverPresentationController;
class TransitionCoordinator;
class ContextTransitioning;

enum class ModalTransitionStyle { coverVertical = 0, flipHorizontal = 1, crossDissolve = 2, partialCurl = 3 };
enum class StatusBarStyle { defaultStyle = 0, lightContent = 1, darkContent = 3 };
enum class AppearanceState { disappeared, appearing, appeared, disappearing };

// Interface orientation masks (the platform's values).
enum InterfaceOrientationMask : unsigned {
    OrientationMaskPortrait = 1u << 1,
    OrientationMaskPortraitUpsideDown = 1u << 2,
    OrientationMaskLandscapeRight = 1u << 3,
    OrientationMaskLandscapeLeft = 1u << 4,
    OrientationMaskLandscape = (1u << 3) | (1u << 4),
    OrientationMaskAll = 30,
    OrientationMaskAllButUpsideDown = 26,
};
// Rectangle edges for edgesForExtendedLayout (the platform's values).
enum RectEdgeMask : unsigned {
    RectEdgeNone = 0,
    RectEdgeTop = 1u << 0,
    RectEdgeLeft = 1u << 1,
    RectEdgeBottom = 1u << 2,
    RectEdgeRight = 1u << 3,
    RectEdgeAll = 15,
};

class ViewController : public Responder {
public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // ---- The view ----
    // Loads the view when needed (loadView, then viewDidLoad).
    std::shared_ptr<View> view();
    std::shared_ptr<View> viewIfLoaded() const;
    void setView(const std::shared_ptr<View>& view);
    bool isViewLoaded() const;
    void loadViewIfNeeded();
    // Creates the view; the default makes a plain view (the window's size for a root).
    virtual void loadView();
    virtual void viewDidLoad() {}
    // The window the view is in, or null.
    std::shared_ptr<Window> viewWindow() const;

    // ---- Life cycle ----
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void viewSafeAreaInsetsDidChange() {}
    // The default forwards to the children.
    virtual void viewWillTransition(const gfx::Size& size, const std::shared_ptr<TransitionCoordinator>& coordinator);
    virtual void traitCollectionDidChange(const TraitCollection* previous) { (void)previous; }
    virtual void didReceiveMemoryWarning() {}
    TraitCollection traitCollection() const;
    gfx::EdgeInsets additionalSafeAreaInsets;

    AppearanceState appearanceState() const { return appearance_; }
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }

    // ---- Containment ----
    // Adds the child (taking it from its old parent) and calls child->willMove(this).
    void addChild(const std::shared_ptr<ViewController>& child);
    // Leaves the parent and calls didMove(nullptr).
    void removeFromParent();
    void willMove(const std::shared_ptr<ViewController>& parent);
    void didMove(const std::shared_ptr<ViewController>& parent);
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    std::shared_ptr<ViewController> parent() const { return parent_.lock(); }
    bool isMovingToParent() const { return movingToParent_; }
    bool isMovingFromParent() const { return movingFromParent_; }
    // The nearest navigation controller among this controller and its parents.
    std::shared_ptr<NavigationController> navigationController() const;

    // ---- Presentation ----
    virtual void present(const std::shared_ptr<ViewController>& vc, bool animated,
                         std::function<void()> completion = nullptr);
    // Dismisses what this controller (or its parent chain) presented; when it presents
    // nothing, asks its presenter to dismiss it.
    virtual void dismiss(bool animated, std::function<void()> completion = nullptr);
    std::shared_ptr<ViewController> presentedViewController() const;
    std::shared_ptr<ViewController> presentingViewController() const;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    ModalPresentationStyle modalPresentationStyle() const { return modalStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style);
    ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::coverVertical;
    // Non-null while the style is popover.
    std::shared_ptr<PopoverPresentationController> popoverPresentationController();
    // The presentation controller of this controller's (coming or standing) presentation.
    std::shared_ptr<PresentationController> presentationController();
    gfx::Size preferredContentSize;
    bool definesPresentationContext = false;
    bool isModalInPresentation = false;
    std::weak_ptr<TransitioningDelegate> transitioningDelegate;
    // The coordinator of the transition this controller (or a parent) takes part in, if any.
    std::shared_ptr<TransitionCoordinator> transitionCoordinator() const;

    // ---- Kept without effect on the desktop (subclasses override the getters) ----
    virtual StatusBarStyle preferredStatusBarStyle() const { return statusBarStyle_; }
    void setPreferredStatusBarStyle(StatusBarStyle s) { statusBarStyle_ = s; }
    virtual bool prefersStatusBarHidden() const { return statusBarHidden_; }
    void setPrefersStatusBarHidden(bool h) { statusBarHidden_ = h; }
    // The child whose answers decide the status bar instead of this controller's, if any.
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const { return nullptr; }
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const { return nullptr; }
    virtual unsigned supportedInterfaceOrientations() const { return orientations_; }
    void setSupportedInterfaceOrientations(unsigned mask) { orientations_ = mask; }
    virtual bool shouldAutorotate() const { return true; }
    virtual unsigned preferredScreenEdgesDeferringSystemGestures() const { return RectEdgeNone; }
    unsigned edgesForExtendedLayout = RectEdgeAll;
    void setNeedsStatusBarAppearanceUpdate() { ++statusBarUpdates_; }
    int statusBarAppearanceUpdateCount() const { return statusBarUpdates_; }

    // ---- Title, items, editing, keys ----
    std::u16string title() const { return title_; }
    void setTitle(const std::u16string& t);
    std::shared_ptr<NavigationItem> navigationItem();
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);
    void addKeyCommand(const std::shared_ptr<KeyCommand>& command);
    void removeKeyCommand(const std::shared_ptr<KeyCommand>& command);
    std::vector<std::shared_ptr<KeyCommand>> keyCommands() const override;

    // The presenter (when presented), else the view's superview, else the parent.
    std::shared_ptr<Responder> nextResponder() const override;

    // ---- Window root ----
    // Window::setRootViewController calls removeAsRoot on the old root and installAsRoot on
    // the new one; Window::makeKeyAndVisible calls rootWindowDidBecomeVisible on the root.
    // The root's view joins the window, filling it, when the window is visible (not hidden),
    // and appears then: viewWillAppear, the layout calls, viewDidAppear.
    void installAsRoot(Window& window);
    void removeAsRoot(Window& window);
    void rootWindowDidBecomeVisible(Window& window);
    // A size change of the container (the window's new size): viewWillTransition with a
    // coordinator whose completion runs after `duration` (at once when 0).
    void performSizeTransition(const gfx::Size& size, double duration = 0);
    // didReceiveMemoryWarning to this controller, its children and what it presents.
    void sendMemoryWarning();

    // Lays the view out now (its layout pass calls viewWillLayoutSubviews and
    // viewDidLayoutSubviews, after those of ancestors that need layout too).
    void layoutViewNow();

    // ---- Hooks for View (no-ops for views that are no controller's root view) ----
    static std::shared_ptr<ViewController> controllerOfView(const View& view);
    static void noteViewWillLayout(const View& view);
    static void noteViewDidLayout(const View& view);
    static void noteSafeAreaInsetsDidChange(const View& view);
    static void noteTraitCollectionDidChange(const View& view, const TraitCollection* previous);

protected:
    std::shared_ptr<ViewController> self() const;
    // Overrides for the containment calls (the base work has been done).
    virtual void willMoveToParent(const std::shared_ptr<ViewController>& parent) { (void)parent; }
    virtual void didMoveToParent(const std::shared_ptr<ViewController>& parent) { (void)parent; }
    // Containers that place and show their children themselves (navigation) answer true:
    // no appearance calls on containment, and only childrenForAppearanceForwarding() get
    // this controller's appearance calls.
    virtual bool managesChildAppearance() const { return false; }
    virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearanceForwarding() const;
    // The transition coordinator of a container's own transition.
    void setTransitionCoordinator(const std::shared_ptr<TransitionCoordinator>& c) { coordinator_ = c; }

private:
    friend class NavigationController;  // undoes a cancelled pop's move flags
    void callAppearance(bool isAppearing, bool did, bool animated);
    bool parentForwardsAppearance() const;
    bool viewInVisibleWindow() const;
    std::shared_ptr<ViewController> presentationContextFor(ModalPresentationStyle style);
    void finishPresentation(const std::shared_ptr<ViewController>& vc, bool removesPresenter, bool completed,
                            const std::function<void()>& completion);
    void dismissPresented(bool animated, std::function<void()> completion);

    std::shared_ptr<View> view_;
    bool loading_ = false;
    AppearanceState appearance_ = AppearanceState::disappeared;
    bool lastAnimated_ = false;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    bool movingToParent_ = false;
    bool movingFromParent_ = false;
    bool autoDisappearing_ = false;
    int layoutPasses_ = 0;

    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool presentTransitionRunning_ = false;
    ModalPresentationStyle modalStyle_ = ModalPresentationStyle::automatic;
    std::shared_ptr<PresentationController> presentationController_;
    std::shared_ptr<ContextTransitioning> transition_;
    std::shared_ptr<TransitionCoordinator> coordinator_;
    std::weak_ptr<View> removedViewSuperview_;
    std::size_t removedViewIndex_ = 0;

    std::u16string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    bool editing_ = false;
    int statusBarUpdates_ = 0;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::defaultStyle;
    bool statusBarHidden_ = false;
    unsigned orientations_ = OrientationMaskAll;
    std::vector<std::shared_ptr<KeyCommand>> keyCommands_;
};

}  // namespace ui
