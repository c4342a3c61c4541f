// Gesture recognisers and touch delivery, driven by pointer events and the manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventDispatch.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

using namespace ui;
using dispatch::MainLoop;

namespace {

// A view that writes down the touch calls it receives.
class TouchLogView : public View {
public:
    using View::View;
    // Touch callbacks in arrival order, so tests can check which phases reached the view and
    // whether a cancel came in place of an end.
    std::vector<std::string> log;
    void touchesBegan(const std::vector<std::shared_ptr<Touch>>&, const Event&) override { log.push_back("began"); }
    void touchesMoved(const std::vector<std::shared_ptr<Touch>>&, const Event&) override { log.push_back("moved"); }
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>&, const Event&) override { log.push_back("ended"); }
    void touchesCancelled(const std::vector<std::shared_ptr<Touch>>&, const Event&) override {
        log.push_back("cancelled");
    }
};

// Each flag is returned unchanged for every question of its kind, so a test can switch one
// decision at a time; the defaults let a recogniser begin and receive touches but not recognise
// alongside another.
class Delegate : public GestureRecognizerDelegate {
public:
    bool begin = true;
    bool receive = true;
    bool together = false;
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
    bool shouldReceiveTouch(GestureRecognizer&, const Touch&) override { return receive; }
    bool shouldRecognizeSimultaneouslyWith(GestureRecognizer&, GestureRecognizer&) override { return together; }
};

// Records the state at every target call.
struct StateLog {
    std::vector<GestureState> states;
    GestureRecognizer::Action action() {
        // The closure captures this, so the StateLog must outlive every recogniser holding the
        // action.
        return [this](GestureRecognizer& g) { states.push_back(g.state()); };
    }
};

// Each test starts with a visible 400x400 window fully covered by one logging view, and a
// dispatcher that turns pointer events into touches on that window. With the manual clock base,
// the long press and tap waiting timers fire only when a test runs the main loop.
class GestureTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        window = std::make_shared<Window>(Rect{0, 0, 400, 400});
        window->makeKeyAndVisible();
        view = std::make_shared<TouchLogView>(Rect{0, 0, 400, 400});
        window->addSubview(view);
        dispatcher = std::make_unique<EventDispatcher>(window);
    }

    // No timestamp is passed, so the dispatcher supplies its own; the return value reports whether
    // the event was delivered, which is false for a press outside the window.
    bool send(PointerPhase phase, double x, double y, int id = 0) {
        return dispatcher->handlePointer(PointerEvent{phase, {x, y}, std::nullopt, id});
    }
    // A down and an up at one point, with no clock time between them.
    void tap(double x, double y) {
        send(PointerPhase::down, x, y);
        send(PointerPhase::up, x, y);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<TouchLogView> view;
    std::unique_ptr<EventDispatcher> dispatcher;
};

TEST_F(GestureTest, TapRecognisesAtLiftAndFailsWhenMovedTooFar) {
    int taps = 0;
    // The action runs only when the tap is recognised; at that moment the state reads ended and
    // the location is the lift point in the view's coordinates.
    auto g = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& r) {
        EXPECT_EQ(r.state(), GestureState::ended);
        EXPECT_EQ(r.locationInView(view.get()), (Point{50, 60}));
        ++taps;
    });
    view->addGestureRecognizer(g);

    send(PointerPhase::down, 50, 60);
    EXPECT_EQ(taps, 0);
    send(PointerPhase::up, 50, 60);
    EXPECT_EQ(taps, 1);
    // After the action runs the recogniser is back at possible, ready for the next press.
    EXPECT_EQ(g->state(), GestureState::possible);  // reset for the next tap

    send(PointerPhase::down, 50, 60);
    // Moving from x 50 to 61 is an 11 pt drift, so the lift that follows produces no tap.
    send(PointerPhase::move, 61, 60);  // 11 pt: more than allowed
    send(PointerPhase::up, 61, 60);
    EXPECT_EQ(taps, 1);

    // Two fingers do not make a one-finger tap.
    send(PointerPhase::down, 50, 60, 0);
    // A second finger going down makes this a two-finger sequence, which the default one-finger
    // tap rejects even though neither finger moved.
    send(PointerPhase::down, 55, 60, 1);
    send(PointerPhase::up, 50, 60, 0);
    send(PointerPhase::up, 55, 60, 1);
    EXPECT_EQ(taps, 1);
}

