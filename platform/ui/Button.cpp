/*
 * Implements a button that keeps title, attributed title, title colour, image and background image
 * per control state and copies the current state's values into a title label and two image views.
 * Every setter, and each state or tint change, runs updateContent. updateContent refreshes those
 * subviews, hides the empty ones, attaches them once the button is shared-owned, and marks size,
 * layout and display dirty. layoutSubviews frames the background to the bounds and places image
 * then title as one group inside the content rect, following the control's alignments.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {

// Used as the limit in both directions when measuring the title's natural size on its one line.
constexpr CGFloat kUnlimited = 1e6;

std::shared_ptr<Label> makeTitleLabel() {
    auto l = std::make_shared<Label>();
    l->setFont(gfx::Font::systemFont(15));
    l->setNumberOfLines(1);
    l->setLineBreakMode(LineBreakMode::byTruncatingMiddle);
    return l;
}

}  // namespace

Button::Button(ButtonType type)
    : type_(type),
      titleLabel_(makeTitleLabel()),
      imageView_(std::make_shared<ImageView>()),
      backgroundView_(std::make_shared<ImageView>()) {
    // The image is drawn unscaled and centred, so a frame taller than the image under vertical
    // fill does not stretch it.
    imageView_->setContentMode(ContentMode::center);
    // At this point the button is not yet owned by a shared_ptr, so attachSubviews adds nothing;
    // the subviews join on a later content change or layout pass.
    updateContent();
}

Button::Button(const Rect& frame) : Button(ButtonType::custom) { setFrame(frame); }

Button::~Button() = default;

ButtonType Button::buttonType() const { return type_; }

// ---- Per-state values ----

template <class T>
const T* Button::lookup(const PerState<T>& m, ControlStateSet state) {
    // The key is the whole state set, so {highlighted, selected} only matches an entry set for
    // exactly that set; it does not fall back to {highlighted}, only to normal.
    if (auto it = m.find(state); it != m.end()) return &it->second;
    if (auto it = m.find(ControlState::normal); it != m.end()) return &it->second;
    // Null when neither the state nor normal has a value; each caller turns that into nullopt,
    // null or a type default.
    return nullptr;
}

void Button::setTitle(std::optional<std::u16string> title, ControlStateSet state) {
    // nullopt erases only this state's own entry, so a value set for normal then shows through
    // lookup.
    if (title)
        titles_.insert_or_assign(state, std::move(*title));
    else
        titles_.erase(state);
    updateContent();
}

std::optional<std::u16string> Button::title(ControlStateSet state) const {
    if (auto* t = lookup(titles_, state)) return *t;
    return std::nullopt;
}

void Button::setAttributedTitle(std::optional<fnd::AttributedString> title, ControlStateSet state) {
    if (title)
        attributedTitles_.insert_or_assign(state, std::move(*title));
    else
        attributedTitles_.erase(state);
    updateContent();
}

std::optional<fnd::AttributedString> Button::attributedTitle(ControlStateSet state) const {
    if (auto* t = lookup(attributedTitles_, state)) return *t;
    return std::nullopt;
}

void Button::setTitleColor(std::optional<gfx::Color> color, ControlStateSet state) {
    if (color)
        titleColors_.insert_or_assign(state, std::move(*color));
    else
        titleColors_.erase(state);
    updateContent();
}

gfx::Color Button::titleColor(ControlStateSet state) const {
    if (auto* c = lookup(titleColors_, state)) return *c;
    // Custom buttons with no colour set for the state or for normal are white, whatever the state.
    if (type_ == ButtonType::custom) return gfx::Color::white();
    // Disabled is tested before highlighted, so a state with both bits set gets gray.
    if (state & ControlState::disabled) return gfx::Color::systemGray();
    const gfx::Color tint = tintColor();
    // Highlighted keeps the tint at a fifth of its alpha; for example alpha 1.0 becomes 0.2.
    if (state & ControlState::highlighted) return tint.withAlpha(tint.alpha() * 0.2);
    return tint;
}

void Button::setImage(gfx::ImagePtr image, ControlStateSet state) {
    if (image)
        images_.insert_or_assign(state, std::move(image));
    else
        images_.erase(state);
    updateContent();
}

gfx::ImagePtr Button::image(ControlStateSet state) const {
    if (auto* i = lookup(images_, state)) return *i;
    return nullptr;
}

void Button::setBackgroundImage(gfx::ImagePtr image, ControlStateSet state) {
    if (image)
        backgroundImages_.insert_or_assign(state, std::move(image));
    else
        backgroundImages_.erase(state);
    updateContent();
}

gfx::ImagePtr Button::backgroundImage(ControlStateSet state) const {
    if (auto* i = lookup(backgroundImages_, state)) return *i;
    return nullptr;
}

std::optional<std::u16string> Button::currentTitle() const {
    // An attributed title wins; its plain string is returned even when a plain title is also set.
    if (auto a = currentAttributedTitle()) return a->string();
    return title(state());
}
std::optional<fnd::AttributedString> Button::currentAttributedTitle() const { return attributedTitle(state()); }
gfx::Color Button::currentTitleColor() const { return titleColor(state()); }
gfx::ImagePtr Button::currentImage() const { return image(state()); }
gfx::ImagePtr Button::currentBackgroundImage() const { return backgroundImage(state()); }

const std::shared_ptr<Label>& Button::titleLabel() const { return titleLabel_; }
const std::shared_ptr<ImageView>& Button::imageView() const { return imageView_; }

// ---- Insets ----

EdgeInsets Button::contentEdgeInsets() const { return contentInsets_; }

void Button::setContentEdgeInsets(const EdgeInsets& i) {
    contentInsets_ = i;
    // Content insets add to intrinsicContentSize, so the size is invalidated too; title and image
    // insets only move subviews, so their setters only relayout.
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

EdgeInsets Button::titleEdgeInsets() const { return titleInsets_; }

void Button::setTitleEdgeInsets(const EdgeInsets& i) {
    titleInsets_ = i;
    setNeedsLayout();
}

EdgeInsets Button::imageEdgeInsets() const { return imageInsets_; }

void Button::setImageEdgeInsets(const EdgeInsets& i) {
    imageInsets_ = i;
    setNeedsLayout();
}

// ---- Content ----

void Button::stateDidChange() { updateContent(); }

void Button::tintColorDidChange() { updateContent(); }

void Button::updateContent() {
    // The colour first: an attributed title keeps the colours it brings.
    titleLabel_->setTextColor(currentTitleColor());
    // When there is no attributed title, a missing plain title shows as empty text, which hides
    // the label below.
    if (auto a = currentAttributedTitle())
        titleLabel_->setAttributedText(std::move(*a));
    else
        titleLabel_->setText(title(state()).value_or(u""));
    imageView_->setImage(currentImage());
    backgroundView_->setImage(currentBackgroundImage());

    // Visibility follows content on every update: an empty title or a null image hides its view
    // even after that view has joined as a subview.
    titleLabel_->setHidden(titleLabel_->text().empty());
    imageView_->setHidden(!imageView_->image());
    backgroundView_->setHidden(!backgroundView_->image());
    // Adds only views that have content and are not yet subviews; views already attached keep
    // their places.
    attachSubviews();
    invalidateIntrinsicContentSize();
    setNeedsLayout();
    setNeedsDisplay();
}

void Button::attachSubviews() {
    // Subviews join on first content (a view under construction cannot adopt subviews):
    // background at the back, then the image, then the title.
    if (!weak_from_this().lock()) return;
    // Index 0 puts the background behind every other subview.
    if (backgroundView_->image() && backgroundView_->superview().get() != this) insertSubview(backgroundView_, 0);
    if (imageView_->image() && imageView_->superview().get() != this) {
        // When the title is already attached, the image goes below it, so the image stays under
        // the title whichever gains content first.
        if (titleLabel_->superview().get() == this)
            insertSubviewBelow(imageView_, titleLabel_);
        else
            addSubview(imageView_);
    }
    if (!titleLabel_->text().empty() && titleLabel_->superview().get() != this) addSubview(titleLabel_);
}

// ---- Layout ----

Size Button::titleSize() const {
    // An empty title takes no room, so a button with only an image sizes to the image.
    if (titleLabel_->text().empty()) return {0, 0};
    return titleLabel_->sizeThatFits({kUnlimited, kUnlimited});
}

Size Button::imageSize() const {
    auto img = currentImage();
    return img ? img->size() : Size{0, 0};
}

// Example for centre: a rect at x 10 that is 100 wide with a 40-wide group gives 10 + 30 = 40;
// fill starts at the left edge like left, and titleRect widens the title itself for fill.
CGFloat Button::groupOrigin(const Rect& r, CGFloat groupWidth) const {
    switch (effectiveContentHorizontalAlignment()) {
        case ContentHorizontalAlignment::left:
        case ContentHorizontalAlignment::fill:
            return r.minX();
        case ContentHorizontalAlignment::right:
            return r.minX() + r.width() - groupWidth;
        default:
            return r.minX() + (r.width() - groupWidth) / 2;
    }
}

CGFloat Button::verticalOrigin(const Rect& r, CGFloat height) const {
    switch (contentVerticalAlignment()) {
        case ContentVerticalAlignment::top:
        case ContentVerticalAlignment::fill:
            return r.minY();
        case ContentVerticalAlignment::bottom:
            return r.minY() + r.height() - height;
        default:
            return r.minY() + (r.height() - height) / 2;
    }
}

CGFloat Button::fittedTitleWidth(const Rect& titleArea) const {
    // The title gets what remains of its area after the image, never less than 0: area 100, image
    // 30, title 90 gives 70.
    const CGFloat room = std::max<CGFloat>(0, titleArea.width() - imageSize().width);
    return std::min(titleSize().width, room);
}

Rect Button::backgroundRect(const Rect& b) const { return b; }

Rect Button::contentRect(const Rect& b) const { return b.insetBy(contentInsets_); }

Rect Button::imageRect(const Rect& content) const {
    const Size is = imageSize();
    // Without an image, a zero-size rect at the content centre.
    if (is.width <= 0 || is.height <= 0) return Rect(content.midX(), content.midY(), 0, 0);
    const Rect area = content.insetBy(imageInsets_);
    // The group width includes the title's fitted width in the title area, so image and title
    // share one origin and the image sits at the group's left edge.
    const CGFloat group = is.width + fittedTitleWidth(content.insetBy(titleInsets_));
    const bool fillV = contentVerticalAlignment() == ContentVerticalAlignment::fill;
    const CGFloat h = fillV ? area.height() : is.height;
    return Rect(groupOrigin(area, group), verticalOrigin(area, h), is.width, h);
}

Rect Button::titleRect(const Rect& content) const {
    const Rect area = content.insetBy(titleInsets_);
    if (titleLabel_->text().empty()) return Rect(area.midX(), area.midY(), 0, 0);
    const CGFloat iw = imageSize().width;
    const bool fillH = effectiveContentHorizontalAlignment() == ContentHorizontalAlignment::fill;
    // Under horizontal fill the title takes the whole area less the image width; otherwise it
    // takes its fitted width.
    const CGFloat w = fillH ? std::max<CGFloat>(0, area.width() - iw) : fittedTitleWidth(area);
    const bool fillV = contentVerticalAlignment() == ContentVerticalAlignment::fill;
    // Except under vertical fill, the height is the title's natural height clamped to the area.
    const CGFloat h = fillV ? area.height() : std::min(titleSize().height, std::max<CGFloat>(0, area.height()));
    const CGFloat group = fillH ? area.width() : iw + w;
    // The title starts one image width after the group's origin; under fill the group is the whole
    // area, so it starts at minX plus the image width.
    return Rect(groupOrigin(area, group) + iw, verticalOrigin(area, h), w, h);
}

void Button::layoutSubviews() {
    Control::layoutSubviews();
    // Attaching again here gives subviews to a button whose content was set before it was
    // shared-owned.
    attachSubviews();
    const Rect b = bounds();
    backgroundView_->setFrame(backgroundRect(b));
    const Rect content = contentRect(b);
    imageView_->setFrame(imageRect(content));
    titleLabel_->setFrame(titleRect(content));
}

Size Button::intrinsicContentSize() const {
    const Size t = titleSize();
    const Size i = imageSize();
    // Example: title 60×18 and image 20×20 give 80×20; a background image can only enlarge each
    // side, then the content insets are added.
    Size s{t.width + i.width, std::max(t.height, i.height)};
    if (auto bg = currentBackgroundImage()) {
        s.width = std::max(s.width, bg->size().width);
        s.height = std::max(s.height, bg->size().height);
    }
    return {s.width + contentInsets_.left + contentInsets_.right, s.height + contentInsets_.top + contentInsets_.bottom};
}

// The proposed size is ignored; the answer is always the intrinsic size.
Size Button::sizeThatFits(const Size&) const { return intrinsicContentSize(); }

}  // namespace ui
