/*
 * Implements each easing curve as a plain function and binds it to one of Easing's static function
 * pointers.
 */
#include "Zendle/Obj/Easing.h"

namespace zendle {
namespace {

// Every "t below a breakpoint" test is strict: a t on the breakpoint takes the next piece.

double linearCurve(double t) { return t; }
double quadInCurve(double t) { return t * t; }
double quadOutCurve(double t) { return (2 - t) * t; }
double quadInOutCurve(double t) {
    if (t < 0.5) return (t + t) * t;
    // At t = 0.5 this gives 3 · 0.5 − 1 = 0.5, meeting the first half; at t = 1 it gives 1.
    return (4 - (t + t)) * t - 1;
}
double cubicInCurve(double t) { return t * t * t; }
double cubicOutCurve(double t) {
    const double u = t - 1;
    return u * u * u + 1;
}
double cubicInOutCurve(double t) {
    if (t < 0.5) return 4 * t * t * t;
    const double u = 2 * t - 2;
    // Equals 4(t − 1)³ + 1; at t = 0.5 it gives 4 · (−0.125) + 1 = 0.5.
    return (t - 1) * u * u + 1;
}
double bounceOutCurve(double t) {
    constexpr double k = 7.5625;
    // k is 2.75², so the first arc reaches 1 at t = 1/2.75; the later arcs dip to 0.75, 0.9375 and
    // 0.984375 at their centres, and the last returns to 1 at t = 1.
    if (t < 1 / 2.75) return k * t * t;
    if (t < 2 / 2.75) {
        const double u = t - 1.5 / 2.75;
        return k * u * u + 0.75;
    }
    if (t < 2.5 / 2.75) {
        const double u = t - 2.25 / 2.75;
        return k * u * u + 0.9375;
    }
    const double u = t - 2.625 / 2.75;
    return k * u * u + 0.984375;
}
double bounceInCurve(double t) { return 1 - bounceOutCurve(1 - t); }

}  // namespace

const Easing::Curve Easing::linear = &linearCurve;
const Easing::Curve Easing::quadIn = &quadInCurve;
const Easing::Curve Easing::quadOut = &quadOutCurve;
const Easing::Curve Easing::quadInOut = &quadInOutCurve;
const Easing::Curve Easing::cubicIn = &cubicInCurve;
const Easing::Curve Easing::cubicOut = &cubicOutCurve;
const Easing::Curve Easing::cubicInOut = &cubicInOutCurve;
const Easing::Curve Easing::bounceIn = &bounceInCurve;
const Easing::Curve Easing::bounceOut = &bounceOutCurve;

}  // namespace zendle