TEST_F(GestureTest, SingleTapWaitsForDoubleTapToFail) {
    int singles = 0, doubles = 0;
    auto single = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++singles; });
    auto dbl = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++doubles; });
    dbl->numberOfTapsRequired = 2;
    // The single tap now cannot recognise until the double tap fails, so it has to wait out the
    // double tap's interval between taps.
    single->requireGestureRecognizerToFail(dbl);
    view->addGestureRecognizer(single);
    view->addGestureRecognizer(dbl);

    // One tap: the single tap fires only once the double tap gave up waiting.
    tap(100, 100);
    // After 0.3 s the double tap is still waiting for a second tap; by 0.4 s it has failed and
    // released the single tap, so the wait ends between those two times.
    MainLoop::runFor(0.3);
    EXPECT_EQ(singles, 0);
    MainLoop::runFor(0.1);
    EXPECT_EQ(singles, 1);
    EXPECT_EQ(doubles, 0);

    // Two quick taps: the double tap, and never the single.
    tap(100, 100);
    MainLoop::runFor(0.2);
    // The second tap comes 0.2 s after the first and 2 pt away, inside the double tap's interval,
    // so the double fires at this lift; the single stays blocked and does not fire even after a
    // further second.
    tap(102, 101);
    EXPECT_EQ(doubles, 1);
    MainLoop::runFor(1);
    EXPECT_EQ(singles, 1);

    // Two slow taps: two singles.
    tap(100, 100);
    MainLoop::runFor(0.5);
    tap(100, 100);
    MainLoop::runFor(0.5);
    EXPECT_EQ(singles, 3);
    EXPECT_EQ(doubles, 1);
}

TEST_F(GestureTest, LongPressBeginsAfterHalfASecondOfClockTime) {
    StateLog log;
    auto g = std::make_shared<LongPressGestureRecognizer>(log.action());
    view->addGestureRecognizer(g);

    send(PointerPhase::down, 100, 100);
    // Just short of half a second nothing has fired; 0.02 s more crosses the threshold, and the
    // recogniser begins from its timer while the finger is still down.
    MainLoop::runFor(0.49);
    EXPECT_TRUE(log.states.empty());
    EXPECT_EQ(g->state(), GestureState::possible);
    MainLoop::runFor(0.02);
    ASSERT_EQ(log.states, std::vector<GestureState>{GestureState::began});
    // Once begun, movement no longer fails it: the 30 pt move reports changed, the lift reports
    // ended, and the recogniser then resets to possible.
    send(PointerPhase::move, 130, 100);  // moving after it began is part of the gesture
    send(PointerPhase::up, 130, 100);
    EXPECT_EQ(log.states,
              (std::vector<GestureState>{GestureState::began, GestureState::changed, GestureState::ended}));
    EXPECT_EQ(g->state(), GestureState::possible);
}

TEST_F(GestureTest, LongPressFailsWhenMovedOrLiftedEarly) {
    StateLog log;
    auto g = std::make_shared<LongPressGestureRecognizer>(log.action());
    view->addGestureRecognizer(g);

    send(PointerPhase::down, 100, 100);
    MainLoop::runFor(0.2);
    // An offset of (8, 6) is exactly 10 pt, which is still accepted; the next move to (111, 100)
    // is 11 pt from the start and fails the recogniser.
    send(PointerPhase::move, 108, 106);  // 10 pt exactly: still allowed
    EXPECT_EQ(g->state(), GestureState::possible);
    send(PointerPhase::move, 111, 100);
    EXPECT_EQ(g->state(), GestureState::failed);
    // A failed recogniser stays failed for the rest of the sequence, so the timer running out does
    // not begin it.
    MainLoop::runFor(1);
    send(PointerPhase::up, 111, 100);
    EXPECT_TRUE(log.states.empty());

    send(PointerPhase::down, 100, 100);
    MainLoop::runFor(0.3);
    // Lifting at 0.3 s, before the press threshold, fails it without any action call, and it is
    // back at possible once the sequence is over.
    send(PointerPhase::up, 100, 100);
    MainLoop::runFor(1);
    EXPECT_TRUE(log.states.empty());
    EXPECT_EQ(g->state(), GestureState::possible);
}

