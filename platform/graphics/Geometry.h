// Plane geometry in points: points, sizes, offsets, rectangles, edge insets and affine
// transforms. Values only; the y axis points down (origin at the top left).
//
// Rectangles follow the platform's rules: the readers minX/midX/maxX/width/... and every
// operation work on the standardized rectangle (negative widths and heights flipped); the
// null rectangle (origin at +infinity, size 0) stands for "no rectangle" and is what an
// empty intersection answers.
#pragma once

#include <iosfwd>
#include <limits>
#include <string>
#include <utility>

namespace gfx {

using CGFloat = double;

// The largest finite value of CGFloat.
inline constexpr CGFloat kGreatestFiniteMagnitude = std::numeric_limits<CGFloat>::max();

struct AffineTransform;

struct Point {
    CGFloat x = 0;
    CGFloat y = 0;
    static constexpr Point zero() { return {}; }
    Point applying(const AffineTransform& t) const;
    bool operator==(const Point&) const = default;
};

struct Size {
    CGFloat width = 0;
    CGFloat height = 0;
    static constexpr Size zero() { return {}; }
    // The size as a vector under the transform (translation ignored); may turn negative.
    Size applying(const AffineTransform& t) const;
    bool operator==(const Size&) const = default;
};

struct Offset {
    CGFloat horizontal = 0;
    CGFloat vertical = 0;
    static constexpr Offset zero() { return {}; }
    bool operator==(const Offset&) const = default;
};

struct EdgeInsets {
    CGFloat top = 0;
    CGFloat left = 0;
    CGFloat bottom = 0;
    CGFloat right = 0;
    static constexpr EdgeInsets zero() { return {}; }
    bool operator==(const EdgeInsets&) const = default;
};

enum class RectEdge { minX, minY, maxX, maxY };

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(CGFloat x, CGFloat y, CGFloat width, CGFloat height) : origin{x, y}, size{width, height} {}
    static constexpr Rect zero() { return {}; }
    static Rect null();

    // Readers of the standardized rectangle. Of the null rectangle: min/mid/max are
    // +infinity, width and height 0.
    CGFloat minX() const;
    CGFloat midX() const;
    CGFloat maxX() const;
    CGFloat minY() const;
    CGFloat midY() const;
    CGFloat maxY() const;
    CGFloat width() const;
    CGFloat height() const;

    bool isNull() const;
    // Null, or zero width or height.
    bool isEmpty() const;
    Rect standardized() const;

    // Shrinks each side by dx (left and right) and dy (top and bottom); negative values
    // grow it. Null when the result would have a negative width or height, or for null.
    Rect insetBy(CGFloat dx, CGFloat dy) const;
    // Moves the edges inwards by the insets, as given: no standardizing, the size may turn
    // negative.
    Rect insetBy(const EdgeInsets& insets) const;
    Rect offsetBy(CGFloat dx, CGFloat dy) const;  // null stays null
    // The smallest rectangle holding both; a null operand is ignored.
    Rect unionWith(const Rect& other) const;
    // The overlap. Null when either is null or when they share no area: rectangles that
    // only touch along an edge or at a corner do not overlap.
    Rect intersection(const Rect& other) const;
    bool intersects(const Rect& other) const;  // the intersection is not null
    // Half-open: the minimum edges belong to the rectangle, the maximum ones do not. A null
    // or empty rectangle contains no point.
    bool contains(Point p) const;
    // Every point of the other (standardized, edges included) lies within; never for a
    // null operand.
    bool contains(const Rect& other) const;
    // The smallest rectangle with whole-number edges that holds this one (null stays null).
    Rect integral() const;
    // Splits off a slice `amount` wide (clamped to 0 and the rectangle's extent) from the
    // given edge: {slice, remainder}. Both null for the null rectangle.
    std::pair<Rect, Rect> divided(CGFloat amount, RectEdge fromEdge) const;
    // The bounding box of the four corners under the transform (null stays null).
    Rect applying(const AffineTransform& t) const;

    // Member-wise; two null rectangles are equal.
    bool operator==(const Rect&) const = default;
};

// x' = a x + c y + tx,  y' = b x + d y + ty. Angles are in radians; with the y axis down a
// positive angle turns clockwise on the screen.
struct AffineTransform {
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(CGFloat tx, CGFloat ty);
    static AffineTransform scale(CGFloat sx, CGFloat sy);
    static AffineTransform rotation(CGFloat angle);

    bool isIdentity() const { return *this == identity(); }
    // The operation applied first, then this transform (the platform's "translatedBy" etc.).
    AffineTransform translatedBy(CGFloat x, CGFloat y) const;
    AffineTransform scaledBy(CGFloat sx, CGFloat sy) const;
    AffineTransform rotatedBy(CGFloat angle) const;
    // This transform first, then `then`.
    AffineTransform concatenating(const AffineTransform& then) const;
    // The inverse; a transform that cannot be inverted (determinant 0) comes back unchanged.
    AffineTransform inverted() const;

    bool operator==(const AffineTransform&) const = default;
};

// Printed forms for logs and test output: "(1.0, 2.0)", a rect "(x, y, width, height)",
// insets "{top, left, bottom, right}", a transform "[a, b, c, d, tx, ty]".
std::string toString(Point p);
std::string toString(Size s);
std::string toString(const Rect& r);
std::string toString(const EdgeInsets& i);
std::string toString(const AffineTransform& t);
std::ostream& operator<<(std::ostream& os, Point p);
std::ostream& operator<<(std::ostream& os, Size s);
std::ostream& operator<<(std::ostream& os, const Rect& r);
std::ostream& operator<<(std::ostream& os, const EdgeInsets& i);
std::ostream& operator<<(std::ostream& os, const AffineTransform& t);

}  // namespace gfx
