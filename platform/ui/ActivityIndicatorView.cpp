/*
 * Implements the spinner: startAnimating and stopAnimating flip animating_, add or remove a
 * repeating rotation on the layer under kSpinAnimationKey, then call applyHidden to show or hide
 * the view. The style chooses the default colour and the 20 or 37 point intrinsic size, so
 * changing it invalidates that size and redraws.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <limits>
#include <numbers>

namespace ui {

namespace {

bool isLarge(ActivityIndicatorStyle s) {
    return s == ActivityIndicatorStyle::large || s == ActivityIndicatorStyle::whiteLarge;
}

}  // namespace

// Placed at the origin with the style's intrinsic size; because the view starts stopped with
// hidesWhenStopped on, applyHidden hides it at once.
ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : style_(style) {
    const Size s = intrinsicContentSize();
    setFrame(Rect(0, 0, s.width, s.height));
    setUserInteractionEnabled(false);
    applyHidden();
}

// Keeps the default medium style and the given frame, which may differ from the intrinsic size.
ActivityIndicatorView::ActivityIndicatorView(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    applyHidden();
}

ActivityIndicatorView::~ActivityIndicatorView() = default;

ActivityIndicatorStyle ActivityIndicatorView::style() const { return style_; }

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style) {
    if (style_ == style) return;
    style_ = style;
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

gfx::Color ActivityIndicatorView::color() const {
    if (color_) return *color_;
    switch (style_) {
        case ActivityIndicatorStyle::white:
        case ActivityIndicatorStyle::whiteLarge:
            return gfx::Color::white();
        case ActivityIndicatorStyle::gray:
            return gfx::Color::gray();
        default:
            return gfx::Color::secondaryLabel();
    }
}

void ActivityIndicatorView::setColor(std::optional<gfx::Color> c) {
    color_ = std::move(c);
    setNeedsDisplay();
}

bool ActivityIndicatorView::hidesWhenStopped() const { return hidesWhenStopped_; }

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While stopped the view shows or hides at once with the setting.
    if (!animating_) setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
    // Returning early on repeated calls keeps the rotation from being added twice under the same
    // key.
    if (animating_) return;
    animating_ = true;
    Animation spin;
    spin.keyPath = "transform.rotation.z";
    spin.fromValue = 0.0;
    // One full turn of 2π radians each second, linear so the speed stays even; the infinite repeat
    // count keeps it turning until stopAnimating removes it by key.
    spin.toValue = 2 * std::numbers::pi;
    spin.duration = 1;
    spin.repeatCount = std::numeric_limits<float>::infinity();
    spin.timing = TimingFunction::linear();
    layer().addAnimation(std::move(spin), kSpinAnimationKey);
    applyHidden();
}

void ActivityIndicatorView::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    layer().removeAnimation(kSpinAnimationKey);
    applyHidden();
}

bool ActivityIndicatorView::isAnimating() const { return animating_; }

Size ActivityIndicatorView::intrinsicContentSize() const { return isLarge(style_) ? Size{37, 37} : Size{20, 20}; }

Size ActivityIndicatorView::sizeThatFits(const Size&) const { return intrinsicContentSize(); }

// When stopped with hidesWhenStopped off, neither branch runs, so a view hidden elsewhere stays
// hidden.
void ActivityIndicatorView::applyHidden() {
    if (animating_)
        setHidden(false);
    else if (hidesWhenStopped_)
        setHidden(true);
}

}  // namespace ui
