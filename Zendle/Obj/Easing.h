// Easing curves of the keyframe animation kit: each maps the fraction of the way between two
// keyframes (0 at the earlier, 1 at the later) to the eased fraction handed to the value's
// interpolation. The curves are plain functions without state: no clamping of input or result,
// no allocation, no lock; any thread may call them.
#pragma once

namespace zendle {

struct Easing {
    using Curve = double (*)(double);

    static const Curve linear;      // t
    static const Curve quadIn;      // t²
    static const Curve quadOut;     // (2 − t) t
    static const Curve quadInOut;   // quadIn then quadOut, split at 0.5
    static const Curve cubicIn;     // t³
    static const Curve cubicOut;    // (t − 1)³ + 1
    static const Curve cubicInOut;  // cubicIn then cubicOut, split at 0.5
    static const Curve bounceIn;    // 1 − bounceOut(1 − t)
    static const Curve bounceOut;   // a rise with three ever smaller rebounds before 1
};

}  // namespace zendle
