/*
 * Implements the table row view. The getters hand their member slots to the shared
 * detail::CellViews helper, the setters record state and mark layout or display as needed, and
 * layoutSubviews places everything from the bounds. Layout runs in order: background views over
 * the whole cell, then the accessory at the trailing edge, then the content view narrowed by
 * accessoryWidth, then the image and labels inside it. The image and labels start from a leading x
 * that grows with indentation and with the image. Selection and highlight state live in the
 * helper, together with whether the selection style allows showing them.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {
constexpr CGFloat kMargin = 16;
// Width kept for a built-in accessory type; an accessory view of the caller's uses its own width
// plus kMargin instead.
constexpr CGFloat kAccessorySlot = 38;  // checkmark, chevron or info button
}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {}

TableViewCell::~TableViewCell() = default;

std::shared_ptr<View> TableViewCell::contentView() { return views_.content(*this); }

std::shared_ptr<Label> TableViewCell::textLabel() { return views_.contentSubview(*this, textLabel_); }

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    // The default style has no detail line, so no detail label is ever made for it and callers get
    // null.
    if (style_ == TableViewCellStyle::defaultStyle) return nullptr;
    return views_.contentSubview(*this, detailTextLabel_);
}

std::shared_ptr<ImageView> TableViewCell::imageView() { return views_.contentSubview(*this, imageView_); }

void TableViewCell::setAccessoryType(TableViewCellAccessoryType t) {
    accessoryType_ = t;
    // The accessory type changes accessoryWidth, so both layout and drawing are refreshed.
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setAccessoryView(const std::shared_ptr<View>& view) { views_.setAccessory(*this, view); }

void TableViewCell::setSeparatorInset(const EdgeInsets& i) {
    separatorInset_ = i;
    setNeedsDisplay();
}

void TableViewCell::setIndentationLevel(int level) {
    // Negative levels are clamped to 0, so indentation never moves the leading x left of kMargin.
    indentationLevel_ = std::max(0, level);
    setNeedsLayout();
}

void TableViewCell::setIndentationWidth(CGFloat w) {
    indentationWidth_ = w;
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(const std::shared_ptr<View>& view) { views_.setBackground(*this, view); }

void TableViewCell::setSelectedBackgroundView(const std::shared_ptr<View>& view) {
    // Passes whether the selection style is anything but none; a cell with selection style none
    // passes false.
    views_.setSelectedBackground(*this, view, selectable());
}

void TableViewCell::setSelected(bool selected, bool) { views_.setSelected(selected, selectable()); }

void TableViewCell::setHighlighted(bool highlighted, bool) {
    // Only labels and an image that already exist are touched; highlighting never creates them.
    if (textLabel_) textLabel_->setHighlighted(highlighted);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(highlighted);
    if (imageView_) imageView_->setHighlighted(highlighted);
    views_.setHighlighted(highlighted, selectable());
}

void TableViewCell::setEditing(bool editing, bool) {
    editing_ = editing;
    setNeedsLayout();
}

CGFloat TableViewCell::accessoryWidth() const {
    // An accessory view wins over the accessory type: a 30-wide view keeps 46, while a checkmark
    // with no view keeps 38.
    if (const auto& accessoryView = views_.accessory()) return accessoryView->frame().size.width + kMargin;
    return accessoryType_ == TableViewCellAccessoryType::none ? 0 : kAccessorySlot;
}

void TableViewCell::layoutSubviews() {
    View::layoutSubviews();
    // The helper's views join the hierarchy before any of them is framed below.
    views_.install(*this);
    const Size size = bounds().size;
    views_.frameBackgrounds({0, 0, size.width, size.height});
    const CGFloat accessory = accessoryWidth();
    if (const auto& accessoryView = views_.accessory()) {
        const Size a = accessoryView->frame().size;
        accessoryView->setFrame({size.width - kMargin - a.width, (size.height - a.height) / 2, a.width, a.height});
    }
    // The content view stops where the accessory space starts, and is clamped at 0 for narrow
    // cells. For example, width 320 with a checkmark gives 282.
    const CGFloat contentWidth = std::max<CGFloat>(0, size.width - accessory);
    views_.content()->setFrame({0, 0, contentWidth, size.height});

    // Leading edge for the image and labels: indentation level 2 at width 10 gives x = 16 + 20 =
    // 36.
    CGFloat x = kMargin + indentationLevel_ * indentationWidth_;
    if (imageView_ && imageView_->image()) {
        Size img = imageView_->intrinsicContentSize();
        img.width = std::max<CGFloat>(0, img.width);
        // The image keeps its intrinsic width but is never taller than the cell. A 24-wide image
        // then pushes the labels to 16 + 24 + 16 = 56.
        img.height = std::min(std::max<CGFloat>(0, img.height), size.height);
        imageView_->setFrame({x, (size.height - img.height) / 2, img.width, img.height});
        x += img.width + kMargin;
    }
    // Labels keep kMargin from the content view's trailing edge: 282 - 16 - 16 = 250 with no image
    // or indentation.
    const CGFloat labelWidth = std::max<CGFloat>(0, contentWidth - x - kMargin);
    // The labels stack on two lines only in subtitle style with a non-empty detail; otherwise the
    // text label alone fills the height.
    const bool twoLines = style_ == TableViewCellStyle::subtitle && detailTextLabel_ &&
                          !detailTextLabel_->text().empty();
    if (textLabel_) {
        if (twoLines) {
            const CGFloat h1 = std::max<CGFloat>(0, textLabel_->sizeThatFits({labelWidth, 0}).height);
            const CGFloat h2 = std::max<CGFloat>(0, detailTextLabel_->sizeThatFits({labelWidth, 0}).height);
            // The two lines are centred as one block, with top clamped at 0 when they are taller
            // than the cell.
            const CGFloat top = std::max<CGFloat>(0, (size.height - h1 - h2) / 2);
            textLabel_->setFrame({x, top, labelWidth, h1});
            detailTextLabel_->setFrame({x, top + h1, labelWidth, h2});
        } else {
            textLabel_->setFrame({x, 0, labelWidth, size.height});
        }
    }
    if (detailTextLabel_ && !twoLines) {
        if (style_ == TableViewCellStyle::subtitle) {
            // A subtitle cell with an empty detail gets a zero-height frame at the bottom edge, so
            // the detail takes no space.
            detailTextLabel_->setFrame({x, size.height, labelWidth, 0});
        } else {
            // value1 / value2: the detail sits at the trailing side of the same line.
            const CGFloat w = std::min(labelWidth, detailTextLabel_->sizeThatFits({labelWidth, 0}).width);
            // For example, content width 282 and a detail that fits in 60 gives x = 282 - 16 - 60
            // = 206.
            detailTextLabel_->setFrame({contentWidth - kMargin - w, 0, w, size.height});
        }
    }
}

}  // namespace ui
