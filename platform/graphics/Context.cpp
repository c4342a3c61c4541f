/*
 * Renders into a pixel image through a Qt painter, with the graphics state split in two: the
 * painter keeps transform and clip, while a State value keeps colours, line settings, blend,
 * alpha, antialiasing, interpolation and shadow. saveGState and restoreGState push and pop both
 * together so they stay in step. Each fill, stroke and image draw goes through Impl::paint, which
 * applies blend, alpha and antialiasing and, while a shadow is on, draws the operation into a
 * separate layer, blurs that layer's alpha into a tinted shadow and composites the shadow, then
 * the layer. The path-building calls collect one current path that fillPath, strokePath and
 * clipToPath consume.
 */
#include "platform/graphics/Context.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/graphics/QtBridge.h"

namespace gfx {

namespace {

// The part of the graphics state the painter does not hold; saveGState pushes copies of it. Fill
// and stroke are stored as QColor values converted when they are set.
struct State {
    QColor fill = Qt::black;
    QColor stroke = Qt::black;
    qreal lineWidth = 1;
    LineCap cap = LineCap::butt;
    LineJoin join = LineJoin::miter;
    qreal miterLimit = 10;
    BlendMode blend = BlendMode::normal;
    qreal alpha = 1;
    bool antialias = true;
    // Only stored here; drawImage reads it and hands it on with the image.
    InterpolationQuality interpolation = InterpolationQuality::defaultQuality;
    QPointF shadowOffset;  // points
    qreal shadowBlur = 0;  // points
    // Transparent means no shadow, since shadowOn requires an alpha above 0.
    QColor shadowColor = Qt::transparent;
};

// butt falls out of the switch to the flat cap, as does any value not listed.
Qt::PenCapStyle toQt(LineCap cap) {
    switch (cap) {
        case LineCap::round: return Qt::RoundCap;
        case LineCap::square: return Qt::SquareCap;
        case LineCap::butt: break;
    }
    return Qt::FlatCap;
}

Qt::PenJoinStyle toQt(LineJoin join) {
    switch (join) {
        case LineJoin::round: return Qt::RoundJoin;
        case LineJoin::bevel: return Qt::BevelJoin;
        case LineJoin::miter: break;
    }
    // Beyond the limit a miter turns into a bevel.
    return Qt::SvgMiterJoin;
}

// Three box blurs of one channel (close to a Gaussian of `sigma`); outside is 0.
void blur(std::vector<float>& v, int w, int h, qreal sigma) {
    // Box radius for three passes that approximate a Gaussian: sigma 2 gives sqrt(17) ≈ 4.12, so
    // (4.12 - 1) / 2 ≈ 1.56, rounded to 2, a window of 5 samples. Below a sigma of about 0.87 the
    // radius rounds to 0 and the data is left as it is.
    const int r = static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
    if (r < 1) return;
    // One scratch line, long enough for a row or a column, holds each pass's output so the running
    // sum keeps reading unblurred input.
    std::vector<float> line(static_cast<std::size_t>(std::max(w, h)));
    const float norm = 1.0f / static_cast<float>(2 * r + 1);
    auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            float sum = 0;
            // The running sum starts with samples 0..r; samples left of 0 count as zero.
            for (int k = 0; k <= r && k < length; ++k) sum += at(i, k);
            for (int k = 0; k < length; ++k) {
                line[static_cast<std::size_t>(k)] = sum * norm;
                // Slides the window: after position k is written, sample k + r + 1 enters and k -
                // r leaves, each only when inside the line. The divisor stays 2r + 1 at the edges,
                // so edges fade toward the zero outside.
                const int add = k + r + 1, drop = k - r;
                if (add < length) sum += at(i, add);
                if (drop >= 0) sum -= at(i, drop);
            }
            for (int k = 0; k < length; ++k) at(i, k) = line[static_cast<std::size_t>(k)];
        }
    };
    // Each round blurs rows (h lines of length w), then columns (w lines of length h).
    for (int round = 0; round < 3; ++round) {
        pass(h, w, [&](int y, int x) -> float& { return v[static_cast<std::size_t>(y) * w + x]; });
        pass(w, h, [&](int x, int y) -> float& { return v[static_cast<std::size_t>(y) * w + x]; });
    }
}

