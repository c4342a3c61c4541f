#include "platform/ui/TableViewHeaderFooterView.h"

#include <algorithm>

#include "platform/ui/Label.h"

namespace ui {

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)), contentView_(std::make_shared<View>()) {}

TableViewHeaderFooterView::~TableViewHeaderFooterView() = default;

void TableViewHeaderFooterView::installViews() {
    if (!contentView_->superview()) addSubview(contentView_);
    if (backgroundView_ && !backgroundView_->superview()) insertSubview(backgroundView_, 0);
}

std::shared_ptr<View> TableViewHeaderFooterView::contentView() {
    installViews();
    return contentView_;
}

std::shared_ptr<Label> TableViewHeaderFooterView::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        contentView()->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

void TableViewHeaderFooterView::setBackgroundView(const std::shared_ptr<View>& view) {
    if (backgroundView_ == view) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = view;
    installViews();
    setNeedsLayout();
}

void TableViewHeaderFooterView::layoutSubviews() {
    View::layoutSubviews();
    installViews();
    const Size size = bounds().size;
    const Rect whole{0, 0, size.width, size.height};
    contentView_->setFrame(whole);
    if (backgroundView_) backgroundView_->setFrame(whole);
    if (textLabel_) textLabel_->setFrame({16, 0, std::max<CGFloat>(0, size.width - 32), size.height});
}

}  // namespace ui
