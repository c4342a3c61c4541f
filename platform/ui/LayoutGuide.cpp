/*
 * Makes safe-area and free layout guides and reports where a guide sits. A safe-area guide
 * computes its rectangle live from its owner's bounds and safe-area insets, while a free guide
 * returns whatever frame the layout engine last stored through setSolvedFrame. Owners are held
 * weakly, so once the view is gone a guide reports no owner, and a safe-area guide reports a zero
 * rectangle.
 */
#include "platform/ui/LayoutGuide.h"

#include "platform/ui/View.h"

namespace ui {

LayoutGuide::LayoutGuide() = default;
LayoutGuide::LayoutGuide(Kind kind) : kind_(kind) {}

std::shared_ptr<LayoutGuide> LayoutGuide::makeSafeAreaGuide(View& owner) {
    auto g = std::make_shared<LayoutGuide>(Kind::safeArea);
    g->identifier = "SafeAreaLayoutGuide";
    // If the owner is not yet held by a shared_ptr the lock fails and the guide is left without an
    // owner.
    if (auto self = owner.weak_from_this().lock()) g->owner_ = std::static_pointer_cast<View>(self);
    return g;
}

std::shared_ptr<View> LayoutGuide::owningView() const { return owner_.lock(); }

void LayoutGuide::setOwningView(const std::shared_ptr<View>& view) { owner_ = view; }

gfx::Rect LayoutGuide::layoutFrame() const {
    if (kind_ == Kind::safeArea) {
        auto v = owner_.lock();
        if (!v) return gfx::Rect::zero();
        return v->bounds().insetBy(v->safeAreaInsets());
    }
    return solvedFrame_;
}

// Each anchor calls shared_from_this, so the guide itself must be owned by a shared_ptr; otherwise
// std::bad_weak_ptr is thrown.
LayoutXAxisAnchor LayoutGuide::leadingAnchor() { return ui::leadingAnchor(shared_from_this()); }
LayoutXAxisAnchor LayoutGuide::trailingAnchor() { return ui::trailingAnchor(shared_from_this()); }
LayoutXAxisAnchor LayoutGuide::leftAnchor() { return ui::leftAnchor(shared_from_this()); }
LayoutXAxisAnchor LayoutGuide::rightAnchor() { return ui::rightAnchor(shared_from_this()); }
LayoutYAxisAnchor LayoutGuide::topAnchor() { return ui::topAnchor(shared_from_this()); }
LayoutYAxisAnchor LayoutGuide::bottomAnchor() { return ui::bottomAnchor(shared_from_this()); }
LayoutDimension LayoutGuide::widthAnchor() { return ui::widthAnchor(shared_from_this()); }
LayoutDimension LayoutGuide::heightAnchor() { return ui::heightAnchor(shared_from_this()); }
LayoutXAxisAnchor LayoutGuide::centerXAnchor() { return ui::centerXAnchor(shared_from_this()); }
LayoutYAxisAnchor LayoutGuide::centerYAnchor() { return ui::centerYAnchor(shared_from_this()); }

void addLayoutGuide(const std::shared_ptr<View>& view, const std::shared_ptr<LayoutGuide>& guide) {
    // A null guide is ignored. A null view clears the owner and leaves the guide unowned.
    if (guide) guide->setOwningView(view);
}

}  // namespace ui
