/*
 * Implements first-responder changes by finding the responder's window and asking it to swap its
 * first responder. A view uses its own window; any other responder walks its nextResponder chain
 * to the first view. Becoming first makes the current holder resign first, and endEditing resigns
 * only when this responder lies on the current holder's chain.
 */
#include "platform/ui/Responder.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewInternal.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// The window a responder belongs to: a view's window, or that of the first view along
// its responder chain (a controller's view's superview, ...).
std::shared_ptr<Window> windowOf(const Responder* r) {
    if (auto v = dynamic_cast<const View*>(r)) return v->window();
    // The step count caps the walk at 10000, so a chain that loops back on itself still ends.
    int guard = 0;
    for (auto next = r->nextResponder(); next && guard < 10000; next = next->nextResponder(), ++guard)
        if (auto v = std::dynamic_pointer_cast<View>(next)) return v->window();
    return nullptr;
}

}  // namespace

bool Responder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto window = windowOf(this);
    if (!window) return false;
    // shared_from_this needs this responder to be owned by a shared_ptr.
    auto self = shared_from_this();
    if (auto current = window->firstResponder()) {
        // If the current holder refuses to resign, this responder does not take over.
        if (!current->resignFirstResponder()) return false;
    }
    return window->setFirstResponder(self);
}

bool Responder::resignFirstResponder() {
    auto window = windowOf(this);
    // With no window, or when another responder holds the role, there is nothing to resign, so it
    // reports success.
    if (!window || window->firstResponder().get() != this) return true;
    if (!canResignFirstResponder()) return false;
    return window->setFirstResponder(nullptr);
}

bool Responder::isFirstResponder() const {
    auto window = windowOf(this);
    return window && window->firstResponder().get() == this;
}

bool Responder::endEditing(bool force) {
    auto window = windowOf(this);
    if (!window) return true;
    auto current = window->firstResponder();
    if (!current) return true;
    // Inside: this responder is on the first responder's chain.
    bool inside = false;
    int guard = 0;
    for (auto r = current; r && guard < 10000; r = r->nextResponder(), ++guard)
        if (r.get() == this) {
            inside = true;
            break;
        }
    if (!inside) return true;
    if (force) {
        // Force skips canResignFirstResponder, which the plain path below still consults.
        detail::forceResignFirstResponder(*window);
        return true;
    }
    return current->resignFirstResponder();
}

}  // namespace ui