TEST_F(GestureTest, PanBeginsAfterTenPointsWithTranslationAndVelocity) {
    StateLog log;
    auto g = std::make_shared<PanGestureRecognizer>(log.action());
    view->addGestureRecognizer(g);
    const double t0 = dispatch::Clock::now();
    // These pointer events carry explicit timestamps from t0, so velocity comes from these times
    // rather than from the clock.
    auto at = [&](PointerPhase p, double x, double y, double dt) {
        dispatcher->handlePointer(PointerEvent{p, {x, y}, t0 + dt, 0});
    };

    at(PointerPhase::down, 100, 100, 0);
    // A 6 pt move is not enough to begin a pan; the 12 pt move at 0.1 s is, giving 12 / 0.1 = 120
    // pt/s on x.
    at(PointerPhase::move, 106, 100, 0.05);
    EXPECT_EQ(g->state(), GestureState::possible);
    at(PointerPhase::move, 112, 100, 0.1);
    ASSERT_EQ(log.states, std::vector<GestureState>{GestureState::began});
    EXPECT_EQ(g->translationInView(view.get()), (Point{12, 0}));
    EXPECT_NEAR(g->velocityInView(view.get()).x, 120, 1e-3);  // 12 pt over 0.1 s
    EXPECT_NEAR(g->velocityInView(view.get()).y, 0, 1e-9);

    // In a view scaled by 2 the same movement is half as long.
    auto scaled = std::make_shared<View>(Rect{0, 0, 100, 100});
    scaled->setTransform(gfx::AffineTransform::scale(2, 2));
    view->addSubview(scaled);
    EXPECT_EQ(g->translationInView(scaled.get()), (Point{6, 0}));

    // Setting the translation to zero makes later reports relative to the current point (112,
    // 100), so the move to (112, 130) reads (0, 30).
    g->setTranslation({0, 0}, view.get());
    at(PointerPhase::move, 112, 130, 0.2);
    EXPECT_EQ(g->translationInView(view.get()), (Point{0, 30}));
    at(PointerPhase::up, 112, 130, 0.25);
    EXPECT_EQ(log.states, (std::vector<GestureState>{GestureState::began, GestureState::changed, GestureState::ended}));
}

TEST_F(GestureTest, SwipeDirections) {
    struct Case {
        unsigned allowed;
        double dx, dy;
        double waitBeforeMove;
        bool recognised;
    };
    // Each case moves in two equal steps after the stated wait and then lifts; the cases pin
    // direction filtering, and the rejection of a 60, 60 diagonal, of a move that starts after a 1
    // s wait, and of a 30 pt travel.
    const Case cases[] = {
        {SwipeRight, 80, 0, 0.1, true},
        {SwipeRight, -80, 0, 0.1, false},
        {SwipeLeft | SwipeRight, -80, 5, 0.1, true},
        {SwipeUp, 0, -80, 0.1, true},
        {SwipeDown, 10, 80, 0.1, true},
        {SwipeDown | SwipeRight, 60, 60, 0.1, false},  // diagonal
        {SwipeRight, 80, 0, 1.0, false},               // too slow
        {SwipeRight, 30, 0, 0.1, false},               // too short before the lift
    };
    for (const auto& c : cases) {
        // A fresh host and recogniser per case keep one case's state out of the next; the host is
        // added after the logging view over the same area and is the one that receives the touch.
        auto host = std::make_shared<View>(Rect{0, 0, 400, 400});
        window->addSubview(host);
        int hits = 0;
        auto g = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { ++hits; });
        g->direction = c.allowed;
        host->addGestureRecognizer(g);
        send(PointerPhase::down, 200, 200);
        MainLoop::runFor(c.waitBeforeMove);
        send(PointerPhase::move, 200 + c.dx / 2, 200 + c.dy / 2);
        send(PointerPhase::move, 200 + c.dx, 200 + c.dy);
        send(PointerPhase::up, 200 + c.dx, 200 + c.dy);
        EXPECT_EQ(hits, c.recognised ? 1 : 0) << "allowed " << c.allowed << " move " << c.dx << "," << c.dy
                                              << " after " << c.waitBeforeMove;
        // Removing the host takes it and its recogniser out of hit testing for the cases that
        // follow.
        host->removeFromSuperview();
    }
}

