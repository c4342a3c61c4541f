/*
 * Runs layer trees and their animations: parents own sublayers through shared pointers, and each
 * child keeps a raw back-pointer to its parent. addAnimation stamps an animation, takes its start
 * value from what is on screen, and files it under a key. tick, run over the tree by tickTree,
 * retires finished animations and calls their didStop callbacks. presentationValue starts from the
 * model property and lays each applying animation over it in list order, using sampleAt,
 * interpolate and setComponent. Every visible change bumps one generation counter that callers can
 * compare.
 */
#include "platform/ui/Layer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/dispatch/Dispatch.h"

namespace ui {

namespace {

// Serves as the duration of animations that never end and as the seed for the min/max scan in
// frame.
constexpr double kInf = std::numeric_limits<double>::infinity();

// t is not clamped: values past 1 extrapolate, which the cumulative progress in presentationValue
// relies on.
double lerp(double a, double b, double t) { return a + (b - a) * t; }

// ---- Cubic Bezier timing ----

double bezier(double p1, double p2, double s) {
    // B(s) for control values 0, p1, p2, 1.
    double u = 1 - s;
    // Endpoints are fixed at 0 and 1, so at s = 0.5 this gives 0.375*p1 + 0.375*p2 + 0.125.
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

double bezierSlope(double p1, double p2, double s) {
    // dB/ds, the Newton step's derivative in TimingFunction::valueAt.
    double u = 1 - s;
    return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
}

// ---- Affine decomposition: M = translate * rotate * shear * scale ----

struct Decomposed {
    // Defaults describe the identity transform.
    double tx = 0, ty = 0, angle = 0, sx = 1, sy = 1, shear = 0;
};

Decomposed decompose(const gfx::AffineTransform& m) {
    // sx is the length of the first column (a, b) and angle its direction. The second column is
    // turned back by that angle to give u and v. A pure scale a=2, d=3 yields sx=2, angle=0, u=0,
    // sy=3, shear=0. A reflection shows up as a negative sy.
    Decomposed d;
    d.tx = m.tx;
    d.ty = m.ty;
    d.sx = std::hypot(m.a, m.b);
    d.angle = d.sx != 0 ? std::atan2(m.b, m.a) : 0;
    double cs = std::cos(d.angle), sn = std::sin(d.angle);
    double u = cs * m.c + sn * m.d;   // shear * sy
    double v = -sn * m.c + cs * m.d;  // sy
    d.sy = v;
    // A collapsed second column (v = 0) is given no shear rather than dividing by zero.
    d.shear = v != 0 ? u / v : 0;
    return d;
}

gfx::AffineTransform recompose(const Decomposed& d) {
    // Inverse of decompose: rebuilds the columns and turns (u, v) forward by the angle.
    double cs = std::cos(d.angle), sn = std::sin(d.angle);
    gfx::AffineTransform m;
    m.a = d.sx * cs;
    m.b = d.sx * sn;
    double u = d.shear * d.sy, v = d.sy;
    m.c = cs * u - sn * v;
    m.d = sn * u + cs * v;
    m.tx = d.tx;
    m.ty = d.ty;
    return m;
}

gfx::Transform3D interpolateTransforms(const gfx::Transform3D& a, const gfx::Transform3D& b, double t) {
    // Two affine transforms are blended by parts, so a rotation turns instead of shrinking through
    // the middle as a per-entry blend would.
    if (a.isAffine() && b.isAffine()) {
        Decomposed da = decompose(a.affine()), db = decompose(b.affine());
        // Example: from 170° to -170° the raw delta is -340°, which the loops wrap to +20°.
        double delta = db.angle - da.angle;
        // The shorter way round.
        while (delta > M_PI) delta -= 2 * M_PI;
        while (delta < -M_PI) delta += 2 * M_PI;
        Decomposed r;
        r.tx = lerp(da.tx, db.tx, t);
        r.ty = lerp(da.ty, db.ty, t);
        r.angle = da.angle + delta * t;
        r.sx = lerp(da.sx, db.sx, t);
        r.sy = lerp(da.sy, db.sy, t);
        r.shear = lerp(da.shear, db.shear, t);
        return gfx::Transform3D::fromAffine(recompose(r));
    }
    // Otherwise every entry is blended separately, treating the sixteen entries as contiguous from
    // m11.
    gfx::Transform3D r;
    const double* pa = &a.m11;
    const double* pb = &b.m11;
    double* pr = &r.m11;
    for (int i = 0; i < 16; ++i) pr[i] = lerp(pa[i], pb[i], t);
    return r;
}

// A colour with no RGBA form counts as a default-constructed RGBA in interpolation and addition.
gfx::RGBA rgbaOf(const gfx::Color& c) { return c.rgba().value_or(gfx::RGBA{}); }

// ---- Spring: x(t) is the distance left to the target (1 at the start) ----

double springRemaining(const Animation& a, double t) {
    // Non-positive mass and stiffness fall back to 1 and 100, and damping is floored at 0. zeta
    // picks the regime: critical (within 1e-6 of 1), under-damped, or over-damped. In every branch
    // x(0) = 1 and x'(0) = -initialVelocity, so a positive velocity starts toward the target. With
    // zero damping (zeta = 0) it oscillates forever.
    double m = a.mass > 0 ? a.mass : 1;
    double k = a.stiffness > 0 ? a.stiffness : 100;
    double c = std::max(0.0, a.damping);
    double w0 = std::sqrt(k / m);
    double zeta = c / (2 * std::sqrt(k * m));
    double v0 = a.initialVelocity;
    if (std::abs(zeta - 1) < 1e-6) return std::exp(-w0 * t) * (1 + (w0 - v0) * t);
    if (zeta < 1) {
        double wd = w0 * std::sqrt(1 - zeta * zeta);
        return std::exp(-zeta * w0 * t) * (std::cos(wd * t) + ((zeta * w0 - v0) / wd) * std::sin(wd * t));
    }
    double root = std::sqrt(zeta * zeta - 1);
    double r1 = -w0 * (zeta - root), r2 = -w0 * (zeta + root);
    double A = (-v0 - r2) / (r1 - r2);
    return A * std::exp(r1 * t) + (1 - A) * std::exp(r2 * t);
}

// ---- Key paths ----

// Splits "transform.rotation.z" into {"transform", "rotation.z"}.
std::pair<std::string, std::string> splitKey(const std::string& key) {
    // Only the first dot splits, so "bounds.origin.x" gives {"bounds", "origin.x"}, matching the
    // dotted cases in component.
    auto dot = key.find('.');
    if (dot == std::string::npos) return {key, ""};
    return {key.substr(0, dot), key.substr(dot + 1)};
}

std::optional<double> asNumber(const AnimValue& v) {
    // Only the double alternative counts as a number; a Point or other value gives nullopt.
    if (auto d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
}

std::optional<AnimValue> component(const AnimValue& whole, const std::string& sub) {
    // An empty sub-path means the whole value. An unknown sub-path, or one that does not fit the
    // value's type, gives nullopt.
    if (sub.empty()) return whole;
    if (auto p = std::get_if<gfx::Point>(&whole)) {
        if (sub == "x") return p->x;
        if (sub == "y") return p->y;
    } else if (auto s = std::get_if<gfx::Size>(&whole)) {
        if (sub == "width") return s->width;
        if (sub == "height") return s->height;
    } else if (auto r = std::get_if<gfx::Rect>(&whole)) {
        if (sub == "origin") return r->origin;
        if (sub == "size") return r->size;
        if (sub == "origin.x") return r->origin.x;
        if (sub == "origin.y") return r->origin.y;
        if (sub == "size.width") return r->size.width;
        if (sub == "size.height") return r->size.height;
    } else if (auto t = std::get_if<gfx::Transform3D>(&whole)) {
        Decomposed d = decompose(t->affine());
        // Rotation and scale come from the affine part only. "scale" is the mean of sx and sy.
        // Translations are read straight from m41..m43.
        if (sub == "rotation" || sub == "rotation.z") return d.angle;
        if (sub == "scale") return (d.sx + d.sy) / 2;
        if (sub == "scale.x") return d.sx;
        if (sub == "scale.y") return d.sy;
        if (sub == "translation.x") return t->m41;
        if (sub == "translation.y") return t->m42;
        if (sub == "translation.z") return t->m43;
    }
    return std::nullopt;
}

// Sets (or, additive, adds to) a component of `whole`.
void setComponent(AnimValue& whole, const std::string& sub, const AnimValue& value, bool additive) {
    // Unknown sub-paths leave `whole` unchanged. So do values of the wrong type: num returns the
    // old number when `value` is not a double.
    if (sub.empty()) {
        whole = additive ? addValues(whole, value) : value;
        return;
    }
    auto num = [&](double old) {
        if (auto n = asNumber(value)) return additive ? old + *n : *n;
        return old;
    };
    if (auto p = std::get_if<gfx::Point>(&whole)) {
        if (sub == "x") p->x = num(p->x);
        if (sub == "y") p->y = num(p->y);
    } else if (auto s = std::get_if<gfx::Size>(&whole)) {
        if (sub == "width") s->width = num(s->width);
        if (sub == "height") s->height = num(s->height);
    } else if (auto r = std::get_if<gfx::Rect>(&whole)) {
        if (sub == "origin") {
            if (auto o = std::get_if<gfx::Point>(&value))
                r->origin = additive ? gfx::Point{r->origin.x + o->x, r->origin.y + o->y} : *o;
        } else if (sub == "size") {
            if (auto o = std::get_if<gfx::Size>(&value))
                r->size = additive ? gfx::Size{r->size.width + o->width, r->size.height + o->height} : *o;
        } else if (sub == "origin.x") {
            r->origin.x = num(r->origin.x);
        } else if (sub == "origin.y") {
            r->origin.y = num(r->origin.y);
        } else if (sub == "size.width") {
            r->size.width = num(r->size.width);
        } else if (sub == "size.height") {
            r->size.height = num(r->size.height);
        }
    } else if (auto t = std::get_if<gfx::Transform3D>(&whole)) {
        // Translations are written into the matrix directly, so the non-affine entries survive.
        if (sub == "translation.x") {
            t->m41 = num(t->m41);
            return;
        }
        if (sub == "translation.y") {
            t->m42 = num(t->m42);
            return;
        }
        if (sub == "translation.z") {
            t->m43 = num(t->m43);
            return;
        }
        // Rotation and scale edits decompose the affine part and rebuild the transform from it.
        Decomposed d = decompose(t->affine());
        if (sub == "rotation" || sub == "rotation.z") {
            d.angle = num(d.angle);
        } else if (sub == "scale") {
            if (auto n = asNumber(value)) {
                d.sx = additive ? d.sx + *n : *n;
                d.sy = additive ? d.sy + *n : *n;
            }
        } else if (sub == "scale.x") {
            d.sx = num(d.sx);
        } else if (sub == "scale.y") {
            d.sy = num(d.sy);
        } else {
            // An unrecognised transform sub-path returns before the rebuild, so the matrix stays
            // exactly as it was.
            return;
        }
        *t = gfx::Transform3D::fromAffine(recompose(d));
    }
}

}  // namespace

// ---- TimingFunction ----

double TimingFunction::valueAt(double t) const {
    // Inputs outside 0..1 clamp to the end values.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // When both control points lie on y = x, the curve is the identity.
    if (c1x == c1y && c2x == c2y) return t;  // linear
    // Solve x(s) = t for s: Newton steps, bisection as the fallback.
    double s = t;
    // Newton starts at s = t and stops early if the slope goes flat. A result that has not
    // converged is dropped.
    for (int i = 0; i < 8; ++i) {
        double x = bezier(c1x, c2x, s) - t;
        if (std::abs(x) < 1e-9) return bezier(c1y, c2y, s);
        double dx = bezierSlope(c1x, c2x, s);
        if (std::abs(dx) < 1e-9) break;
        s -= x / dx;
    }
    // Bisection restarts from s = t over [0, 1]. It assumes x(s) increases there; 60 halvings
    // shrink the bracket far below 1e-9.
    double lo = 0, hi = 1;
    s = t;
    for (int i = 0; i < 60; ++i) {
        double x = bezier(c1x, c2x, s);
        if (std::abs(x - t) < 1e-9) break;
        if (x < t)
            lo = s;
        else
            hi = s;
        s = (lo + hi) / 2;
    }
    return bezier(c1y, c2y, s);
}

// ---- Animation ----

namespace {
// An infinite or FLT_MAX repeat count means repeat forever.
bool endless(float repeatCount) { return std::isinf(repeatCount) || repeatCount >= FLT_MAX; }
}  // namespace

double Animation::activeDuration() const {
    // The result is in clock seconds. Zero speed or endless repeats never end, so tick never stops
    // them. Example: duration 2, autoreverses, repeatCount 1.5, speed 2 gives 4 * 1.5 / 2 = 3 s. A
    // repeatCount of 0 counts as 1.
    if (speed == 0 || endless(repeatCount)) return kInf;
    double reps = repeatCount > 0 ? repeatCount : 1;
    double cycle = std::max(0.0, duration) * (autoreverses ? 2 : 1);
    return cycle * reps / std::abs(speed);
}

double Animation::settlingDuration() const {
    // Scans 60 s in 1/240 s steps for the last sample still at least 0.001 from the target, and
    // returns one step past it. An undamped spring therefore reports about 60 s.
    double last = 0;
    for (double t = 0; t < 60; t += 1.0 / 240)
        if (std::abs(springRemaining(*this, t)) >= 0.001) last = t;
    return last + 1.0 / 240;
}

Animation::Sample Animation::sampleAt(double now) const {
    Sample s;
    // Local time is scaled by speed and shifted by timeOffset; at speed 0 it stays frozen at
    // timeOffset. Unlike activeDuration, activeLocal is measured in this local time.
    double local = (speed == 0 ? 0 : (now - startTime()) * speed) + timeOffset;
    bool holdsBefore = fillMode == FillMode::backwards || fillMode == FillMode::both;
    bool holdsAfter = fillMode == FillMode::forwards || fillMode == FillMode::both;
    double d = std::max(0.0, duration);
    double reps = repeatCount > 0 ? repeatCount : 1;
    double cycle = d * (autoreverses ? 2 : 1);
    double activeLocal = endless(repeatCount) ? kInf : cycle * reps;

    auto progressAt = [&](double f) {  // f: 0..1 through one forward pass
        // A spring runs its own curve over the pass's elapsed time f*d and ignores the timing
        // function.
        if (kind == Kind::spring) return 1 - springRemaining(*this, f * d);
        return timing.valueAt(f);
    };
    if (local < 0) {
        s.applies = holdsBefore;
        s.progress = 0;
        return s;
    }
    // After the end, only forwards fill keeps it applied. An autoreversing animation ends back at
    // 0. A fractional repeat stops part-way: repeatCount 2.5 ends at progressAt(0.5).
    if (local >= activeLocal) {
        s.applies = holdsAfter;
        if (autoreverses) {
            s.progress = 0;
        } else {
            double frac = reps - std::floor(reps);
            s.progress = frac > 0 ? progressAt(frac) : 1;
        }
        return s;
    }
    s.applies = true;
    // The second half of an autoreversing cycle is mirrored. With d = 1 and local 1.25, t = 1.25
    // and f = 0.75. Zero duration jumps straight to f = 1.
    double t = cycle > 0 ? std::fmod(local, cycle) : 0;
    double f = d > 0 ? (autoreverses && t >= d ? (2 * d - t) / d : t / d) : 1;
    s.progress = progressAt(std::clamp(f, 0.0, 1.0));
    return s;
}

// ---- Values ----

AnimValue interpolate(const AnimValue& from, const AnimValue& to, double t) {
    // Values of different kinds cannot blend, so the result snaps from `from` to `to` at t = 0.5.
    // Colours blend channel by channel in RGBA, and t is not clamped.
    if (from.index() != to.index()) return t >= 0.5 ? to : from;
    return std::visit(
        [&](const auto& a) -> AnimValue {
            using T = std::decay_t<decltype(a)>;
            const T& b = std::get<T>(to);
            if constexpr (std::is_same_v<T, double>) {
                return lerp(a, b, t);
            } else if constexpr (std::is_same_v<T, gfx::Point>) {
                return gfx::Point{lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
            } else if constexpr (std::is_same_v<T, gfx::Size>) {
                return gfx::Size{lerp(a.width, b.width, t), lerp(a.height, b.height, t)};
            } else if constexpr (std::is_same_v<T, gfx::Rect>) {
                return gfx::Rect(lerp(a.origin.x, b.origin.x, t), lerp(a.origin.y, b.origin.y, t),
                                 lerp(a.size.width, b.size.width, t), lerp(a.size.height, b.size.height, t));
            } else if constexpr (std::is_same_v<T, gfx::Color>) {
                gfx::RGBA x = rgbaOf(a), y = rgbaOf(b);
                return gfx::Color::fromRGBA(lerp(x.red, y.red, t), lerp(x.green, y.green, t), lerp(x.blue, y.blue, t),
                                            lerp(x.alpha, y.alpha, t));
            } else {
                return interpolateTransforms(a, b, t);
            }
        },
        from);
}

AnimValue addValues(const AnimValue& base, const AnimValue& by) {
    // Mismatched kinds leave base unchanged. Colour channels add without clamping.
    if (base.index() != by.index()) return base;
    return std::visit(
        [&](const auto& a) -> AnimValue {
            using T = std::decay_t<decltype(a)>;
            const T& b = std::get<T>(by);
            if constexpr (std::is_same_v<T, double>) {
                return a + b;
            } else if constexpr (std::is_same_v<T, gfx::Point>) {
                return gfx::Point{a.x + b.x, a.y + b.y};
            } else if constexpr (std::is_same_v<T, gfx::Size>) {
                return gfx::Size{a.width + b.width, a.height + b.height};
            } else if constexpr (std::is_same_v<T, gfx::Rect>) {
                return gfx::Rect(a.origin.x + b.origin.x, a.origin.y + b.origin.y, a.size.width + b.size.width,
                                 a.size.height + b.size.height);
            } else if constexpr (std::is_same_v<T, gfx::Color>) {
                gfx::RGBA x = rgbaOf(a), y = rgbaOf(b);
                return gfx::Color::fromRGBA(x.red + y.red, x.green + y.green, x.blue + y.blue, x.alpha + y.alpha);
            } else {
                // The added transform applies first, then the base.
                return b.concatenating(a);
            }
        },
        base);
}

// ---- Layer ----

struct Layer::Impl {
    // Keys are unique within the list, since addAnimation replaces an entry with the same key.
    struct Entry {
        std::string key;
        Animation anim;
        bool stopped = false;  // didStop already called (kept for its fill)
    };
    // Sublayers are owned here. superlayer is a raw back-pointer cleared by removeFromSuperlayer
    // and by the parent's destructor.
    std::vector<std::shared_ptr<Layer>> sublayers;
    Layer* superlayer = nullptr;
    std::vector<Entry> animations;
    // Only incremented, by setNeedsDisplay.
    std::uint64_t generation = 0;
    // Feeds the generated "_anim.N" keys; it never goes back down, so generated keys are not
    // reused.
    std::uint64_t unnamed = 0;
};

Layer::Layer() : impl_(std::make_unique<Impl>()) {}

Layer::~Layer() {
    // Children and the mask may outlive this layer, so their back-pointers are cleared before it
    // goes.
    for (auto& l : impl_->sublayers)
        if (l) l->impl_->superlayer = nullptr;
    if (mask) mask->impl_->superlayer = nullptr;
}

gfx::Rect Layer::frame() const {
    // Bounds corners are placed around the anchor point, transformed, and boxed, then offset by
    // position; bounds.origin plays no part. Example: bounds 100x50, anchor (0.5, 0.5), identity,
    // position (200, 100) gives (150, 75, 100, 50).
    double w = bounds.size.width, h = bounds.size.height;
    gfx::Point corners[4] = {{-anchorPoint.x * w, -anchorPoint.y * h},
                             {(1 - anchorPoint.x) * w, -anchorPoint.y * h},
                             {-anchorPoint.x * w, (1 - anchorPoint.y) * h},
                             {(1 - anchorPoint.x) * w, (1 - anchorPoint.y) * h}};
    double minX = kInf, minY = kInf, maxX = -kInf, maxY = -kInf;
    bool identity = transform.isIdentity();
    for (auto& c : corners) {
        gfx::Point p = identity ? c : transform.apply(c);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return gfx::Rect(position.x + minX, position.y + minY, maxX - minX, maxY - minY);
}

const std::vector<std::shared_ptr<Layer>>& Layer::sublayers() const { return impl_->sublayers; }

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) { insertSublayer(layer, impl_->sublayers.size()); }

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index) {
    // Null and self are ignored. `keep` holds a reference so that leaving the old parent, which
    // may drop its last owner, cannot destroy the layer. Moving within the same parent removes it
    // first, so `index` counts positions after that removal. Out-of-range indices append.
    if (!layer || layer.get() == this) return;
    auto keep = layer;
    layer->removeFromSuperlayer();
    auto& subs = impl_->sublayers;
    index = std::min(index, subs.size());
    subs.insert(subs.begin() + static_cast<std::ptrdiff_t>(index), layer);
    layer->impl_->superlayer = this;
    setNeedsDisplay();
}

void Layer::removeFromSuperlayer() {
    Layer* parent = impl_->superlayer;
    if (!parent) return;
    // The back-pointer is cleared first, so a nested call sees no parent and returns.
    impl_->superlayer = nullptr;
    auto& subs = parent->impl_->sublayers;
    auto it = std::find_if(subs.begin(), subs.end(), [this](const auto& l) { return l.get() == this; });
    if (it != subs.end()) {
        auto keep = *it;  // the erase must not destroy this layer while it runs
        subs.erase(it);
    }
    parent->setNeedsDisplay();
}

Layer* Layer::superlayer() const { return impl_->superlayer; }

void Layer::addAnimation(Animation animation, const std::string& key) {
    animation.addedAt = dispatch::Clock::now();
    // The start value is captured while any animation being replaced is still in the list. A
    // replacement therefore starts from what is on screen. Additive and keyframe animations skip
    // this.
    if (!animation.fromValue && !animation.additive && animation.kind != Animation::Kind::keyframe)
        animation.fromValue = presentationValue(animation.keyPath);  // what is on screen now
    std::string k = key.empty() ? "_anim." + std::to_string(++impl_->unnamed) : key;
    std::optional<Impl::Entry> old;
    auto& list = impl_->animations;
    auto it = std::find_if(list.begin(), list.end(), [&](const Impl::Entry& e) { return e.key == k; });
    if (it != list.end()) {
        old = std::move(*it);
        list.erase(it);
    }
    list.push_back(Impl::Entry{k, std::move(animation), false});
    setNeedsDisplay();
    // The replaced animation's didStop(false) runs only after the list is updated, and is skipped
    // if tick already reported it.
    if (old && !old->stopped && old->anim.didStop) old->anim.didStop(false);
}

void Layer::removeAnimation(const std::string& key) {
    auto& list = impl_->animations;
    auto it = std::find_if(list.begin(), list.end(), [&](const Impl::Entry& e) { return e.key == key; });
    if (it == list.end()) return;
    // The entry is moved out before the callback, so the callback may add or remove animations
    // freely.
    Impl::Entry old = std::move(*it);
    list.erase(it);
    setNeedsDisplay();
    if (!old.stopped && old.anim.didStop) old.anim.didStop(false);
}

void Layer::removeAllAnimations() {
    auto old = std::move(impl_->animations);
    // Gives the moved-from vector a defined empty state.
    impl_->animations.clear();
    if (!old.empty()) setNeedsDisplay();
    for (auto& e : old)
        if (!e.stopped && e.anim.didStop) e.anim.didStop(false);
}

// The pointer stays valid only until the animation list next changes.
const Animation* Layer::animation(const std::string& key) const {
    for (const auto& e : impl_->animations)
        if (e.key == key) return &e.anim;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& e : impl_->animations) keys.push_back(e.key);
    return keys;
}

// Returns whether any animation has not yet reached its end.
bool Layer::tick() {
    double now = dispatch::Clock::now();
    std::vector<std::function<void(bool)>> stops;
    bool running = false;
    auto& list = impl_->animations;
    for (auto it = list.begin(); it != list.end();) {
        double end = it->anim.startTime() + it->anim.activeDuration();
        if (now < end) {
            running = true;
            ++it;
            continue;
        }
        // Each animation reports its end once. With removedOnCompletion off it stays listed for
        // its fill.
        if (!it->stopped) {
            it->stopped = true;
            if (it->anim.didStop) stops.push_back(it->anim.didStop);
        }
        if (it->anim.removedOnCompletion) {
            it = list.erase(it);
            setNeedsDisplay();
        } else {
            ++it;
        }
    }
    // Callbacks run after the loop, so changes they make to the list cannot break the iteration.
    for (auto& f : stops) f(true);
    return running;
}

bool Layer::tickTree() {
    bool running = tick();
    // Iterates over a copy, so callbacks that add or remove sublayers do not invalidate the loop.
    auto subs = impl_->sublayers;  // call-backs may change the tree
    for (auto& l : subs)
        if (l && l->tickTree()) running = true;
    return running;
}

std::optional<AnimValue> Layer::modelValue(const std::string& keyPath) const {
    auto [head, sub] = splitKey(keyPath);
    std::optional<AnimValue> whole;
    if (head == "opacity") whole = double(opacity);
    else if (head == "position") whole = position;
    else if (head == "bounds") whole = bounds;
    else if (head == "anchorPoint") whole = anchorPoint;
    else if (head == "transform") whole = transform;
    else if (head == "zPosition") whole = zPosition;
    else if (head == "cornerRadius") whole = cornerRadius;
    else if (head == "borderWidth") whole = borderWidth;
    else if (head == "shadowOpacity") whole = double(shadowOpacity);
    else if (head == "shadowRadius") whole = shadowRadius;
    else if (head == "shadowOffset") whole = shadowOffset;
    else if (head == "contentsScale") whole = contentsScale;
    else if (head == "backgroundColor") {
        // Unset colours give no model value, and neither does any unknown key.
        if (backgroundColor) whole = *backgroundColor;
    } else if (head == "borderColor") {
        if (borderColor) whole = *borderColor;
    } else if (head == "shadowColor") {
        if (shadowColor) whole = *shadowColor;
    }
    if (!whole) return std::nullopt;
    return component(*whole, sub);
}

std::optional<AnimValue> Layer::presentationValue(const std::string& keyPath) const {
    auto [head, sub] = splitKey(keyPath);
    // Each animation of the same head property is applied in list order, so later ones sit on top.
    std::optional<AnimValue> value = modelValue(head);
    double now = dispatch::Clock::now();
    for (const auto& e : impl_->animations) {
        const Animation& a = e.anim;
        auto [aHead, aSub] = splitKey(a.keyPath);
        if (aHead != head) continue;
        Animation::Sample s = a.sampleAt(now);
        if (!s.applies) continue;
        // The animation's own model value (the component it animates).
        std::optional<AnimValue> model = value ? component(*value, aSub) : std::nullopt;
        std::optional<AnimValue> v;
        if (a.kind == Animation::Kind::keyframe) {
            // keyTimes is used only when its count matches values; otherwise times are spaced
            // evenly. Example: three values at 0, 0.5, 1 and p = 0.75 select segment 1 with f =
            // 0.5.
            std::size_t n = a.values.size();
            if (n == 0) continue;
            if (n == 1) {
                v = a.values[0];
            } else {
                std::vector<double> times = a.keyTimes;
                if (times.size() != n) {
                    times.clear();
                    for (std::size_t i = 0; i < n; ++i) times.push_back(double(i) / double(n - 1));
                }
                double p = std::clamp(s.progress, 0.0, 1.0);
                std::size_t i = 0;
                while (i + 2 < n && p > times[i + 1]) ++i;
                double span = times[i + 1] - times[i];
                double f = span > 0 ? std::clamp((p - times[i]) / span, 0.0, 1.0) : 1;
                v = interpolate(a.values[i], a.values[i + 1], f);
            }
        } else {
            // from falls back to the model component. to falls back to from + byValue, then to the
            // model value.
            std::optional<AnimValue> from = a.fromValue ? a.fromValue : model;
            std::optional<AnimValue> to = a.toValue;
            if (!to && a.byValue && from) to = addValues(*from, *a.byValue);
            if (!to) to = model;
            if (!to) continue;
            // An additive animation with no fromValue runs from its kind's zero, so it adds the
            // interpolated amount on top of the model.
            if (a.additive && !a.fromValue) {
                // Zero of the value's kind.
                from = std::visit(
                    [](const auto& x) -> AnimValue {
                        using T = std::decay_t<decltype(x)>;
                        if constexpr (std::is_same_v<T, gfx::Transform3D>)
                            return gfx::Transform3D::identity();
                        else if constexpr (std::is_same_v<T, gfx::Color>)
                            return gfx::Color::fromRGBA(0, 0, 0, 0);
                        else
                            return T{};
                    },
                    *to);
            }
            if (!from) continue;
            double progress = s.progress;
            // Example: in the third of three cycles at progress 0.4 this becomes 2.4. done is
            // capped at ceil(reps) - 1, so the value holds once the repeats end.
            if (a.cumulative && !a.autoreverses && a.duration > 0 && a.speed != 0) {
                // Each finished cycle adds (to - from): for these linear values that is the
                // same as carrying the progress on past 1.
                double local = (now - a.startTime()) * a.speed + a.timeOffset;
                double done = std::max(0.0, std::floor(local / a.duration));
                if (!endless(a.repeatCount)) {
                    double reps = a.repeatCount > 0 ? a.repeatCount : 1;
                    done = std::min(done, std::ceil(reps) - 1);
                }
                progress += done;
            }
            v = interpolate(*from, *to, progress);
        }
        if (!v) continue;
        // With no model value (such as an unset colour), only a non-additive whole-property
        // animation can supply one. Additive and component animations have nothing to build on and
        // are skipped.
        if (!value) {
            if (aSub.empty()) value = a.additive ? std::nullopt : v;
            continue;
        }
        setComponent(*value, aSub, *v, a.additive);
    }
    if (!value) return std::nullopt;
    return component(*value, sub);
}

// Only advances the counter that callers compare to detect change.
void Layer::setNeedsDisplay() { ++impl_->generation; }

std::uint64_t Layer::generation() const { return impl_->generation; }

}  // namespace ui
