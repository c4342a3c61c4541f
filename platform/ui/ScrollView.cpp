/*
 * Scrolls content by moving the view's bounds origin, which serves as the content offset, within a
 * range set by the content size and the adjusted insets. All state lives in a private ScrollImpl.
 * setBounds is the one place that notifies: it refreshes the adjusted inset when the size changes,
 * and when the origin changes it lays out and calls the offset hook, the observers and the
 * delegate. Drags move the offset directly, and on release a target is projected. Animations and
 * decelerations then step towards that target on main-queue frame callbacks tagged with a
 * generation number, so stopping or restarting drops stale frames.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr double kFrameInterval = 1.0 / 60.0;
// Length in seconds of an animated offset change, including scroll-to-top.
constexpr double kAnimationDuration = 0.3;
// Deceleration ends once the content is this close to its resting offset.
constexpr double kRestDistance = 0.5;
// The rubber band's stiffness: how much of a pull beyond the edge the content follows.
constexpr double kRubberBand = 0.55;

double rubber(double overshoot, double dimension) {
    if (dimension <= 0) return overshoot / 2;
    const double sign = overshoot < 0 ? -1 : 1;
    const double x = std::abs(overshoot);
    return sign * (1 - 1 / (x * kRubberBand / dimension + 1)) * dimension;
}

}  // namespace

struct ScrollView::ScrollImpl {
    Size contentSize;
    EdgeInsets contentInset;
    EdgeInsets adjustedInset;
    EdgeInsets indicatorInsets;
    ContentInsetAdjustmentBehavior adjustment = ContentInsetAdjustmentBehavior::automatic;
    bool scrollEnabled = true;
    bool pagingEnabled = false;
    bool bounces = true;
    bool alwaysBounceVertical = false;
    bool alwaysBounceHorizontal = false;
    double decelerationRate = DecelerationRate::normal;
    bool delaysContentTouches = true;
    bool canCancelContentTouches = true;
    KeyboardDismissMode keyboardDismissMode = KeyboardDismissMode::none;
    bool scrollsToTop = true;
    bool showsVertical = true;
    bool showsHorizontal = true;
    // Counts flashScrollIndicators calls; nothing else reads it here.
    int flashCount = 0;
    CGFloat zoomScale = 1, minZoom = 1, maxZoom = 1;
    std::weak_ptr<ScrollViewDelegate> delegate;

    // Drag.
    bool tracking = false;
    bool dragging = false;
    Point dragStartLocation;
    Point dragStartOffset;

    // Motion: an animated offset change or a deceleration, stepped per frame.
    enum class Motion { none, animation, deceleration };
    Motion motion = Motion::none;
    // Marks the running animation as a scroll-to-top, so finishMotion reports didScrollToTop
    // instead of the end of a scrolling animation.
    bool toTop = false;
    Point motionStart;
    Point motionTarget;
    double motionStartTime = 0;
    double motionRate = DecelerationRate::normal;
    // Bumped on every start and stop of motion; a frame callback carrying an older value does
    // nothing.
    std::uint64_t generation = 0;
    // Set around offset changes made by motion or drags, so setContentOffset does not treat them
    // as programmatic and cancel the motion.
    bool internalMove = false;

    // Each observer fills only one of the two handlers; the other stays null.
    struct Observer {
        std::uint64_t id;
        std::function<void(Point, Point)> offset;
        std::function<void(Size, Size)> size;
    };
    std::vector<Observer> observers;
    std::uint64_t nextObserverId = 1;
};

// ---- Observation ----

ScrollView::Observation::~Observation() { invalidate(); }

void ScrollView::Observation::invalidate() {
    // After the reset the view pointer is expired, so a second invalidate, including the one in
    // the destructor, does nothing.
    if (auto v = view_.lock()) v->removeObservation(id_);
    view_.reset();
}

bool ScrollView::Observation::isValid() const { return !view_.expired(); }

// ---- ScrollView ----

ScrollView::ScrollView() : View(), s_(std::make_unique<ScrollImpl>()) {}

ScrollView::ScrollView(const Rect& frame) : View(frame), s_(std::make_unique<ScrollImpl>()) {}

ScrollView::~ScrollView() = default;

std::shared_ptr<ScrollView> ScrollView::selfScrollPtr() const {
    // Empty when the view is not owned by a shared_ptr.
    return std::static_pointer_cast<ScrollView>(std::const_pointer_cast<Responder>(weak_from_this().lock()));
}

Point ScrollView::contentOffset() const { return bounds().origin; }

void ScrollView::setContentOffset(const Point& offset) {
    if (!s_->internalMove && s_->motion != ScrollImpl::Motion::none) {
        // A programmatic offset ends any running animation or deceleration where it is.
        s_->motion = ScrollImpl::Motion::none;
        ++s_->generation;
    }
    Rect b = bounds();
    // An unchanged offset returns before any notification.
    if (b.origin == offset) return;
    b.origin = offset;
    setBounds(b);
}

void ScrollView::setContentOffset(const Point& offset, bool animated) {
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    // If a motion is running, an animated call to the current offset still restarts it towards
    // that offset.
    if (offset == contentOffset() && s_->motion == ScrollImpl::Motion::none) return;  // nothing to animate
    s_->toTop = false;
    startMotion(offset, s_->decelerationRate, false);
}

Size ScrollView::contentSize() const { return s_->contentSize; }

void ScrollView::setContentSize(const Size& size) {
    // Observers hear only real changes, with the old and new size.
    if (s_->contentSize == size) return;
    const Size old = s_->contentSize;
    s_->contentSize = size;
    notifySize(old);
}

EdgeInsets ScrollView::contentInset() const { return s_->contentInset; }

void ScrollView::setContentInset(const EdgeInsets& insets) {
    if (s_->contentInset == insets) return;
    s_->contentInset = insets;
    refreshAdjustedInset();
}

EdgeInsets ScrollView::adjustedContentInset() const { return computeAdjustedInset(); }

ContentInsetAdjustmentBehavior ScrollView::contentInsetAdjustmentBehavior() const { return s_->adjustment; }

void ScrollView::setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior b) {
    if (s_->adjustment == b) return;
    s_->adjustment = b;
    refreshAdjustedInset();
}

void ScrollView::adjustedContentInsetDidChange() {
    if (auto d = delegate()) d->scrollViewDidChangeAdjustedContentInset(*this);
}

EdgeInsets ScrollView::computeAdjustedInset() const {
    EdgeInsets r = s_->contentInset;
    // Example: a top contentInset of 10 with a 44-point safe top gives 54 under automatic and
    // stays 10 under never.
    if (s_->adjustment == ContentInsetAdjustmentBehavior::never) return r;
    const EdgeInsets safe = safeAreaInsets();
    bool vertical = true, horizontal = true;
    // canScrollX and canScrollY look only at the raw contentInset, so this computation does not
    // depend on its own result.
    if (s_->adjustment == ContentInsetAdjustmentBehavior::scrollableAxes) {
        vertical = canScrollY();
        horizontal = canScrollX();
    }
    if (vertical) {
        r.top += safe.top;
        r.bottom += safe.bottom;
    }
    if (horizontal) {
        r.left += safe.left;
        r.right += safe.right;
    }
    return r;
}

void ScrollView::refreshAdjustedInset() {
    const EdgeInsets now = computeAdjustedInset();
    // The last value is cached so the delegate hears only changes.
    if (now == s_->adjustedInset) return;
    s_->adjustedInset = now;
    adjustedContentInsetDidChange();
}

void ScrollView::safeAreaInsetsDidChange() {
    View::safeAreaInsetsDidChange();
    refreshAdjustedInset();
}

EdgeInsets ScrollView::scrollIndicatorInsets() const { return s_->indicatorInsets; }
void ScrollView::setScrollIndicatorInsets(const EdgeInsets& insets) { s_->indicatorInsets = insets; }

Point ScrollView::minimumContentOffset() const {
    const EdgeInsets in = adjustedContentInset();
    // Insets let the offset go negative: a 54-point top inset allows y down to -54.
    return {-in.left, -in.top};
}

Point ScrollView::maximumContentOffset() const {
    const EdgeInsets in = adjustedContentInset();
    const Point lo = minimumContentOffset();
    const Size b = bounds().size;
    // Example: content 1000 tall, bottom inset 0 and bounds 600 tall allow y up to 400; content
    // shorter than the bounds makes the maximum equal the minimum.
    return {std::max(lo.x, s_->contentSize.width + in.right - b.width),
            std::max(lo.y, s_->contentSize.height + in.bottom - b.height)};
}

Point ScrollView::clampedOffset(const Point& p) const {
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

Point ScrollView::rubberBanded(const Point& p) const {
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    const Size b = bounds().size;
    // Inside the range the value passes through; past an edge only the overshoot is rubber-banded.
    auto band = [](double v, double min, double max, double dim) {
        if (v < min) return min + rubber(v - min, dim);
        if (v > max) return max + rubber(v - max, dim);
        return v;
    };
    return {band(p.x, lo.x, hi.x, b.width), band(p.y, lo.y, hi.y, b.height)};
}

bool ScrollView::canScrollX() const {
    const EdgeInsets in = s_->contentInset;
    // alwaysBounceHorizontal makes the axis scrollable even when the content fits.
    return s_->alwaysBounceHorizontal || s_->contentSize.width + in.left + in.right > bounds().size.width;
}

bool ScrollView::canScrollY() const {
    const EdgeInsets in = s_->contentInset;
    return s_->alwaysBounceVertical || s_->contentSize.height + in.top + in.bottom > bounds().size.height;
}

// ---- Flags ----

bool ScrollView::isScrollEnabled() const { return s_->scrollEnabled; }
void ScrollView::setScrollEnabled(bool on) { s_->scrollEnabled = on; }
bool ScrollView::isPagingEnabled() const { return s_->pagingEnabled; }
void ScrollView::setPagingEnabled(bool on) { s_->pagingEnabled = on; }
bool ScrollView::bounces() const { return s_->bounces; }
void ScrollView::setBounces(bool on) { s_->bounces = on; }
bool ScrollView::alwaysBounceVertical() const { return s_->alwaysBounceVertical; }
void ScrollView::setAlwaysBounceVertical(bool on) { s_->alwaysBounceVertical = on; }
bool ScrollView::alwaysBounceHorizontal() const { return s_->alwaysBounceHorizontal; }
void ScrollView::setAlwaysBounceHorizontal(bool on) { s_->alwaysBounceHorizontal = on; }
double ScrollView::decelerationRate() const { return s_->decelerationRate; }
// Kept below 1, because endDrag divides by 1 - rate and deceleration decays by powers of the rate.
void ScrollView::setDecelerationRate(double rate) { s_->decelerationRate = std::clamp(rate, 0.0, 0.9999); }
bool ScrollView::delaysContentTouches() const { return s_->delaysContentTouches; }
void ScrollView::setDelaysContentTouches(bool on) { s_->delaysContentTouches = on; }
bool ScrollView::canCancelContentTouches() const { return s_->canCancelContentTouches; }
void ScrollView::setCanCancelContentTouches(bool on) { s_->canCancelContentTouches = on; }
KeyboardDismissMode ScrollView::keyboardDismissMode() const { return s_->keyboardDismissMode; }
void ScrollView::setKeyboardDismissMode(KeyboardDismissMode m) { s_->keyboardDismissMode = m; }
bool ScrollView::scrollsToTop() const { return s_->scrollsToTop; }
void ScrollView::setScrollsToTop(bool on) { s_->scrollsToTop = on; }
bool ScrollView::showsVerticalScrollIndicator() const { return s_->showsVertical; }
void ScrollView::setShowsVerticalScrollIndicator(bool on) { s_->showsVertical = on; }
bool ScrollView::showsHorizontalScrollIndicator() const { return s_->showsHorizontal; }
void ScrollView::setShowsHorizontalScrollIndicator(bool on) { s_->showsHorizontal = on; }
void ScrollView::flashScrollIndicators() { ++s_->flashCount; }
int ScrollView::scrollIndicatorFlashCount() const { return s_->flashCount; }

CGFloat ScrollView::zoomScale() const { return s_->zoomScale; }
void ScrollView::setZoomScale(CGFloat scale) { s_->zoomScale = std::clamp(scale, s_->minZoom, s_->maxZoom); }
CGFloat ScrollView::minimumZoomScale() const { return s_->minZoom; }
// Raising the minimum above the maximum drags the maximum up with it; the current scale is then
// clamped into the new range.
void ScrollView::setMinimumZoomScale(CGFloat s) {
    s_->minZoom = s;
    if (s_->maxZoom < s) s_->maxZoom = s;
    s_->zoomScale = std::clamp(s_->zoomScale, s_->minZoom, s_->maxZoom);
}
CGFloat ScrollView::maximumZoomScale() const { return s_->maxZoom; }
// Lowering the maximum below the minimum drags the minimum down with it.
void ScrollView::setMaximumZoomScale(CGFloat s) {
    s_->maxZoom = s;
    if (s_->minZoom > s) s_->minZoom = s;
    s_->zoomScale = std::clamp(s_->zoomScale, s_->minZoom, s_->maxZoom);
}

bool ScrollView::isTracking() const { return s_->tracking; }
bool ScrollView::isDragging() const { return s_->dragging; }
bool ScrollView::isDecelerating() const { return s_->motion == ScrollImpl::Motion::deceleration; }
bool ScrollView::isScrollAnimating() const { return s_->motion == ScrollImpl::Motion::animation; }

std::shared_ptr<ScrollViewDelegate> ScrollView::delegate() const { return s_->delegate.lock(); }
void ScrollView::setDelegate(const std::weak_ptr<ScrollViewDelegate>& delegate) { s_->delegate = delegate; }

// ---- Observation ----

std::unique_ptr<ScrollView::Observation> ScrollView::observeContentOffset(
    std::function<void(Point, Point)> handler, bool initial) {
    // Ids start at 1 and only grow, so a removed id is never reused.
    const std::uint64_t id = s_->nextObserverId++;
    s_->observers.push_back({id, handler, nullptr});
    // An initial call passes the current value as both old and new.
    if (initial && handler) handler(contentOffset(), contentOffset());
    // The Observation holds the view weakly; destroying it removes this handler.
    return std::unique_ptr<Observation>(new Observation(selfScrollPtr(), id));
}

std::unique_ptr<ScrollView::Observation> ScrollView::observeContentSize(std::function<void(Size, Size)> handler,
                                                                        bool initial) {
    const std::uint64_t id = s_->nextObserverId++;
    s_->observers.push_back({id, nullptr, handler});
    if (initial && handler) handler(contentSize(), contentSize());
    return std::unique_ptr<Observation>(new Observation(selfScrollPtr(), id));
}

void ScrollView::removeObservation(std::uint64_t id) {
    auto& obs = s_->observers;
    obs.erase(std::remove_if(obs.begin(), obs.end(), [id](const ScrollImpl::Observer& o) { return o.id == id; }),
              obs.end());
}

void ScrollView::notifyOffset(const Point& old) {
    const Point now = contentOffset();
    // A copy: handlers may end their own or other observations.
    const auto observers = s_->observers;
    for (const auto& o : observers) {
        // An observer removed by an earlier handler in the same pass is skipped.
        const bool alive = std::any_of(s_->observers.begin(), s_->observers.end(),
                                       [&](const ScrollImpl::Observer& x) { return x.id == o.id; });
        if (alive && o.offset) o.offset(old, now);
    }
}

void ScrollView::notifySize(const Size& old) {
    const Size now = contentSize();
    const auto observers = s_->observers;
    for (const auto& o : observers) {
        const bool alive = std::any_of(s_->observers.begin(), s_->observers.end(),
                                       [&](const ScrollImpl::Observer& x) { return x.id == o.id; });
        if (alive && o.size) o.size(old, now);
    }
}

// ---- Geometry ----

void ScrollView::setBounds(const Rect& b) {
    // Order on an origin change: layout is requested, then the offset hook runs, then observers,
    // then the delegate's didScroll.
    const Rect old = bounds();
    View::setBounds(b);
    const Rect now = bounds();
    if (now.size != old.size) refreshAdjustedInset();
    if (now.origin != old.origin) {
        setNeedsLayout();
        contentOffsetDidChange(old.origin);
        notifyOffset(old.origin);
        if (auto d = delegate()) d->scrollViewDidScroll(*this);
    }
}

void ScrollView::setFrame(const Rect& frame) {
    // A new frame keeps the content offset, as the bounds origin is the offset.
    const Point offset = contentOffset();
    // View::setBounds is used directly when restoring the offset, so no scroll notifications fire
    // for it.
    View::setFrame(frame);
    Rect b = bounds();
    if (b.origin != offset) {
        b.origin = offset;
        View::setBounds(b);
    }
    // The frame may have changed the bounds size, which changes what the adjusted inset covers.
    refreshAdjustedInset();
}

// ---- Motion ----

void ScrollView::startMotion(const Point& target, double rate, bool decelerating) {
    // The start offset and clock time are recorded for frameTick to interpolate from; bumping the
    // generation invalidates frames of any earlier motion.
    s_->motion = decelerating ? ScrollImpl::Motion::deceleration : ScrollImpl::Motion::animation;
    s_->motionStart = contentOffset();
    s_->motionTarget = target;
    s_->motionRate = rate;
    s_->motionStartTime = dispatch::Clock::monotonic();
    ++s_->generation;
    scheduleFrame();
}

void ScrollView::scheduleFrame() {
    // The callback holds the view weakly, so a pending frame does not keep it alive.
    std::weak_ptr<ScrollView> weak = selfScrollPtr();
    const std::uint64_t gen = s_->generation;
    dispatch::Queue::main()->asyncAfter(kFrameInterval, [weak, gen] {
        if (auto self = weak.lock()) self->frameTick(gen);
    });
}

void ScrollView::frameTick(std::uint64_t generation) {
    // Ticks from a stopped or replaced motion are ignored.
    if (generation != s_->generation || s_->motion == ScrollImpl::Motion::none) return;
    const double elapsed = dispatch::Clock::monotonic() - s_->motionStartTime;
    const Point a = s_->motionStart, t = s_->motionTarget;
    Point next;
    bool done = false;
    if (s_->motion == ScrollImpl::Motion::animation) {
        const double f = std::clamp(elapsed / kAnimationDuration, 0.0, 1.0);
        // Cubic ease-out: halfway through (f = 0.5) the offset has covered 87.5% of the distance.
        const double e = 1 - std::pow(1 - f, 3);  // ease out
        next = {a.x + (t.x - a.x) * e, a.y + (t.y - a.y) * e};
        done = f >= 1;
    } else {
        // Exponential decay: the remaining distance shrinks by the rate every millisecond.
        const double remaining = std::pow(s_->motionRate, elapsed * 1000);
        next = {t.x + (a.x - t.x) * remaining, t.y + (a.y - t.y) * remaining};
        done = std::abs(next.x - t.x) < kRestDistance && std::abs(next.y - t.y) < kRestDistance;
    }
    // The last step lands exactly on the target rather than on the interpolated point.
    if (done) next = t;
    s_->internalMove = true;
    setContentOffset(next);
    s_->internalMove = false;
    if (generation != s_->generation) return;  // a delegate call stopped or restarted the motion
    if (done)
        finishMotion();
    else
        scheduleFrame();
}

void ScrollView::finishMotion() {
    const auto kind = s_->motion;
    // Motion is cleared before the delegate is called, so the delegate may start a new motion.
    s_->motion = ScrollImpl::Motion::none;
    ++s_->generation;
    auto d = delegate();
    if (!d) return;
    if (kind == ScrollImpl::Motion::deceleration) {
        d->scrollViewDidEndDecelerating(*this);
    } else if (s_->toTop) {
        s_->toTop = false;
        d->scrollViewDidScrollToTop(*this);
    } else {
        d->scrollViewDidEndScrollingAnimation(*this);
    }
}

void ScrollView::stopScrolling() {
    // Stops where the content is, with no delegate callback.
    s_->motion = ScrollImpl::Motion::none;
    ++s_->generation;
}

// ---- Input ----

void ScrollView::beginDrag(const Point& location) {
    // Tracking starts here; dragging starts only on the first move.
    if (!s_->scrollEnabled) return;
    stopScrolling();
    s_->tracking = true;
    s_->dragging = false;
    s_->dragStartLocation = location;
    s_->dragStartOffset = contentOffset();
}

void ScrollView::dragMoved(const Point& location) {
    if (!s_->tracking) return;
    if (!s_->dragging) {
        s_->dragging = true;
        // The first move ends editing in the window by force when a dismiss mode other than none
        // is set.
        if (s_->keyboardDismissMode != KeyboardDismissMode::none) {
            if (auto w = window()) w->endEditing(true);
        }
        if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
        // If the delegate ended tracking during willBeginDragging, this move is dropped.
        if (!s_->tracking) return;
    }
    // The offset moves against the finger: a finger moving down 30 points lowers y by 30. Axes
    // that cannot scroll keep their start offset.
    Point raw = s_->dragStartOffset;
    if (canScrollX()) raw.x -= location.x - s_->dragStartLocation.x;
    if (canScrollY()) raw.y -= location.y - s_->dragStartLocation.y;
    const Point next = s_->bounces ? rubberBanded(raw) : clampedOffset(raw);
    s_->internalMove = true;
    setContentOffset(next);
    s_->internalMove = false;
}

void ScrollView::endDrag(const Point& fingerVelocity) {
    if (!s_->tracking) return;
    s_->tracking = false;
    if (!s_->dragging) return;
    // Finger velocity in points per second becomes offset velocity in points per millisecond, with
    // the sign reversed: a finger at -2000 gives 2.
    Point velocity{canScrollX() ? -fingerVelocity.x / 1000 : 0, canScrollY() ? -fingerVelocity.y / 1000 : 0};
    const Point current = contentOffset();
    const double rate = s_->pagingEnabled ? DecelerationRate::fast : s_->decelerationRate;
    Point target;
    if (s_->pagingEnabled) {
        const Size page = bounds().size;
        // A release with velocity goes on to the next page in its direction; a still
        // release settles on the nearest page.
        auto snap = [](double pos, double v, double pageLen, double contentLen) {
            if (pageLen <= 0) return pos;
            const double p = pos / pageLen;
            double n;
            if (v > 0)
                n = std::floor(p + 1e-9) + 1;
            else if (v < 0)
                n = std::ceil(p - 1e-9) - 1;
            else
                n = std::round(p);
            // Example: page 600, position 650: moving forward gives page 2 (1200), moving back
            // gives page 1 (600), and a still release gives page 1; content 1500 tall caps pages
            // at 2. The 1e-9 keeps an exact page position from counting as the page before.
            const double lastPage = std::max(0.0, std::ceil(contentLen / pageLen - 1e-9) - 1);
            return std::clamp(n, 0.0, lastPage) * pageLen;
        };
        target = {snap(current.x, velocity.x, page.width, s_->contentSize.width),
                  snap(current.y, velocity.y, page.height, s_->contentSize.height)};
        target = clampedOffset(target);
    } else {
        // The projection sums the per-millisecond decay, v * (r + r^2 + ...): with rate 0.99 and
        // velocity 2 the target lies 198 points ahead before clamping.
        const double factor = rate / (1 - rate);
        target = clampedOffset({current.x + velocity.x * factor, current.y + velocity.y * factor});
    }
    if (auto d = delegate()) {
        Point proposed = target;
        d->scrollViewWillEndDragging(*this, velocity, proposed);
        // While paging, the delegate's proposed target is ignored.
        if (!s_->pagingEnabled) target = clampedOffset(proposed);
    }
    // Dragging is cleared before didEndDragging, so the delegate sees the drag as over.
    s_->dragging = false;
    const bool willDecelerate =
        std::abs(target.x - current.x) >= kRestDistance || std::abs(target.y - current.y) >= kRestDistance;
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, willDecelerate);
    // A target within 0.5 points is set directly, with no decelerate callbacks.
    if (!willDecelerate) {
        if (target != current) {
            s_->internalMove = true;
            setContentOffset(target);
            s_->internalMove = false;
        }
        return;
    }
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    // Paging decelerates at the fast rate chosen above.
    startMotion(target, rate, true);
}

void ScrollView::simulateDrag(const Point& from, const Point& to, const Point& fingerVelocity) {
    beginDrag(from);
    // Two moves: the first crosses the start threshold, the second lands on `to`.
    dragMoved({(from.x + to.x) / 2, (from.y + to.y) / 2});
    dragMoved(to);
    endDrag(fingerVelocity);
}

void ScrollView::scrollByWheel(CGFloat dx, CGFloat dy) {
    if (!s_->scrollEnabled) return;
    stopScrolling();
    const Point o = contentOffset();
    // Wheel scrolling clamps without rubber-banding and is a programmatic move; any running motion
    // has already been stopped.
    const Point next = clampedOffset({o.x + (canScrollX() ? dx : 0), o.y + (canScrollY() ? dy : 0)});
    setContentOffset(next);
}

bool ScrollView::scrollToTop() {
    if (!s_->scrollsToTop) return false;
    if (auto d = delegate(); d && !d->scrollViewShouldScrollToTop(*this)) return false;
    // Only y moves, to the top of the inset-adjusted range.
    const Point target{contentOffset().x, minimumContentOffset().y};
    startMotion(target, s_->decelerationRate, false);
    // Set after startMotion, which leaves toTop untouched, and before the first frame runs
    // asynchronously.
    s_->toTop = true;
    return true;
}

}  // namespace ui
