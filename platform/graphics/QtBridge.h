// Private to the .cpp files of platform/graphics and platform/host: conversions between the
// graphics values and Qt, and access to the Qt objects behind images and contexts. Never
// include this from a header.
#pragma once

#include <functional>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

namespace gfx {

// ---- values ----
// A dynamic colour resolves against the calling thread's current interface style;
// components are clamped to 0...1.
QColor toQColor(const Color& c);
inline QPointF toQt(Point p) { return {p.x, p.y}; }
inline QSizeF toQt(Size s) { return {s.width, s.height}; }
inline QRectF toQt(const Rect& r) {
    Rect s = r.standardized();
    return {s.origin.x, s.origin.y, s.size.width, s.size.height};
}
inline QTransform toQt(const AffineTransform& t) { return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty); }
inline Point fromQt(QPointF p) { return {p.x(), p.y()}; }
inline Size fromQt(QSizeF s) { return {s.width(), s.height()}; }
inline Rect fromQt(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }
inline AffineTransform fromQt(const QTransform& t) { return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}; }
QPainterPath toQt(const Path& path, FillRule rule = FillRule::nonZero);
QPainter::CompositionMode toQt(BlendMode mode);

// ---- images ----
struct ImageAccess {
    // The stored bitmap (Format_ARGB32_Premultiplied, orientation not applied).
    static const QImage& bitmap(const Image& image);
    // An image of the bitmap (converted to premultiplied ARGB32 and sRGB); none for a null
    // or empty QImage.
    static ImagePtr make(QImage bitmap, CGFloat scale = 1, ImageOrientation orientation = ImageOrientation::up);
};
inline const QImage& qimageOf(const Image& image) { return ImageAccess::bitmap(image); }
inline ImagePtr imageFromQImage(QImage bitmap, CGFloat scale = 1,
                                ImageOrientation orientation = ImageOrientation::up) {
    return ImageAccess::make(std::move(bitmap), scale, orientation);
}
// The transform from the stored bitmap's pixels to `rect` that applies the orientation.
QTransform orientationTransform(const Image& image, const QRectF& rect);
// Draws the image stretched into `rect` (in the painter's current coordinates), orientation
// applied; high and medium quality smooth and downscale by area averaging, none and low
// sample the nearest pixel.
void drawImage(QPainter& painter, const Image& image, const QRectF& rect, InterpolationQuality quality);

// ---- contexts ----
struct ContextAccess {
    static QPainter* painter(Context& ctx);
    // Runs `op` with the painter set up with the context's blend mode, alpha, antialiasing
    // and shadow; `op` draws in user space with its own pen and brush.
    static void paint(Context& ctx, const std::function<void(QPainter&)>& op);
};
// The painter of the context: its world transform is the context's current transform times
// the context's scale. Drawing through it bypasses shadows; use paintIn for those.
inline QPainter* painterOf(Context& ctx) { return ContextAccess::painter(ctx); }
inline void paintIn(Context& ctx, const std::function<void(QPainter&)>& op) { ContextAccess::paint(ctx, op); }

}  // namespace gfx
