/*
 * Implements the geometry value types: mapping points, sizes and rectangles through affine
 * transforms, the platform's rectangle rules, transform algebra and the printed forms. The null
 * rectangle is marked by an infinite origin. Almost every Rect operation checks for it first and
 * then works on the standardized rectangle, so negative sizes behave like their flipped
 * equivalents. Transforms compose as row vectors: a.concatenating(b) applies a first, then b, and
 * the translatedBy, scaledBy and rotatedBy helpers put their own step in front of this transform.
 */
#include "platform/graphics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "platform/foundation/Text.h"

namespace gfx {

namespace {

constexpr CGFloat kInf = std::numeric_limits<CGFloat>::infinity();

}  // namespace

Point Point::applying(const AffineTransform& t) const {
    return {t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty};
}

Size Size::applying(const AffineTransform& t) const {
    return {t.a * width + t.c * height, t.b * width + t.d * height};
}

// ---- Rect ----

Rect Rect::null() { return Rect(kInf, kInf, 0, 0); }

// Only the origin is tested, so any rectangle with an infinite x or y counts as null, whatever its
// size.
bool Rect::isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }

bool Rect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

// Flips negative extents by moving the origin: (10, 0, -4, 5) becomes (6, 0, 4, 5).
Rect Rect::standardized() const {
    if (isNull()) return null();
    Rect r = *this;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

// min and max compare both ends, so the readers match the standardized rectangle without building
// it.
CGFloat Rect::minX() const { return isNull() ? kInf : std::min(origin.x, origin.x + size.width); }
CGFloat Rect::maxX() const { return isNull() ? kInf : std::max(origin.x, origin.x + size.width); }
CGFloat Rect::midX() const { return isNull() ? kInf : origin.x + size.width / 2; }
CGFloat Rect::minY() const { return isNull() ? kInf : std::min(origin.y, origin.y + size.height); }
CGFloat Rect::maxY() const { return isNull() ? kInf : std::max(origin.y, origin.y + size.height); }
CGFloat Rect::midY() const { return isNull() ? kInf : origin.y + size.height / 2; }
CGFloat Rect::width() const { return isNull() ? 0 : std::abs(size.width); }
CGFloat Rect::height() const { return isNull() ? 0 : std::abs(size.height); }

Rect Rect::insetBy(CGFloat dx, CGFloat dy) const {
    if (isNull()) return null();
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // For example, insetting (0, 0, 10, 10) by 6 horizontally leaves a width of -2, so the result
    // is null.
    if (r.size.width < 0 || r.size.height < 0) return null();
    return r;
}

Rect Rect::insetBy(const EdgeInsets& i) const {
    // Works on the raw origin and size, with no null check and no standardizing.
    return Rect(origin.x + i.left, origin.y + i.top, size.width - (i.left + i.right),
                size.height - (i.top + i.bottom));
}

Rect Rect::offsetBy(CGFloat dx, CGFloat dy) const {
    if (isNull()) return null();
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

Rect Rect::unionWith(const Rect& other) const {
    if (isNull()) return other.standardized();
    if (other.isNull()) return standardized();
    const CGFloat x1 = std::min(minX(), other.minX());
    const CGFloat y1 = std::min(minY(), other.minY());
    const CGFloat x2 = std::max(maxX(), other.maxX());
    const CGFloat y2 = std::max(maxY(), other.maxY());
    // For example, (0, 0, 10, 10) with (5, 5, 10, 2) gives (0, 0, 15, 10).
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

Rect Rect::intersection(const Rect& other) const {
    if (isNull() || other.isNull()) return null();
    const CGFloat x1 = std::max(minX(), other.minX());
    const CGFloat y1 = std::max(minY(), other.minY());
    const CGFloat x2 = std::min(maxX(), other.maxX());
    const CGFloat y2 = std::min(maxY(), other.maxY());
    // Using <= makes rectangles that only share an edge or a corner answer null.
    if (x2 <= x1 || y2 <= y1) return null();
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

bool Rect::intersects(const Rect& other) const { return !intersection(other).isNull(); }

bool Rect::contains(Point p) const {
    if (isEmpty()) return false;
    // The maximum edges are excluded: (10, 5) is not in (0, 0, 10, 10).
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const {
    if (isNull() || other.isNull()) return false;
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
}

Rect Rect::integral() const {
    if (isNull()) return null();
    const CGFloat x1 = std::floor(minX());
    const CGFloat y1 = std::floor(minY());
    // Floors the minimum edges and ceils the maximum ones: (0.5, 1.2, 2, 2) becomes (0, 1, 3, 3).
    return Rect(x1, y1, std::ceil(maxX()) - x1, std::ceil(maxY()) - y1);
}

std::pair<Rect, Rect> Rect::divided(CGFloat amount, RectEdge fromEdge) const {
    if (isNull()) return {null(), null()};
    const bool horizontal = fromEdge == RectEdge::minX || fromEdge == RectEdge::maxX;
    const bool fromMin = fromEdge == RectEdge::minX || fromEdge == RectEdge::minY;
    // The axis being cut.
    CGFloat Point::*pos = horizontal ? &Point::x : &Point::y;
    CGFloat Size::*len = horizontal ? &Size::width : &Size::height;
    const Rect r = standardized();
    const CGFloat cut = std::clamp(amount, CGFloat(0), r.size.*len);
    Rect slice = r;
    Rect rest = r;
    slice.size.*len = cut;
    rest.size.*len -= cut;
    if (fromMin)
        rest.origin.*pos += cut;
    else
        slice.origin.*pos += r.size.*len - cut;
    return {slice, rest};
}

Rect Rect::applying(const AffineTransform& t) const {
    if (isNull()) return null();
    // All four corners are mapped because rotation or shear can make any of them the extreme one.
    const Point corners[] = {{minX(), minY()}, {maxX(), minY()}, {minX(), maxY()}, {maxX(), maxY()}};
    CGFloat x1 = kInf, y1 = kInf, x2 = -kInf, y2 = -kInf;
    for (const Point& c : corners) {
        const Point p = c.applying(t);
        x1 = std::min(x1, p.x);
        y1 = std::min(y1, p.y);
        x2 = std::max(x2, p.x);
        y2 = std::max(y2, p.y);
    }
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

// ---- AffineTransform ----

AffineTransform AffineTransform::translation(CGFloat tx, CGFloat ty) { return {1, 0, 0, 1, tx, ty}; }

AffineTransform AffineTransform::scale(CGFloat sx, CGFloat sy) { return {sx, 0, 0, sy, 0, 0}; }

AffineTransform AffineTransform::rotation(CGFloat angle) {
    const CGFloat cs = std::cos(angle);
    const CGFloat sn = std::sin(angle);
    // The matrix maps (1, 0) to (cos, sin); with the y axis pointing down, that turns clockwise on
    // screen.
    return {cs, sn, -sn, cs, 0, 0};
}

AffineTransform AffineTransform::concatenating(const AffineTransform& n) const {
    // The row-vector product this × n: a point is mapped by this transform first and by n after,
    // and the translation goes through n's linear part.
    return {a * n.a + b * n.c,         a * n.b + b * n.d,         c * n.a + d * n.c,
            c * n.b + d * n.d,         tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
}

AffineTransform AffineTransform::translatedBy(CGFloat x, CGFloat y) const {
    // The translation is the left operand, so it acts on a point before this transform does.
    return translation(x, y).concatenating(*this);
}

AffineTransform AffineTransform::scaledBy(CGFloat sx, CGFloat sy) const { return scale(sx, sy).concatenating(*this); }

AffineTransform AffineTransform::rotatedBy(CGFloat angle) const { return rotation(angle).concatenating(*this); }

AffineTransform AffineTransform::inverted() const {
    const CGFloat det = a * d - b * c;
    if (det == 0) return *this;
    // The inverse of the 2×2 linear part is divided by the determinant. The translation is the old
    // translation mapped through that inverse and negated, so that composing the result with this
    // transform gives the identity.
    const CGFloat ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

// ---- Printed forms ----

namespace {

// Joins the values with ", ", each formatted by fnd::formatDouble.
std::string list(std::initializer_list<CGFloat> values) {
    std::string out;
    for (CGFloat v : values) {
        if (!out.empty()) out += ", ";
        out += fnd::formatDouble(v);
    }
    return out;
}

}  // namespace

std::string toString(Point p) { return "(" + list({p.x, p.y}) + ")"; }
std::string toString(Size s) { return "(" + list({s.width, s.height}) + ")"; }
std::string toString(const Rect& r) {
    return "(" + list({r.origin.x, r.origin.y, r.size.width, r.size.height}) + ")";
}
std::string toString(const EdgeInsets& i) { return "{" + list({i.top, i.left, i.bottom, i.right}) + "}"; }
std::string toString(const AffineTransform& t) { return "[" + list({t.a, t.b, t.c, t.d, t.tx, t.ty}) + "]"; }

std::ostream& operator<<(std::ostream& os, Point p) { return os << toString(p); }
std::ostream& operator<<(std::ostream& os, Size s) { return os << toString(s); }
std::ostream& operator<<(std::ostream& os, const Rect& r) { return os << toString(r); }
std::ostream& operator<<(std::ostream& os, const EdgeInsets& i) { return os << toString(i); }
std::ostream& operator<<(std::ostream& os, const AffineTransform& t) { return os << toString(t); }

}  // namespace gfx
