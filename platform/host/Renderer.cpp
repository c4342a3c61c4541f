/*
 * Paints a view's layer tree into a gfx::Context. paint maps each layer to its view, then
 * paintLayer walks the layers. For each one it reads the values as shown (presentation values
 * while animating) and applies the layer's geometry. It then draws either straight into the
 * context or, when a mask, a content shadow or partial opacity needs it, into an offscreen group
 * composited back. paintContent draws the background, contents, shape path, custom view drawing,
 * sorted sublayers and border, in that order. Shape shadows are blurred on the CPU and kept in a
 * recently-used cache, and renderWindow turns a whole window into an image.
 */
#include "platform/host/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/graphics/Gui.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Transform3D.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TraitCollection.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace host {

namespace {

using gfx::AffineTransform;
using gfx::CGFloat;
using gfx::Color;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

}  // namespace

// The values of a layer as they show now.
struct Renderer::Shown {
    double opacity = 1;
    Rect bounds;
    Point position;
    Point anchor{0.5, 0.5};
    gfx::Transform3D transform;
    // Empty means no colour; optional colours are drawn only when visibleColor holds.
    std::optional<Color> background;
    double cornerRadius = 0;
    double borderWidth = 0;
    std::optional<Color> borderColor;
    std::optional<Color> shadowColor;
    double shadowOpacity = 0;
    Size shadowOffset;
    double shadowRadius = 0;
};