// The layer's shape in the shadow colour, blurred by `sigma` pixels.
QImage shadowOf(const QImage& layer, const QColor& color, qreal sigma) {
    const int w = layer.width(), h = layer.height();
    // Only the layer's alpha is kept: the shadow takes the drawn shape, not its colours.
    std::vector<float> a(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        for (int x = 0; x < w; ++x) a[static_cast<std::size_t>(y) * w + x] = qAlpha(line[x]) / 255.0f;
    }
    blur(a, w, h, sigma);
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const float ca = static_cast<float>(color.alphaF());
    const float cr = static_cast<float>(color.redF()), cg = static_cast<float>(color.greenF()),
                cb = static_cast<float>(color.blueF());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Blurred coverage times the shadow colour's alpha, clamped to 0..1; the colour
            // channels are multiplied by it as well, giving the premultiplied pixels the output
            // format expects.
            const float al = std::clamp(a[static_cast<std::size_t>(y) * w + x] * ca, 0.0f, 1.0f);
            auto byte = [](float f) { return static_cast<int>(std::lround(f * 255)); };
            line[x] = qRgba(byte(cr * al), byte(cg * al), byte(cb * al), byte(al));
        }
    }
    return out;
}

}  // namespace

struct Context::Impl {
    Size size;
    CGFloat scale = 1;
    bool opaque = false;
    QImage canvas;  // declared before the painter, which ends first
    QPainter painter;
    State state;
    // Saved States, one for each painter.save made by saveGState.
    std::vector<State> saved;
    // The path being built; fillPath, strokePath and clipToPath move it out and leave it empty.
    Path current;

    // A shadow needs a visible colour and either blur or an offset; with neither it would sit
    // exactly under the drawing.
    bool shadowOn() const {
        return state.shadowColor.alpha() > 0 &&
               (state.shadowBlur > 0 || !state.shadowOffset.isNull());
    }

    void paint(const std::function<void(QPainter&)>& op) {
        QPainter& p = painter;
        // Saved so the blend, opacity and hint set for this one operation do not stay on the
        // painter.
        p.save();
        p.setCompositionMode(gfx::toQt(state.blend));
        p.setOpacity(state.alpha);
        p.setRenderHint(QPainter::Antialiasing, state.antialias);
        if (!shadowOn()) {
            op(p);
            p.restore();
            return;
        }
        // The layer covers the whole canvas in pixels and gets the painter's full world transform,
        // which already includes the context scale, so op lands on the same pixels as it would
        // when drawn directly.
        QImage layer(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            // The layer painter lives in its own block so it ends before the layer is read.
            QPainter lp(&layer);
            lp.setRenderHint(QPainter::Antialiasing, state.antialias);
            lp.setWorldTransform(p.worldTransform());
            op(lp);
        }
        // Blur is in points: pixels are blur × scale, halved to give sigma. Example: blur 4 at
        // scale 2 gives a sigma of 4 pixels.
        const QImage shadow = shadowOf(layer, state.shadowColor, state.shadowBlur * scale / 2);
        // Drawn in pixel space: the offset is scaled by hand and the current transform does not
        // move or rotate it. Blend and opacity still apply to both images.
        p.resetTransform();
        p.drawImage(state.shadowOffset * scale, shadow);
        p.drawImage(QPointF(0, 0), layer);
        p.restore();
    }

    QPen pen() const {
        QPen pen(state.stroke, state.lineWidth, Qt::SolidLine, toQt(state.cap), toQt(state.join));
        // Qt measures the miter from the join point: half the full miter length.
        pen.setMiterLimit(state.miterLimit / 2);
        return pen;
    }
};

