// View helpers: frame geometry by edge, placement and size, corner and border styling, layer
// animations under fixed keys, small repeating view animations, move animations, snapshots of
// a view, and the reusable tag icon view that one container hands to another.
//
// Geometry is in points in the superview's coordinates. Main thread only, like the views.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace zendle {

using gfx::CGFloat;

// The layer animation keys.
inline constexpr const char* kSpinAnimationKey = "spin";
inline constexpr const char* kWiggleAnimationKey = "wiggle";
inline constexpr const char* kShadowGlowingAnimationKey = "shadowGlowingAnimation";
// The repeat count that stands for "endless".
inline constexpr int kEndlessRepeatCount = 1000;

// ---- Geometry ----

CGFloat left(const ui::View& v);
CGFloat x(const ui::View& v);
void setLeft(ui::View& v, CGFloat value);
CGFloat top(const ui::View& v);
CGFloat y(const ui::View& v);
void setTop(ui::View& v, CGFloat value);
// x + width; writing moves the origin so that the right edge lands on the value.
CGFloat right(const ui::View& v);
void setRight(ui::View& v, CGFloat value);
CGFloat bottom(const ui::View& v);
void setBottom(ui::View& v, CGFloat value);
// The setters of width, height and size change the frame only when the value differs.
CGFloat width(const ui::View& v);
void setWidth(ui::View& v, CGFloat value);
CGFloat height(const ui::View& v);
void setHeight(ui::View& v, CGFloat value);
gfx::Size size(const ui::View& v);
void setSize(ui::View& v, gfx::Size value);
CGFloat centerX(const ui::View& v);
void setCenterX(ui::View& v, CGFloat value);
CGFloat centerY(const ui::View& v);
void setCenterY(ui::View& v, CGFloat value);
// (frame width / 2, frame height / 2).
gfx::Point boundsCenter(const ui::View& v);
std::optional<gfx::Color> bgColor(const ui::View& v);
void setBgColor(ui::View& v, std::optional<gfx::Color> color);

// ---- Placement and size ----

// The frame size set to `size` with the centre where it was.
void anchoredResize(ui::View& v, gfx::Size size);
// A subview already: brought to the front only when asked. Otherwise taken from any other
// superview and added on top.
void addSubviewIfNeeded(ui::View& v, const std::shared_ptr<ui::View>& subview, bool bringToFront = false);
// Centre moved to the middle of the superview's bounds (both axes / only y / only x); nothing
// without a superview.
void centerInSuperview(ui::View& v);
void centerVertically(ui::View& v);
void centerHorizontally(ui::View& v);
// The size that fits (maxWidth, unlimited height), keeping the origin; then, with an extra
// width above 0, the width grown by it but at most maxWidth.
void sizeToFit(ui::View& v, CGFloat extraWidth, CGFloat maxWidth);
void makeFrameIntegral(ui::View& v);
// The bounds' size less the safe-area insets, at (left inset, top inset).
gfx::Rect safeFrame(const ui::View& v);
// Removes the last subview until none is left.
void removeAllSubviews(ui::View& v);

// ---- Styling ----

// Corner radius with masking to bounds; with a border colour also the border width and colour.
void setCornerRadius(ui::View& v, CGFloat radius, std::optional<gfx::Color> borderColor = std::nullopt,
                     CGFloat borderWidth = 1);
void setBorder(ui::View& v, const gfx::Color& color, CGFloat width, CGFloat cornerRadius);
// Masks the view with a shape layer over its bounds whose path rounds only `corners` (a
// gfx::RectCorner set) by `radius`. With a border width above 0 and a border colour, the mask
// is filled with that colour and takes it as its background; no border line is drawn.
void setFramedRoundedCorners(ui::View& v, CGFloat radius, unsigned corners,
                             std::optional<gfx::Color> borderColor = std::nullopt, CGFloat borderWidth = 0);
// No mask, no corner radius, no masking to bounds.
void removeRoundedCorners(ui::View& v);
// Layout debugging backgrounds.
void orange(ui::View& v);
void blue(ui::View& v);
void green(ui::View& v);

// ---- Responder and reuse ----

// Ask the view to become / resign first responder; the answer is ignored.
void focus(ui::View& v);
void resign(ui::View& v);

// The reuse identifier of a cell type: the type's own name, without namespaces or template
// arguments ("NoteCell").
std::string reuseIDOf(const std::type_info& type);
template <typename T>
std::string defaultReuseID() {
    return reuseIDOf(typeid(T));
}

// ---- Layer animations ----

