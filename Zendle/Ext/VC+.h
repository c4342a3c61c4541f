// View-controller helpers: embedding and removing child controllers with a short fade,
// dismissing a screen whether it was presented or pushed, the frame inside the safe area,
// focus helpers, and the animated content-inset change of scroll views. Also the small view
// helpers they stand on: constraint layout switches, the main-thread view animation and the
// opener of the application's settings page.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

namespace ui {
class ViewController;
class ScrollView;
}  // namespace ui

namespace zendle {

// ---- Layout and animation helpers ----

// Switches the view to constraint layout (no autoresizing-mask translation) and returns it.
template <class V>
std::shared_ptr<V> usingConstraints(std::shared_ptr<V> view) {
    if (view) view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

// Adds each view, in order, as a subview of `view`, each switched to constraint layout first.
// Creates no constraint.
void addSubviews(ui::View& view, const std::vector<std::shared_ptr<ui::View>>& subviews);

// A view animation that always runs on the main thread (at once when called there, else
// queued at user-initiated priority). With duration and delay both <= 0 the changes apply at
// once and the completion gets true inside the call; otherwise ui::animate runs them.
void animateOnMain(double duration, double delay, unsigned options, std::function<void()> animations,
                   std::function<void(bool finished)> completion = nullptr);

// Opens the application's page of the system settings through the application's opener.
void openAppSettings();

// ---- View controllers (the receiver comes first) ----
// addChildCo, removeFromParentCo and dismissCo may be called from any thread: on the main
// thread they work inside the call, elsewhere they queue the work on the main queue
// (user-initiated) and return before it is done. The other helpers are main-thread only.

// Embeds `child`: a child controller of `receiver` whose view joins `baseView` (the
// receiver's view when null) and fades in from alpha 0 over 0.2 s. With `usingConstraints`
// the view is added switched to constraint layout and the caller places it; without, it is
// added unless it already is a subview of the base view, and its frame is left as it is.
void addChildCo(const std::shared_ptr<ui::ViewController>& receiver, const std::shared_ptr<ui::ViewController>& child,
                const std::shared_ptr<ui::View>& baseView = nullptr, bool usingConstraints = false);

// Fades the receiver's view out over 0.2 s; 0.2 s later it leaves its superview and the
// receiver leaves its parent controller.
void removeFromParentCo(const std::shared_ptr<ui::ViewController>& receiver);

// Resigns first responder, then closes the receiver: with `isModal`, dismisses it; a
// navigation controller passes the call to its top controller (none: nothing happens and the
// completion is not run); a controller inside a navigation controller dismisses itself when
// it (or the navigation controller) was presented, else the navigation controller pops its top
// controller and the completion runs when that transition has ended (afterTransition);
// anything else dismisses itself. Dismissals are animated and run the completion when done.
void dismissCo(const std::shared_ptr<ui::ViewController>& receiver, bool isModal,
               std::function<void()> completion = nullptr);

// The receiver's view bounds less the safe-area insets, at the insets' top-left corner
// (loads the view when needed).
gfx::Rect safeFrame(ui::ViewController& receiver);

// Full-screen modal presentation style.
void fullScreen(ui::ViewController& receiver);
void resign(ui::ViewController& receiver);
void focus(ui::ViewController& receiver);
// Gives keyboard focus to the first text input: for an alert, the first subview of its
// content controller's view when that is a text input; else the receiver's view when it is
// one; else the first direct subview of the view that is one (deeper views are not searched).
void focusFirstTextInput(ui::ViewController& receiver);

// Animates the content inset to `inset` over 0.1 s; nothing when it already is that inset.
// `adjustOffset` and `compareBottom` are accepted for the callers' sake and change nothing:
// the content offset is left to the scroll view.
void updateContentInset(ui::ScrollView& scrollView, bool adjustOffset, bool compareBottom,
                        const gfx::EdgeInsets& inset);

}  // namespace zendle
