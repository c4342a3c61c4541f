/*
 * Implements a switch whose size is forced to kSwitchSize by both constructors and by setFrame. A
 * tint that was never set falls back to a system colour when read. A tracking sequence that ends
 * inside the control flips the value through setOn and then sends the change actions.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/Touch.h"

namespace ui {

namespace {
constexpr Size kSwitchSize{51, 31};
}

Switch::Switch() : Control(Rect({0, 0}, kSwitchSize)) {}

// The platform keeps a switch at its own size whatever frame it is given.
Switch::Switch(const Rect& frame) : Control(Rect(frame.origin, kSwitchSize)) {}

Switch::~Switch() = default;

bool Switch::isOn() const { return on_; }

void Switch::setOn(bool on, bool animated) {
    (void)animated;  // the host animates the thumb; the model value changes at once
    // Setting the current value again returns early, so it causes no redraw.
    if (on_ == on) return;
    on_ = on;
    setNeedsDisplay();
}

// Resetting the tint to an empty optional brings back the system default.
gfx::Color Switch::onTintColor() const { return onTint_ ? *onTint_ : gfx::Color::systemGreen(); }

void Switch::setOnTintColor(std::optional<gfx::Color> c) {
    onTint_ = std::move(c);
    setNeedsDisplay();
}

gfx::Color Switch::thumbTintColor() const { return thumbTint_ ? *thumbTint_ : gfx::Color::white(); }

void Switch::setThumbTintColor(std::optional<gfx::Color> c) {
    thumbTint_ = std::move(c);
    setNeedsDisplay();
}

void Switch::setFrame(const Rect& frame) { Control::setFrame(Rect(frame.origin, kSwitchSize)); }

Size Switch::intrinsicContentSize() const { return kSwitchSize; }
Size Switch::sizeThatFits(const Size&) const { return kSwitchSize; }

void Switch::endTracking(const Touch* touch, const Event* event) {
    Control::endTracking(touch, event);
    // A touch that ends outside the control leaves the value as it is and sends nothing.
    if (!isTouchInside()) return;
    // The flip goes through the virtual setOn, so a subclass override also sees taps, and the
    // redraw happens there.
    setOn(!isOn(), true);
    sendActions(ControlEvent::valueChanged | ControlEvent::primaryActionTriggered, event);
}

}  // namespace ui
