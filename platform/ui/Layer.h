// A view's layer: the drawing model values (corner radius, border, shadow, mask, sublayers)
// and its animations, kept as data. The host draws layers; tests read them. Animations are
// evaluated against dispatch::Clock (presentationValue), never by timers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Transform3D.h"

namespace gfx {
class Path;
class Image;
}

namespace ui {

// Corners for maskedCorners (the platform's values).
enum CornerMask : unsigned {
    MinXMinYCorner = 1u << 0,
    MaxXMinYCorner = 1u << 1,
    MinXMaxYCorner = 1u << 2,
    MaxXMaxYCorner = 1u << 3,
    AllCorners = 15u,
};

// The value an animation moves: a number, a point, a size, a rect, a colour or a 3-D transform.
using AnimValue = std::variant<double, gfx::Point, gfx::Size, gfx::Rect, gfx::Color, gfx::Transform3D>;

struct TimingFunction {
    // Cubic Bezier control points (0,0)-(c1)-(c2)-(1,1).
    double c1x = 0.42, c1y = 0, c2x = 0.58, c2y = 1;
    static TimingFunction linear() { return {0, 0, 1, 1}; }
    static TimingFunction easeIn() { return {0.42, 0, 1, 1}; }
    static TimingFunction easeOut() { return {0, 0, 0.58, 1}; }
    static TimingFunction easeInEaseOut() { return {0.42, 0, 0.58, 1}; }
    static TimingFunction defaultTiming() { return {0.25, 0.1, 0.25, 1}; }
    // Progress at time fraction t (0..1).
    double valueAt(double t) const;
    bool operator==(const TimingFunction&) const = default;
};

enum class FillMode { removed, forwards, backwards, both };

// A property animation kept as data: basic (from/to), spring, or keyframes.
struct Animation {
    enum class Kind { basic, spring, keyframe };
    Kind kind = Kind::basic;
    std::string keyPath;                  // "opacity", "position", "transform.rotation.z", ...
    std::optional<AnimValue> fromValue;   // none: the value on screen when added
    std::optional<AnimValue> toValue;     // none: the model value
    std::optional<AnimValue> byValue;
    std::vector<AnimValue> values;        // keyframes
    std::vector<double> keyTimes;         // keyframes, 0..1
    double duration = 0.25;
    double beginTime = 0;                 // absolute clock time; 0: when added
    double timeOffset = 0;
    double speed = 1;
    float repeatCount = 0;                // 0: once; large or infinity: endless
    bool autoreverses = false;
    bool cumulative = false;
    bool additive = false;
    bool removedOnCompletion = true;
    FillMode fillMode = FillMode::removed;
    TimingFunction timing = TimingFunction::defaultTiming();
    double damping = 10, stiffness = 100, mass = 1, initialVelocity = 0;  // spring
    // Called once when the animation ends (finished) or is removed/replaced early (false).
    std::function<void(bool finished)> didStop;
    double addedAt = 0;                   // set by Layer::addAnimation from the clock

    // The clock time the animation starts (beginTime, or when it was added).
    double startTime() const { return beginTime > 0 ? beginTime : addedAt; }
    // Seconds of clock time from start to end (repeats and reversal included, divided by the
    // speed); infinity for endless or paused (speed 0) animations.
    double activeDuration() const;
    // Spring: the time the oscillation needs to settle (within 0.1 % of the target).
    double settlingDuration() const;
    // Where the animation stands at clock time `now`: whether it applies (else the model
    // value shows) and its progress from 0 (from) to 1 (to), after timing, reversal and
    // repeats (a spring may overshoot 1).
    struct Sample {
        bool applies = false;   // false: the model value shows (not started, or removed fill)
        double progress = 0;
    };
    Sample sampleAt(double now) const;
};

// Interpolation between two values of the same kind (colours in RGBA, affine transforms by
// translation, rotation, scale and shear, other transforms element by element). Mismatched
// kinds give `to` for t >= 0.5, else `from`.
AnimValue interpolate(const AnimValue& from, const AnimValue& to, double t);
// from + by (numbers, points, sizes, rects component-wise; transforms concatenated).
AnimValue addValues(const AnimValue& a, const AnimValue& b);

class Layer {
public:
    Layer();
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Geometry (kept in step with the owning view by the view).
    gfx::Rect bounds;
    gfx::Point position;
    gfx::Point anchorPoint{0.5, 0.5};
    gfx::Transform3D transform = gfx::Transform3D::identity();
    double zPosition = 0;
    gfx::Rect frame() const;

    // Appearance.
    float opacity = 1;
    bool hidden = false;
    std::optional<gfx::Color> backgroundColor;
    double cornerRadius = 0;
    unsigned maskedCorners = AllCorners;
    bool masksToBounds = false;
    double borderWidth = 0;
    std::optional<gfx::Color> borderColor;
    std::optional<gfx::Color> shadowColor;   // none: no shadow
    float shadowOpacity = 0;
    gfx::Size shadowOffset{0, -3};
    double shadowRadius = 3;
    std::shared_ptr<gfx::Path> shadowPath;
    std::shared_ptr<Layer> mask;
    bool shouldRasterize = false;
    double rasterizationScale = 1;
    double contentsScale = 1;
    std::shared_ptr<gfx::Image> contents;
    // Actions by key, kept for callers (false: no implicit animation). Layers here never
    // animate implicitly: only view animation blocks and addAnimation record animations.
    std::map<std::string, bool> actions;
    std::string name;

    // Sublayers (a view's own sublayers are its subviews' layers, kept by the view).
    const std::vector<std::shared_ptr<Layer>>& sublayers() const;
    void addSublayer(const std::shared_ptr<Layer>& layer);
    void insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index);
    void removeFromSuperlayer();
    Layer* superlayer() const;

    // Animations by key: adding under a key replaces (and stops, finished=false) the old one.
    void addAnimation(Animation animation, const std::string& key);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    const Animation* animation(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    // Ends animations whose time is over (calling didStop(true)); the host and tests call it
    // after advancing the clock. Returns whether any animation is still running.
    bool tick();
    // tick() for this layer and every sublayer below it; whether any animation still runs.
    bool tickTree();
    // The value of `keyPath` as shown at the clock's now (model value when not animated).
    // Keys: opacity, position (.x, .y), bounds (.size, .origin), anchorPoint, transform
    // (.scale, .scale.x, .scale.y, .rotation, .rotation.z, .translation.x, .translation.y),
    // zPosition, backgroundColor, cornerRadius, borderWidth, borderColor, shadowOpacity,
    // shadowRadius, shadowOffset, shadowColor, contentsScale; subclasses add their own.
    std::optional<AnimValue> presentationValue(const std::string& keyPath) const;
    // The model value of `keyPath` (none for an unknown key or an unset colour).
    virtual std::optional<AnimValue> modelValue(const std::string& keyPath) const;

    // Layout of sublayers (a call-back the owner may set).
    std::function<void(Layer&)> layoutSublayers;
    void setNeedsDisplay();
    std::uint64_t generation() const;  // bumped by every change the host must redraw

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
