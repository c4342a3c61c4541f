// Paths: sub-paths of lines and Bezier curves in points (y axis down), as values.
//
// Arcs are stored as cubic curves (at most a quarter turn each). A path also carries the
// stroking and filling settings a caller may keep with it (line width, cap, join, miter
// limit, even-odd rule); the drawing context reads them only when asked to.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace gfx {

enum class FillRule { nonZero, evenOdd };
enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

// Corners of a rectangle, a bit set.
enum RectCorner : unsigned {
    kCornerTopLeft = 1u << 0,
    kCornerTopRight = 1u << 1,
    kCornerBottomLeft = 1u << 2,
    kCornerBottomRight = 1u << 3,
    kAllCorners = 0xFu,
};

class Path {
public:
    enum class ElementType { moveTo, lineTo, quadTo, curveTo, close };
    // moveTo and lineTo use points[0]; quadTo: points[0] control, points[1] end; curveTo:
    // points[0] and [1] controls, points[2] end; close uses none.
    struct Element {
        ElementType type = ElementType::moveTo;
        std::array<Point, 3> points{};
        bool operator==(const Element&) const = default;
    };

    Path() = default;

    // A closed sub-path around the rectangle, clockwise on screen from its top-left corner.
    static Path rect(const Rect& r);
    // The ellipse inscribed in the rectangle (four cubic curves), clockwise from the right.
    static Path oval(const Rect& r);
    // Circular corners of `radius` (clamped to half the shorter side).
    static Path roundedRect(const Rect& r, CGFloat radius);
    // Elliptical corners of `radii` (each clamped to half the side) at the chosen corners;
    // the other corners stay square.
    static Path roundedRect(const Rect& r, unsigned corners, Size radii);
    static Path arc(Point center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);

    void moveTo(Point p);
    // Without a current point these start a sub-path at `p` (lineTo) or at the control point.
    void addLineTo(Point p);
    void addQuadCurveTo(Point end, Point control);
    void addCurveTo(Point end, Point control1, Point control2);
    // An arc around `center`; angles in radians from the positive x axis, growing clockwise
    // on screen (y axis down). `clockwise` sweeps with growing angles, else with shrinking
    // ones (at most one full turn). A line joins the current point to the arc's start;
    // without one the arc starts a sub-path.
    void addArc(Point center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
    void close();
    void append(const Path& other);
    void removeAllPoints() { elements_.clear(); }

    // Each sub-path drawn backwards (sub-paths in reverse order); closed sub-paths stay closed.
    Path reversing() const;
    Path applying(const AffineTransform& t) const;

    bool isEmpty() const { return elements_.empty(); }
    std::optional<Point> currentPoint() const;
    const std::vector<Element>& elements() const { return elements_; }

    // The box of every point of the path, control points included; null for an empty path.
    Rect bounds() const;
    // The tight box of the drawn outline (curves at their extremes); null for an empty path.
    Rect pathBounds() const;
    // Whether the point lies inside the filled path under the rule (open sub-paths count as
    // closed).
    bool contains(Point p, FillRule rule = FillRule::nonZero) const;
    // The tight box of the outline a stroke with these settings covers; `miterLimit` is the
    // longest miter as a multiple of the line width. Null for an empty path.
    Rect strokeBounds(CGFloat lineWidth, LineCap cap = LineCap::butt, LineJoin join = LineJoin::miter,
                      CGFloat miterLimit = 10) const;

    // Settings kept with the path.
    CGFloat lineWidth = 1;
    LineCap lineCapStyle = LineCap::butt;
    LineJoin lineJoinStyle = LineJoin::miter;
    CGFloat miterLimit = 10;
    bool usesEvenOddFillRule = false;
    FillRule fillRule() const { return usesEvenOddFillRule ? FillRule::evenOdd : FillRule::nonZero; }

    bool operator==(const Path&) const = default;

private:
    std::vector<Element> elements_;
};

}  // namespace gfx
