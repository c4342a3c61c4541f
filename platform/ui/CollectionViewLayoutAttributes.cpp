/*
 * Factory functions that stamp an index path, element category and kind onto new attributes, plus
 * conversions between a frame and the stored center and size. Geometry is held only as center and
 * size, so frame() and setFrame() derive it each time. copy() and isEqual() cover the base fields
 * only; subclasses extend them.
 */
#include "platform/ui/CollectionViewLayoutAttributes.h"

namespace ui {

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewLayoutAttributes::forCell(const IndexPath& indexPath) {
    auto a = std::make_shared<CollectionViewLayoutAttributes>();
    a->indexPath = indexPath;
    return a;
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewLayoutAttributes::forSupplementaryView(
    const std::string& kind, const IndexPath& indexPath) {
    // Starts from the cell attributes and overrides the category and kind, so supplementary and
    // decoration attributes differ from a cell's only in those two fields.
    auto a = forCell(indexPath);
    a->representedElementCategory = ElementCategory::supplementaryView;
    a->representedElementKind = kind;
    return a;
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewLayoutAttributes::forDecorationView(
    const std::string& kind, const IndexPath& indexPath) {
    auto a = forCell(indexPath);
    a->representedElementCategory = ElementCategory::decorationView;
    a->representedElementKind = kind;
    return a;
}

gfx::Rect CollectionViewLayoutAttributes::frame() const {
    // The origin is the center minus half the size: center (50,40) and size (20,10) give frame
    // (40,35,20,10).
    return {center_.x - size_.width / 2, center_.y - size_.height / 2, size_.width, size_.height};
}

void CollectionViewLayoutAttributes::setFrame(const gfx::Rect& f) {
    size_ = f.size;
    // Inverse of frame(): origin (40,35) and size (20,10) store center (50,40), so a round trip
    // returns the same rectangle.
    center_ = {f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2};
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewLayoutAttributes::copy() const {
    // Copy-constructs a base-class object, so fields added by a subclass survive only if the
    // subclass overrides copy().
    return std::make_shared<CollectionViewLayoutAttributes>(*this);
}

bool CollectionViewLayoutAttributes::isEqual(const CollectionViewLayoutAttributes& o) const {
    // Compares the element's identity (path, category, kind) and every base geometry and
    // appearance field; fields added by a subclass are not compared.
    return indexPath == o.indexPath && representedElementCategory == o.representedElementCategory &&
           representedElementKind == o.representedElementKind && center_ == o.center_ && size_ == o.size_ &&
           alpha == o.alpha && zIndex == o.zIndex && isHidden == o.isHidden;
}

}  // namespace ui
