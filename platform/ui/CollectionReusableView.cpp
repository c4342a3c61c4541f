/*
 * Applies layout attributes to a reusable view, setting frame, alpha and hidden only when they
 * differ and always copying the z index into the layer's z position.
 */
#include "platform/ui/CollectionReusableView.h"

namespace ui {

CollectionReusableView::CollectionReusableView() = default;
CollectionReusableView::CollectionReusableView(const Rect& frame) : View(frame) {}
CollectionReusableView::~CollectionReusableView() = default;

void CollectionReusableView::apply(const CollectionViewLayoutAttributes& a) {
    if (frame() != a.frame()) setFrame(a.frame());
    if (alpha() != a.alpha) setAlpha(a.alpha);
    if (isHidden() != a.isHidden) setHidden(a.isHidden);
    layer().zPosition = a.zIndex;
}

}  // namespace ui
