/*
 * Holds a visual effect as a value compared by content, and keeps one content subview sized to the
 * view's bounds. The content view is made in the constructor but inserted at index 0 only by
 * ensureContentView, which contentView() and layoutSubviews call. setFrame and setBounds resize it
 * only after it has joined.
 */
#include "platform/ui/VisualEffectView.h"

namespace ui {

bool BlurEffect::isEqual(const VisualEffect& other) const {
    auto* o = dynamic_cast<const BlurEffect*>(&other);
    return o && o->style_ == style_;
}

bool VibrancyEffect::isEqual(const VisualEffect& other) const {
    auto* o = dynamic_cast<const VibrancyEffect*>(&other);
    if (!o || o->style_ != style_) return false;
    // When either blur is null, the two match only if both are null; otherwise the blur effects
    // are compared by value.
    if (!blur_ || !o->blur_) return blur_ == o->blur_;
    return *blur_ == *o->blur_;
}

VisualEffectView::VisualEffectView(std::shared_ptr<const VisualEffect> effect) : effect_(std::move(effect)) {
    contentView_ = std::make_shared<View>();
    contentView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
}

VisualEffectView::~VisualEffectView() = default;

const std::shared_ptr<const VisualEffect>& VisualEffectView::effect() const { return effect_; }

void VisualEffectView::setEffect(std::shared_ptr<const VisualEffect> effect) {
    // Two nulls, or two effects equal by isEqual, count as no change, so swapping in an equal copy
    // schedules no redraw.
    const bool same = (!effect && !effect_) || (effect && effect_ && *effect == *effect_);
    effect_ = std::move(effect);
    if (!same) setNeedsDisplay();
}

const std::shared_ptr<View>& VisualEffectView::contentView() {
    ensureContentView();
    return contentView_;
}

void VisualEffectView::ensureContentView() {
    // The content view joins the tree on first use: a view cannot adopt subviews while it
    // is still being constructed.
    if (contentView_->superview().get() != this) insertSubview(contentView_, 0);
    contentView_->setFrame(bounds());
}

void VisualEffectView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    // The superview check skips the resize until the content view has been inserted.
    if (contentView_->superview().get() == this) contentView_->setFrame(bounds());
}

void VisualEffectView::setBounds(const Rect& b) {
    View::setBounds(b);
    if (contentView_->superview().get() == this) contentView_->setFrame(bounds());
}

void VisualEffectView::layoutSubviews() {
    View::layoutSubviews();
    ensureContentView();
}

}  // namespace ui
