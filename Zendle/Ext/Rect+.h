// Rectangle and inset helpers for layout code: read and write a rectangle by its edges,
// corners and centre, centre one rectangle in another, total and compare insets.
//
// Readers take the rectangle; writers (`setRight(r, v)`, ...) change it in place. Values are
// in points with the origin at the top left. Widths and heights are read standardized
// (as gfx::Rect::width() does) and written as given.
#pragma once

#include "platform/graphics/Geometry.h"

namespace zendle {

using gfx::CGFloat;

// origin x (x and left are the same edge)
CGFloat x(const gfx::Rect& r);
void setX(gfx::Rect& r, CGFloat value);
CGFloat left(const gfx::Rect& r);
void setLeft(gfx::Rect& r, CGFloat value);
// origin y (y and top are the same edge)
CGFloat y(const gfx::Rect& r);
void setY(gfx::Rect& r, CGFloat value);
CGFloat top(const gfx::Rect& r);
void setTop(gfx::Rect& r, CGFloat value);
// x + width; writing moves the rectangle: origin x = value - width
CGFloat right(const gfx::Rect& r);
void setRight(gfx::Rect& r, CGFloat value);
// y + height; writing moves the rectangle: origin y = value - height
CGFloat bottom(const gfx::Rect& r);
void setBottom(gfx::Rect& r, CGFloat value);
// the width / height (writing sets the size, the origin stays)
CGFloat widthSetter(const gfx::Rect& r);
void setWidthSetter(gfx::Rect& r, CGFloat value);
CGFloat heightSetter(const gfx::Rect& r);
void setHeightSetter(gfx::Rect& r, CGFloat value);
// the origin as a point
gfx::Point topLeft(const gfx::Rect& r);
void setTopLeft(gfx::Rect& r, gfx::Point value);
// (mid x, mid y); writing moves the rectangle: origin = value - (width / 2, height / 2)
gfx::Point center(const gfx::Rect& r);
void setCenter(gfx::Rect& r, gfx::Point value);
// mid x; writing: origin x = value - width / 2 (y unchanged)
CGFloat centerX(const gfx::Rect& r);
void setCenterX(gfx::Rect& r, CGFloat value);
// mid y; writing: origin y = value - height / 2 (x unchanged)
CGFloat centerY(const gfx::Rect& r);
void setCenterY(gfx::Rect& r, CGFloat value);

// (x, y, size)
gfx::Rect rectWith(CGFloat x, CGFloat y, gfx::Size size);
// The square (x, y, side, side); (0, 0, side, side).
gfx::Rect square(CGFloat x, CGFloat y, CGFloat side);
gfx::Rect square(CGFloat side);

// A rectangle of r's size placed in the middle of the container, in the container's own
// coordinates (its origin is not added): origin (round((container width - width) / 2),
// round((container height - height) / 2)), halves rounded away from zero. A rectangle larger
// than the container gets a negative origin.
gfx::Rect centered(const gfx::Rect& r, const gfx::Rect& in);

// Replaces r by `value`; nothing is written when they are already equal.
void set(gfx::Rect& r, const gfx::Rect& value);

// Insets of the same value on all four sides.
gfx::EdgeInsets edgeInsets(CGFloat inset);
CGFloat verticalTotal(const gfx::EdgeInsets& i);    // top + bottom
CGFloat horizontalTotal(const gfx::EdgeInsets& i);  // left + right
// All four exactly 0.
bool isZero(const gfx::EdgeInsets& i);
// Replaces i by `value`; nothing is written when they are already equal.
void set(gfx::EdgeInsets& i, const gfx::EdgeInsets& value);

}  // namespace zendle
