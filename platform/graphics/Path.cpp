/*
 * Builds paths as flat lists of move, line, quadratic, cubic and close elements, with shape
 * constructors that turn ovals, rounded corners and arcs into cubic curves. The add methods ask
 * currentPoint, which replays the whole list, whether a sub-path is open, and start one if not.
 * reversing regroups elements into sub-paths and replays them backwards. bounds reads stored
 * points directly, while pathBounds, contains and strokeBounds convert to a QPainterPath through
 * toQt and ask Qt. toQt re-issues a move after each close so that Qt and currentPoint agree on
 * where the next segment starts.
 */
#include "platform/graphics/Path.h"

#include <algorithm>
#include <cmath>

#include <QPainterPathStroker>

#include "platform/graphics/QtBridge.h"

namespace gfx {

namespace {

constexpr CGFloat kPi = 3.14159265358979323846;
// Control-point distance of a cubic quarter ellipse, as a fraction of the radius.
constexpr CGFloat kKappa = 0.5522847498307936;

}  // namespace

Path Path::rect(const Rect& r) {
    // Standardizing makes width and height non-negative, so the corners always run min to max and
    // the winding stays clockwise on screen.
    Rect s = r.standardized();
    Path p;
    p.moveTo({s.minX(), s.minY()});
    p.addLineTo({s.maxX(), s.minY()});
    p.addLineTo({s.maxX(), s.maxY()});
    p.addLineTo({s.minX(), s.maxY()});
    p.close();
    return p;
}

Path Path::oval(const Rect& r) {
    Rect s = r.standardized();
    // E.g. a 100 by 50 rect at the origin gives centre (50, 25), rx 50, ry 25, kx about 27.6 and
    // ky about 13.8.
    const CGFloat cx = s.midX(), cy = s.midY(), rx = s.width() / 2, ry = s.height() / 2;
    const CGFloat kx = rx * kKappa, ky = ry * kKappa;
    Path p;
    // Starts at the rightmost point; with y down the first curve reaches the bottom point (50, 50
    // in the example) through controls (100, 38.8) and (77.6, 50).
    p.moveTo({cx + rx, cy});
    p.addCurveTo({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
    p.addCurveTo({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
    p.addCurveTo({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
    p.addCurveTo({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
    p.close();
    return p;
}

Path Path::roundedRect(const Rect& r, CGFloat radius) { return roundedRect(r, kAllCorners, {radius, radius}); }

Path Path::roundedRect(const Rect& r, unsigned corners, Size radii) {
    Rect s = r.standardized();
    // Each axis is clamped on its own: a 40 by 20 rect with radii (30, 30) gets rx 20 and ry 10;
    // negative radii become 0.
    const CGFloat rx = std::clamp(radii.width, CGFloat(0), s.width() / 2);
    const CGFloat ry = std::clamp(radii.height, CGFloat(0), s.height() / 2);
    // A zero radius on either axis, or a mask with none of the four corner bits, gives the plain
    // rectangle.
    if (rx <= 0 || ry <= 0 || (corners & kAllCorners) == 0) return rect(s);
    const CGFloat x0 = s.minX(), y0 = s.minY(), x1 = s.maxX(), y1 = s.maxY();
    // Distances from the corner to each control; a control therefore sits kappa * radius from the
    // point where the curve leaves the straight side.
    const CGFloat kx = rx * (1 - kKappa), ky = ry * (1 - kKappa);
    auto has = [&](unsigned c) { return (corners & c) != 0; };
    Path p;
    // Clockwise on screen from the end of the top-left corner.
    p.moveTo({has(kCornerTopLeft) ? x0 + rx : x0, y0});
    if (has(kCornerTopRight)) {
        p.addLineTo({x1 - rx, y0});
        p.addCurveTo({x1, y0 + ry}, {x1 - kx, y0}, {x1, y0 + ky});
    } else {
        p.addLineTo({x1, y0});
    }
    if (has(kCornerBottomRight)) {
        p.addLineTo({x1, y1 - ry});
        p.addCurveTo({x1 - rx, y1}, {x1, y1 - ky}, {x1 - kx, y1});
    } else {
        p.addLineTo({x1, y1});
    }
    if (has(kCornerBottomLeft)) {
        p.addLineTo({x0 + rx, y1});
        p.addCurveTo({x0, y1 - ry}, {x0 + kx, y1}, {x0, y1 - ky});
    } else {
        p.addLineTo({x0, y1});
    }
    // The top-left corner is drawn last and ends at the start point; without it, close draws the
    // final edge up to (x0, y0).
    if (has(kCornerTopLeft)) {
        p.addLineTo({x0, y0 + ry});
        p.addCurveTo({x0 + rx, y0}, {x0, y0 + ky}, {x0 + kx, y0});
    }
    p.close();
    return p;
}

Path Path::arc(Point center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise) {
    Path p;
    p.addArc(center, radius, startAngle, endAngle, clockwise);
    return p;
}

// Only a move directly after another move collapses; a move after a line, curve or close always
// appends.
void Path::moveTo(Point p) {
    // Consecutive moves collapse into the last.
    if (!elements_.empty() && elements_.back().type == ElementType::moveTo)
        elements_.back().points[0] = p;
    else
        elements_.push_back({ElementType::moveTo, {p}});
}

void Path::addLineTo(Point p) {
    // currentPoint is empty only when no move has been made yet, so here the line starts a
    // sub-path at p and draws nothing.
    if (!currentPoint()) moveTo(p);
    elements_.push_back({ElementType::lineTo, {p}});
}

void Path::addQuadCurveTo(Point end, Point control) {
    // A curve with no current point starts at its control point; the cubic below uses its first
    // control.
    if (!currentPoint()) moveTo(control);
    elements_.push_back({ElementType::quadTo, {control, end}});
}

void Path::addCurveTo(Point end, Point control1, Point control2) {
    if (!currentPoint()) moveTo(control1);
    elements_.push_back({ElementType::curveTo, {control1, control2, end}});
}

void Path::addArc(Point center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise) {
    radius = std::abs(radius);
    CGFloat sweep = endAngle - startAngle;
    const CGFloat turn = 2 * kPi;
    if (clockwise) {
        // Clockwise sweeps become non-negative: start 0 and end -pi/2 gives fmod(-pi/2, 2pi) + 2pi
        // = 3pi/2. Sweeps past a full turn are capped at one turn.
        if (sweep < 0) sweep = std::fmod(sweep, turn) + turn;
        sweep = std::min(sweep, turn);
    } else {
        // The mirror case: 0 to pi/2 counter-clockwise becomes pi/2 - 2pi = -3pi/2, and the result
        // is capped at minus one turn.
        if (sweep > 0) sweep = std::fmod(sweep, turn) - turn;
        sweep = std::max(sweep, -turn);
    }
    const Point start{center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle)};
    // An existing sub-path is joined to the arc's start by a line. Otherwise the arc opens a new
    // sub-path there, so the curves below always have a start point.
    if (currentPoint())
        addLineTo(start);
    else
        moveTo(start);
    // One cubic per quarter turn or less: a sweep of 3pi/2 gives ceil(3 - 1e-9) = 3 segments. The
    // small epsilon keeps an exact quarter turn from rounding up to 2 through float error. A zero
    // sweep still yields one degenerate curve at the start.
    const int segments = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)));
    const CGFloat step = sweep / segments;
    // Control-arm length for a circular arc of angle step: 4/3 tan(step/4) times the radius. This
    // is about 0.5523 for a quarter turn, matching kKappa. A negative step makes k negative, which
    // flips the arms for counter-clockwise sweeps.
    const CGFloat k = 4.0 / 3.0 * std::tan(step / 4) * radius;
    CGFloat a = startAngle;
    for (int i = 0; i < segments; ++i) {
        const CGFloat b = a + step;
        const Point p0{center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
        const Point p3{center.x + radius * std::cos(b), center.y + radius * std::sin(b)};
        // (-sin a, cos a) is the tangent toward growing angles; c1 steps forward from p0 along it
        // and c2 steps back from p3.
        const Point c1{p0.x - k * std::sin(a), p0.y + k * std::cos(a)};
        const Point c2{p3.x + k * std::sin(b), p3.y - k * std::cos(b)};
        // Curves are pushed directly because the current point is already the segment's start.
        elements_.push_back({ElementType::curveTo, {c1, c2, p3}});
        a = b;
    }
}

void Path::close() {
    // A repeated close is ignored, and an empty path gets none.
    if (!elements_.empty() && elements_.back().type != ElementType::close) elements_.push_back({ElementType::close, {}});
}

// Only the elements are copied; the other path's stroke and fill settings are not taken.
void Path::append(const Path& other) { elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end()); }

// Replays every element; a close returns to the last move's point, so after a close the current
// point is the sub-path's start.
std::optional<Point> Path::currentPoint() const {
    std::optional<Point> subpathStart, current;
    for (const Element& e : elements_) {
        switch (e.type) {
            case ElementType::moveTo:
                subpathStart = current = e.points[0];
                break;
            case ElementType::lineTo:
                current = e.points[0];
                break;
            case ElementType::quadTo:
                current = e.points[1];
                break;
            case ElementType::curveTo:
                current = e.points[2];
                break;
            case ElementType::close:
                current = subpathStart;
                break;
        }
    }
    return current;
}

Path Path::reversing() const {
    // Split into sub-paths: a start point, then segments each with its end point.
    struct Segment {
        ElementType type;
        std::array<Point, 3> points;
    };
    struct Subpath {
        Point start;
        std::vector<Segment> segments;
        bool closed = false;
    };
    std::vector<Subpath> subpaths;
    for (const Element& e : elements_) {
        if (e.type == ElementType::moveTo) {
            subpaths.push_back({e.points[0], {}, false});
            continue;
        }
        // A segment after a close, or before any move, opens a new sub-path. It starts at the
        // previous sub-path's start, or at the origin when there is none.
        if (subpaths.empty() || subpaths.back().closed) {
            // A segment after close starts at the closed sub-path's start.
            Point start = subpaths.empty() ? Point{} : subpaths.back().start;
            // A close with no open sub-path to end is dropped.
            if (e.type == ElementType::close) continue;
            subpaths.push_back({start, {}, false});
        }
        if (e.type == ElementType::close)
            subpaths.back().closed = true;
        else
            subpaths.back().segments.push_back({e.type, e.points});
    }
    Path out;
    // Only the geometry is reversed; the stroke and fill settings carry over.
    out.lineWidth = lineWidth;
    out.lineCapStyle = lineCapStyle;
    out.lineJoinStyle = lineJoinStyle;
    out.miterLimit = miterLimit;
    out.usesEvenOddFillRule = usesEvenOddFillRule;
    for (auto sp = subpaths.rbegin(); sp != subpaths.rend(); ++sp) {
        // ends[i] is where segment i begins and ends[i + 1] where it ends, e.g. move A, line B,
        // curve to D gives A, B, D.
        std::vector<Point> ends{sp->start};
        for (const Segment& s : sp->segments) {
            switch (s.type) {
                case ElementType::lineTo:
                    ends.push_back(s.points[0]);
                    break;
                case ElementType::quadTo:
                    ends.push_back(s.points[1]);
                    break;
                default:
                    ends.push_back(s.points[2]);
                    break;
            }
        }
        // The reversed sub-path begins at the old last end point.
        out.elements_.push_back({ElementType::moveTo, {ends.back()}});
        // Each segment is redrawn back to its own start ends[i]; a cubic swaps its two controls,
        // and a quadratic keeps its one.
        for (std::size_t i = sp->segments.size(); i-- > 0;) {
            const Segment& s = sp->segments[i];
            const Point to = ends[i];
            switch (s.type) {
                case ElementType::lineTo:
                    out.elements_.push_back({ElementType::lineTo, {to}});
                    break;
                case ElementType::quadTo:
                    out.elements_.push_back({ElementType::quadTo, {s.points[0], to}});
                    break;
                default:
                    out.elements_.push_back({ElementType::curveTo, {s.points[1], s.points[0], to}});
                    break;
            }
        }
        // A closed sub-path stays closed; its closing edge now runs the other way.
        if (sp->closed) out.elements_.push_back({ElementType::close, {}});
    }
    return out;
}

Path Path::applying(const AffineTransform& t) const {
    // All three point slots of each element are transformed, unused ones included; lineWidth and
    // the other settings are copied unchanged.
    Path out = *this;
    for (Element& e : out.elements_)
        for (Point& p : e.points) p = p.applying(t);
    return out;
}

Rect Path::bounds() const {
    bool any = false;
    CGFloat x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto add = [&](Point p) {
        if (!any) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            any = true;
            return;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    };
    for (const Element& e : elements_) {
        // Only the slots an element uses are counted, so the zeroed unused slots never pull the
        // box toward the origin.
        const int n = e.type == ElementType::close      ? 0
                      : e.type == ElementType::quadTo  ? 2
                      : e.type == ElementType::curveTo ? 3
                                                       : 1;
        for (int i = 0; i < n; ++i) add(e.points[i]);
    }
    if (!any) return Rect::null();
    // A single point gives a zero-size rect at that point, not null.
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Path::pathBounds() const {
    // Checked first so that an empty path maps to null rather than to Qt's result.
    if (elements_.empty()) return Rect::null();
    return fromQt(toQt(*this).boundingRect());
}

bool Path::contains(Point p, FillRule rule) const {
    if (elements_.empty()) return false;
    // The rule picks Qt's odd-even or winding fill; Qt counts open sub-paths as closed.
    return toQt(*this, rule).contains(toQt(p));
}

Rect Path::strokeBounds(CGFloat width, LineCap cap, LineJoin join, CGFloat limit) const {
    if (elements_.empty()) return Rect::null();
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    // butt maps to Qt's flat cap, and miter to Qt's SVG miter join.
    stroker.setCapStyle(cap == LineCap::round ? Qt::RoundCap : cap == LineCap::square ? Qt::SquareCap : Qt::FlatCap);
    stroker.setJoinStyle(join == LineJoin::round   ? Qt::RoundJoin
                         : join == LineJoin::bevel ? Qt::BevelJoin
                                                   : Qt::SvgMiterJoin);
    // Qt measures the miter from the join point in line widths; half the full miter length.
    stroker.setMiterLimit(limit / 2);
    return fromQt(stroker.createStroke(toQt(*this)).boundingRect());
}

QPainterPath toQt(const Path& path, FillRule rule) {
    QPainterPath q;
    q.setFillRule(rule == FillRule::evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    // After a close the current point is the sub-path's start (Qt would restart at 0, 0).
    QPointF start;
    bool afterClose = false;
    for (const Path::Element& e : path.elements()) {
        // A segment right after a close first moves to the remembered start, so it begins where
        // currentPoint says. A move, or a further close, needs no such move.
        if (afterClose && e.type != Path::ElementType::moveTo && e.type != Path::ElementType::close) q.moveTo(start);
        afterClose = false;
        switch (e.type) {
            case Path::ElementType::moveTo:
                // Remembered for the re-issued move after a later close.
                start = toQt(e.points[0]);
                q.moveTo(start);
                break;
            case Path::ElementType::lineTo:
                q.lineTo(toQt(e.points[0]));
                break;
            case Path::ElementType::quadTo:
                q.quadTo(toQt(e.points[0]), toQt(e.points[1]));
                break;
            case Path::ElementType::curveTo:
                q.cubicTo(toQt(e.points[0]), toQt(e.points[1]), toQt(e.points[2]));
                break;
            case Path::ElementType::close:
                q.closeSubpath();
                afterClose = true;
                break;
        }
    }
    return q;
}

}  // namespace gfx