namespace {

using Shown = Renderer::Shown;

template <typename T>
T shownValue(const ui::Layer& layer, bool animated, const char* key, const T& model) {
    // Presentation values are read only for an animating layer. A missing value, or one held as
    // another type, falls back to the model value.
    if (!animated) return model;
    auto v = layer.presentationValue(key);
    if (v) {
        if (const T* t = std::get_if<T>(&*v)) return *t;
    }
    return model;
}

// Colours take their own overload because the model value is optional.
std::optional<Color> shownColor(const ui::Layer& layer, bool animated, const char* key,
                                const std::optional<Color>& model) {
    if (!animated) return model;
    auto v = layer.presentationValue(key);
    if (v) {
        if (const Color* c = std::get_if<Color>(&*v)) return *c;
    }
    return model;
}

Shown shownValues(const ui::Layer& l) {
    // A layer with no animation keys uses its model values and skips every presentationValue
    // lookup.
    bool animated = !l.animationKeys().empty();
    Shown s;
    s.opacity = shownValue<double>(l, animated, "opacity", double(l.opacity));
    s.bounds = shownValue<Rect>(l, animated, "bounds", l.bounds);
    s.position = shownValue<Point>(l, animated, "position", l.position);
    s.anchor = shownValue<Point>(l, animated, "anchorPoint", l.anchorPoint);
    s.transform = shownValue<gfx::Transform3D>(l, animated, "transform", l.transform);
    s.background = shownColor(l, animated, "backgroundColor", l.backgroundColor);
    s.cornerRadius = shownValue<double>(l, animated, "cornerRadius", l.cornerRadius);
    s.borderWidth = shownValue<double>(l, animated, "borderWidth", l.borderWidth);
    s.borderColor = shownColor(l, animated, "borderColor", l.borderColor);
    s.shadowColor = shownColor(l, animated, "shadowColor", l.shadowColor);
    s.shadowOpacity = shownValue<double>(l, animated, "shadowOpacity", double(l.shadowOpacity));
    s.shadowOffset = shownValue<Size>(l, animated, "shadowOffset", l.shadowOffset);
    s.shadowRadius = shownValue<double>(l, animated, "shadowRadius", l.shadowRadius);
    return s;
}

// Unset or fully transparent colours count as not drawn.
bool visibleColor(const std::optional<Color>& c) { return c && c->alpha() > 0; }

// The layer's rounded rectangle over `r`.
gfx::Path shapeOf(const Rect& r, double radius, unsigned maskedCorners) {
    // Zero radius or no masked corners gives a plain rectangle. All four corners give a uniform
    // rounded rectangle; otherwise only the masked corners are rounded.
    if (radius <= 0 || (maskedCorners & ui::AllCorners) == 0) return gfx::Path::rect(r);
    // The layer's corner bits and the path's corner bits share their values.
    if ((maskedCorners & ui::AllCorners) == ui::AllCorners) return gfx::Path::roundedRect(r, radius);
    return gfx::Path::roundedRect(r, maskedCorners & gfx::kAllCorners, Size{radius, radius});
}

// Near zero, the linear part collapses the plane to a line or a point and has no usable inverse.
double determinant(const AffineTransform& t) { return t.a * t.d - t.b * t.c; }

// Undoes the context's current transform so that user space is the context's points.
// False when the transform cannot be undone (nothing drawn under it would show).
bool resetToDeviceSpace(gfx::Context& ctx) {
    AffineTransform t = ctx.currentTransform();
    if (std::abs(determinant(t)) < 1e-12) return false;
    ctx.concatenate(t.inverted());
    return true;
}

// A blur of one channel: three box passes each way (close to a Gaussian of `sigma`).
void blurChannel(std::vector<float>& v, int w, int h, double sigma) {
    if (sigma <= 0 || w <= 0 || h <= 0) return;
    // Three boxes of radius r have a variance of r(r+1); pick r so that matches sigma^2.
    const int r = std::max(1, int(std::lround((std::sqrt(1 + 4 * sigma * sigma) - 1) / 2)));
    std::vector<float> line;
    // One running-sum box filter over `lines` lines of `length` samples. The accessor at(i, k)
    // returns a reference, so the same code filters rows and columns. Samples past either end
    // count as zero, so edges fade.
    auto pass = [&](int lines, int length, auto at) {
        line.assign(static_cast<std::size_t>(length), 0.0f);
        const float norm = 1.0f / float(2 * r + 1);
        for (int i = 0; i < lines; ++i) {
            // Seeds the window for k = 0, which covers samples 0..r.
            float sum = 0;
            for (int k = -r; k <= r; ++k)
                if (k >= 0 && k < length) sum += at(i, k);
            for (int k = 0; k < length; ++k) {
                line[static_cast<std::size_t>(k)] = sum * norm;
                // Slides the window one step: the sample at k+r+1 enters and the one at k-r
                // leaves.
                int add = k + r + 1, drop = k - r;
                if (add < length) sum += at(i, add);
                if (drop >= 0) sum -= at(i, drop);
            }
            // Results are buffered in line and copied back only after the row is done, since the
            // running sum must keep reading unfiltered samples.
            for (int k = 0; k < length; ++k) at(i, k) = line[static_cast<std::size_t>(k)];
        }
    };
    const auto W = static_cast<std::size_t>(w);
    // Three rounds of rows then columns; each pass reads the previous pass's output.
    for (int round = 0; round < 3; ++round) {
        pass(h, w, [&](int y, int x) -> float& { return v[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)]; });
        pass(w, h, [&](int x, int y) -> float& { return v[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)]; });
    }
}

// Blurred shadow images by what they depend on (not by where they are drawn), so a shadow
// that did not change is not blurred again on the next frame. Main thread only.
struct ShadowKey {
    // Path elements in context points, taken relative to the shape's box, so a moved but otherwise
    // equal shape matches.
    std::vector<gfx::Path::Element> shape;
    double a, b, c, d;  // the linear part of the transform to the context
    double red, green, blue, alpha;
    // The blur radius in points, and the context's scale.
    double radius, scale;
    // Compares every field exactly, including each path element.
    bool operator==(const ShadowKey&) const = default;
};

struct ShadowEntry {
    ShadowKey key;
    gfx::ImagePtr image;
    Point offset;  // the image's origin from the shape's box origin, in context points
};

