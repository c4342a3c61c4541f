// The headless view tree: responders, views and their layers. No drawing happens here: a view
// keeps model values, and the host (platform/host) paints the tree through gfx. Views live in
// shared_ptr (make them with ui::make<T>(...) or std::make_shared); a superview owns its
// subviews, a subview holds its superview weakly. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"

namespace gfx {
class Context;
}

namespace ui {

using gfx::CGFloat;
using gfx::EdgeInsets;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

class Window;
class GestureRecognizer;
class LayoutConstraint;
class LayoutGuide;
class Touch;
class Event;
class TraitCollection;

// Autoresizing mask bits (the platform's values).
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1u << 0,
    FlexibleWidth = 1u << 1,
    FlexibleRightMargin = 1u << 2,
    FlexibleTopMargin = 1u << 3,
    FlexibleHeight = 1u << 4,
    FlexibleBottomMargin = 1u << 5,
};

enum class ContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, redraw, center, top, bottom, left, right };
enum class SemanticContentAttribute { unspecified, playback, spatial, forceLeftToRight, forceRightToLeft };
enum class LayoutDirection { leftToRight, rightToLeft };

// "No intrinsic metric" for intrinsicContentSize.
inline constexpr CGFloat NoIntrinsicMetric = -1;

class View : public Responder {
public:
    View();
    explicit View(const Rect& frame);
    ~View() override;

    // ---- Geometry (frame is derived from center, bounds and transform, as on the platform) ----
    virtual Rect frame() const;
    virtual void setFrame(const Rect& frame);
    Rect bounds() const;
    virtual void setBounds(const Rect& bounds);
    Point center() const;
    void setCenter(const Point& center);
    gfx::AffineTransform transform() const;
    void setTransform(const gfx::AffineTransform& t);

    // ---- Appearance ----
    CGFloat alpha() const;
    void setAlpha(CGFloat a);
    bool isHidden() const;
    void setHidden(bool hidden);
    std::optional<gfx::Color> backgroundColor() const;
    virtual void setBackgroundColor(std::optional<gfx::Color> c);
    // The tint colour: its own when set, else the superview's, else the system blue.
    gfx::Color tintColor() const;
    void setTintColor(std::optional<gfx::Color> c);
    virtual void tintColorDidChange() {}
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    bool isOpaque() const;
    void setOpaque(bool opaque);
    ContentMode contentMode() const;
    void setContentMode(ContentMode m);
    CGFloat contentScaleFactor() const;
    void setContentScaleFactor(CGFloat s);
    int tag() const;
    void setTag(int tag);
    Layer& layer();
    const Layer& layer() const;
    // The same layer as a shared pointer (for code that keeps layers, such as the host).
    std::shared_ptr<Layer> sharedLayer() const;

