/*
 * Edge, centre and size accessors over gfx::Rect. Edge and centre writers move the origin by the
 * current width or height, so the size stays. Size writers leave the origin alone, and the set
 * overloads skip assignments of an equal value.
 */
#include "Zendle/Ext/Rect+.h"

#include <cmath>

namespace zendle {

CGFloat x(const gfx::Rect& r) { return r.origin.x; }
void setX(gfx::Rect& r, CGFloat value) { r.origin.x = value; }
CGFloat left(const gfx::Rect& r) { return r.origin.x; }
void setLeft(gfx::Rect& r, CGFloat value) { r.origin.x = value; }
CGFloat y(const gfx::Rect& r) { return r.origin.y; }
void setY(gfx::Rect& r, CGFloat value) { r.origin.y = value; }
CGFloat top(const gfx::Rect& r) { return r.origin.y; }
void setTop(gfx::Rect& r, CGFloat value) { r.origin.y = value; }

CGFloat right(const gfx::Rect& r) { return r.origin.x + r.width(); }
// The width is kept: with width 40, setRight(r, 100) puts origin x at 60.
void setRight(gfx::Rect& r, CGFloat value) { r.origin.x = value - r.width(); }
CGFloat bottom(const gfx::Rect& r) { return r.origin.y + r.height(); }
void setBottom(gfx::Rect& r, CGFloat value) { r.origin.y = value - r.height(); }

// This reads the standardized r.width(), while setWidthSetter writes size.width as given,
// negatives included.
CGFloat widthSetter(const gfx::Rect& r) { return r.width(); }
void setWidthSetter(gfx::Rect& r, CGFloat value) { r.size.width = value; }
CGFloat heightSetter(const gfx::Rect& r) { return r.height(); }
void setHeightSetter(gfx::Rect& r, CGFloat value) { r.size.height = value; }

gfx::Point topLeft(const gfx::Rect& r) { return r.origin; }
void setTopLeft(gfx::Rect& r, gfx::Point value) { r.origin = value; }

gfx::Point center(const gfx::Rect& r) { return {r.midX(), r.midY()}; }
// With size 40 x 20 and point (100, 50), the origin becomes (80, 40).
void setCenter(gfx::Rect& r, gfx::Point value) {
    r.origin = {value.x - r.width() / 2, value.y - r.height() / 2};
}
CGFloat centerX(const gfx::Rect& r) { return r.midX(); }
void setCenterX(gfx::Rect& r, CGFloat value) { r.origin.x = value - r.width() / 2; }
CGFloat centerY(const gfx::Rect& r) { return r.midY(); }
void setCenterY(gfx::Rect& r, CGFloat value) { r.origin.y = value - r.height() / 2; }

gfx::Rect rectWith(CGFloat x, CGFloat y, gfx::Size size) { return gfx::Rect({x, y}, size); }
gfx::Rect square(CGFloat x, CGFloat y, CGFloat side) { return gfx::Rect(x, y, side, side); }
gfx::Rect square(CGFloat side) { return gfx::Rect(0, 0, side, side); }

// The origins of both r and in are ignored. For a container 100 wide and r 33 wide, (100 - 33) / 2
// = 33.5 rounds to 34.
gfx::Rect centered(const gfx::Rect& r, const gfx::Rect& in) {
    // std::round rounds halves away from zero.
    return gfx::Rect({std::round((in.width() - r.width()) / 2), std::round((in.height() - r.height()) / 2)}, r.size);
}

void set(gfx::Rect& r, const gfx::Rect& value) {
    // The comparison comes first, so an equal value is never written back.
    if (r != value) r = value;
}

gfx::EdgeInsets edgeInsets(CGFloat inset) { return {inset, inset, inset, inset}; }
CGFloat verticalTotal(const gfx::EdgeInsets& i) { return i.top + i.bottom; }
CGFloat horizontalTotal(const gfx::EdgeInsets& i) { return i.left + i.right; }
// The comparison is exact: an inset of 0.0001 does not count as zero.
bool isZero(const gfx::EdgeInsets& i) { return i.top == 0 && i.left == 0 && i.bottom == 0 && i.right == 0; }

void set(gfx::EdgeInsets& i, const gfx::EdgeInsets& value) {
    if (i != value) i = value;
}

}  // namespace zendle
