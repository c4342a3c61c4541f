#include "platform/ui/CollectionViewCell.h"

namespace ui {

CollectionViewCell::CollectionViewCell() : contentView_(std::make_shared<View>()) {}
CollectionViewCell::CollectionViewCell(const Rect& frame)
    : CollectionReusableView(frame), contentView_(std::make_shared<View>(Rect{{0, 0}, frame.size})) {}
CollectionViewCell::~CollectionViewCell() = default;

// The subviews join once the cell lives in a shared_ptr (not possible in the constructor):
// background at the back, then the selected background, then the content view.
void CollectionViewCell::installViews() {
    if (!contentView_->superview()) addSubview(contentView_);
    if (backgroundView_ && !backgroundView_->superview()) insertSubview(backgroundView_, 0);
    if (selectedBackgroundView_ && !selectedBackgroundView_->superview())
        insertSubviewBelow(selectedBackgroundView_, contentView_);
}

std::shared_ptr<View> CollectionViewCell::contentView() {
    installViews();
    return contentView_;
}

void CollectionViewCell::setBackgroundView(const std::shared_ptr<View>& view) {
    if (backgroundView_ == view) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = view;
    installViews();
    setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(const std::shared_ptr<View>& view) {
    if (selectedBackgroundView_ == view) return;
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = view;
    installViews();
    updateSelectedBackground();
    setNeedsLayout();
}

void CollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    updateSelectedBackground();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    updateSelectedBackground();
}

void CollectionViewCell::updateSelectedBackground() {
    if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void CollectionViewCell::layoutSubviews() {
    CollectionReusableView::layoutSubviews();
    installViews();
    const Rect b{{0, 0}, bounds().size};
    contentView_->setFrame(b);
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
}

}  // namespace ui