    // ---- Hierarchy ----
    std::shared_ptr<View> superview() const;
    const std::vector<std::shared_ptr<View>>& subviews() const;
    // The window the view is in (the root view of a window is the Window itself), or null.
    std::shared_ptr<Window> window() const;
    void addSubview(const std::shared_ptr<View>& view);  // moves it from its old parent; to the front
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    bool isDescendantOf(const View& other) const;
    std::shared_ptr<View> viewWithTag(int tag);
    virtual void willMoveToSuperview(const std::shared_ptr<View>& newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(const std::shared_ptr<Window>& newWindow) { (void)newWindow; }
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(const std::shared_ptr<View>& subview) { (void)subview; }
    virtual void willRemoveSubview(const std::shared_ptr<View>& subview) { (void)subview; }

    // ---- Layout ----
    virtual void layoutSubviews();
    void setNeedsLayout();
    bool needsLayout() const;
    // Lays out this view's subtree at once when it needs layout (constraints solved first).
    void layoutIfNeeded();
    virtual Size sizeThatFits(const Size& size) const;
    void sizeToFit();
    virtual Size intrinsicContentSize() const;
    void invalidateIntrinsicContentSize();
    unsigned autoresizingMask() const;
    void setAutoresizingMask(unsigned mask);
    bool autoresizesSubviews() const;
    void setAutoresizesSubviews(bool on);
    EdgeInsets layoutMargins() const;
    void setLayoutMargins(const EdgeInsets& m);
    SemanticContentAttribute semanticContentAttribute() const;
    void setSemanticContentAttribute(SemanticContentAttribute a);
    LayoutDirection effectiveUserInterfaceLayoutDirection() const;

    // Safe area: the view's own additional insets combined with what its window and
    // ancestors report, clipped to the view's bounds.
    EdgeInsets safeAreaInsets() const;
    // The window (or a controller's root view) sets the insets its content must avoid.
    void setSafeAreaInsetsFromContainer(const EdgeInsets& insets);
    virtual void safeAreaInsetsDidChange() {}

    // ---- Constraints (solved by ui::LayoutEngine during layoutIfNeeded) ----
    bool translatesAutoresizingMaskIntoConstraints() const;
    void setTranslatesAutoresizingMaskIntoConstraints(bool on);
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const;
    void addConstraint(const std::shared_ptr<LayoutConstraint>& c);
    void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs);
    void removeConstraint(const std::shared_ptr<LayoutConstraint>& c);
    void removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs);
    virtual void updateConstraints() {}
    void setNeedsUpdateConstraints();
    void updateConstraintsIfNeeded();
    // Content hugging and compression resistance per axis (0 horizontal, 1 vertical).
    float contentHuggingPriority(int axis) const;
    void setContentHuggingPriority(float p, int axis);
    float compressionResistancePriority(int axis) const;
    void setCompressionResistancePriority(float p, int axis);
    // The safe-area layout guide (created on first use).
    std::shared_ptr<LayoutGuide> safeAreaLayoutGuide();

    // ---- Drawing ----
    void setNeedsDisplay();
    bool needsDisplay() const;
    void clearNeedsDisplay();  // the host, after drawing
    // Custom drawing: the host calls it with a context clipped to the view's bounds.
    virtual void draw(gfx::Context& ctx, const Rect& rect) { (void)ctx; (void)rect; }
    // Whether draw() is overridden (the host skips plain views).
    virtual bool drawsContent() const { return false; }

    // ---- Coordinates and hit testing ----
    Point convertPointTo(const Point& p, const View* to) const;      // to null: the window
    Point convertPointFrom(const Point& p, const View* from) const;
    Rect convertRectTo(const Rect& r, const View* to) const;          // bounding box through transforms
    Rect convertRectFrom(const Rect& r, const View* from) const;
    // The deepest visible, interaction-enabled descendant containing the point (in this
    // view's coordinates), front-most first; null when none. The event may be null.
    virtual std::shared_ptr<View> hitTest(const Point& p, const Event* event);
    virtual bool pointInside(const Point& p, const Event* event) const;
    bool isUserInteractionEnabled() const;
    void setUserInteractionEnabled(bool on);
    bool isMultipleTouchEnabled() const;
    void setMultipleTouchEnabled(bool on);
    bool isExclusiveTouch() const;
    void setExclusiveTouch(bool on);
    // Touch delivery (the event dispatch calls these on the touch's view). The defaults pass
    // the touches on to the next responder when that is a view.
    virtual void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event);
    virtual void touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event);
    virtual void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event);
    virtual void touchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event);

    // ---- Gestures ----
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const;
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);

    // ---- Traits ----
    // The window's trait collection (interface style, size classes), or the defaults, with
    // the interface style of the nearest override on the way up (this view included).
    TraitCollection traitCollection() const;
    virtual void traitCollectionDidChange(const TraitCollection* previous) { (void)previous; }
    gfx::InterfaceStyle overrideUserInterfaceStyle() const;
    void setOverrideUserInterfaceStyle(gfx::InterfaceStyle style);


    // ---- Accessibility (stored) ----
    std::string accessibilityIdentifier;
    std::u16string accessibilityLabel;
    std::u16string accessibilityHint;
    bool isAccessibilityElement = false;

    // ---- Responder ----
    std::shared_ptr<Responder> nextResponder() const override;
    // The controller whose root view this is (set by ViewController), held weakly.
    void setViewDelegate(const std::weak_ptr<Responder>& controller);

    // For the host: a change counter bumped by anything that changes what is drawn.
    std::uint64_t displayGeneration() const;

    struct Impl;

protected:
    std::shared_ptr<View> selfPtr() const;
    // Runs `change` (anything that may change traits below this view) and then calls
    // traitCollectionDidChange on every view of the subtree whose traits changed, parents first.
    void changeTraits(const std::function<void()>& change);

private:
    std::unique_ptr<Impl> impl_;
};

template <typename T, typename... Args>
std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

// View animations: property changes inside `animations` take their final model values at
// once; the layer records an animation for the host; `completion(finished)` runs on the main
// loop after delay + duration (finished false when a later animation of the same property
// replaced it). Duration and delay both <= 0: runs at once and calls completion(true)
// synchronously (off the main thread it hops to main first).
enum AnimationOptions : unsigned {
    AnimationLayoutSubviews = 1u << 0,
    AnimationAllowUserInteraction = 1u << 1,
    AnimationBeginFromCurrentState = 1u << 2,
    AnimationRepeat = 1u << 3,
    AnimationAutoreverse = 1u << 4,
    AnimationCurveEaseInOut = 0u << 16,
    AnimationCurveEaseIn = 1u << 16,
    AnimationCurveEaseOut = 2u << 16,
    AnimationCurveLinear = 3u << 16,
};
void animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
             std::function<void(bool finished)> completion = nullptr);
void animate(double duration, const std::function<void()>& animations,
             std::function<void(bool finished)> completion = nullptr);
void animateWithSpring(double duration, double delay, CGFloat damping, CGFloat initialVelocity, unsigned options,
                       const std::function<void()>& animations,
                       std::function<void(bool finished)> completion = nullptr);
// Runs `block` with animations off (changes apply without recording animations).
void performWithoutAnimation(const std::function<void()>& block);
// Whether the calling code runs inside an animations block (not inside performWithoutAnimation).
bool isInsideAnimationBlock();
// Inside an animations block: adds to `layer` an animation of `keyPath` from what is on
// screen now to `toValue`, with the block's duration, delay, curve and options, tied to the
// block's completion; call it before setting the model value. Returns false (adding
// nothing) outside a block. Views use it for their animatable properties; other views use
// it for theirs (content offset, effects...).
bool addAnimationForCurrentBlock(Layer& layer, const std::string& keyPath, const AnimValue& toValue);

}  // namespace ui