TEST_F(GestureTest, PinchScaleAndVelocity) {
    StateLog log;
    auto g = std::make_shared<PinchGestureRecognizer>(log.action());
    view->addGestureRecognizer(g);
    const double t0 = dispatch::Clock::now();
    // Every touch lies on y 100, so the distance between the fingers is just the gap in x.
    auto at = [&](PointerPhase p, double x, int id, double dt) {
        dispatcher->handlePointer(PointerEvent{p, {x, 100}, t0 + dt, id});
    };

    at(PointerPhase::down, 100, 0, 0);
    at(PointerPhase::down, 200, 1, 0);  // 100 pt apart
    at(PointerPhase::move, 205, 1, 0.05);
    EXPECT_EQ(g->state(), GestureState::possible);  // within the hysteresis
    // At 150 pt apart the scale is 150 / 100 = 1.5, and the velocity is that 0.5 change over 0.1
    // s, 5 per second.
    at(PointerPhase::move, 250, 1, 0.1);
    ASSERT_EQ(log.states, std::vector<GestureState>{GestureState::began});
    EXPECT_DOUBLE_EQ(g->scale(), 1.5);
    EXPECT_NEAR(g->velocity(), 0.5 / 0.1, 1e-4);
    // Moving finger 0 to x 50 widens the gap to 200 pt, a scale of 2.0 against the starting 100.
    at(PointerPhase::move, 50, 0, 0.2);  // 200 pt apart
    EXPECT_DOUBLE_EQ(g->scale(), 2.0);

    // setScale(1) rebases the scale on the current 200 pt gap, so 250 pt then reads 250 / 200 =
    // 1.25.
    g->setScale(1);
    at(PointerPhase::move, 300, 1, 0.3);  // 250 pt apart
    EXPECT_DOUBLE_EQ(g->scale(), 1.25);
    // Lifting one of the two fingers ends the pinch; the state is back at possible only once the
    // last finger is up.
    at(PointerPhase::up, 50, 0, 0.4);
    EXPECT_EQ(log.states.back(), GestureState::ended);
    at(PointerPhase::up, 300, 1, 0.4);
    EXPECT_EQ(g->state(), GestureState::possible);
}

TEST_F(GestureTest, RecognisedGestureCancelsTheViewsTouchesUnlessTold) {
    // Run with and without cancelsTouchesInView: when it is true, the tap recognising at the lift
    // makes the view receive cancelled in place of ended.
    for (bool cancels : {true, false}) {
        view->log.clear();
        auto g = std::make_shared<TapGestureRecognizer>();
        g->cancelsTouchesInView = cancels;
        view->addGestureRecognizer(g);
        tap(10, 10);
        EXPECT_EQ(view->log, (cancels ? std::vector<std::string>{"began", "cancelled"}
                                      : std::vector<std::string>{"began", "ended"}));
        // Removing the recogniser keeps it from competing with the fresh tap added in the next
        // iteration.
        view->removeGestureRecognizer(g);
    }

    // A long press that begins under a still finger cancels the touch there and then; the
    // later moves and the lift no longer reach the view.
    view->log.clear();
    auto press = std::make_shared<LongPressGestureRecognizer>();
    view->addGestureRecognizer(press);
    send(PointerPhase::down, 10, 10);
    // A 2 pt move stays within the press tolerance and still reaches the view as moved, because
    // the press has not begun yet.
    send(PointerPhase::move, 12, 10);
    MainLoop::runFor(0.6);
    send(PointerPhase::move, 40, 10);
    send(PointerPhase::up, 40, 10);
    EXPECT_EQ(view->log, (std::vector<std::string>{"began", "moved", "cancelled"}));
}

TEST_F(GestureTest, DelegateDecidesBeginningReceivingAndSimultaneity) {
    // The delegate is attached to the inner pan only, so each flag changes how the inner pan
    // behaves against the outer one.
    auto delegate = std::make_shared<Delegate>();
    StateLog outerLog, innerLog;
    auto inner = std::make_shared<View>(Rect{0, 0, 200, 200});
    view->addSubview(inner);
    auto innerPan = std::make_shared<PanGestureRecognizer>(innerLog.action());
    auto outerPan = std::make_shared<PanGestureRecognizer>(outerLog.action());
    inner->addGestureRecognizer(innerPan);
    view->addGestureRecognizer(outerPan);
    // Each drag moves 15 and then 30 pt from the down, enough to begin a pan, so a recognising pan
    // logs began, changed and ended, three entries.
    auto drag = [&] {
        send(PointerPhase::down, 50, 50);
        send(PointerPhase::move, 65, 50);
        send(PointerPhase::move, 80, 50);
        send(PointerPhase::up, 80, 50);
    };

    // By default the nearest recogniser wins and the other fails.
    drag();
    EXPECT_EQ(innerLog.states.size(), 3u);
    EXPECT_TRUE(outerLog.states.empty());

    // Refusing to begin lets the outer one have it.
    innerPan->delegate = delegate;
    // With begin false the inner pan is refused when it would begin, and the outer pan, no longer
    // beaten by it, recognises the drag.
    delegate->begin = false;
    innerLog.states.clear();
    drag();
    EXPECT_TRUE(innerLog.states.empty());
    EXPECT_EQ(outerLog.states.front(), GestureState::began);

    // Not receiving the touch at all works the same way.
    delegate->begin = true;
    // With receive false the inner pan never sees the touch, so the outer one gets the whole drag
    // and logs all three states.
    delegate->receive = false;
    outerLog.states.clear();
    drag();
    EXPECT_TRUE(innerLog.states.empty());
    EXPECT_EQ(outerLog.states.size(), 3u);

    // Allowed together, both recognise.
    delegate->receive = true;
    delegate->together = true;
    outerLog.states.clear();
    drag();
    EXPECT_EQ(innerLog.states.size(), 3u);
    EXPECT_EQ(outerLog.states.size(), 3u);
}

