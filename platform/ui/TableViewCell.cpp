#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {
constexpr CGFloat kMargin = 16;
constexpr CGFloat kAccessorySlot = 38;  // checkmark, chevron or info button
}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : style_(style), reuseIdentifier_(std::move(reuseIdentifier)), contentView_(std::make_shared<View>()) {}

TableViewCell::~TableViewCell() = default;

// Subviews join once the cell lives in a shared_ptr: background, selected background, content.
void TableViewCell::installViews() {
    if (!contentView_->superview()) addSubview(contentView_);
    if (backgroundView_ && !backgroundView_->superview()) insertSubview(backgroundView_, 0);
    if (selectedBackgroundView_ && !selectedBackgroundView_->superview())
        insertSubviewBelow(selectedBackgroundView_, contentView_);
    if (accessoryView_ && !accessoryView_->superview()) addSubview(accessoryView_);
}

std::shared_ptr<View> TableViewCell::contentView() {
    installViews();
    return contentView_;
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        contentView()->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    if (style_ == TableViewCellStyle::defaultStyle) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        contentView()->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        contentView()->addSubview(imageView_);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType t) {
    accessoryType_ = t;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setAccessoryView(const std::shared_ptr<View>& view) {
    if (accessoryView_ == view) return;
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = view;
    installViews();
    setNeedsLayout();
}

void TableViewCell::setSeparatorInset(const EdgeInsets& i) {
    separatorInset_ = i;
    setNeedsDisplay();
}

void TableViewCell::setIndentationLevel(int level) {
    indentationLevel_ = std::max(0, level);
    setNeedsLayout();
}

void TableViewCell::setIndentationWidth(CGFloat w) {
    indentationWidth_ = w;
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(const std::shared_ptr<View>& view) {
    if (backgroundView_ == view) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = view;
    installViews();
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(const std::shared_ptr<View>& view) {
    if (selectedBackgroundView_ == view) return;
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = view;
    installViews();
    updateSelectedBackground();
    setNeedsLayout();
}

void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    updateSelectedBackground();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
    if (textLabel_) textLabel_->setHighlighted(highlighted);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(highlighted);
    if (imageView_) imageView_->setHighlighted(highlighted);
    updateSelectedBackground();
}

void TableViewCell::setEditing(bool editing, bool) {
    editing_ = editing;
    setNeedsLayout();
}

void TableViewCell::updateSelectedBackground() {
    if (!selectedBackgroundView_) return;
    const bool show = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::none;
    selectedBackgroundView_->setHidden(!show);
}

CGFloat TableViewCell::accessoryWidth() const {
    if (accessoryView_) return accessoryView_->frame().size.width + kMargin;
    return accessoryType_ == TableViewCellAccessoryType::none ? 0 : kAccessorySlot;
}

void TableViewCell::layoutSubviews() {
    View::layoutSubviews();
    installViews();
    const Size size = bounds().size;
    const Rect whole{0, 0, size.width, size.height};
    if (backgroundView_) backgroundView_->setFrame(whole);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(whole);
    const CGFloat accessory = accessoryWidth();
    if (accessoryView_) {
        const Size a = accessoryView_->frame().size;
        accessoryView_->setFrame({size.width - kMargin - a.width, (size.height - a.height) / 2, a.width, a.height});
    }
    const CGFloat contentWidth = std::max<CGFloat>(0, size.width - accessory);
    contentView_->setFrame({0, 0, contentWidth, size.height});

    CGFloat x = kMargin + indentationLevel_ * indentationWidth_;
    if (imageView_ && imageView_->image()) {
        Size img = imageView_->intrinsicContentSize();
        img.width = std::max<CGFloat>(0, img.width);
        img.height = std::min(std::max<CGFloat>(0, img.height), size.height);
        imageView_->setFrame({x, (size.height - img.height) / 2, img.width, img.height});
        x += img.width + kMargin;
    }
    const CGFloat labelWidth = std::max<CGFloat>(0, contentWidth - x - kMargin);
    const bool twoLines = style_ == TableViewCellStyle::subtitle && detailTextLabel_ &&
                          !detailTextLabel_->text().empty();
    if (textLabel_) {
        if (twoLines) {
            const CGFloat h1 = std::max<CGFloat>(0, textLabel_->sizeThatFits({labelWidth, 0}).height);
            const CGFloat h2 = std::max<CGFloat>(0, detailTextLabel_->sizeThatFits({labelWidth, 0}).height);
            const CGFloat top = std::max<CGFloat>(0, (size.height - h1 - h2) / 2);
            textLabel_->setFrame({x, top, labelWidth, h1});
            detailTextLabel_->setFrame({x, top + h1, labelWidth, h2});
        } else {
            textLabel_->setFrame({x, 0, labelWidth, size.height});
        }
    }
    if (detailTextLabel_ && !twoLines) {
        if (style_ == TableViewCellStyle::subtitle) {
            detailTextLabel_->setFrame({x, size.height, labelWidth, 0});
        } else {
            // value1 / value2: the detail sits at the trailing side of the same line.
            const CGFloat w = std::min(labelWidth, detailTextLabel_->sizeThatFits({labelWidth, 0}).width);
            detailTextLabel_->setFrame({contentWidth - kMargin - w, 0, w, size.height});
        }
    }
}

}  // namespace ui
