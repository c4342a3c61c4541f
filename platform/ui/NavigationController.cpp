/*
 * Manages a stack of child view controllers whose top view fills the controller's view under a
 * navigation bar. A root given at construction waits in pendingRoot_ until a stack operation or
 * loadView adopts it. Every push, pop and replacement becomes a new stack passed to applyStack.
 * applyStack diffs that stack against the old one, then either swaps views at once or runs a
 * transition through ContextTransitioning, whose completion commits or rolls back. Changes
 * requested during a transition are queued and replayed one by one afterwards.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ui/ContextTransitioning.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/View.h"

namespace ui {

namespace {
using VCPtr = std::shared_ptr<ViewController>;

bool contains(const std::vector<VCPtr>& v, const VCPtr& x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Keeps a's order: with a = [A, B, C] and b = [B], the result is [A, C].
std::vector<VCPtr> minus(const std::vector<VCPtr>& a, const std::vector<VCPtr>& b) {
    std::vector<VCPtr> out;
    for (auto& x : a)
        if (!contains(b, x)) out.push_back(x);
    return out;
}
}  // namespace

NavigationController::NavigationController() = default;

NavigationController::NavigationController(std::shared_ptr<ViewController> root) : pendingRoot_(std::move(root)) {}

NavigationController::~NavigationController() = default;

// The root goes in front of whatever is already stacked, and its view is placed only when it is
// then the only, hence top, controller.
void NavigationController::adoptPendingRoot() {
    if (!pendingRoot_) return;
    auto root = std::move(pendingRoot_);
    pendingRoot_.reset();
    if (contains(stack_, root)) return;
    addChild(root);
    stack_.insert(stack_.begin(), root);
    if (isViewLoaded() && stack_.size() == 1) placeTopView(root);
    root->didMove(std::static_pointer_cast<NavigationController>(self()));
}

std::vector<VCPtr> NavigationController::viewControllers() const {
    // Reports a root that is still pending as the bottom entry without adopting it, so this stays
    // const.
    if (pendingRoot_) {
        auto v = stack_;
        v.insert(v.begin(), pendingRoot_);
        return v;
    }
    return stack_;
}

VCPtr NavigationController::topViewController() const {
    if (!stack_.empty()) return stack_.back();
    return pendingRoot_;
}

VCPtr NavigationController::visibleViewController() const {
    if (auto p = presentedViewController()) return p;
    return topViewController();
}

// Nulls and repeats are dropped, keeping first occurrences. The operation follows the new top: an
// unchanged top is none, a top already on the old stack is a pop, and anything else is a push.
// With [A, B, C] shown, [A, B] is a pop and [A, D] a push.
void NavigationController::setViewControllers(const std::vector<VCPtr>& vcs, bool animated) {
    adoptPendingRoot();
    std::vector<VCPtr> clean;
    for (auto& v : vcs)
        if (v && !contains(clean, v)) clean.push_back(v);
    auto oldTop = topViewController();
    auto newTop = clean.empty() ? nullptr : clean.back();
    auto op = newTop == oldTop ? NavigationOperation::none
              : contains(stack_, newTop) ? NavigationOperation::pop
                                         : NavigationOperation::push;
    applyStack(std::move(clean), op, animated);
}

void NavigationController::pushViewController(const VCPtr& vc, bool animated) {
    adoptPendingRoot();
    if (!vc) return;
    if (contains(stack_, vc)) throw std::invalid_argument("pushing a controller that is already on the stack");
    if (std::dynamic_pointer_cast<NavigationController>(vc))
        throw std::invalid_argument("pushing a navigation controller is not supported");
    auto s = stack_;
    s.push_back(vc);
    applyStack(std::move(s), NavigationOperation::push, animated);
}

VCPtr NavigationController::popViewController(bool animated) {
    adoptPendingRoot();
    // The root is never popped: with fewer than two controllers nothing changes and null comes
    // back.
    if (stack_.size() < 2) return nullptr;
    auto top = stack_.back();
    auto s = stack_;
    s.pop_back();
    applyStack(std::move(s), NavigationOperation::pop, animated);
    return top;
}

std::vector<VCPtr> NavigationController::popToRootViewController(bool animated) {
    adoptPendingRoot();
    if (stack_.empty()) return {};
    return popToViewController(stack_.front(), animated);
}

std::vector<VCPtr> NavigationController::popToViewController(const VCPtr& vc, bool animated) {
    adoptPendingRoot();
    auto it = std::find(stack_.begin(), stack_.end(), vc);
    if (it == stack_.end()) return {};
    // With stack [A, B, C, D] and vc B, this pops [C, D] and leaves [A, B]; when vc is already on
    // top nothing happens.
    std::vector<VCPtr> popped(it + 1, stack_.end());
    if (popped.empty()) return {};
    applyStack(std::vector<VCPtr>(stack_.begin(), it + 1), NavigationOperation::pop, animated);
    return popped;
}

gfx::Rect NavigationController::contentFrame() { return view()->bounds(); }

void NavigationController::placeTopView(const VCPtr& vc) {
    if (!vc || !isViewLoaded()) return;
    auto v = vc->view();
    v->setFrame(contentFrame());
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Inserting below the bar keeps the bar in front of the content; a view already in place is
    // left where it is.
    if (v->superview() != viewIfLoaded()) {
        if (bar_ && bar_->superview() == viewIfLoaded())
            viewIfLoaded()->insertSubviewBelow(v, bar_);
        else
            viewIfLoaded()->addSubview(v);
    }
}

// The bar is added before the top view is placed so that placeTopView can insert the content below
// it.
void NavigationController::loadView() {
    auto v = std::make_shared<View>();
    setView(v);
    auto bar = navigationBar();
    bar->setFrame({{0, 0}, {v->bounds().size.width, NavigationBar::kHeight}});
    bar->setAutoresizingMask(FlexibleWidth);
    bar->setHidden(barHidden_);
    v->addSubview(bar);
    adoptPendingRoot();
    placeTopView(topViewController());
}

std::vector<VCPtr> NavigationController::childrenForAppearanceForwarding() const {
    auto top = topViewController();
    auto v = viewIfLoaded();
    // No appearance calls are forwarded during a transition, since applyStack makes both
    // controllers' appearance calls then.
    if (transitioning_ || !top || !v || !top->viewIfLoaded() || !top->viewIfLoaded()->isDescendantOf(*v)) return {};
    return {top};
}

void NavigationController::applyStack(std::vector<VCPtr> stack, NavigationOperation op, bool animated) {
    // While a transition runs, the new stack is queued; the weak pointer makes the queued change
    // do nothing if the controller is gone by the time it runs.
    if (transitioning_) {
        std::weak_ptr<ViewController> weak = self();
        queued_.push_back([weak, stack, op, animated] {
            if (auto s = std::static_pointer_cast<NavigationController>(weak.lock())) s->applyStack(stack, op, animated);
        });
        return;
    }
    auto keep = std::static_pointer_cast<NavigationController>(self());
    auto oldStack = stack_;
    auto from = oldStack.empty() ? nullptr : oldStack.back();
    auto to = stack.empty() ? nullptr : stack.back();
    auto added = minus(stack, oldStack);
    auto removed = minus(oldStack, stack);
    // Added controllers become children, and removed ones are told they are leaving, before stack_
    // changes; the stack already reads as the new one during the view work below.
    for (auto& a : added) addChild(a);
    for (auto& r : removed) r->willMove(nullptr);
    stack_ = stack;

    bool shown = isViewLoaded() && appearanceState() == AppearanceState::appeared;
    // Without a transition, the views are swapped at once and the child moves are finished
    // immediately. Appearance calls are made only when this controller has appeared.
    if (!shown || !from || !to || from == to) {
        // No transition: hidden, the top unchanged, or the stack empty before or after.
        if (isViewLoaded() && from != to) {
            if (shown && from) from->beginAppearanceTransition(false, false);
            if (from && from->viewIfLoaded() && from->viewIfLoaded()->superview() == viewIfLoaded())
                from->viewIfLoaded()->removeFromSuperview();
            if (shown && from) from->endAppearanceTransition();
            placeTopView(to);
            if (shown && to) {
                to->beginAppearanceTransition(true, false);
                to->layoutViewNow();
                to->endAppearanceTransition();
            }
        }
        for (auto& r : removed) r->removeFromParent();
        for (auto& a : added) a->didMove(keep);
        return;
    }

    transitioning_ = true;
    auto d = delegate.lock();
    std::shared_ptr<AnimatedTransitioning> animator;
    std::shared_ptr<InteractiveTransitioning> interactor;
    // A custom animator is asked for only when the change is animated and a delegate exists, and
    // an interaction controller only once there is an animator.
    if (animated && d) {
        animator = d->animationController(*this, op, from, to);
        if (animator) interactor = d->interactionController(*this, animator);
    }
    auto coordinator = std::make_shared<TransitionCoordinator>(animated, 0);
    setTransitionCoordinator(coordinator);
    to->loadViewIfNeeded();
    if (d) d->willShow(*this, to, animated);

    ContextTransitioning::Setup s;
    s.from = from;
    s.to = to;
    s.container = view();
    s.fromFinalFrame = from->view()->frame();
    s.toFinalFrame = contentFrame();
    s.animated = animated;
    s.animator = animator;
    s.interactor = interactor;
    s.coordinator = coordinator;
    std::weak_ptr<ViewController> weak = keep;
    // On success the outgoing view is removed, the bar is brought back to the front and the child
    // moves are finished. On cancel the old stack and top view come back, and each controller gets
    // a closing pair of appearance calls. Added controllers are detached again and removed ones
    // are unmarked.
    s.onComplete = [weak, from, to, removed, added, oldStack, animated](bool ok) {
        auto nav = std::static_pointer_cast<NavigationController>(weak.lock());
        if (!nav) return;
        nav->ctx_.reset();
        nav->setTransitionCoordinator(nullptr);
        auto container = nav->viewIfLoaded();
        if (ok) {
            if (auto fv = from->viewIfLoaded(); fv && fv->superview() == container) fv->removeFromSuperview();
            from->endAppearanceTransition();
            to->endAppearanceTransition();
            if (nav->bar_ && nav->bar_->superview() == container) container->bringSubviewToFront(nav->bar_);
            for (auto& r : removed) r->removeFromParent();
            for (auto& a : added) a->didMove(nav);
            nav->transitioning_ = false;
            if (auto d = nav->delegate.lock()) d->didShow(*nav, to, animated);
        } else {
            nav->stack_ = oldStack;
            if (auto tv = to->viewIfLoaded(); tv && tv->superview() == container) tv->removeFromSuperview();
            nav->placeTopView(from);
            to->beginAppearanceTransition(false, false);
            to->endAppearanceTransition();
            from->beginAppearanceTransition(true, false);
            from->endAppearanceTransition();
            for (auto& a : added) {
                a->willMove(nullptr);
                a->removeFromParent();
            }
            for (auto& r : removed) r->movingFromParent_ = false;
            nav->transitioning_ = false;
        }
        // Both branches clear transitioning_ before this point, so queued changes can start.
        nav->runQueued();
    };
    ctx_ = std::make_shared<ContextTransitioning>(std::move(s));

    from->beginAppearanceTransition(false, animated);
    to->beginAppearanceTransition(true, animated);
    auto toView = to->view();
    toView->setFrame(contentFrame());
    toView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // With a custom animator this step is skipped and the incoming view is not inserted here.
    if (!animator) {
        // The default slide: the incoming view goes in under the bar (a pop: under the outgoing view).
        if (op == NavigationOperation::pop && from->viewIfLoaded()->superview() == viewIfLoaded())
            viewIfLoaded()->insertSubviewBelow(toView, from->viewIfLoaded());
        else
            placeTopView(to);
    }
    to->layoutViewNow();
    // The local copy keeps the context alive through start(), since completion resets ctx_.
    auto ctx = ctx_;
    ctx->start();
}

// Runs queued changes in order until one starts a new transition; the rest then wait for that
// transition's completion to call this again.
void NavigationController::runQueued() {
    if (queued_.empty() || transitioning_) return;
    auto next = std::move(queued_.front());
    queued_.erase(queued_.begin());
    next();
    runQueued();
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    // The bar is made on first use and linked back through a weak pointer, so it does not keep
    // this controller alive.
    if (!bar_) {
        bar_ = std::make_shared<NavigationBar>();
        bar_->setNavigationController(std::static_pointer_cast<NavigationController>(self()));
    }
    return bar_;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    (void)animated;  // model values change at once
    // loadView also reapplies barHidden_ when it adds the bar to the view.
    barHidden_ = hidden;
    navigationBar()->setHidden(hidden);
}

void NavigationController::setToolbarHidden(bool hidden, bool animated) {
    (void)animated;
    toolbarHidden_ = hidden;
}

std::shared_ptr<GestureRecognizer> NavigationController::interactivePopGestureRecognizer() {
    // The recognizer is made once, on first request, and is attached to the view only if the view
    // is loaded at that moment.
    if (!popRecognizer_) {
        popRecognizer_ = std::make_shared<GestureRecognizer>();
        if (isViewLoaded()) viewIfLoaded()->addGestureRecognizer(popRecognizer_);
    }
    return popRecognizer_;
}

}  // namespace ui