// A function-local static built on first use. Hits move to the end and the oldest entry goes once
// the size passes kShadowCacheSize; lookup is a linear scan.
std::vector<ShadowEntry>& shadowCache() {
    static std::vector<ShadowEntry> cache;  // most recent last
    return cache;
}
constexpr std::size_t kShadowCacheSize = 128;

// The shadow of `shape` (user space under `t`), blurred, in its colour; with its offset from
// the shape's box origin.
std::optional<ShadowEntry> makeShadow(ShadowKey key, const gfx::Path& shape, const AffineTransform& t,
                                      const Rect& box) {
    // Room for the blur to spread past the box: twice the radius rounded up, plus 2, so radius 3
    // gives 8 points on each side.
    const double margin = std::ceil(std::max(0.0, key.radius) * 2) + 2;
    const Rect area = box.insetBy(-margin, -margin).integral();
    // A context covering the area at the key's scale, with user space moved so that the area's
    // origin lands at zero.
    gfx::Context sc(area.size, key.scale, false);
    sc.translateBy(-area.origin.x, -area.origin.y);
    sc.concatenate(t);
    // Black, because only the coverage (alpha) is kept; the colour is applied after blurring.
    sc.setFillColor(Color::fromRGBA(0, 0, 0, 1));
    sc.fill(shape);
    gfx::ImagePtr img = sc.makeImage();
    if (!img) return std::nullopt;
    const int w = img->pixelWidth(), h = img->pixelHeight();
    std::vector<std::uint8_t> data = img->rgbaData();
    std::vector<float> a(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // Each pixel's alpha byte becomes a float in 0..1.
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = data[i * 4 + 3] / 255.0f;
    // Sigma in pixels is half the radius times the scale, so radius 4 at scale 2 gives sigma 4.
    blurChannel(a, w, h, std::max(0.0, key.radius) * key.scale / 2);
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The blurred coverage times the shadow alpha; the colour channels are scaled by it too,
        // in premultiplied form.
        const double al = std::clamp(double(a[i]) * key.alpha, 0.0, 1.0);
        auto byte = [](double f) { return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0, 1.0) * 255)); };
        data[i * 4 + 0] = byte(key.red * al);
        data[i * 4 + 1] = byte(key.green * al);
        data[i * 4 + 2] = byte(key.blue * al);
        data[i * 4 + 3] = byte(al);
    }
    gfx::ImagePtr shadow = gfx::Image::fromRGBA(data.data(), w, h, static_cast<std::size_t>(w) * 4, key.scale);
    if (!shadow) return std::nullopt;
    // The offset is negative: the image starts a margin above and to the left of the box, rounded
    // outward.
    return ShadowEntry{std::move(key), shadow, Point{area.origin.x - box.origin.x, area.origin.y - box.origin.y}};
}

// Draws the blurred shadow of `shape` (user space) at the offset (context points), sized to
// the shape rather than to the whole context.
void drawShapeShadow(gfx::Context& ctx, const gfx::Path& shape, const Color& color, double opacity, Size offset,
                     double radius) {
    auto rgba = color.rgba();
    // A colour with no RGBA form draws no shadow.
    if (!rgba) return;
    // The layer's shadow opacity multiplies the colour's own alpha.
    const double alpha = std::clamp(rgba->alpha * opacity, 0.0, 1.0);
    if (alpha <= 0) return;
    const AffineTransform t = ctx.currentTransform();
    // The shape's bounding box in context points; an empty box draws nothing.
    const Rect box = shape.bounds().applying(t);
    if (box.isNull() || box.isEmpty()) return;

    ShadowKey key{shape.elements(), t.a, t.b, t.c, t.d, rgba->red, rgba->green, rgba->blue, alpha,
                  std::max(0.0, radius), ctx.scale()};
    // The shape relative to its box, so that moving it keeps the key.
    const AffineTransform local = AffineTransform{t.a, t.b, t.c, t.d, t.tx - box.origin.x, t.ty - box.origin.y};
    key.shape.clear();
    for (auto e : shape.elements()) {
        for (auto& p : e.points) p = p.applying(local);
        key.shape.push_back(e);
    }
    key.a = key.b = key.c = key.d = 0;  // the shape is already in context points

    auto& cache = shadowCache();
    // A hit is moved to the end. A miss is built and appended, and a failed build draws nothing
    // and leaves the cache untouched.
    auto hit = std::find_if(cache.begin(), cache.end(), [&](const ShadowEntry& e) { return e.key == key; });
    ShadowEntry entry;
    if (hit != cache.end()) {
        entry = *hit;
        cache.erase(hit);
    } else {
        auto made = makeShadow(key, shape, t, box);
        if (!made) return;
        entry = std::move(*made);
    }
    cache.push_back(entry);
    if (cache.size() > kShadowCacheSize) cache.erase(cache.begin());

    const Size s = entry.image->size();
    ctx.saveGState();
    // Drawn in device space because the image and offset are in context points. The layer's shadow
    // offset is therefore neither rotated nor scaled by its transform.
    if (resetToDeviceSpace(ctx))
        ctx.drawImage(*entry.image, Rect{box.origin.x + entry.offset.x + offset.width,
                                         box.origin.y + entry.offset.y + offset.height, s.width, s.height});
    ctx.restoreGState();
}

