/*
 * Passes the cell's content view, background views and selected and highlighted state through to a
 * detail::CellViews member, giving it the cell itself on the calls that take one. Each layout pass
 * runs the base layout, calls install on the helper, and then sizes the content view and
 * backgrounds to the cell's bounds.
 */
#include "platform/ui/CollectionViewCell.h"

namespace ui {

CollectionViewCell::CollectionViewCell() = default;
CollectionViewCell::CollectionViewCell(const Rect& frame)
    : CollectionReusableView(frame), views_(Rect{{0, 0}, frame.size}) {}
CollectionViewCell::~CollectionViewCell() = default;

std::shared_ptr<View> CollectionViewCell::contentView() { return views_.content(*this); }

void CollectionViewCell::setBackgroundView(const std::shared_ptr<View>& view) { views_.setBackground(*this, view); }

void CollectionViewCell::setSelectedBackgroundView(const std::shared_ptr<View>& view) {
    views_.setSelectedBackground(*this, view);
}

void CollectionViewCell::setSelected(bool selected) { views_.setSelected(selected); }

void CollectionViewCell::setHighlighted(bool highlighted) { views_.setHighlighted(highlighted); }

void CollectionViewCell::layoutSubviews() {
    // Base layout runs before the helper's frames are set.
    CollectionReusableView::layoutSubviews();
    views_.install(*this);
    const Rect b{{0, 0}, bounds().size};
    // Content fills the bounds exactly, whatever the cell's origin.
    views_.content()->setFrame(b);
    views_.frameBackgrounds(b);
}

}  // namespace ui