// Shadow glow sizes; their target shadow radii are 1.4, 2, 6 and 15 points.
enum class GlowSize { tiny, small, medium, large };
double glowRadius(GlowSize size);

// Spins the layer by rotations x 2 pi about z ("transform.rotation.z", cumulative) under
// "spin". With resetTransform on a transformed view, the transform animates back to the
// identity over 0.2 s first and the spin starts when that finishes. `pos` and `anchor` are
// carried along only.
void spin(const std::shared_ptr<ui::View>& v, double duration, double rotations, float repeatCount,
          std::optional<gfx::Point> pos = std::nullopt, std::optional<gfx::Point> anchor = std::nullopt,
          bool resetTransform = false);
// Removes "spin" and then every other layer animation (after animating a transform back to
// the identity over 0.2 s when resetTransform is set).
void stopSpin(const std::shared_ptr<ui::View>& v, bool resetTransform = false);
// Rocks the layer by `angle` about z and back under "wiggle", repeatCount times (endless when
// none); with stop set, removes the wiggle.
void wiggle(ui::View& v, bool stop, std::optional<int> repeatCount, double duration, double angle);
// A shadow of the colour whose radius pulses from 0 to the glow size's radius and back over
// 0.9 s, under "shadowGlowingAnimation" (endless when no count is given).
void startShadowGlowing(ui::View& v, const gfx::Color& color, GlowSize size,
                        std::optional<int> repeatCount = std::nullopt);

// ---- View animations ----

// Grows the frame by `delta` around its centre (linear); each further step negates the delta,
// repeatCount steps in all. The steps hold the view weakly.
void squeeze(const std::shared_ptr<ui::View>& v, CGFloat delta, double duration, int repeatCount);
// Animates alpha to 1 (show) or 0; each further step turns the other way, repeatCount steps
// in all. The steps keep the view alive.
void fade(const std::shared_ptr<ui::View>& v, bool show, double duration, int repeatCount);
// Moves the centre to `to`, or by (to - from) when a start point is given; with hide also
// animates alpha to 0.
void moveTo(const std::shared_ptr<ui::View>& v, gfx::Point to, std::optional<gfx::Point> from, double duration,
            unsigned options = 0, bool hide = false, std::function<void(bool finished)> completion = nullptr);

// ---- Images of a view ----

// The view (a scroll view: its whole content from the top) drawn at the screen scale, heightOffset
// + 30 + max(content height, minContentHeight) points tall, through the renderer the host
// installs (ui::setSnapshotProvider). Insets crop the picture; a picture taller than
// atMostHeight (when not 0) is cut to it. Off the main thread, or without a renderer, reports
// and answers the empty image (null).
gfx::ImagePtr toImage(const std::shared_ptr<ui::View>& v, CGFloat minContentHeight = 0, CGFloat atMostHeight = 0,
                      CGFloat heightOffset = 0, gfx::EdgeInsets edgeInsets = {});
// The part of the view's picture under `rect` (the view's own points) at the screen scale;
// null when nothing could be drawn or cropped.
gfx::ImagePtr snapshotImage(const std::shared_ptr<ui::View>& v, const gfx::Rect& rect);

// ---- Reusable views ----

class ReusableView;

// The container that holds a reusable view. When another container takes the view it calls
// reusableViewWillMove on the current holder, which drops the view when it is the one it holds.
class ReusableViewDelegate {
public:
    virtual ~ReusableViewDelegate() = default;
    virtual void reusableViewWillMove(ReusableView& view) = 0;
};

class ReusableView : public ui::View {
public:
    ReusableView();
    explicit ReusableView(const gfx::Rect& frame);

    std::weak_ptr<ReusableViewDelegate> reusableViewDelegate;
    std::shared_ptr<ui::ImageView> iconView;

    // A side x side view showing the tag icon (as a template image) in `tint`, filling it.
    static std::shared_ptr<ReusableView> tagIconView(const gfx::Color& tint, CGFloat side);
    // Where the tag icon comes from (the theme store sets it). The first image it gives is kept
    // for the life of the process.
    static void setTagIconLoader(std::function<gfx::ImagePtr()> loader);
    static gfx::ImagePtr tagIcon();
};

// The hand-over a container does when it takes `view`: a view that is not yet its subview
// first tells its current holder, then moves into the container, which becomes its holder.
void takeReusableView(ui::View& container, const std::shared_ptr<ReusableViewDelegate>& holder,
                      const std::shared_ptr<ReusableView>& view);

}  // namespace zendle
