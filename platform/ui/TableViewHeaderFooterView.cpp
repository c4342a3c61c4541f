/*
 * Lays out a section header or footer. The content view and any background views cover the whole
 * bounds, and the text label, once made, is inset 16 on each side at full height.
 */
#include "platform/ui/TableViewHeaderFooterView.h"

#include <algorithm>

#include "platform/ui/Label.h"

namespace ui {

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)) {}

TableViewHeaderFooterView::~TableViewHeaderFooterView() = default;

std::shared_ptr<View> TableViewHeaderFooterView::contentView() { return views_.content(*this); }

std::shared_ptr<Label> TableViewHeaderFooterView::textLabel() { return views_.contentSubview(*this, textLabel_); }

void TableViewHeaderFooterView::setBackgroundView(const std::shared_ptr<View>& view) {
    views_.setBackground(*this, view);
}

void TableViewHeaderFooterView::layoutSubviews() {
    View::layoutSubviews();
    views_.install(*this);
    const Size size = bounds().size;
    const Rect whole{0, 0, size.width, size.height};
    views_.content()->setFrame(whole);
    views_.frameBackgrounds(whole);
    // A width under 32 gives the label zero width rather than a negative one.
    if (textLabel_) textLabel_->setFrame({16, 0, std::max<CGFloat>(0, size.width - 32), size.height});
}

}  // namespace ui
