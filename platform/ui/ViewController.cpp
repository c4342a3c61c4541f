/*
 * Ties a lazily loaded root view to a controller and drives the appearance callbacks, child
 * containment, modal presentation and dismissal, size transitions and the responder chain. A
 * registry maps each root view to its controller so that view code can reach it through the static
 * note* hooks at the end. Appearance changes always go through paired begin/end calls on a small
 * state machine, and containment forwards them to children whose views sit inside this
 * controller's view. Presentation and dismissal link presenter and presented, set up a
 * ContextTransitioning with a shared TransitionCoordinator, and finish in the completion the
 * context calls back with.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <unordered_map>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ContextTransitioning.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Root views and their controllers (main thread only).
std::unordered_map<const View*, std::weak_ptr<ViewController>>& registry() {
    // Keyed by raw view pointer with weak values, so the map never keeps a controller alive;
    // entries can go stale, which controllerOfView checks for.
    static std::unordered_map<const View*, std::weak_ptr<ViewController>> map;
    return map;
}

void warn(const std::string& text) { fnd::LogSink::write("ui: " + text); }

bool isContextStyle(ModalPresentationStyle s) {
    return s == ModalPresentationStyle::currentContext || s == ModalPresentationStyle::overCurrentContext;
}

}  // namespace

ViewController::ViewController() = default;

// While this destructor runs, the weak entry for this controller is already expired, so it is
// erased; an entry for the same view that a live controller has since taken is not expired and
// stays.
ViewController::~ViewController() {
    if (view_) {
        auto it = registry().find(view_.get());
        if (it != registry().end() && it->second.expired()) registry().erase(it);
    }
}

// Needs the controller to be owned by a shared_ptr, since it goes through shared_from_this on the
// Responder base.
std::shared_ptr<ViewController> ViewController::self() const {
    return std::static_pointer_cast<ViewController>(std::const_pointer_cast<Responder>(shared_from_this()));
}

// ---------------------------------------------------------------------------------------
// The view

std::shared_ptr<View> ViewController::view() {
    // Loads the view on first access, so asking for it runs loadView and viewDidLoad.
    loadViewIfNeeded();
    return view_;
}

std::shared_ptr<View> ViewController::viewIfLoaded() const { return view_; }

bool ViewController::isViewLoaded() const { return view_ != nullptr; }

// Unregisters the old view and clears its delegate before registering the new one, so a view is
// never left pointing at a controller that no longer owns it. Setting the same view again does
// nothing.
void ViewController::setView(const std::shared_ptr<View>& v) {
    if (v == view_) return;
    if (view_) {
        registry().erase(view_.get());
        view_->setViewDelegate({});
    }
    view_ = v;
    if (view_) {
        registry()[view_.get()] = self();
        view_->setViewDelegate(weak_from_this());
    }
}

// loading_ stops a second load when loadView or code it calls asks for the view again; that nested
// call sees a null view_. A plain View is used when loadView sets none, and viewDidLoad runs after
// the flag is cleared so it may call view() freely.
void ViewController::loadViewIfNeeded() {
    if (view_ || loading_) return;
    loading_ = true;
    loadView();
    if (!view_) setView(std::make_shared<View>());
    loading_ = false;
    viewDidLoad();
}

void ViewController::loadView() { setView(std::make_shared<View>()); }

std::shared_ptr<Window> ViewController::viewWindow() const { return view_ ? view_->window() : nullptr; }

TraitCollection ViewController::traitCollection() const {
    return view_ ? view_->traitCollection() : TraitCollection{};
}

// ---------------------------------------------------------------------------------------
// Appearance

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    if (isAppearing) {
        if (appearance_ != AppearanceState::disappeared && appearance_ != AppearanceState::disappearing) return;
        appearance_ = AppearanceState::appearing;
    } else {
        if (appearance_ != AppearanceState::appeared && appearance_ != AppearanceState::appearing) return;
        appearance_ = AppearanceState::disappearing;
    }
    lastAnimated_ = animated;
    callAppearance(isAppearing, false, animated);
}

// Ends whichever transition is in progress with the animated flag its begin recorded; outside a
// transition it does nothing.
void ViewController::endAppearanceTransition() {
    if (appearance_ == AppearanceState::appearing) {
        appearance_ = AppearanceState::appeared;
        callAppearance(true, true, lastAnimated_);
    } else if (appearance_ == AppearanceState::disappearing) {
        appearance_ = AppearanceState::disappeared;
        callAppearance(false, true, lastAnimated_);
    }
}

void ViewController::callAppearance(bool isAppearing, bool did, bool animated) {
    // Holds a strong reference so a callback that drops the last other owner cannot destroy the
    // controller mid-call. The view is loaded before viewWillAppear, and children get the call
    // after this controller.
    auto keep = self();
    if (isAppearing && !did) loadViewIfNeeded();
    if (isAppearing)
        did ? viewDidAppear(animated) : viewWillAppear(animated);
    else
        did ? viewDidDisappear(animated) : viewWillDisappear(animated);
    for (auto& child : childrenForAppearanceForwarding()) {
        if (did)
            child->endAppearanceTransition();
        else
            child->beginAppearanceTransition(isAppearing, animated);
    }
}

std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearanceForwarding() const {
    std::vector<std::shared_ptr<ViewController>> out;
    // Forwards only when the controller forwards automatically and does not manage its children
    // itself, and only to children whose views are inside this view.
    if (!shouldAutomaticallyForwardAppearanceMethods() || managesChildAppearance() || !view_) return out;
    for (auto& c : children_)
        if (c->view_ && c->view_->isDescendantOf(*view_)) out.push_back(c);
    return out;
}

bool ViewController::parentForwardsAppearance() const {
    auto p = parent();
    return p && p->shouldAutomaticallyForwardAppearanceMethods() && !p->managesChildAppearance();
}

bool ViewController::viewInVisibleWindow() const {
    auto w = viewWindow();
    return w && !w->isHidden();
}

// Counts layout passes reported through noteViewDidLayout; when the forced pass never reached this
// controller, the will/did layout callbacks are called directly, so each call yields one pair.
void ViewController::layoutViewNow() {
    loadViewIfNeeded();
    auto keep = self();
    int before = layoutPasses_;
    // The view's layout pass (ancestors that need layout first) calls back through
    // noteViewWillLayout/noteViewDidLayout.
    view_->setNeedsLayout();
    view_->layoutIfNeeded();
    if (layoutPasses_ == before) {
        viewWillLayoutSubviews();
        viewDidLayoutSubviews();
    }
}

// ---------------------------------------------------------------------------------------
// Containment

void ViewController::addChild(const std::shared_ptr<ViewController>& child) {
    // Ignores null, itself and an existing child. Only willMove is called here; the appearance for
    // a newly added child starts in didMove, which the caller must call.
    if (!child || child.get() == this || child->parent().get() == this) return;
    if (child->parent()) child->removeFromParent();
    children_.push_back(child);
    child->parent_ = self();
    child->willMove(self());
}

void ViewController::removeFromParent() {
    auto p = parent();
    if (!p) return;
    auto keep = self();
    auto& siblings = p->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    parent_.reset();
    // Ends the disappearance that willMove(nullptr) began for a visible child, then reports the
    // move with didMove(nullptr).
    if (autoDisappearing_) {
        autoDisappearing_ = false;
        endAppearanceTransition();
    }
    didMove(nullptr);
}

void ViewController::willMove(const std::shared_ptr<ViewController>& newParent) {
    auto keep = self();
    movingToParent_ = newParent != nullptr;
    movingFromParent_ = newParent == nullptr;
    willMoveToParent(newParent);
    // A child leaving a visible, forwarding parent while shown starts disappearing here;
    // autoDisappearing_ lets removeFromParent finish it.
    if (!newParent && parentForwardsAppearance() && viewInVisibleWindow() &&
        (appearance_ == AppearanceState::appeared || appearance_ == AppearanceState::appearing)) {
        beginAppearanceTransition(false, false);
        autoDisappearing_ = true;
    }
}

void ViewController::didMove(const std::shared_ptr<ViewController>& newParent) {
    auto keep = self();
    // Runs only for a disappeared child whose new parent is its actual parent and is visible and
    // forwarding. A parent already appeared gives a full cycle with layout at once; a parent still
    // appearing gives only the begin, which the parent's forwarded end later completes.
    if (newParent && newParent == parent() && parentForwardsAppearance() && viewInVisibleWindow() &&
        appearance_ == AppearanceState::disappeared) {
        if (newParent->appearance_ == AppearanceState::appeared) {
            beginAppearanceTransition(true, false);
            layoutViewNow();
            endAppearanceTransition();
        } else if (newParent->appearance_ == AppearanceState::appearing) {
            beginAppearanceTransition(true, false);  // ended with the parent's viewDidAppear
        }
    }
    didMoveToParent(newParent);
    movingToParent_ = false;
    movingFromParent_ = false;
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Walks up the parent chain and returns the nearest navigation controller.
    for (auto c = parent(); c; c = c->parent())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) return nav;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Presentation

void ViewController::setModalPresentationStyle(ModalPresentationStyle style) {
    modalStyle_ = style;
    // Drops a presentation controller not yet in use so the next accessor makes one of the kind
    // the new style needs.
    if (presentationController_ && !presenting_.lock()) presentationController_.reset();
}

std::shared_ptr<PopoverPresentationController> ViewController::popoverPresentationController() {
    if (modalStyle_ != ModalPresentationStyle::popover) return nullptr;
    auto pop = std::dynamic_pointer_cast<PopoverPresentationController>(presentationController_);
    // Created only while not presented; a presented controller whose presentation controller is
    // not a popover gets null.
    if (!pop && !presenting_.lock()) {
        pop = std::make_shared<PopoverPresentationController>(self(), nullptr);
        presentationController_ = pop;
    }
    return pop;
}

std::shared_ptr<PresentationController> ViewController::presentationController() {
    if (!presentationController_) {
        if (modalStyle_ == ModalPresentationStyle::popover)
            popoverPresentationController();
        else
            presentationController_ = std::make_shared<PresentationController>(self(), nullptr);
    }
    return presentationController_;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    // Falls back to the parent's link, so a child inside a presenting container reports what the
    // container presents.
    if (presented_) return presented_;
    auto p = parent();
    return p ? p->presentedViewController() : nullptr;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    if (auto p = presenting_.lock()) return p;
    auto p = parent();
    return p ? p->presentingViewController() : nullptr;
}

std::shared_ptr<TransitionCoordinator> ViewController::transitionCoordinator() const {
    if (coordinator_) return coordinator_;
    auto p = parent();
    return p ? p->transitionCoordinator() : nullptr;
}

// Context styles pick the nearest controller, itself included, with definesPresentationContext;
// other styles, or a context style with none found, use the root of the parent chain.
std::shared_ptr<ViewController> ViewController::presentationContextFor(ModalPresentationStyle style) {
    auto c = self();
    if (isContextStyle(style)) {
        for (auto x = c; x; x = x->parent())
            if (x->definesPresentationContext) return x;
    }
    while (auto p = c->parent()) c = p;
    return c;
}

void ViewController::present(const std::shared_ptr<ViewController>& vc, bool animated,
                             std::function<void()> completion) {
    if (!vc || vc.get() == this) return;
    auto source = self();
    auto presenter = presentationContextFor(vc->modalPresentationStyle());
    // One presentation per presenter, and the presented controller must be free of both a
    // presenter and a parent.
    if (presenter->presented_) {
        warn("attempt to present a controller on one that is already presenting");
        return;
    }
    if (vc->presenting_.lock() || vc->parent()) {
        warn("attempt to present a controller that is already presented or has a parent");
        return;
    }

    presenter->presented_ = vc;
    vc->presenting_ = presenter;
    vc->beingPresented_ = true;

    // A custom presentation controller from the delegate is stored before presentationController()
    // is called, so the accessor does not make a default one.
    auto td = vc->transitioningDelegate.lock();
    if (td) {
        if (auto custom = td->presentationController(vc, presenter, source)) vc->presentationController_ = custom;
    }
    auto pc = vc->presentationController();

    auto presenterView = presenter->view();
    // Full-screen styles cover the window; context styles (and presenters off screen) cover
    // the presenter's view.
    std::shared_ptr<View> container = presenterView;
    if (!isContextStyle(vc->modalPresentationStyle()))
        if (auto w = presenterView->window()) container = w;
    pc->prepare(presenter, container, presenter->traitCollection());
    // The presenter's view is taken out only when the presented view covers the whole window, not
    // the presenter's view itself.
    bool removesPresenter = pc->shouldRemovePresentersView() && container != presenterView;

    vc->loadViewIfNeeded();
    std::shared_ptr<AnimatedTransitioning> animator;
    std::shared_ptr<InteractiveTransitioning> interactor;
    if (animated && td) {
        animator = td->animationControllerForPresented(vc, presenter, source);
        if (animator) interactor = td->interactionControllerForPresentation(animator);
    }
    auto coordinator = std::make_shared<TransitionCoordinator>(animated, 0);
    vc->coordinator_ = coordinator;
    presenter->coordinator_ = coordinator;
    // Blocks dismissPresented on this presenter until finishPresentation clears it.
    presenter->presentTransitionRunning_ = true;

    ContextTransitioning::Setup s;
    s.from = presenter;
    s.to = vc;
    s.container = container;
    s.fromFinalFrame = presenterView->frame();
    s.toFinalFrame = pc->frameOfPresentedViewInContainerView();
    s.animated = animated;
    s.animator = animator;
    s.interactor = interactor;
    s.coordinator = coordinator;
    std::weak_ptr<ViewController> weakPresenter = presenter;
    // Holds the presenter weakly and the presented controller strongly; if the presenter is gone,
    // nothing is finished.
    s.onComplete = [weakPresenter, vc, removesPresenter, completion](bool completed) {
        if (auto p = weakPresenter.lock()) p->finishPresentation(vc, removesPresenter, completed, completion);
    };
    auto ctx = std::make_shared<ContextTransitioning>(std::move(s));
    presenter->transition_ = ctx;

    // Order: the presentation controller hears first, then the presenter starts disappearing (only
    // when its view will go), then the presented controller starts appearing with its final frame
    // and a forced layout before the animation starts.
    pc->presentationTransitionWillBegin();
    if (removesPresenter) presenter->beginAppearanceTransition(false, animated);
    vc->beginAppearanceTransition(true, animated);
    vc->view()->setFrame(pc->frameOfPresentedViewInContainerView());
    vc->layoutViewNow();
    ctx->start();
}

void ViewController::finishPresentation(const std::shared_ptr<ViewController>& vc, bool removesPresenter,
                                        bool completed, const std::function<void()>& completion) {
    auto keep = self();
    // Clears the transition, both coordinator links and the running flag before calling any
    // appearance method.
    transition_.reset();
    coordinator_.reset();
    vc->coordinator_.reset();
    presentTransitionRunning_ = false;
    auto pc = vc->presentationController_;
    if (completed) {
        vc->endAppearanceTransition();
        if (removesPresenter && view_) {
            if (auto sup = view_->superview()) {
                const auto& subs = sup->subviews();
                // Remembers the superview and index of the presenter's view so dismissPresented
                // can put it back at the same position.
                removedViewIndex_ = std::size_t(std::find(subs.begin(), subs.end(), view_) - subs.begin());
                removedViewSuperview_ = sup;
                view_->removeFromSuperview();
            }
            endAppearanceTransition();
        }
        vc->beingPresented_ = false;
        if (pc) pc->presentationTransitionDidEnd(true);
        if (completion) completion();
    } else {
        // A cancelled presentation is undone: the presented view leaves, it runs a full
        // disappearance, the presenter gets back its appearance, and both links are cleared.
        if (auto v = vc->viewIfLoaded()) v->removeFromSuperview();
        vc->beginAppearanceTransition(false, false);
        vc->endAppearanceTransition();
        if (removesPresenter) {
            beginAppearanceTransition(true, false);
            endAppearanceTransition();
        }
        presented_.reset();
        vc->presenting_.reset();
        vc->beingPresented_ = false;
        if (pc) pc->presentationTransitionDidEnd(false);
    }
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    std::shared_ptr<ViewController> presenter;
    // Called on a presenter, it dismisses what that presents through its recorded presenter;
    // called on a presented controller, it asks the controller that presents it.
    if (auto p = presentedViewController())
        presenter = p->presenting_.lock();
    else
        presenter = presentingViewController();
    if (!presenter) return;
    presenter->dismissPresented(animated, std::move(completion));
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    auto vc = presented_;
    if (!vc || vc->beingDismissed_) return;
    if (presentTransitionRunning_) {
        warn("attempt to dismiss while a presentation is in progress");
        return;
    }
    auto keep = self();
    std::vector<std::shared_ptr<ViewController>> chain;
    // Collects the presented controllers from the one this presents up to the top of the stack.
    // For A presenting B presenting C, A's call gives chain [B, C], animates from C to A, and B's
    // view leaves at once under C.
    for (auto c = vc; c; c = c->presented_) chain.push_back(c);
    auto top = chain.back();
    for (auto& c : chain) c->beingDismissed_ = true;
    auto pc = vc->presentationController_;
    // Restores only when finishPresentation removed this view and its superview is still alive.
    bool restores = removedViewSuperview_.lock() != nullptr;

    auto td = top->transitioningDelegate.lock();
    std::shared_ptr<AnimatedTransitioning> animator;
    std::shared_ptr<InteractiveTransitioning> interactor;
    if (animated && td) {
        animator = td->animationControllerForDismissed(top);
        if (animator) interactor = td->interactionControllerForDismissal(animator);
    }
    auto coordinator = std::make_shared<TransitionCoordinator>(animated, 0);
    coordinator_ = coordinator;
    top->coordinator_ = coordinator;

    if (restores) {
        auto sup = removedViewSuperview_.lock();
        // The index is clamped in case the superview lost subviews meanwhile.
        sup->insertSubview(view_, std::min(removedViewIndex_, sup->subviews().size()));
        removedViewSuperview_.reset();
    }

    ContextTransitioning::Setup s;
    s.from = top;
    s.to = keep;
    s.container = pc ? pc->containerView() : nullptr;
    if (auto tv = top->viewIfLoaded()) s.fromFinalFrame = tv->frame();
    if (view_) s.toFinalFrame = view_->frame();
    s.animated = animated;
    s.addsToView = false;
    s.animator = animator;
    s.interactor = interactor;
    s.coordinator = coordinator;
    std::weak_ptr<ViewController> weakSelf = keep;
    s.onComplete = [weakSelf, chain, restores, completion](bool completed) {
        auto p = weakSelf.lock();
        if (!p) return;
        p->transition_.reset();
        p->coordinator_.reset();
        chain.back()->coordinator_.reset();
        auto pc = chain.front()->presentationController_;
        if (completed) {
            // Tears down from the top: each view leaves and its disappearance ends, then the
            // presenter's appearance ends when its view was restored; without restoring, the
            // presenter never left the appeared state.
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                if (auto v = (*it)->viewIfLoaded()) v->removeFromSuperview();
                (*it)->endAppearanceTransition();
            }
            if (restores) p->endAppearanceTransition();
            for (auto& c : chain) {
                c->presented_.reset();
                c->presenting_.reset();
                c->beingDismissed_ = false;
            }
            p->presented_.reset();
            if (pc) pc->dismissalTransitionDidEnd(true);
            if (completion) completion();
        } else {
            // On cancel the restored view is taken out again and its position remembered, the
            // presenter runs a full disappearance, and every controller of the chain runs a full
            // appearance.
            if (restores && p->view_) {
                if (auto sup = p->view_->superview()) {
                    const auto& subs = sup->subviews();
                    p->removedViewIndex_ = std::size_t(std::find(subs.begin(), subs.end(), p->view_) - subs.begin());
                    p->removedViewSuperview_ = sup;
                    p->view_->removeFromSuperview();
                }
                p->beginAppearanceTransition(false, false);
                p->endAppearanceTransition();
            }
            for (auto& c : chain) {
                c->beginAppearanceTransition(true, false);
                c->endAppearanceTransition();
                c->beingDismissed_ = false;
            }
            if (pc) pc->dismissalTransitionDidEnd(false);
        }
    };
    auto ctx = std::make_shared<ContextTransitioning>(std::move(s));
    transition_ = ctx;

    if (pc) pc->dismissalTransitionWillBegin();
    // Every controller of the chain starts disappearing, top first, before the presenter starts
    // appearing again.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->beginAppearanceTransition(false, animated);
    if (restores) {
        beginAppearanceTransition(true, animated);
        layoutViewNow();
    }
    // Controllers between the dismissed one and the top leave at once, under the top.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        if (auto v = chain[i]->viewIfLoaded()) v->removeFromSuperview();
    ctx->start();
}

// ---------------------------------------------------------------------------------------
// Size transitions, memory warnings

void ViewController::viewWillTransition(const gfx::Size& size, const std::shared_ptr<TransitionCoordinator>& coordinator) {
    // Iterates over a copy, so a callback that changes the children does not disturb the loop.
    for (auto& c : std::vector<std::shared_ptr<ViewController>>(children_)) c->viewWillTransition(size, coordinator);
    if (presented_) presented_->viewWillTransition(size, coordinator);
}

void ViewController::performSizeTransition(const gfx::Size& size, double duration) {
    auto keep = self();
    // The coordinator is animated only for a positive duration; it finishes after that duration on
    // the main queue, or at once when the duration is zero or less.
    auto coordinator = std::make_shared<TransitionCoordinator>(duration > 0, duration);
    viewWillTransition(size, coordinator);
    coordinator->start();
    if (duration > 0)
        dispatch::Queue::main()->asyncAfter(duration, [coordinator] { coordinator->finish(false); });
    else
        coordinator->finish(false);
}

void ViewController::sendMemoryWarning() {
    auto keep = self();
    didReceiveMemoryWarning();
    // This controller first, then a copy of its children, then the presented controller.
    for (auto& c : std::vector<std::shared_ptr<ViewController>>(children_)) c->sendMemoryWarning();
    if (presented_) presented_->sendMemoryWarning();
}

// ---------------------------------------------------------------------------------------
// Title, items, editing, keys, responder chain

void ViewController::setTitle(const std::u16string& t) {
    title_ = t;
    // Keeps an existing navigation item's title in step; a new item takes the title when
    // navigationItem creates it.
    if (navigationItem_) navigationItem_->title = t;
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = std::make_shared<NavigationItem>();
        navigationItem_->title = title_;
    }
    return navigationItem_;
}

void ViewController::setEditing(bool editing, bool animated) {
    (void)animated;
    editing_ = editing;
}

void ViewController::addKeyCommand(const std::shared_ptr<KeyCommand>& command) {
    // Null commands and duplicates are not added.
    if (command && std::find(keyCommands_.begin(), keyCommands_.end(), command) == keyCommands_.end())
        keyCommands_.push_back(command);
}

void ViewController::removeKeyCommand(const std::shared_ptr<KeyCommand>& command) {
    keyCommands_.erase(std::remove(keyCommands_.begin(), keyCommands_.end(), command), keyCommands_.end());
}

std::vector<std::shared_ptr<KeyCommand>> ViewController::keyCommands() const { return keyCommands_; }

std::shared_ptr<Responder> ViewController::nextResponder() const {
    // The presenter comes first, then the view's superview, then the parent.
    if (auto p = presenting_.lock()) return p;
    if (view_)
        if (auto sup = view_->superview()) return sup;
    return parent();
}

// ---------------------------------------------------------------------------------------
// Window root

void ViewController::installAsRoot(Window& window) {
    // As on the platform, the view joins the window when the window is shown.
    if (!window.isHidden()) rootWindowDidBecomeVisible(window);
}

void ViewController::removeAsRoot(Window& window) {
    auto keep = self();
    // Acts only when the view is a direct subview of that window; a shown controller runs a full
    // disappearance around the removal.
    if (!view_ || view_->superview().get() != &window) return;
    bool wasShown = appearance_ == AppearanceState::appeared || appearance_ == AppearanceState::appearing;
    if (wasShown) beginAppearanceTransition(false, false);
    view_->removeFromSuperview();
    if (wasShown) endAppearanceTransition();
}

void ViewController::rootWindowDidBecomeVisible(Window& window) {
    // Only the window's current root reacts. Its view fills the window and resizes with it, and
    // the appearance runs only from disappeared, so showing the window again does not repeat
    // viewWillAppear.
    if (window.rootViewController().get() != this) return;
    auto keep = self();
    auto v = view();
    if (v->superview().get() != &window) {
        v->setFrame(window.bounds());
        v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        window.addSubview(v);
    }
    if (appearance_ != AppearanceState::disappeared) return;
    beginAppearanceTransition(true, false);
    layoutViewNow();
    endAppearanceTransition();
}

// ---------------------------------------------------------------------------------------
// Hooks for View

std::shared_ptr<ViewController> ViewController::controllerOfView(const View& view) {
    auto it = registry().find(&view);
    if (it == registry().end()) return nullptr;
    auto vc = it->second.lock();
    // Also checks that the controller still owns that view, since a raw pointer key can outlive
    // the view or be reused.
    return vc && vc->view_.get() == &view ? vc : nullptr;
}

void ViewController::noteViewWillLayout(const View& view) {
    if (auto vc = controllerOfView(view)) vc->viewWillLayoutSubviews();
}

void ViewController::noteViewDidLayout(const View& view) {
    if (auto vc = controllerOfView(view)) {
        // The counter lets layoutViewNow tell whether the layout pass reached this controller's
        // callbacks.
        ++vc->layoutPasses_;
        vc->viewDidLayoutSubviews();
    }
}

void ViewController::noteSafeAreaInsetsDidChange(const View& view) {
    if (auto vc = controllerOfView(view)) vc->viewSafeAreaInsetsDidChange();
}

void ViewController::noteTraitCollectionDidChange(const View& view, const TraitCollection* previous) {
    if (auto vc = controllerOfView(view)) vc->traitCollectionDidChange(previous);
}

}  // namespace ui
