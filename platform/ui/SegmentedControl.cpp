/*
 * Implements a segmented control and the views that draw its segments. The control owns shared
 * SegmentView pointers in insertion order; insertions and removals adjust the selected_ index,
 * then reattach, relay out and refresh each segment's selected and divider flags. Segment views
 * join the view tree only once the control is held by a shared_ptr, so attachSegments runs again
 * from layoutSubviews and didMoveToSuperview. Layout gives fixed-width segments their width and
 * splits what is left equally among the rest. A tap ends in endTracking, which maps the touch to a
 * segment, updates the selection and sends valueChanged.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

#include "platform/graphics/Context.h"
#include "platform/ui/TextSupport.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace ts = textsupport;

namespace {
// The height intrinsicContentSize reports, whatever the content.
constexpr CGFloat kSegmentHeight = 32;
// Added twice to each equal-share segment's content width in intrinsicContentSize.
constexpr CGFloat kSegmentPadding = 12;  // on each side of a segment's content
// Built once on first use and shared by drawing and measuring, so both use the same metrics.
const gfx::Font& segmentFont() {
    static const gfx::Font f = gfx::Font::systemFont(13);
    return f;
}
}  // namespace

// ---- SegmentView ----

void SegmentView::setSelected(bool on) {
    // The early return skips a redraw when nothing changed, since updateSegmentFlags sets every
    // segment on each selection change.
    if (selected_ == on) return;
    selected_ = on;
    setNeedsDisplay();
}

void SegmentView::setShowDivider(bool on) {
    if (showDivider_ == on) return;
    showDivider_ = on;
    setNeedsDisplay();
}

// Layers are drawn in order: the selected background inset 2 points, a 1-point divider centred on
// the right edge with 6 points trimmed at each end, then the image or title. At height 32 the
// divider runs from y 6 to y 26; the max keeps heights under 12 from going negative.
void SegmentView::draw(gfx::Context& ctx, const Rect&) {
    const Rect b = bounds();
    if (selected_) {
        ctx.setFillColor(gfx::Color::systemBackground());
        ctx.fillRect(b.insetBy(2, 2));
    }
    if (showDivider_) {
        ctx.setFillColor(gfx::Color::separator());
        ctx.fillRect(Rect(b.maxX() - 0.5, b.minY() + 6, 1, std::max<CGFloat>(0, b.height() - 12)));
    }
    const gfx::Color color = enabled_ ? gfx::Color::label() : gfx::Color::tertiaryLabel();
    if (image_) {
        const Size s = image_->size();
        const Rect r(b.midX() - s.width / 2, b.midY() - s.height / 2, s.width, s.height);
        // alwaysOriginal images keep their own colours; any other image is tinted with the label
        // or disabled colour.
        if (image_->renderingMode() == gfx::ImageRenderingMode::alwaysOriginal)
            ctx.drawImage(*image_, r);
        else
            ctx.drawImage(*image_->tinted(color), r);
    } else if (title_ && !title_->empty()) {
        // Empty or absent titles draw nothing.
        ts::TextStyle style;
        // intrinsicContentSize always measures with the semibold font, so the wider selected title
        // still fits the computed width.
        style.font = selected_ ? segmentFont().withWeight(gfx::FontWeight::semibold) : segmentFont();
        style.color = color;
        style.alignment = TextAlignment::center;
        style.numberOfLines = 1;
        style.lineBreakMode = LineBreakMode::byTruncatingTail;
        const fnd::AttributedString text(*title_);
        const Rect area = b.insetBy(4, 0);
        // The single-line height is capped at the segment height and centred vertically in an area
        // inset 4 points on each side.
        const CGFloat h = std::min(ts::measure(text, style, 0).height, area.height());
        ts::draw(ctx, text, style, Rect(area.minX(), area.midY() - h / 2, area.width(), h));
    }
}

// ---- SegmentedControl ----

SegmentedControl::SegmentedControl() = default;

SegmentedControl::SegmentedControl(const Rect& frame) : Control(frame) {}

// No segment view is attached here because weak_from_this cannot lock during construction; the
// views join the tree later in layoutSubviews or didMoveToSuperview.
SegmentedControl::SegmentedControl(const std::vector<Item>& items) {
    for (const auto& item : items) insertItem(item, numberOfSegments());
    const Size s = intrinsicContentSize();
    setFrame(Rect(0, 0, s.width, s.height));
    updateSegmentFlags();
}

SegmentedControl::~SegmentedControl() = default;

int SegmentedControl::numberOfSegments() const { return static_cast<int>(segments_.size()); }

int SegmentedControl::selectedSegmentIndex() const { return selected_; }

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // Changes the selection without sending any action.
    selected_ = valid(index) ? index : NoSegment;
    updateSegmentFlags();
}

bool SegmentedControl::isMomentary() const { return momentary_; }

void SegmentedControl::setMomentary(bool on) { momentary_ = on; }

void SegmentedControl::insertItem(Item item, int index) {
    // An index of 10 with 3 segments appends at 3; a negative index inserts at the front.
    index = std::clamp(index, 0, numberOfSegments());
    auto v = std::make_shared<SegmentView>();
    v->title_ = std::move(item.title);
    v->image_ = std::move(item.image);
    // Taps are resolved by the control through segmentIndexAt rather than by the segment views.
    v->setUserInteractionEnabled(false);
    segments_.insert(segments_.begin() + index, v);
    // Keeps the selection on the same segment: with segment 1 selected, inserting at 1 moves the
    // selection to 2.
    if (selected_ != NoSegment && selected_ >= index) ++selected_;
}

void SegmentedControl::insertSegment(std::u16string title, int index, bool animated) {
    (void)animated;  // the host animates frames; the model changes at once
    insertItem(Item(std::move(title)), index);
    // Layout must follow insertion so the new view gets a frame, and the flags follow so dividers
    // match the new neighbours.
    attachSegments();
    layoutSegments();
    updateSegmentFlags();
    invalidateIntrinsicContentSize();
}

void SegmentedControl::insertSegment(gfx::ImagePtr image, int index, bool animated) {
    (void)animated;
    insertItem(Item(std::move(image)), index);
    attachSegments();
    layoutSegments();
    updateSegmentFlags();
    invalidateIntrinsicContentSize();
}

void SegmentedControl::removeSegment(int index, bool animated) {
    (void)animated;
    if (!valid(index)) return;
    auto v = segments_[static_cast<std::size_t>(index)];
    segments_.erase(segments_.begin() + index);
    // A view is detached only if this control is still its parent.
    if (v->superview().get() == this) v->removeFromSuperview();
    // With segment 2 selected, removing segment 0 moves the selection to 1.
    if (selected_ == index)
        selected_ = NoSegment;
    else if (selected_ > index)
        --selected_;
    layoutSegments();
    updateSegmentFlags();
    invalidateIntrinsicContentSize();
}

void SegmentedControl::removeAllSegments() {
    for (auto& v : segments_)
        if (v->superview().get() == this) v->removeFromSuperview();
    // No flag update is needed, since no segments remain.
    segments_.clear();
    selected_ = NoSegment;
    invalidateIntrinsicContentSize();
}

// A segment shows either a title or an image, so setting one clears the other.
void SegmentedControl::setTitle(std::optional<std::u16string> title, int segment) {
    if (!valid(segment)) return;
    auto& v = segments_[static_cast<std::size_t>(segment)];
    v->title_ = std::move(title);
    v->image_.reset();
    v->setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

std::optional<std::u16string> SegmentedControl::titleForSegment(int segment) const {
    if (!valid(segment)) return std::nullopt;
    return segments_[static_cast<std::size_t>(segment)]->title_;
}

void SegmentedControl::setImage(gfx::ImagePtr image, int segment) {
    if (!valid(segment)) return;
    auto& v = segments_[static_cast<std::size_t>(segment)];
    v->image_ = std::move(image);
    v->title_.reset();
    v->setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

gfx::ImagePtr SegmentedControl::imageForSegment(int segment) const {
    if (!valid(segment)) return nullptr;
    return segments_[static_cast<std::size_t>(segment)]->image_;
}

// Only affects the segment's colour and whether a tap on it selects; out-of-range segments report
// false from isEnabled.
void SegmentedControl::setEnabled(bool enabled, int segment) {
    if (!valid(segment)) return;
    segments_[static_cast<std::size_t>(segment)]->enabled_ = enabled;
    segments_[static_cast<std::size_t>(segment)]->setNeedsDisplay();
}

bool SegmentedControl::isEnabled(int segment) const {
    return valid(segment) && segments_[static_cast<std::size_t>(segment)]->enabled_;
}

void SegmentedControl::setWidth(CGFloat width, int segment) {
    if (!valid(segment)) return;
    // Negative widths become 0, which means an equal share.
    segments_[static_cast<std::size_t>(segment)]->width_ = std::max<CGFloat>(0, width);
    layoutSegments();
    invalidateIntrinsicContentSize();
}

CGFloat SegmentedControl::widthForSegment(int segment) const {
    return valid(segment) ? segments_[static_cast<std::size_t>(segment)]->width_ : 0;
}

// Returns a copy of the vector in insertion order; the views themselves are shared.
std::vector<std::shared_ptr<SegmentView>> SegmentedControl::segmentViews() const { return segments_; }

// Points above or below the bounds miss; otherwise the first segment whose frame spans x wins.
int SegmentedControl::segmentIndexAt(const Point& p) const {
    const Rect b = bounds();
    if (p.y < b.minY() || p.y >= b.maxY()) return NoSegment;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const Rect f = segments_[i]->frame();
        if (p.x >= f.minX() && p.x < f.maxX()) return static_cast<int>(i);
    }
    return NoSegment;
}

void SegmentedControl::updateSegmentFlags() {
    const int n = numberOfSegments();
    for (int i = 0; i < n; ++i) {
        auto& v = segments_[static_cast<std::size_t>(i)];
        v->setSelected(i == selected_);
        // A divider shows after segment i only when a next segment exists and neither side is
        // selected. With 4 segments and segment 1 selected, only segment 2 shows one.
        v->setShowDivider(i + 1 < n && i != selected_ && i + 1 != selected_);
    }
}

void SegmentedControl::attachSegments() {
    // Segment views join the tree once the control lives in a shared_ptr (not during
    // construction).
    if (!weak_from_this().lock()) return;
    for (auto& v : segments_)
        if (v->superview().get() != this) addSubview(v);
}

void SegmentedControl::layoutSegments() {
    const Rect b = bounds();
    CGFloat fixed = 0;
    int shares = 0;
    for (const auto& v : segments_) {
        if (v->width_ > 0)
            fixed += v->width_;
        else
            ++shares;
    }
    // Width 300 with 100 fixed and two shared segments gives each 100; if fixed widths exceed the
    // bounds, shared segments get 0 and the row overflows.
    const CGFloat share = shares > 0 ? std::max<CGFloat>(0, b.width() - fixed) / shares : 0;
    CGFloat x = b.minX();
    for (auto& v : segments_) {
        const CGFloat w = v->width_ > 0 ? v->width_ : share;
        v->setFrame(Rect(x, b.minY(), w, b.height()));
        x += w;
    }
}

void SegmentedControl::setFrame(const Rect& frame) {
    Control::setFrame(frame);
    layoutSegments();
}

void SegmentedControl::setBounds(const Rect& b) {
    Control::setBounds(b);
    layoutSegments();
}

void SegmentedControl::layoutSubviews() {
    Control::layoutSubviews();
    attachSegments();
    layoutSegments();
}

void SegmentedControl::didMoveToSuperview() {
    Control::didMoveToSuperview();
    attachSegments();
    layoutSegments();
}

Size SegmentedControl::intrinsicContentSize() const {
    CGFloat widest = 0, fixed = 0;
    int shares = 0;
    ts::TextStyle style;
    style.font = segmentFont().withWeight(gfx::FontWeight::semibold);
    for (const auto& v : segments_) {
        if (v->width_ > 0) {
            fixed += v->width_;
            continue;
        }
        ++shares;
        CGFloat w = 0;
        if (v->image_)
            w = v->image_->size().width;
        else if (v->title_)
            w = ts::ceilSize(ts::measure(fnd::AttributedString(*v->title_), style, 0)).width;
        // The widest shared content sets every shared segment's width: titles 40 and 60 wide give
        // 84 each, 168 in all, plus any fixed widths.
        widest = std::max(widest, w + 2 * kSegmentPadding);
    }
    return {fixed + widest * shares, kSegmentHeight};
}

Size SegmentedControl::sizeThatFits(const Size&) const { return intrinsicContentSize(); }

void SegmentedControl::draw(gfx::Context& ctx, const Rect&) {
    ctx.setFillColor(gfx::Color::tertiarySystemFill());
    ctx.fillRect(bounds());
}

void SegmentedControl::endTracking(const Touch* touch, const Event* event) {
    Control::endTracking(touch, event);
    // Only a touch released inside the control on an enabled segment changes anything.
    if (!touch || !isTouchInside()) return;
    const int tapped = segmentIndexAt(touch->locationInView(this));
    if (tapped == NoSegment || !isEnabled(tapped)) return;
    // Holds the control alive while action handlers run, in case one releases it.
    auto keepAlive = weak_from_this().lock();
    // Momentary: the tapped index is selected only while actions are sent, so handlers can read
    // it, then the selection returns to none.
    if (momentary_) {
        selected_ = tapped;
        updateSegmentFlags();
        sendActions(ControlEvent::valueChanged | ControlEvent::primaryActionTriggered, event);
        selected_ = NoSegment;
        updateSegmentFlags();
        return;
    }
    // Tapping the already selected segment sends nothing.
    if (tapped == selected_) return;
    selected_ = tapped;
    updateSegmentFlags();
    sendActions(ControlEvent::valueChanged | ControlEvent::primaryActionTriggered, event);
}

}  // namespace ui
