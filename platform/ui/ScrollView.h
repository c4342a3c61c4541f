// A view whose bounds origin is the offset into a larger content area. Dragging (fed by the
// host's pan of the content, or by simulateDrag in tests), deceleration, bouncing back and
// animated offset changes all run on the main loop against dispatch::Clock, one step per
// display frame (1/60 s), so a test drives them with MainLoop::runFor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class ScrollView;

enum class ContentInsetAdjustmentBehavior { automatic, scrollableAxes, never, always };
enum class KeyboardDismissMode { none, onDrag, interactive };

// Deceleration rates: the fraction of velocity kept per millisecond.
struct DecelerationRate {
    static constexpr double normal = 0.998;
    static constexpr double fast = 0.99;
};

// Every call is optional (the defaults do nothing; shouldScrollToTop allows).
// Velocities are in points per millisecond of content-offset movement (positive when the
// offset grows), as the platform reports them.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewWillEndDragging(ScrollView&, Point velocity, Point& targetContentOffset) {
        (void)velocity;
        (void)targetContentOffset;
    }
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) { (void)willDecelerate; }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView&) {}
    virtual void scrollViewDidChangeAdjustedContentInset(ScrollView&) {}
};

class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    // An observation of the content offset or size; it ends when invalidated or destroyed.
    class Observation {
    public:
        ~Observation();
        Observation(const Observation&) = delete;
        Observation& operator=(const Observation&) = delete;
        void invalidate();
        bool isValid() const;

    private:
        friend class ScrollView;
        Observation(std::weak_ptr<ScrollView> view, std::uint64_t id) : view_(std::move(view)), id_(id) {}
        std::weak_ptr<ScrollView> view_;
        std::uint64_t id_;
    };

    // ---- Offset, size, insets ----
    // The content offset is the bounds origin.
    Point contentOffset() const;
    void setContentOffset(const Point& offset);
    // Animated: moves over 0.3 s of clock time, calling didScroll each frame, then
    // scrollViewDidEndScrollingAnimation. A later offset change or drag stops it.
    void setContentOffset(const Point& offset, bool animated);
    Size contentSize() const;
    virtual void setContentSize(const Size& size);
    EdgeInsets contentInset() const;
    void setContentInset(const EdgeInsets& insets);
    // The content inset plus the safe area the adjustment behaviour adds.
    EdgeInsets adjustedContentInset() const;
    ContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior() const;
    void setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior b);
    virtual void adjustedContentInsetDidChange();
    EdgeInsets scrollIndicatorInsets() const;
    void setScrollIndicatorInsets(const EdgeInsets& insets);
    // The offsets the content may rest at: from (-left, -top) to the content's far edge
    // (never below the minimum), with the adjusted insets.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    // ---- Behaviour flags ----
    bool isScrollEnabled() const;
    void setScrollEnabled(bool on);
    bool isPagingEnabled() const;
    void setPagingEnabled(bool on);
    bool bounces() const;
    void setBounces(bool on);
    bool alwaysBounceVertical() const;
    void setAlwaysBounceVertical(bool on);
    bool alwaysBounceHorizontal() const;
    void setAlwaysBounceHorizontal(bool on);
    double decelerationRate() const;
    void setDecelerationRate(double rate);
    bool delaysContentTouches() const;
    void setDelaysContentTouches(bool on);
    bool canCancelContentTouches() const;
    void setCanCancelContentTouches(bool on);
    KeyboardDismissMode keyboardDismissMode() const;
    void setKeyboardDismissMode(KeyboardDismissMode m);
    bool scrollsToTop() const;
    void setScrollsToTop(bool on);
    bool showsVerticalScrollIndicator() const;
    void setShowsVerticalScrollIndicator(bool on);
    bool showsHorizontalScrollIndicator() const;
    void setShowsHorizontalScrollIndicator(bool on);
    void flashScrollIndicators();
    int scrollIndicatorFlashCount() const;

    // ---- Zoom (stored) ----
    CGFloat zoomScale() const;
    void setZoomScale(CGFloat scale);  // clamped to [minimum, maximum]
    CGFloat minimumZoomScale() const;
    void setMinimumZoomScale(CGFloat s);
    CGFloat maximumZoomScale() const;
    void setMaximumZoomScale(CGFloat s);

    // ---- State ----
    bool isTracking() const;      // a touch is down on the content
    bool isDragging() const;      // the content follows a drag
    bool isDecelerating() const;  // moving on after a drag was released
    bool isScrollAnimating() const;

    std::shared_ptr<ScrollViewDelegate> delegate() const;
    void setDelegate(const std::weak_ptr<ScrollViewDelegate>& delegate);

    // ---- Observation ----
    // `initial`: the handler runs at once with the current value as both old and new.
    std::unique_ptr<Observation> observeContentOffset(std::function<void(Point oldValue, Point newValue)> handler,
                                                      bool initial = false);
    std::unique_ptr<Observation> observeContentSize(std::function<void(Size oldValue, Size newValue)> handler,
                                                    bool initial = false);

    // ---- Input from the host ----
    // A pan of the content: locations are in this view's superview-independent window space
    // (any fixed frame works: only their differences move the content). The velocity given
    // to endDrag is the finger's, in points per second (negative y: moving up).
    void beginDrag(const Point& location);
    void dragMoved(const Point& location);
    void endDrag(const Point& fingerVelocity);
    // A drag from `from` to `to` released with the finger velocity (points per second).
    void simulateDrag(const Point& from, const Point& to, const Point& fingerVelocity);
    // A wheel or trackpad scroll: moves the offset by the delta, kept within the content.
    void scrollByWheel(CGFloat dx, CGFloat dy);
    // The host's "scroll to top" (a click on the title area): asks the delegate first.
    bool scrollToTop();
    // Stops any animation or deceleration where it is.
    void stopScrolling();

    // ---- View ----
    void setBounds(const Rect& bounds) override;
    void setFrame(const Rect& frame) override;
    void safeAreaInsetsDidChange() override;

protected:
    // Called after every change of the content offset (before the delegate hears of it).
    virtual void contentOffsetDidChange(const Point& oldOffset) { (void)oldOffset; }
    std::shared_ptr<ScrollView> selfScrollPtr() const;

private:
    struct ScrollImpl;
    std::unique_ptr<ScrollImpl> s_;

    void removeObservation(std::uint64_t id);
    void notifyOffset(const Point& old);
    void notifySize(const Size& old);
    Point clampedOffset(const Point& p) const;
    Point rubberBanded(const Point& p) const;
    bool canScrollX() const;
    bool canScrollY() const;
    void startMotion(const Point& target, double rate, bool decelerating);
    void scheduleFrame();
    void frameTick(std::uint64_t generation);
    void finishMotion();
    EdgeInsets computeAdjustedInset() const;
    void refreshAdjustedInset();
};

}  // namespace ui