// A context over the same target area and user space as `ctx`, for drawing a group.
std::unique_ptr<gfx::Context> groupContext(gfx::Context& ctx) {
    // Same size, scale and transform as ctx, so drawing into it lands where it would have landed
    // on ctx.
    auto off = std::make_unique<gfx::Context>(ctx.size(), ctx.scale(), false);
    off->concatenate(ctx.currentTransform());
    return off;
}

// Draws a group's image over the target, in device space.
void compositeGroup(gfx::Context& ctx, gfx::Context& group, double opacity,
                    const std::optional<std::pair<Size, std::pair<double, Color>>>& shadow) {
    // The whole group is drawn over ctx in device space. Its opacity applies once, so overlapping
    // parts do not show through each other. A shadow, if any, is cast by everything in the group.
    gfx::ImagePtr img = group.makeImage();
    if (!img) return;
    ctx.saveGState();
    if (resetToDeviceSpace(ctx)) {
        if (shadow) ctx.setShadow(shadow->first, shadow->second.first, shadow->second.second);
        ctx.drawImage(*img, Rect{Point{}, ctx.size()}, gfx::BlendMode::normal, std::clamp(opacity, 0.0, 1.0));
    }
    ctx.restoreGState();
}

}  // namespace

void Renderer::collectViews(ui::View& view) {
    // Lets paintLayer find the view behind a layer; plain sublayers and masks find none.
    views_[&view.layer()] = &view;
    for (const auto& s : view.subviews())
        if (s) collectViews(*s);
}

void Renderer::paint(ui::View& root, gfx::Context& ctx) {
    gfx::ensureGui();
    // Cleared before and after, so no view pointer outlives the call; stats_ describe only the
    // latest paint.
    views_.clear();
    stats_ = {};
    collectViews(root);
    paintLayer(root.layer(), ctx, true);
    views_.clear();
}

