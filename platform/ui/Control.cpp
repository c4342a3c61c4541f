/*
 * A control keeps enabled, selected and highlighted flags whose setters redraw and notify only
 * when the value changes, plus horizontal and vertical content alignment. It also keeps a list of
 * actions, each with an id and an event mask. It tracks a single touch through began, moved, ended
 * and cancelled, turning each phase into control events. Hooks a subclass can override
 * (beginTracking, continueTracking, endTracking, cancelTracking) run inside that sequence, and
 * sendActions() fires every action whose mask overlaps the events.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/Event.h"
#include "platform/ui/Touch.h"

namespace ui {

Control::Control() = default;
Control::Control(const Rect& frame) : View(frame) {}
Control::~Control() = default;

// ---- State ----

bool Control::isEnabled() const { return enabled_; }

void Control::setEnabled(bool enabled) {
    // Setting the same value returns before redraw and stateDidChange(), so repeated calls cost
    // nothing.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    setNeedsDisplay();
    stateDidChange();
}

bool Control::isSelected() const { return selected_; }

void Control::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    setNeedsDisplay();
    stateDidChange();
}

bool Control::isHighlighted() const { return highlighted_; }

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
    stateDidChange();
}

ControlStateSet Control::state() const {
    // Starts at normal and ORs in each flag, so a disabled, selected control reports
    // disabled|selected on top of normal.
    ControlStateSet s = ControlState::normal;
    // Read through the (overridable) getters so subclasses that keep their own flags agree.
    if (isHighlighted()) s |= ControlState::highlighted;
    if (!isEnabled()) s |= ControlState::disabled;
    if (isSelected()) s |= ControlState::selected;
    return s;
}

// ---- Alignment ----

ContentHorizontalAlignment Control::contentHorizontalAlignment() const { return hAlign_; }

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a) {
    if (hAlign_ == a) return;
    hAlign_ = a;
    setNeedsLayout();
}

ContentHorizontalAlignment Control::effectiveContentHorizontalAlignment() const {
    // Leading and trailing resolve by layout direction: leading becomes right in right-to-left and
    // left otherwise; left, right, center and fill pass through unchanged.
    const bool rtl = effectiveUserInterfaceLayoutDirection() == LayoutDirection::rightToLeft;
    switch (hAlign_) {
        case ContentHorizontalAlignment::leading:
            return rtl ? ContentHorizontalAlignment::right : ContentHorizontalAlignment::left;
        case ContentHorizontalAlignment::trailing:
            return rtl ? ContentHorizontalAlignment::left : ContentHorizontalAlignment::right;
        default:
            return hAlign_;
    }
}

ContentVerticalAlignment Control::contentVerticalAlignment() const { return vAlign_; }

void Control::setContentVerticalAlignment(ContentVerticalAlignment a) {
    if (vAlign_ == a) return;
    vAlign_ = a;
    setNeedsLayout();
}

// ---- Target-action ----

Control::ActionId Control::addTarget(Action action, ControlEvents events) {
    // An id is used up even when nothing is stored (null action or empty events); removing with
    // that id then does nothing.
    const ActionId id = nextId_++;
    if (action && events) entries_.push_back({id, events, std::move(action)});
    return id;
}

void Control::removeTarget(ActionId id, ControlEvents events) {
    // Clears only the given bits from the entry with that id: removing touchUpInside from
    // touchDown|touchUpInside leaves a touchDown entry. Entries left with no events are dropped.
    for (auto& e : entries_)
        if (e.id == id) e.events &= ~events;
    std::erase_if(entries_, [](const Entry& e) { return e.events == 0; });
}

void Control::removeAllTargets() { entries_.clear(); }

ControlEvents Control::allControlEvents() const {
    ControlEvents all = 0;
    // The union of every stored entry's events.
    for (const auto& e : entries_) all |= e.events;
    return all;
}

std::size_t Control::actionCount(ControlEvents events) const {
    // Counts entries sharing at least one bit with the mask, so an entry matching two requested
    // events counts once.
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return (e.events & events) != 0; }));
}

void Control::sendActions(ControlEvents events) { sendActions(events, nullptr); }

void Control::sendActions(ControlEvents events, const Event* event) {
    // Work on a copy: an action may add or remove actions, or release the control's owner.
    std::vector<Action> due;
    // Snapshot of the matching actions, so changes made by an action take effect on the next send.
    for (const auto& e : entries_)
        if (e.events & events) due.push_back(e.action);
    if (due.empty()) return;
    // Holds a strong reference while the actions run, if the control is owned by a shared_ptr.
    auto keepAlive = weak_from_this().lock();
    for (auto& a : due) a(*this, event);
}

// ---- Tracking ----

bool Control::isTracking() const { return tracking_; }
bool Control::isTouchInside() const { return touchInside_; }

bool Control::beginTracking(const Touch&, const Event*) { return true; }
bool Control::continueTracking(const Touch&, const Event*) { return true; }
void Control::endTracking(const Touch*, const Event*) {}
void Control::cancelTracking(const Event*) {}

bool Control::isInsideForTracking(const Point& p) const {
    const Rect b = bounds();
    // The hit area is the bounds grown by kDragSlop on every side: bounds 100x40 become
    // (-kDragSlop, -kDragSlop, 100+2·kDragSlop, 40+2·kDragSlop).
    return Rect(b.minX() - kDragSlop, b.minY() - kDragSlop, b.width() + 2 * kDragSlop, b.height() + 2 * kDragSlop)
        .contains(p);
}

namespace {

std::shared_ptr<Touch> pick(const std::vector<std::shared_ptr<Touch>>& touches, const std::weak_ptr<Touch>& tracked) {
    // Returns null when the tracked touch has expired or isn't in this batch, so other touches are
    // ignored.
    auto t = tracked.lock();
    if (!t) return nullptr;
    for (const auto& x : touches)
        if (x == t) return x;
    return nullptr;
}

}  // namespace

void Control::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
    // Ignored when disabled, when given no touches, or while another live touch is being tracked.
    if (!isEnabled() || touches.empty() || trackedTouch_.lock()) return;
    auto keepAlive = weak_from_this().lock();
    // Only the first touch of the batch is tracked.
    const auto& touch = touches.front();
    trackedTouch_ = touch;
    touchInside_ = true;
    // beginTracking() decides whether continueTracking() and endTracking() follow; highlighting
    // and touchDown happen either way.
    tracking_ = beginTracking(*touch, &event);
    setHighlighted(true);
    ControlEvents ev = ControlEvent::touchDown;
    // A multi-tap touch sends touchDownRepeat together with touchDown.
    if (touch->tapCount > 1) ev |= ControlEvent::touchDownRepeat;
    sendActions(ev, &event);
}

void Control::touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
    auto touch = pick(touches, trackedTouch_);
    if (!touch) return;
    auto keepAlive = weak_from_this().lock();
    const bool wasInside = touchInside_;
    // The inside test uses the slop-expanded bounds, so small drags past the edge still count as
    // inside.
    touchInside_ = isInsideForTracking(touch->locationInView(this));
    // Once continueTracking() returns false, it isn't called again for this touch, and
    // endTracking() is skipped at the end.
    if (tracking_) tracking_ = continueTracking(*touch, &event);
    setHighlighted(touchInside_);
    ControlEvents ev = touchInside_ ? ControlEvent::touchDragInside : ControlEvent::touchDragOutside;
    // Enter and exit are sent only on the move that crosses the boundary, together with the
    // drag-inside or drag-outside event.
    if (touchInside_ && !wasInside) ev |= ControlEvent::touchDragEnter;
    if (!touchInside_ && wasInside) ev |= ControlEvent::touchDragExit;
    sendActions(ev, &event);
}

void Control::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
    auto touch = pick(touches, trackedTouch_);
    if (!touch) return;
    auto keepAlive = weak_from_this().lock();
    // Cleared before the callbacks, so the control can take a new touch even if an action starts
    // one.
    trackedTouch_.reset();
    touchInside_ = isInsideForTracking(touch->locationInView(this));
    const bool wasTracking = tracking_;
    tracking_ = false;
    if (wasTracking) endTracking(touch.get(), &event);
    setHighlighted(false);
    ControlEvents ev = ControlEvent::touchUpOutside;
    if (touchInside_) {
        ev = ControlEvent::touchUpInside;
        // primaryActionTriggered goes with touchUpInside only when the subclass opts in.
        if (sendsPrimaryActionOnTouchUpInside()) ev |= ControlEvent::primaryActionTriggered;
    }
    sendActions(ev, &event);
    // Reset only after sending, so actions can still read isTouchInside() for this release.
    touchInside_ = false;
}

void Control::touchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
    auto touch = pick(touches, trackedTouch_);
    if (!touch) return;
    auto keepAlive = weak_from_this().lock();
    trackedTouch_.reset();
    const bool wasTracking = tracking_;
    tracking_ = false;
    // A cancel always counts as outside; cancelTracking() runs only if tracking was still on.
    touchInside_ = false;
    if (wasTracking) cancelTracking(&event);
    setHighlighted(false);
    sendActions(ControlEvent::touchCancel, &event);
}

}  // namespace ui
