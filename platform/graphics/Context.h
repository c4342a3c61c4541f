// A drawing context over a bitmap: the image renderer.
//
// The context covers `size` points at `scale` pixels per point, origin at the top left, y
// axis down. Drawing happens in user space: the current transform (translate, scale,
// rotate, concatenate) maps user space to the context's points. The graphics state
// (transform, clip, colours, line settings, blend mode, alpha, antialiasing, interpolation
// and shadow) is saved and restored as a stack. A new context is transparent, or opaque
// black when made opaque (an opaque context keeps every pixel opaque).
//
// Shadows: while a shadow is set each drawing operation is drawn into its own layer; the
// layer's shape, blurred and in the shadow colour, is drawn at the offset first, then the
// layer itself. Offset and blur are in points and do not follow the current transform.
#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

namespace gfx {

class Context {
public:
    // A context of `size` points (rounded up to whole pixels at the scale).
    explicit Context(Size size, CGFloat scale = 1, bool opaque = false);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    Size size() const;
    CGFloat scale() const;
    bool isOpaque() const;

    // ---- state ----
    void saveGState();
    // Restores the last saved state; without one it does nothing.
    void restoreGState();

    // The step applies first, then the current transform (the platform's order).
    void translateBy(CGFloat tx, CGFloat ty);
    void scaleBy(CGFloat sx, CGFloat sy);
    void rotateBy(CGFloat angle);
    void concatenate(const AffineTransform& t);
    // User space to the context's points.
    AffineTransform currentTransform() const;

    // Narrows the clip to the rectangle or the filled path (in user space).
    void clip(const Rect& rect);
    void clip(const Path& path, FillRule rule = FillRule::nonZero);

    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    void setLineWidth(CGFloat width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    // The longest miter as a multiple of the line width (default 10).
    void setMiterLimit(CGFloat limit);
    void setBlendMode(BlendMode mode);
    // Multiplies everything drawn (0 to 1).
    void setAlpha(CGFloat alpha);
    void setShouldAntialias(bool on);
    void setInterpolationQuality(InterpolationQuality quality);
    InterpolationQuality interpolationQuality() const;
    // A shadow below what is drawn next; no colour means black at alpha 1/3; a colour of
    // alpha 0 turns the shadow off.
    void setShadow(Size offset, CGFloat blur, std::optional<Color> color = std::nullopt);
    void clearShadow();

    // ---- the current path (consumed by fillPath, strokePath and clipToPath) ----
    void beginPath();
    void addPath(const Path& path);
    void moveTo(Point p);
    void addLineTo(Point p);
    void addCurveTo(Point end, Point control1, Point control2);
    void addRect(const Rect& rect);
    void closePath();
    void fillPath(FillRule rule = FillRule::nonZero);
    void strokePath();
    void clipToPath(FillRule rule = FillRule::nonZero);

    // ---- drawing ----
    void fill(const Path& path, FillRule rule = FillRule::nonZero);
    void stroke(const Path& path);
    // Strokes with the path's own line width, cap, join and miter limit in the stroke colour.
    void strokeWithPathSettings(const Path& path);
    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    // Makes the rectangle transparent (black in an opaque context), ignoring blend and alpha.
    void clearRect(const Rect& rect);
    // Draws the image stretched into `rect` (user space), orientation applied, with the
    // current blend mode, alpha and interpolation.
    void drawImage(const Image& image, const Rect& rect);
    // Draws with the given blend mode and alpha for this one image.
    void drawImage(const Image& image, const Rect& rect, BlendMode mode, CGFloat alpha);

    // What is drawn so far, at the context's scale, orientation up.
    ImagePtr makeImage() const;

private:
    struct Impl;
    friend struct ContextAccess;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
