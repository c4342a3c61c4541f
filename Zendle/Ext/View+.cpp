/*
 * Small free functions over ui::View. Geometry reads and writes go through the frame or the
 * centre, and styling sets layer fields and then asks for a redraw. Animations either add layer
 * animations under the header's fixed keys or chain animateOnMain calls whose completions start
 * the next step. toImage lends a view to a temporary container, then restores a scroll view's
 * offset and frame. The tag icon is shared process-wide: a mutex guards the loader and a cache
 * filled on first success, and takeReusableView moves a ReusableView between containers, recording
 * the new holder in the view's weak delegate.
 */
#include "Zendle/Ext/View+.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <numbers>

#include "Zendle/Ext/Image+.h"
#include "Zendle/Ext/VC+.h"
#include "Zendle/Utils/Report.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Snapshot.h"

namespace zendle {

namespace {

using gfx::Point;
using gfx::Rect;
using gfx::Size;

CGFloat screenScale() { return ui::Screen::main()->scale(); }

void setFrameOrigin(ui::View& v, Point origin) {
    Rect f = v.frame();
    f.origin = origin;
    v.setFrame(f);
}

// Set on every descendant, depth first, so the whole subtree renders at the screen scale in
// toImage.
void setContentScaleRecursively(ui::View& v, CGFloat scale) {
    v.setContentScaleFactor(scale);
    for (const auto& sub : v.subviews()) setContentScaleRecursively(*sub, scale);
}

}  // namespace

// ---- Geometry ----

CGFloat left(const ui::View& v) { return v.frame().origin.x; }
CGFloat x(const ui::View& v) { return left(v); }
void setLeft(ui::View& v, CGFloat value) { setFrameOrigin(v, {value, v.frame().origin.y}); }
CGFloat top(const ui::View& v) { return v.frame().origin.y; }
CGFloat y(const ui::View& v) { return top(v); }
void setTop(ui::View& v, CGFloat value) { setFrameOrigin(v, {v.frame().origin.x, value}); }

CGFloat right(const ui::View& v) { return v.frame().origin.x + v.frame().size.width; }
// Example: width 100 and setRight(v, 300) put the left edge at 200.
void setRight(ui::View& v, CGFloat value) { setLeft(v, value - v.frame().size.width); }
CGFloat bottom(const ui::View& v) { return v.frame().origin.y + v.frame().size.height; }
void setBottom(ui::View& v, CGFloat value) { setTop(v, value - v.frame().size.height); }

CGFloat width(const ui::View& v) { return v.frame().size.width; }
void setWidth(ui::View& v, CGFloat value) {
    Rect f = v.frame();
    if (f.size.width == value) return;
    f.size.width = value;
    v.setFrame(f);
}
CGFloat height(const ui::View& v) { return v.frame().size.height; }
void setHeight(ui::View& v, CGFloat value) {
    Rect f = v.frame();
    if (f.size.height == value) return;
    f.size.height = value;
    v.setFrame(f);
}
Size size(const ui::View& v) { return v.frame().size; }
void setSize(ui::View& v, Size value) {
    Rect f = v.frame();
    if (f.size == value) return;
    f.size = value;
    v.setFrame(f);
}

CGFloat centerX(const ui::View& v) { return v.center().x; }
void setCenterX(ui::View& v, CGFloat value) { v.setCenter({value, v.center().y}); }
CGFloat centerY(const ui::View& v) { return v.center().y; }
void setCenterY(ui::View& v, CGFloat value) { v.setCenter({v.center().x, value}); }

// Computed from the frame's size only; a 100 x 40 view gives (50, 20) whatever its origin.
Point boundsCenter(const ui::View& v) { return {v.frame().size.width / 2, v.frame().size.height / 2}; }
std::optional<gfx::Color> bgColor(const ui::View& v) { return v.backgroundColor(); }
void setBgColor(ui::View& v, std::optional<gfx::Color> color) { v.setBackgroundColor(std::move(color)); }

// ---- Placement and size ----

void anchoredResize(ui::View& v, Size size) {
    // setFrame keeps the origin, which would shift the centre, so the centre is saved and put
    // back. A 100 x 100 frame at (0, 0) resized to 60 x 60 ends at (20, 20).
    const Point c = v.center();
    Rect f = v.frame();
    f.size = size;
    v.setFrame(f);
    v.setCenter(c);
}

void addSubviewIfNeeded(ui::View& v, const std::shared_ptr<ui::View>& subview, bool bringToFront) {
    if (!subview) return;
    if (subview->superview().get() == &v) {
        if (bringToFront) v.bringSubviewToFront(subview);
        return;
    }
    v.addSubview(subview);  // takes it out of any other superview first
}

void centerInSuperview(ui::View& v) {
    auto sv = v.superview();
    if (!sv) return;
    const Rect b = sv->bounds();
    v.setCenter({b.midX(), b.midY()});
}

void centerVertically(ui::View& v) {
    auto sv = v.superview();
    if (!sv) return;
    setCenterY(v, sv->bounds().midY());
}

void centerHorizontally(ui::View& v) {
    auto sv = v.superview();
    if (!sv) return;
    setCenterX(v, sv->bounds().midX());
}

void sizeToFit(ui::View& v, CGFloat extraWidth, CGFloat maxWidth) {
    // The height is unbounded, so only maxWidth limits the answer.
    const Size fits = v.sizeThatFits({maxWidth, gfx::kGreatestFiniteMagnitude});
    Rect f = v.frame();
    f.size = fits;
    v.setFrame(f);
    if (extraWidth > 0) {
        // Example: a fitting width of 120, extraWidth 20 and maxWidth 130 give 130.
        f.size.width = std::min(f.size.width + extraWidth, maxWidth);
        v.setFrame(f);
    }
}

void makeFrameIntegral(ui::View& v) { v.setFrame(v.frame().integral()); }

Rect safeFrame(const ui::View& v) {
    const gfx::EdgeInsets in = v.safeAreaInsets();
    const Rect b = v.bounds();
    return Rect(in.left, in.top, b.size.width - in.left - in.right, b.size.height - in.top - in.bottom);
}

void removeAllSubviews(ui::View& v) {
    while (!v.subviews().empty()) {
        // The list is read afresh each pass because removal shrinks it; the shared_ptr copy holds
        // the last view while it leaves.
        auto last = v.subviews().back();
        last->removeFromSuperview();
    }
}

// ---- Styling ----

void setCornerRadius(ui::View& v, CGFloat radius, std::optional<gfx::Color> borderColor, CGFloat borderWidth) {
    ui::Layer& l = v.layer();
    l.cornerRadius = radius;
    l.masksToBounds = true;
    // Without a border colour, the layer keeps whatever border width and colour it had.
    if (borderColor) {
        l.borderWidth = borderWidth;
        l.borderColor = *borderColor;
    }
    l.setNeedsDisplay();
}

void setBorder(ui::View& v, const gfx::Color& color, CGFloat width, CGFloat cornerRadius) {
    ui::Layer& l = v.layer();
    l.cornerRadius = cornerRadius;
    l.masksToBounds = true;
    l.borderWidth = width;
    l.borderColor = color;
    l.setNeedsDisplay();
}

void setFramedRoundedCorners(ui::View& v, CGFloat radius, unsigned corners, std::optional<gfx::Color> borderColor,
                             CGFloat borderWidth) {
    ui::Layer& l = v.layer();
    l.masksToBounds = true;
    auto mask = std::make_shared<ui::ShapeLayer>();
    const Rect b = v.bounds();
    mask->bounds = Rect(0, 0, b.size.width, b.size.height);
    // The position puts the mask's anchor over the matching point of the bounds: bounds (0, 0,
    // 100, 40) with anchor (0.5, 0.5) give (50, 20).
    mask->position = {b.origin.x + b.size.width * mask->anchorPoint.x, b.origin.y + b.size.height * mask->anchorPoint.y};
    // The corners are circular: the platform's rounded-rect path reads only the radii's width.
    mask->path = gfx::Path::roundedRect(mask->bounds, corners, Size{radius, radius});
    if (borderWidth > 0 && borderColor) {
        mask->fillColor = *borderColor;
        mask->backgroundColor = *borderColor;
    }
    // Assigning the mask replaces any earlier one, so a repeat call does not stack masks.
    l.mask = mask;
    l.setNeedsDisplay();
}

void removeRoundedCorners(ui::View& v) {
    ui::Layer& l = v.layer();
    // Clears what both setCornerRadius and setFramedRoundedCorners set, but leaves the border
    // width and colour as they are.
    l.mask = nullptr;
    l.cornerRadius = 0;
    l.masksToBounds = false;
    l.setNeedsDisplay();
}

void orange(ui::View& v) { v.setBackgroundColor(gfx::Color::orange()); }
void blue(ui::View& v) { v.setBackgroundColor(gfx::Color::blue()); }
void green(ui::View& v) { v.setBackgroundColor(gfx::Color::green()); }

// ---- Responder and reuse ----

void focus(ui::View& v) { (void)v.becomeFirstResponder(); }
void resign(ui::View& v) { (void)v.resignFirstResponder(); }

std::string reuseIDOf(const std::type_info& type) {
    int status = 0;
    // A failed demangle or a null result falls back to the raw type name; std::free accepts the
    // null pointer.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Drop template arguments, then every enclosing namespace or class.
    if (auto lt = name.find('<'); lt != std::string::npos) name.erase(lt);
    if (auto colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
    return name;
}

// ---- Layer animations ----

double glowRadius(GlowSize size) {
    switch (size) {
        case GlowSize::tiny:
            return 1.4;
        case GlowSize::small:
            return 2;
        case GlowSize::medium:
            return 6;
        case GlowSize::large:
            return 15;
    }
    return 2;
}

void spin(const std::shared_ptr<ui::View>& v, double duration, double rotations, float repeatCount,
          std::optional<Point> pos, std::optional<Point> anchor, bool resetTransform) {
    if (!v) return;
    if (resetTransform && !v->transform().isIdentity()) {
        // The completion ignores the finished flag and calls spin again with the same arguments.
        // The transform is then the identity, so the second call adds the animation.
        animateOnMain(
            0.2, 0, 0, [v] { v->setTransform(gfx::AffineTransform::identity()); },
            [v, duration, rotations, repeatCount, pos, anchor, resetTransform](bool) {
                spin(v, duration, rotations, repeatCount, pos, anchor, resetTransform);
            });
        return;
    }
    ui::Animation a;
    a.keyPath = "transform.rotation.z";
    // Example: 1.5 rotations give 3 pi radians; cumulative makes each repeat start where the last
    // one ended.
    a.toValue = rotations * 2 * std::numbers::pi;
    a.duration = duration;
    a.cumulative = true;
    a.repeatCount = repeatCount;
    v->layer().addAnimation(std::move(a), kSpinAnimationKey);
}

void stopSpin(const std::shared_ptr<ui::View>& v, bool resetTransform) {
    if (!v) return;
    if (resetTransform && !v->transform().isIdentity()) {
        animateOnMain(
            0.2, 0, 0, [v] { v->setTransform(gfx::AffineTransform::identity()); },
            [v](bool) { stopSpin(v, true); });
        return;
    }
    v->layer().removeAnimation(kSpinAnimationKey);
    // removeAllAnimations also drops any wiggle or shadow glow on the layer.
    v->layer().removeAllAnimations();
}

void wiggle(ui::View& v, bool stop, std::optional<int> repeatCount, double duration, double angle) {
    if (stop) {
        v.layer().removeAnimation(kWiggleAnimationKey);
        return;
    }
    ui::Animation a;
    a.keyPath = "transform";
    a.toValue = gfx::Transform3D::rotation(angle, 0, 0, 1);
    a.autoreverses = true;
    a.duration = duration;
    // No count means kEndlessRepeatCount, which is 1000 repeats.
    a.repeatCount = static_cast<float>(repeatCount.value_or(kEndlessRepeatCount));
    v.layer().addAnimation(std::move(a), kWiggleAnimationKey);
}

void startShadowGlowing(ui::View& v, const gfx::Color& color, GlowSize size, std::optional<int> repeatCount) {
    ui::Layer& l = v.layer();
    l.masksToBounds = false;
    l.shadowColor = color;
    // The model radius stays 0, so the glow is visible only while the animation runs.
    l.shadowRadius = 0;
    l.shadowOpacity = 1;
    l.shadowOffset = Size{0, 0};
    l.setNeedsDisplay();
    ui::Animation a;
    a.keyPath = "shadowRadius";
    a.fromValue = 0.0;
    a.toValue = glowRadius(size);
    a.beginTime = dispatch::Clock::now();
    a.duration = 0.9;
    // With the removed fill mode and removal on completion, the layer falls back to radius 0 once
    // the repeats end.
    a.fillMode = ui::FillMode::removed;
    a.autoreverses = true;
    a.removedOnCompletion = true;
    a.repeatCount = static_cast<float>(repeatCount.value_or(kEndlessRepeatCount));
    l.addAnimation(std::move(a), kShadowGlowingAnimationKey);
}

// ---- View animations ----

void squeeze(const std::shared_ptr<ui::View>& v, CGFloat delta, double duration, int repeatCount) {
    if (!v) return;
    // Each step captures only the weak pointer, so a view freed mid-chain ends the chain.
    std::weak_ptr<ui::View> weak = v;
    animateOnMain(
        duration, 0, ui::AnimationCurveLinear,
        [weak, delta] {
            auto view = weak.lock();
            if (!view) return;
            Rect f = view->frame();
            // Growing both sizes by delta while the origin moves by delta / 2 keeps the centre:
            // (10, 10, 100, 100) with delta 20 becomes (0, 0, 120, 120).
            view->setFrame(Rect(f.origin.x - delta / 2, f.origin.y - delta / 2, f.size.width + delta,
                                f.size.height + delta));
        },
        [weak, delta, duration, repeatCount](bool) {
            // repeatCount 3 runs steps with +delta, -delta, +delta, so an odd count ends grown and
            // an even one ends where it started. A count of 1 or less stops after one step.
            if (repeatCount < 2) return;
            if (auto view = weak.lock()) squeeze(view, -delta, duration, repeatCount - 1);
        });
}

void fade(const std::shared_ptr<ui::View>& v, bool show, double duration, int repeatCount) {
    if (!v) return;
    animateOnMain(
        duration, 0, ui::AnimationCurveLinear, [v, show] { v->setAlpha(show ? 1 : 0); },
        [v, show, duration, repeatCount](bool) {
            // Example: show true with repeatCount 2 animates alpha to 1, then to 0, then stops.
            if (repeatCount >= 2) fade(v, !show, duration, repeatCount - 1);
        });
}

void moveTo(const std::shared_ptr<ui::View>& v, Point to, std::optional<Point> from, double duration,
            unsigned options, bool hide, std::function<void(bool)> completion) {
    if (!v) return;
    animateOnMain(
        duration, 0, options,
        [v, to, from, hide] {
            if (from) {
                const Point c = v->center();
                // Relative move: centre (100, 100) with from (0, 0) and to (30, -10) ends at (130,
                // 90).
                v->setCenter({c.x + to.x - from->x, c.y + to.y - from->y});
            } else {
                v->setCenter(to);
            }
            if (hide) v->setAlpha(0);
        },
        std::move(completion));
}

// ---- Images of a view ----

gfx::ImagePtr toImage(const std::shared_ptr<ui::View>& v, CGFloat minContentHeight, CGFloat atMostHeight,
                      CGFloat heightOffset, gfx::EdgeInsets edgeInsets) {
    if (!isOnMain()) {
        er("Expect onMain for toImage");
        return nullptr;
    }
    if (!v) return nullptr;
    const CGFloat scale = screenScale();
    setContentScaleRecursively(*v, scale);

    auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(v);
    CGFloat w = v->bounds().size.width, contentHeight = v->bounds().size.height;
    if (scroll) {
        const Size content = scroll->contentSize();
        // A scroll view with a zero content width is drawn at its bounds' width.
        w = content.width == 0 ? v->bounds().size.width : content.width;
        contentHeight = content.height;
    }
    // 30 points are always added: content height 500, minContentHeight 0 and heightOffset 0 give
    // 530.
    const CGFloat h = heightOffset + 30 + std::max(contentHeight, minContentHeight);

    Point savedOffset;
    Rect savedFrame;
    if (scroll) {
        savedOffset = scroll->contentOffset();
        savedFrame = scroll->frame();
        // The offset is zeroed and the frame stretched to w x h so the render covers the content
        // from its top. Both are saved first and restored only when they differ.
        scroll->setContentOffset({0, 0});
        scroll->setFrame(Rect(0, 0, w, h));
    }

    // The view is lent to a fresh container of the target size for the render, then returned to
    // its old superview if it had one.
    auto container = std::make_shared<ui::View>(Rect(0, 0, w, h));
    auto superview = v->superview();
    container->addSubview(v);
    gfx::ImagePtr image = ui::renderSnapshot(*container, Size{w, h}, scale, v->isOpaque());
    v->removeFromSuperview();
    if (superview) superview->addSubview(v);

    if (scroll) {
        if (scroll->contentOffset() != savedOffset) scroll->setContentOffset(savedOffset);
        // The whole frame goes back, its origin too.
        if (scroll->frame() != savedFrame) scroll->setFrame(savedFrame);
    }

    // The view is restored before this check, so a failed render still leaves it in place.
    if (!image) {
        er("No snapshot renderer for toImage");
        return nullptr;
    }
    const Size imgSize = image->size();
    const bool tooTall = atMostHeight != 0 && imgSize.height > atMostHeight;
    if (edgeInsets == gfx::EdgeInsets::zero() && !tooTall) return image;
    CGFloat cropHeight = imgSize.height - edgeInsets.top - edgeInsets.bottom;
    // Example: a 400 x 1000 image with top and bottom insets of 10 and atMostHeight 800 gives
    // cropHeight 980, cut to 800. Without atMostHeight it stays 980.
    if (tooTall && cropHeight > atMostHeight) cropHeight = atMostHeight;
    const Rect rect(edgeInsets.left, edgeInsets.top, imgSize.width - edgeInsets.left - edgeInsets.right, cropHeight);
    gfx::ImagePtr crop = cropped(image, rect, gfx::InterpolationQuality::high);
    // When cropping fails, the uncropped image is returned.
    return crop ? crop : image;
}

gfx::ImagePtr snapshotImage(const std::shared_ptr<ui::View>& v, const Rect& rect) {
    if (!v) return nullptr;
    gfx::ImagePtr image = ui::renderSnapshot(*v, v->bounds().size, screenScale(), v->isOpaque());
    if (!image) return nullptr;
    const CGFloat s = image->scale();
    // The rect is scaled to pixels by the image's scale: (10, 10, 50, 20) at scale 3 becomes (30,
    // 30, 150, 60).
    return image->croppedToPixels(Rect(rect.origin.x * s, rect.origin.y * s, rect.size.width * s, rect.size.height * s));
}

// ---- Reusable views ----

namespace {

// These function-local statics are built on first use; the mutex guards both the loader and the
// cached icon across threads.
std::mutex& tagIconMutex() {
    static std::mutex m;
    return m;
}
std::function<gfx::ImagePtr()>& tagIconLoader() {
    static std::function<gfx::ImagePtr()> loader;
    return loader;
}
gfx::ImagePtr& tagIconCache() {
    static gfx::ImagePtr icon;
    return icon;
}

}  // namespace

// Both constructors create iconView; only tagIconView adds it as a subview.
ReusableView::ReusableView() : iconView(std::make_shared<ui::ImageView>()) {}

ReusableView::ReusableView(const Rect& frame) : ui::View(frame), iconView(std::make_shared<ui::ImageView>()) {}

void ReusableView::setTagIconLoader(std::function<gfx::ImagePtr()> loader) {
    std::lock_guard lock(tagIconMutex());
    tagIconLoader() = std::move(loader);
}

gfx::ImagePtr ReusableView::tagIcon() {
    std::lock_guard lock(tagIconMutex());
    gfx::ImagePtr& cache = tagIconCache();
    // The loader runs under the mutex, so it must not call tagIcon or setTagIconLoader, which
    // would lock the same non-recursive mutex. A null result leaves the cache empty, and the
    // loader is asked again on the next call.
    if (!cache && tagIconLoader()) {
        if (gfx::ImagePtr loaded = tagIconLoader()())
            cache = loaded->withRenderingMode(gfx::ImageRenderingMode::alwaysTemplate);
    }
    return cache;
}

std::shared_ptr<ReusableView> ReusableView::tagIconView(const gfx::Color& tint, CGFloat side) {
    auto view = std::make_shared<ReusableView>(Rect(0, 0, side, side));
    addSubviewIfNeeded(*view, view->iconView, false);
    view->iconView->setImage(tagIcon());
    // The icon view's frame is set to the view's bounds, side x side, so it fills the view.
    view->iconView->setFrame(view->bounds());
    view->iconView->setTintColor(tint);
    return view;
}

void takeReusableView(ui::View& container, const std::shared_ptr<ReusableViewDelegate>& holder,
                      const std::shared_ptr<ReusableView>& view) {
    if (!view) return;
    // Only a view coming from elsewhere triggers the hand-over; the current holder is told before
    // the view moves, so it can drop it.
    if (view->superview().get() != &container) {
        if (auto current = view->reusableViewDelegate.lock()) current->reusableViewWillMove(*view);
        addSubviewIfNeeded(container, view, false);
    }
    // The holder is recorded on every call, including when the view was already in this container,
    // and it is held weakly.
    view->reusableViewDelegate = holder;
}

}  // namespace zendle