void Renderer::paintLayer(ui::Layer& layer, gfx::Context& ctx, bool isRoot) {
    // The root is drawn even when hidden.
    if (!isRoot && layer.hidden) return;
    const Shown s = shownValues(layer);
    // A negated comparison, so a NaN opacity is skipped as well; 0.001 and below count as
    // invisible.
    if (!(s.opacity > 0.001)) return;

    auto found = views_.find(&layer);
    ui::View* view = found == views_.end() ? nullptr : found->second;

    ctx.saveGState();
    if (isRoot) {
        // The root's bounds origin goes to the context origin; its position and transform are not
        // applied.
        ctx.translateBy(-s.bounds.origin.x, -s.bounds.origin.y);
    } else {
        // Layer space to the superlayer's: p' = position + T(p - (origin + anchor * size)).
        const double ox = s.bounds.origin.x + s.anchor.x * s.bounds.size.width;
        const double oy = s.bounds.origin.y + s.anchor.y * s.bounds.size.height;
        ctx.concatenate(AffineTransform::translation(-ox, -oy)
                            .concatenating(s.transform.affine())
                            .concatenating(AffineTransform::translation(s.position.x, s.position.y)));
    }
    // A collapsing transform skips the layer and all its sublayers.
    if (std::abs(determinant(ctx.currentTransform())) < 1e-12) {
        ctx.restoreGState();
        return;
    }
    ++stats_.layersDrawn;

    std::optional<gfx::InterfaceStyleScope> style;
    // The view's interface style applies while this layer and its sublayers draw, and ends on
    // return.
    if (view) style.emplace(view->traitCollection().userInterfaceStyle);

    const gfx::Path shape = shapeOf(s.bounds, s.cornerRadius, layer.maskedCorners);
    // A layer that clips to its bounds casts no shadow.
    const bool hasShadow = !layer.masksToBounds && visibleColor(s.shadowColor) && s.shadowOpacity > 0;
    // With a shadow path or a visible background, the shadow comes from that shape. Otherwise it
    // comes from the drawn content, through a group.
    const bool shapeShadow = hasShadow && (layer.shadowPath || visibleColor(s.background));

    // Counts what gets drawn. One element can take partial opacity directly, but two would show
    // through each other. A background plus one sublayer makes 2, so opacity below 1 then needs a
    // group.
    int elements = 0;
    if (visibleColor(s.background)) ++elements;
    if (s.borderWidth > 0 && visibleColor(s.borderColor)) ++elements;
    if (layer.contents) ++elements;
    if (view && view->drawsContent()) elements += 2;  // custom drawing may stack several strokes
    elements += int(layer.sublayers().size());
    if (shapeShadow) ++elements;

    const bool contentShadow = hasShadow && !shapeShadow;
    const bool group = layer.mask || contentShadow || (s.opacity < 1 && elements > 1);

    if (!group) {
        // Set inside the saved state, so it reaches sublayers too and is undone by restoreGState.
        if (s.opacity < 1) ctx.setAlpha(s.opacity);
        if (shapeShadow) {
            ++stats_.shadows;
            drawShapeShadow(ctx, layer.shadowPath ? *layer.shadowPath : shape, *s.shadowColor, s.shadowOpacity,
                            s.shadowOffset, s.shadowRadius);
        }
        paintContent(layer, view, ctx, s);
        ctx.restoreGState();
        return;
    }

    ++stats_.groups;
    std::unique_ptr<gfx::Context> off = groupContext(ctx);
    // Drawn first into the group, so the content covers it.
    if (shapeShadow) {
        ++stats_.shadows;
        drawShapeShadow(*off, layer.shadowPath ? *layer.shadowPath : shape, *s.shadowColor, s.shadowOpacity,
                        s.shadowOffset, s.shadowRadius);
    }
    paintContent(layer, view, *off, s);
    if (layer.mask) {
        // The mask lives in this layer's space; its alpha keeps what it covers.
        std::unique_ptr<gfx::Context> maskCtx = groupContext(*off);
        // Painted as a non-root layer, so the mask's own position and transform place it in this
        // layer's space.
        paintLayer(*layer.mask, *maskCtx, false);
        if (gfx::ImagePtr m = maskCtx->makeImage()) {
            off->saveGState();
            if (resetToDeviceSpace(*off))
                off->drawImage(*m, Rect{Point{}, off->size()}, gfx::BlendMode::destinationIn, 1);
            off->restoreGState();
        }
    }
    std::optional<std::pair<Size, std::pair<double, Color>>> shadow;
    if (contentShadow) {
        ++stats_.shadows;
        // The offset and blur radius, plus the colour with its alpha times shadowOpacity, clamped
        // to 0..1.
        shadow = std::make_pair(s.shadowOffset,
                                std::make_pair(s.shadowRadius, s.shadowColor->withAlpha(std::clamp(
                                                                   s.shadowColor->alpha() * s.shadowOpacity, 0.0, 1.0))));
    }
    compositeGroup(ctx, *off, s.opacity, shadow);
    ctx.restoreGState();
}