TEST_F(GestureTest, DisablingCancelsARecognisingGesture) {
    StateLog log;
    auto g = std::make_shared<PanGestureRecognizer>(log.action());
    view->addGestureRecognizer(g);
    send(PointerPhase::down, 100, 100);
    send(PointerPhase::move, 130, 100);
    ASSERT_EQ(g->state(), GestureState::began);
    // Disabling a pan in the began state reports cancelled to its action at once and resets it to
    // possible; the rest of this touch sequence is then ignored.
    g->setEnabled(false);
    EXPECT_EQ(log.states, (std::vector<GestureState>{GestureState::began, GestureState::cancelled}));
    EXPECT_EQ(g->state(), GestureState::possible);
    send(PointerPhase::move, 160, 100);
    send(PointerPhase::up, 160, 100);
    EXPECT_EQ(log.states.size(), 2u);

    // Enabled again, it works on the next sequence.
    g->setEnabled(true);
    send(PointerPhase::down, 100, 100);
    send(PointerPhase::move, 130, 100);
    EXPECT_EQ(g->state(), GestureState::began);
    send(PointerPhase::up, 130, 100);
}

TEST_F(GestureTest, DispatchHitTestsThroughTransformsAndCountsTaps) {
    auto parent = std::make_shared<TouchLogView>(Rect{100, 100, 200, 200});
    auto child = std::make_shared<TouchLogView>(Rect{75, 75, 50, 50});  // centre (100, 100) in parent
    child->setTransform(gfx::AffineTransform::scale(2, 2));               // now covers 50..150 in parent
    view->addSubview(parent);
    parent->addSubview(child);
    Point where;
    auto g = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& r) { where = r.locationInView(child.get()); });
    g->cancelsTouchesInView = false;
    child->addGestureRecognizer(g);

    // Window point (160, 160) is (60, 60) in the parent; the child's bounds centre (25, 25) sits
    // at (100, 100) in the parent, so the offset (-40, -40) divided by the scale of 2 gives (5, 5)
    // in the child.
    send(PointerPhase::down, 160, 160);
    auto touches = dispatcher->activeTouches();
    ASSERT_EQ(touches.size(), 1u);
    // The touch records the hit-tested view and its window as weak references, read back here with
    // lock.
    EXPECT_EQ(touches[0]->view.lock(), child);
    EXPECT_EQ(touches[0]->window.lock(), window);
    EXPECT_EQ(touches[0]->locationInView(child.get()), (Point{5, 5}));
    send(PointerPhase::up, 160, 160);
    EXPECT_EQ(where, (Point{5, 5}));
    EXPECT_EQ(child->log, (std::vector<std::string>{"began", "ended"}));
    EXPECT_TRUE(parent->log.empty());

    // Outside the scaled child but inside the parent: the parent gets it.
    send(PointerPhase::down, 140, 140);
    EXPECT_EQ(dispatcher->activeTouches()[0]->view.lock(), parent);
    EXPECT_EQ(dispatcher->activeTouches()[0]->tapCount, 1);
    send(PointerPhase::up, 140, 140);
    // A quick second press at the same place counts as the second tap.
    MainLoop::runFor(0.2);
    send(PointerPhase::down, 141, 140);
    EXPECT_EQ(dispatcher->activeTouches()[0]->tapCount, 2);
    // A cancel phase reaches the view as cancelled and removes the touch from the active list.
    send(PointerPhase::cancel, 141, 140);
    EXPECT_EQ(parent->log, (std::vector<std::string>{"began", "ended", "began", "cancelled"}));
    EXPECT_TRUE(dispatcher->activeTouches().empty());

    // Outside the window nothing is delivered.
    EXPECT_FALSE(send(PointerPhase::down, 500, 500));
}

}  // namespace
