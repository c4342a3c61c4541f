/*
 * Exercises a scroll view whose clock is advanced by hand, so that animations and deceleration
 * move only during dispatch::MainLoop::runFor. Each test starts from a 320x480 view holding
 * content 2000 points tall. A Recorder is attached as the delegate after the frame and content
 * size are set. The tests drive the view through offset and bounds setters, simulated drags, wheel
 * scrolls and animated offsets. They then check offsets, limits, observer callbacks and the exact
 * order of delegate calls that the Recorder turned into names.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/ScrollView.h"
#include "tests/support/TestSupport.h"

namespace {

using gfx::EdgeInsets;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

// Records delegate calls by name; consecutive didScroll calls collapse into one entry.
struct Recorder : ui::ScrollViewDelegate {
    // Delegate call names in order. Repeated didScroll calls are stored once, so a sequence check
    // does not depend on how many frames a motion took.
    std::vector<std::string> events;
    // Counts every didScroll call, including those that events collapses.
    int scrolls = 0;
    Point velocity;
    // The resting offset the view proposed to willEndDragging, captured before replaceTarget can
    // overwrite it.
    Point proposedTarget;
    // When set, it is written into the by-reference target, so the test decides where deceleration
    // ends.
    std::optional<Point> replaceTarget;
    bool willDecelerate = false;
    // Returned from scrollViewShouldScrollToTop; false makes scrollToTop refuse.
    bool allowTop = true;

    void add(const std::string& e) {
        // Only back-to-back repeats collapse. didScroll, didScroll, willEndDragging, didScroll
        // records three names.
        if (e == "didScroll" && !events.empty() && events.back() == e) return;
        events.push_back(e);
    }
    void scrollViewDidScroll(ui::ScrollView&) override {
        ++scrolls;
        add("didScroll");
    }
    void scrollViewWillBeginDragging(ui::ScrollView&) override { add("willBeginDragging"); }
    void scrollViewWillEndDragging(ui::ScrollView&, Point v, Point& target) override {
        add("willEndDragging");
        velocity = v;
        proposedTarget = target;
        if (replaceTarget) target = *replaceTarget;
    }
    void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override {
        add("didEndDragging");
        willDecelerate = decelerate;
    }
    void scrollViewWillBeginDecelerating(ui::ScrollView&) override { add("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { add("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { add("didEndScrollingAnimation"); }
    bool scrollViewShouldScrollToTop(ui::ScrollView&) override { return allowTop; }
    void scrollViewDidScrollToTop(ui::ScrollView&) override { add("didScrollToTop"); }
    void scrollViewDidChangeAdjustedContentInset(ui::ScrollView&) override { add("didChangeAdjustedInset"); }
};

class ScrollViewTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // With a 480-point height and 2000 points of content, the largest vertical offset without
        // insets is 1520.
        sv = std::make_shared<ui::ScrollView>(Rect{0, 0, 320, 480});
        sv->setContentSize({320, 2000});
        rec = std::make_shared<Recorder>();
        sv->setDelegate(rec);
    }
    std::shared_ptr<ui::ScrollView> sv;
    std::shared_ptr<Recorder> rec;
};

TEST_F(ScrollViewTest, ContentOffsetIsTheBoundsOriginAndIsObservedUntilInvalidated) {
    std::vector<std::pair<Point, Point>> seen;
    // The trailing true makes the observer fire once at once with the current offset, which is why
    // one entry exists before any change.
    auto token = sv->observeContentOffset([&](Point o, Point n) { seen.push_back({o, n}); }, true);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].second, (Point{0, 0}));

    sv->setContentOffset({0, 120});
    EXPECT_EQ(sv->bounds().origin, (Point{0, 120}));
    EXPECT_EQ(sv->frame(), (Rect{0, 0, 320, 480}));  // the frame does not move
    // Moving the bounds origin is a scroll. It reaches the observer and the delegate like
    // setContentOffset.
    sv->setBounds({{0, 300}, {320, 480}});
    EXPECT_EQ(sv->contentOffset(), (Point{0, 300}));
    // A new frame keeps the offset.
    sv->setFrame({10, 10, 300, 400});
    EXPECT_EQ(sv->contentOffset(), (Point{0, 300}));
    EXPECT_EQ(sv->bounds().size, (Size{300, 400}));

    // Three entries: the immediate call plus the changes to 120 and 300. setFrame, which kept the
    // origin, adds none.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], (std::pair<Point, Point>{{0, 0}, {0, 120}}));
    EXPECT_EQ(seen[2], (std::pair<Point, Point>{{0, 120}, {0, 300}}));
    // Two delegate scrolls for the two origin changes. The observer's immediate call is not a
    // delegate event.
    EXPECT_EQ(rec->scrolls, 2);

    // Setting the same offset is no change; after invalidation nothing more arrives.
    sv->setContentOffset({0, 300});
    token->invalidate();
    EXPECT_FALSE(token->isValid());
    // Without the invalidated token this change would make a fourth entry.
    sv->setContentOffset({0, 0});
    EXPECT_EQ(seen.size(), 3u);

    // Size observation ends when its token goes away.
    int sizes = 0;
    {
        // The token lives only inside this block. Destroying it at the closing brace ends the
        // observation.
        auto sizeToken = sv->observeContentSize([&](Size, Size n) {
            ++sizes;
            EXPECT_EQ(n, (Size{320, 900}));
        });
        sv->setContentSize({320, 900});
    }
    sv->setContentSize({320, 901});
    EXPECT_EQ(sizes, 1);
}

TEST_F(ScrollViewTest, InsetsBoundTheOffsetsAndTheSafeAreaJoinsUnlessAdjustmentIsNever) {
    // Insets read top, left, bottom, right. Top 10 lets the offset reach -10, and bottom 20 raises
    // the maximum to 2000 + 20 - 480 = 1540.
    sv->setContentInset({10, 0, 20, 0});
    EXPECT_EQ(sv->minimumContentOffset(), (Point{0, -10}));
    EXPECT_EQ(sv->maximumContentOffset(), (Point{0, 2000 + 20 - 480}));

    rec->events.clear();
    sv->setSafeAreaInsetsFromContainer({44, 0, 34, 0});
    // The safe area adds to the content inset: 10 + 44 = 54 at the top and 20 + 34 = 54 at the
    // bottom.
    EXPECT_EQ(sv->adjustedContentInset(), (EdgeInsets{54, 0, 54, 0}));
    EXPECT_EQ(sv->minimumContentOffset(), (Point{0, -54}));
    EXPECT_EQ(rec->events, (std::vector<std::string>{"didChangeAdjustedInset"}));

    sv->setContentInsetAdjustmentBehavior(ui::ContentInsetAdjustmentBehavior::never);
    EXPECT_EQ(sv->adjustedContentInset(), (EdgeInsets{10, 0, 20, 0}));

    // Content shorter than the view: the far limit never falls below the near one.
    sv->setContentSize({320, 100});
    // 100 + 20 - 480 = -360 would lie above the top limit of -10, so the maximum is held at -10.
    EXPECT_EQ(sv->maximumContentOffset(), (Point{0, -10}));
    sv->setScrollIndicatorInsets({1, 2, 3, 4});
    EXPECT_EQ(sv->scrollIndicatorInsets(), (EdgeInsets{1, 2, 3, 4}));
}

TEST_F(ScrollViewTest, FlickDeceleratesToRestWithDelegateCallsInOrder) {
    sv->setContentOffset({0, 0});
    rec->events.clear();
    // The finger moves up 200 points and leaves at 1000 points per second.
    sv->simulateDrag({160, 400}, {160, 200}, {0, -1000});
    EXPECT_EQ(sv->contentOffset(), (Point{0, 200}));
    EXPECT_DOUBLE_EQ(rec->velocity.y, 1.0);  // points per millisecond of offset
    // Projected distance: v * rate / (1 - rate) = 499 points.
    EXPECT_NEAR(rec->proposedTarget.y, 200 + 499, 1e-6);
    EXPECT_TRUE(rec->willDecelerate);
    EXPECT_TRUE(sv->isDecelerating());
    EXPECT_FALSE(sv->isDragging());

    // After 0.1 s the content is partway between the release point and the target.
    dispatch::MainLoop::runFor(0.1);
    const double early = sv->contentOffset().y;
    EXPECT_GT(early, 200);
    EXPECT_LT(early, 699);
    // Ten seconds is long enough for deceleration to finish exactly on the projected target.
    dispatch::MainLoop::runFor(10);
    EXPECT_FALSE(sv->isDecelerating());
    EXPECT_NEAR(sv->contentOffset().y, 699, 1e-9);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"willBeginDragging", "didScroll", "willEndDragging",
                                                      "didEndDragging", "willBeginDecelerating", "didScroll",
                                                      "didEndDecelerating"}));
}

TEST_F(ScrollViewTest, DelegateTargetAndEdgesDecideWhereADragEnds) {
    // The delegate moves the resting place.
    rec->replaceTarget = Point{0, 300};
    // From offset 0 the drag reaches 100 with a fast flick. The delegate's replacement makes 300
    // the resting place.
    sv->simulateDrag({160, 400}, {160, 300}, {0, -2000});
    dispatch::MainLoop::runFor(10);
    EXPECT_NEAR(sv->contentOffset().y, 300, 1e-9);

    // A still release inside the content does not decelerate.
    rec->replaceTarget.reset();
    rec->events.clear();
    // Finger still at release, so willDecelerate is false and the offset stays at 300 + 50.
    sv->simulateDrag({160, 400}, {160, 350}, {0, 0});
    EXPECT_FALSE(rec->willDecelerate);
    EXPECT_EQ(rec->events.back(), "didEndDragging");
    EXPECT_EQ(sv->contentOffset(), (Point{0, 350}));

    // Pulled past the top, the content follows by less than the finger and springs back.
    sv->setContentOffset({0, 0});
    // The finger moves down 200 from offset 0, past the top. Rubber banding moves the content by
    // less than 200.
    sv->simulateDrag({160, 100}, {160, 300}, {0, 0});
    EXPECT_LT(sv->contentOffset().y, 0);
    EXPECT_GT(sv->contentOffset().y, -200);
    // Deceleration is reported even at zero velocity, because the view must spring back to the
    // edge.
    EXPECT_TRUE(rec->willDecelerate);
    dispatch::MainLoop::runFor(5);
    EXPECT_EQ(sv->contentOffset(), (Point{0, 0}));

    // Without bouncing the content stops at the edge.
    sv->setBounces(false);
    sv->simulateDrag({160, 100}, {160, 300}, {0, 0});
    EXPECT_EQ(sv->contentOffset(), (Point{0, 0}));

    // Scrolling disabled: a drag does nothing.
    sv->setScrollEnabled(false);
    rec->events.clear();
    // A disabled view sends no delegate call at all, not even willBeginDragging.
    sv->simulateDrag({160, 400}, {160, 100}, {0, -1000});
    EXPECT_TRUE(rec->events.empty());
    EXPECT_EQ(sv->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollViewTest, PagingSnapsToPages) {
    // Five pages of 320 points side by side. A height equal to the view's leaves only horizontal
    // movement.
    sv->setContentSize({320 * 5, 480});
    sv->setPagingEnabled(true);
    struct Case {
        double startPage;
        double dragBy;    // finger movement to the left, in points
        double fingerVx;  // points per second
        double restingPage;
    };
    // Dragging 100 to the left moves the offset +100. Half a page is 160, so a still drag of 100
    // falls back and one of 200 goes on.
    const Case cases[] = {
        {0, 100, -500, 1},  // a flick moves on a page
        {0, 100, 0, 0},     // a short still drag settles back
        {0, 200, 0, 1},     // past half a page settles on the next
        {2, -100, 500, 1},  // flick backwards
        {4, 100, -500, 4},  // no page after the last
        {0, -100, 500, 0},  // none before the first
    };
    for (const auto& c : cases) {
        // Each case starts exactly on its page, since the previous case settled during its
        // runFor(5).
        sv->setContentOffset({c.startPage * 320, 0});
        sv->simulateDrag({300, 200}, {300 - c.dragBy, 200}, {c.fingerVx, 0});
        dispatch::MainLoop::runFor(5);
        EXPECT_EQ(sv->contentOffset(), (Point{c.restingPage * 320, 0}))
            << "from page " << c.startPage << " by " << c.dragBy << " at " << c.fingerVx;
    }
}

TEST_F(ScrollViewTest, AnimatedOffsetRunsOnTheClockAndScrollToTopAsksTheDelegate) {
    sv->setContentOffset({0, 0});
    rec->events.clear();
    // Animated: the offset is unchanged until the clock runs.
    sv->setContentOffset({0, 600}, true);
    EXPECT_EQ(sv->contentOffset(), (Point{0, 0}));
    EXPECT_TRUE(sv->isScrollAnimating());
    dispatch::MainLoop::runFor(0.15);
    EXPECT_GT(sv->contentOffset().y, 0);
    EXPECT_LT(sv->contentOffset().y, 600);
    // Mid-way at 0.15 s and finished by 0.35 s, so the animation lasts between those times.
    dispatch::MainLoop::runFor(0.2);
    EXPECT_EQ(sv->contentOffset(), (Point{0, 600}));
    // Only the collapsed didScroll and the end of the animation are reported. No drag or
    // deceleration events occur.
    EXPECT_EQ(rec->events, (std::vector<std::string>{"didScroll", "didEndScrollingAnimation"}));

    // A drag stops a running animation where it is.
    sv->setContentOffset({0, 0}, true);
    dispatch::MainLoop::runFor(0.1);
    // beginDrag freezes the animated offset, and the next 0.5 s moves nothing.
    sv->beginDrag({0, 0});
    const Point stopped = sv->contentOffset();
    dispatch::MainLoop::runFor(0.5);
    EXPECT_EQ(sv->contentOffset(), stopped);
    sv->endDrag({0, 0});

    rec->allowTop = false;
    // The delegate's refusal makes scrollToTop return false.
    EXPECT_FALSE(sv->scrollToTop());
    rec->allowTop = true;
    rec->events.clear();
    EXPECT_TRUE(sv->scrollToTop());
    dispatch::MainLoop::runFor(0.5);
    EXPECT_EQ(sv->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(rec->events.back(), "didScrollToTop");
}

TEST_F(ScrollViewTest, StoredSettings) {
    sv->setDecelerationRate(ui::DecelerationRate::fast);
    // The fast rate is stored as 0.99.
    EXPECT_EQ(sv->decelerationRate(), 0.99);
    sv->setMinimumZoomScale(1);
    sv->setMaximumZoomScale(15);
    // 20 is above the maximum of 15, so the zoom scale is clamped to 15.
    sv->setZoomScale(20);
    EXPECT_EQ(sv->zoomScale(), 15);
    sv->setKeyboardDismissMode(ui::KeyboardDismissMode::onDrag);
    EXPECT_EQ(sv->keyboardDismissMode(), ui::KeyboardDismissMode::onDrag);
    sv->setDelaysContentTouches(false);
    sv->setCanCancelContentTouches(false);
    EXPECT_FALSE(sv->delaysContentTouches());
    EXPECT_FALSE(sv->canCancelContentTouches());
    sv->flashScrollIndicators();
    EXPECT_EQ(sv->scrollIndicatorFlashCount(), 1);
    // A wheel scroll stays inside the content.
    sv->scrollByWheel(0, 5000);
    EXPECT_EQ(sv->contentOffset(), sv->maximumContentOffset());
}

}  // namespace