void Renderer::paintContent(ui::Layer& layer, ui::View* view, gfx::Context& ctx, const Shown& s) {
    const gfx::Path shape = shapeOf(s.bounds, s.cornerRadius, layer.maskedCorners);

    if (visibleColor(s.background)) {
        ctx.setFillColor(*s.background);
        ctx.fill(shape);
    }

    // The masksToBounds clip covers contents, custom drawing and sublayers. It does not cover the
    // background or border, which are drawn outside this save.
    ctx.saveGState();
    if (layer.masksToBounds) ctx.clip(shape);
    // Contents are stretched to the bounds.
    if (layer.contents) ctx.drawImage(*layer.contents, s.bounds);
    if (auto* shapeLayer = dynamic_cast<ui::ShapeLayer*>(&layer); shapeLayer && shapeLayer->path) {
        // A shape layer: its path in the layer's coordinates, filled and then stroked.
        if (shapeLayer->fillColor && visibleColor(*shapeLayer->fillColor)) {
            ctx.setFillColor(*shapeLayer->fillColor);
            ctx.fill(*shapeLayer->path, shapeLayer->fillRule);
        }
        if (shapeLayer->strokeColor && shapeLayer->lineWidth > 0 && visibleColor(*shapeLayer->strokeColor)) {
            ctx.setStrokeColor(*shapeLayer->strokeColor);
            ctx.setLineWidth(shapeLayer->lineWidth);
            ctx.stroke(*shapeLayer->path);
        }
    }
    if (view && view->drawsContent()) {
        ctx.saveGState();
        // Custom drawing is always clipped to the bounds.
        ctx.clip(s.bounds);
        view->draw(ctx, s.bounds);
        ctx.restoreGState();
        view->clearNeedsDisplay();
    }
    // Sublayers by zPosition, in order within equal values.
    std::vector<std::shared_ptr<ui::Layer>> subs = layer.sublayers();
    // stable_sort keeps sibling order among equal zPositions. Null entries sort as 0 and are then
    // skipped.
    std::stable_sort(subs.begin(), subs.end(), [](const auto& a, const auto& b) {
        return (a ? a->zPosition : 0) < (b ? b->zPosition : 0);
    });
    for (const auto& sub : subs)
        if (sub) paintLayer(*sub, ctx, false);
    ctx.restoreGState();

    if (s.borderWidth > 0 && visibleColor(s.borderColor)) {
        // The ring between the shape and the shape inset by the border width.
        const double bw = std::min(s.borderWidth, std::min(s.bounds.size.width, s.bounds.size.height) / 2);
        Rect inner{s.bounds.origin.x + bw, s.bounds.origin.y + bw, s.bounds.size.width - 2 * bw,
                   s.bounds.size.height - 2 * bw};
        gfx::Path ring = shape;
        if (inner.size.width > 0 && inner.size.height > 0)
            ring.append(shapeOf(inner, std::max(0.0, s.cornerRadius - bw), layer.maskedCorners));
        ctx.setFillColor(*s.borderColor);
        // Even-odd leaves the inner shape unfilled, drawing only the ring.
        ctx.fill(ring, gfx::FillRule::evenOdd);
    }
}

gfx::ImagePtr renderWindow(ui::Window& window, double scale) {
    gfx::ensureGui();
    // The window is updated before its bounds are read, so the image shows the current state.
    window.layoutAndTick();
    Size size = window.bounds().size;
    // A window with no area gives no image.
    if (size.width <= 0 || size.height <= 0) return nullptr;
    // A non-positive scale falls back to 1.
    gfx::Context ctx(size, scale > 0 ? scale : 1, false);
    Renderer renderer;
    renderer.paint(window, ctx);
    return ctx.makeImage();
}

}  // namespace host