Context::Context(Size size, CGFloat scale, bool opaque) : impl_(std::make_unique<Impl>()) {
    // A scale of zero or below falls back to 1.
    if (scale <= 0) scale = 1;
    impl_->size = size;
    impl_->scale = scale;
    impl_->opaque = opaque;
    // Pixel size rounds up, with a small tolerance so a product such as 100.0000001 from float
    // error stays 100, and never below 1. Example: 10.5 points at scale 2 gives 21 pixels.
    const int w = std::max(1, static_cast<int>(std::ceil(size.width * scale - 1e-6)));
    const int h = std::max(1, static_cast<int>(std::ceil(size.height * scale - 1e-6)));
    // An opaque context uses a format without alpha, started black; otherwise premultiplied ARGB,
    // started transparent.
    impl_->canvas = QImage(w, h, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    impl_->canvas.fill(opaque ? QColor(Qt::black) : QColor(Qt::transparent));
    impl_->painter.begin(&impl_->canvas);
    impl_->painter.setRenderHint(QPainter::Antialiasing, true);
    // This base scale makes user units points; currentTransform divides it back out.
    impl_->painter.scale(scale, scale);
}

Context::~Context() = default;

Size Context::size() const { return impl_->size; }
CGFloat Context::scale() const { return impl_->scale; }
bool Context::isOpaque() const { return impl_->opaque; }

void Context::saveGState() {
    // State and painter are pushed together, and restoreGState pops both, so the two stacks keep
    // the same depth.
    impl_->saved.push_back(impl_->state);
    impl_->painter.save();
}

void Context::restoreGState() {
    // With nothing saved both stacks are left untouched, so an extra restore cannot unbalance the
    // painter.
    if (impl_->saved.empty()) return;
    impl_->state = impl_->saved.back();
    impl_->saved.pop_back();
    impl_->painter.restore();
}

void Context::translateBy(CGFloat tx, CGFloat ty) { impl_->painter.translate(tx, ty); }
void Context::scaleBy(CGFloat sx, CGFloat sy) { impl_->painter.scale(sx, sy); }
void Context::rotateBy(CGFloat angle) { concatenate(AffineTransform::rotation(angle)); }
// Combining with true puts the step before the existing world transform, so it applies first.
void Context::concatenate(const AffineTransform& t) { impl_->painter.setWorldTransform(gfx::toQt(t), true); }

AffineTransform Context::currentTransform() const {
    const qreal s = impl_->scale;
    // The world transform maps user space to pixels; multiplying by 1/scale on the right turns its
    // output into points.
    return fromQt(impl_->painter.worldTransform() * QTransform::fromScale(1 / s, 1 / s));
}

void Context::clip(const Rect& rect) {
    QPainter& p = impl_->painter;
    // Intersects with an existing clip; with none yet the rectangle becomes the clip.
    if (p.hasClipping())
        p.setClipRect(gfx::toQt(rect), Qt::IntersectClip);
    else
        p.setClipRect(gfx::toQt(rect), Qt::ReplaceClip);
}

void Context::clip(const Path& path, FillRule rule) {
    QPainter& p = impl_->painter;
    p.setClipPath(gfx::toQt(path, rule), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void Context::setFillColor(const Color& color) { impl_->state.fill = toQColor(color); }
void Context::setStrokeColor(const Color& color) { impl_->state.stroke = toQColor(color); }
// Negative widths become 0.
void Context::setLineWidth(CGFloat width) { impl_->state.lineWidth = std::max(CGFloat(0), width); }
void Context::setLineCap(LineCap cap) { impl_->state.cap = cap; }
void Context::setLineJoin(LineJoin join) { impl_->state.join = join; }
void Context::setMiterLimit(CGFloat limit) { impl_->state.miterLimit = limit; }
void Context::setBlendMode(BlendMode mode) { impl_->state.blend = mode; }
// Clamped to 0..1 because it becomes the painter's opacity in paint.
void Context::setAlpha(CGFloat alpha) { impl_->state.alpha = std::clamp(alpha, CGFloat(0), CGFloat(1)); }
void Context::setShouldAntialias(bool on) { impl_->state.antialias = on; }
void Context::setInterpolationQuality(InterpolationQuality quality) { impl_->state.interpolation = quality; }
InterpolationQuality Context::interpolationQuality() const { return impl_->state.interpolation; }

void Context::setShadow(Size offset, CGFloat blur, std::optional<Color> color) {
    impl_->state.shadowOffset = QPointF(offset.width, offset.height);
    impl_->state.shadowBlur = std::max(CGFloat(0), blur);
    // No colour gives black at one-third alpha; offset and blur stay in points and are scaled in
    // paint.
    impl_->state.shadowColor = color ? toQColor(*color) : QColor::fromRgbF(0, 0, 0, 1.0f / 3);
}

// Only the colour is cleared; offset and blur remain, but shadowOn sees alpha 0 and draws no
// shadow.
void Context::clearShadow() { impl_->state.shadowColor = Qt::transparent; }

void Context::beginPath() { impl_->current.removeAllPoints(); }
void Context::addPath(const Path& path) { impl_->current.append(path); }
void Context::moveTo(Point p) { impl_->current.moveTo(p); }
void Context::addLineTo(Point p) { impl_->current.addLineTo(p); }
void Context::addCurveTo(Point end, Point c1, Point c2) { impl_->current.addCurveTo(end, c1, c2); }
void Context::addRect(const Rect& rect) { impl_->current.append(Path::rect(rect)); }
void Context::closePath() { impl_->current.close(); }

void Context::fillPath(FillRule rule) {
    // The current path is moved out and reset first, so it is consumed even when the fill draws
    // nothing.
    Path p = std::move(impl_->current);
    impl_->current = Path();
    fill(p, rule);
}

void Context::strokePath() {
    Path p = std::move(impl_->current);
    impl_->current = Path();
    stroke(p);
}

void Context::clipToPath(FillRule rule) {
    Path p = std::move(impl_->current);
    impl_->current = Path();
    clip(p, rule);
}

void Context::fill(const Path& path, FillRule rule) {
    // An empty path draws nothing and, with a shadow set, also skips the layer work.
    if (path.isEmpty()) return;
    const QPainterPath qp = gfx::toQt(path, rule);
    const QBrush brush(impl_->state.fill);
    // The lambda captures by reference; paint calls it before returning, while qp and brush still
    // exist.
    impl_->paint([&](QPainter& p) { p.fillPath(qp, brush); });
}

void Context::stroke(const Path& path) {
    if (path.isEmpty()) return;
    const QPainterPath qp = gfx::toQt(path);
    const QPen pen = impl_->pen();
    impl_->paint([&](QPainter& p) { p.strokePath(qp, pen); });
}

void Context::strokeWithPathSettings(const Path& path) {
    // The path's settings are applied inside a save and restore pair so they do not outlast this
    // stroke; the colour stays the context's stroke colour.
    saveGState();
    setLineWidth(path.lineWidth);
    setLineCap(path.lineCapStyle);
    setLineJoin(path.lineJoinStyle);
    setMiterLimit(path.miterLimit);
    stroke(path);
    restoreGState();
}

void Context::fillRect(const Rect& rect) { fill(Path::rect(rect)); }
void Context::strokeRect(const Rect& rect) { stroke(Path::rect(rect)); }

void Context::clearRect(const Rect& rect) {
    QPainter& p = impl_->painter;
    p.save();
    // Clear mode at opacity 1 empties the pixels whatever the state's blend and alpha; it bypasses
    // paint, so no shadow is drawn.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setOpacity(1);
    p.fillRect(gfx::toQt(rect), Qt::black);
    p.restore();
}

void Context::drawImage(const Image& image, const Rect& rect) {
    const QRectF r = gfx::toQt(rect);
    const InterpolationQuality q = impl_->state.interpolation;
    impl_->paint([&](QPainter& p) { gfx::drawImage(p, image, r, q); });
}

void Context::drawImage(const Image& image, const Rect& rect, BlendMode mode, CGFloat alpha) {
    saveGState();
    setBlendMode(mode);
    // For the normal blend the painter's opacity matches fading first, so only other modes take
    // the detour through a faded copy.
    if (alpha < 1 && mode != BlendMode::normal) {
        // The alpha scales the image before it is blended, as the platform does; the painter's
        // opacity would instead mix the blended result back toward the old pixels.
        Context faded(image.size(), image.scale(), false);
        faded.setAlpha(std::max<CGFloat>(alpha, 0));
        faded.drawImage(image, Rect{{0, 0}, image.size()});
        setAlpha(1);
        // The faded copy is drawn at alpha 1 with the chosen blend; the two-argument drawImage
        // ends the recursion.
        drawImage(*faded.makeImage(), rect);
    } else {
        setAlpha(alpha);
        drawImage(image, rect);
    }
    // Puts back the caller's blend mode and alpha.
    restoreGState();
}

ImagePtr Context::makeImage() const {
    // A copy taken while the painter is active is a deep copy.
    QImage copy = impl_->canvas;
    return ImageAccess::make(std::move(copy), impl_->scale);
}

// Gives other graphics code the raw painter: drawing through it skips the State's blend, alpha and
// shadow, unlike paint below.
QPainter* ContextAccess::painter(Context& ctx) { return &ctx.impl_->painter; }

void ContextAccess::paint(Context& ctx, const std::function<void(QPainter&)>& op) { ctx.impl_->paint(op); }

}  // namespace gfx
