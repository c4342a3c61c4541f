/*
 * Checks each Easing curve by its values: both ends, fixed points inside each piece, the bounce
 * breakpoints and the mirror relation between the in, out and in-out forms. Every curve is called
 * as a plain Easing::Curve, so one table or loop can cover them all.
 */
#include "Zendle/Obj/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zendle {
namespace {

struct NamedCurve {
    const char* name;
    Easing::Curve curve;
};

std::vector<NamedCurve> allCurves() {
    return {{"linear", Easing::linear},       {"quadIn", Easing::quadIn},
            {"quadOut", Easing::quadOut},     {"quadInOut", Easing::quadInOut},
            {"cubicIn", Easing::cubicIn},     {"cubicOut", Easing::cubicOut},
            {"cubicInOut", Easing::cubicInOut}, {"bounceIn", Easing::bounceIn},
            {"bounceOut", Easing::bounceOut}};
}

TEST(EasingTest, EveryCurveRunsFromZeroToOne) {
    for (const auto& c : allCurves()) {
        SCOPED_TRACE(c.name);
        // A tolerance of 1e-12 allows for rounding in curves whose ends are reached through
        // arithmetic.
        EXPECT_NEAR(c.curve(0), 0, 1e-12);
        EXPECT_NEAR(c.curve(1), 1, 1e-12);
    }
    // The bounce pair lands exactly on its ends.
    EXPECT_EQ(Easing::bounceOut(1), 1.0);
    // EXPECT_EQ, unlike the loop's 1e-12 tolerance, demands the exact doubles 1.0 and 0.0.
    EXPECT_EQ(Easing::bounceIn(0), 0.0);
}

TEST(EasingTest, ValuesInside) {
    struct Case {
        const char* name;
        Easing::Curve curve;
        double t;
        double expected;
    };
    const Case cases[] = {
        {"quadIn", Easing::quadIn, 0.5, 0.25},
        {"quadOut", Easing::quadOut, 0.5, 0.75},
        {"quadInOut first piece", Easing::quadInOut, 0.25, 0.125},
        {"quadInOut at the breakpoint", Easing::quadInOut, 0.5, 0.5},
        {"quadInOut second piece", Easing::quadInOut, 0.75, 0.875},
        {"cubicIn", Easing::cubicIn, 0.5, 0.125},
        {"cubicOut", Easing::cubicOut, 0.5, 0.875},
        {"cubicInOut first piece", Easing::cubicInOut, 0.25, 0.0625},
        {"cubicInOut at the breakpoint", Easing::cubicInOut, 0.5, 0.5},
        {"cubicInOut second piece", Easing::cubicInOut, 0.75, 0.9375},
        {"bounceOut first piece", Easing::bounceOut, 0.25, 0.47265625},
        {"bounceOut second piece", Easing::bounceOut, 0.5, 0.765625},
        {"bounceOut third piece", Easing::bounceOut, 0.75, 0.97265625},
        {"bounceOut last piece", Easing::bounceOut, 0.95, 0.98453125},
        {"bounceIn", Easing::bounceIn, 0.5, 0.234375},
        {"linear is not clamped", Easing::linear, 1.5, 1.5},
        {"quadIn is not clamped", Easing::quadIn, -1, 1},
        {"quadOut is not clamped", Easing::quadOut, 2, 0},
    };
    // The quadInOut rows agree with the symmetry test below: 0.125 at 0.25 plus 0.875 at 0.75
    // gives exactly 1. The unclamped rows take inputs outside 0 to 1: quadIn(-1) is 1 and
    // quadOut(2) is 0, where a clamp to the ends would give 0 and 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve(c.t), c.expected, 1e-12);
    }
}

TEST(EasingTest, BouncePiecesJoinWithoutAJump) {
    // Both sides of every breakpoint touch 1; between them each rebound dips to a smaller low.
    const double breakpoints[] = {1 / 2.75, 2 / 2.75, 2.5 / 2.75};
    for (double b : breakpoints) {
        SCOPED_TRACE(b);
        // std::nextafter(b, 0.0) is the largest double below b, so this reads the left piece at
        // its very end and the next line reads the right piece at its start.
        EXPECT_NEAR(Easing::bounceOut(std::nextafter(b, 0.0)), 1, 1e-9);
        EXPECT_NEAR(Easing::bounceOut(b), 1, 1e-9);
    }
    const double lows[] = {1.5 / 2.75, 2.25 / 2.75, 2.625 / 2.75};
    const double lowValues[] = {0.75, 0.9375, 0.984375};
    // EXPECT_DOUBLE_EQ allows only 4 units in the last place, so each low must be hit almost
    // exactly: 0.75, then 0.9375, then 0.984375.
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(Easing::bounceOut(lows[i]), lowValues[i]);
}

TEST(EasingTest, InOutCurvesAreSymmetric) {
    for (double t : {0.1, 0.2, 0.3, 0.4}) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(Easing::quadInOut(t) + Easing::quadInOut(1 - t), 1, 1e-12);
        EXPECT_NEAR(Easing::cubicInOut(t) + Easing::cubicInOut(1 - t), 1, 1e-12);
        // A tolerance of 0 makes this an exact equality. Example: bounceIn(0.5) is 0.234375, and
        // bounceOut(0.5) is 0.765625, whose complement 1 - 0.765625 is also 0.234375.
        EXPECT_NEAR(Easing::bounceIn(t), 1 - Easing::bounceOut(1 - t), 0);
    }
}

}  // namespace
}  // namespace zendle
