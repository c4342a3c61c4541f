// A stack of controllers with a navigation bar: push and pop with the platform's appearance
// calls, custom animated and interactive transitions through the delegate.
//
// Order of calls for a visible push of B over A (a pop mirrors it):
//   B.willMove(nav), delegate willShow(B), A.viewWillDisappear, B.viewWillAppear,
//   B.viewWillLayoutSubviews, B.viewDidLayoutSubviews, ...transition...,
//   coordinator completions, A.viewDidDisappear, B.viewDidAppear, B.didMove(nav), delegate didShow(B).
// viewControllers changes at once; a cancelled interactive transition puts the old stack
// back and replays the appearance calls in reverse (the old top appears again).
// Operations asked for during a transition run after it, in order.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class NavigationBar;
class GestureRecognizer;
class NavigationController;

enum class NavigationOperation { none = 0, push = 1, pop = 2 };

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShow(NavigationController& nav, const std::shared_ptr<ViewController>& vc, bool animated) {
        (void)nav, (void)vc, (void)animated;
    }
    virtual void didShow(NavigationController& nav, const std::shared_ptr<ViewController>& vc, bool animated) {
        (void)nav, (void)vc, (void)animated;
    }
    // Asked for animated transitions only; null: the default slide.
    virtual std::shared_ptr<AnimatedTransitioning> animationController(NavigationController& nav,
                                                                       NavigationOperation operation,
                                                                       const std::shared_ptr<ViewController>& from,
                                                                       const std::shared_ptr<ViewController>& to) {
        (void)nav, (void)operation, (void)from, (void)to;
        return nullptr;
    }
    virtual std::shared_ptr<InteractiveTransitioning> interactionController(
        NavigationController& nav, const std::shared_ptr<AnimatedTransitioning>& animator) {
        (void)nav, (void)animator;
        return nullptr;
    }
};

class NavigationController : public ViewController {
public:
    NavigationController();
    // The root joins the stack (and becomes a child) on first use of the controller: a
    // constructor cannot hand out the controller it builds.
    explicit NavigationController(std::shared_ptr<ViewController> root);
    ~NavigationController() override;

    std::vector<std::shared_ptr<ViewController>> viewControllers() const;
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& vcs, bool animated);
    std::shared_ptr<ViewController> topViewController() const;
    // What this controller presents, else the top controller.
    std::shared_ptr<ViewController> visibleViewController() const;

    // Throws std::invalid_argument for a controller already on the stack or a navigation controller.
    void pushViewController(const std::shared_ptr<ViewController>& vc, bool animated);
    // The popped controller; null (and nothing happens) with one controller or none.
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    // Empty when `vc` is not on the stack.
    std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& vc,
                                                                     bool animated);
    bool isTransitioning() const { return transitioning_; }

    std::shared_ptr<NavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated);
    // The recogniser of the edge swipe that pops (made on first use; its delegate replaceable).
    std::shared_ptr<GestureRecognizer> interactivePopGestureRecognizer();

    std::weak_ptr<NavigationControllerDelegate> delegate;

    void loadView() override;

protected:
    bool managesChildAppearance() const override { return true; }
    std::vector<std::shared_ptr<ViewController>> childrenForAppearanceForwarding() const override;

private:
    void adoptPendingRoot();
    void applyStack(std::vector<std::shared_ptr<ViewController>> stack, NavigationOperation op, bool animated);
    void runQueued();
    gfx::Rect contentFrame();
    void placeTopView(const std::shared_ptr<ViewController>& vc);

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<ViewController> pendingRoot_;
    bool transitioning_ = false;
    std::vector<std::function<void()>> queued_;
    std::shared_ptr<NavigationBar> bar_;
    bool barHidden_ = false;
    bool toolbarHidden_ = true;
    std::shared_ptr<GestureRecognizer> popRecognizer_;
    std::shared_ptr<ContextTransitioning> ctx_;
};

}  // namespace ui
