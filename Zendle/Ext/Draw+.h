// Drawing and geometry helpers: text measuring, tiny images, circle layers and divider views,
// and point and rectangle arithmetic.
//
// The arithmetic and sizeForVerticalWord run anywhere; the helpers that make views, layers and
// images, and sizeOfText, are for the main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

namespace zendle {

using gfx::CGFloat;

// ---- Measuring ----

// The text in the font laid out from a line-fragment origin in a box (maxWidth - 2 x inset)
// wide and unlimited in height: width at most maxWidth (not reduced by the inset), the
// measured height.
gfx::Size sizeOfText(const gfx::Font& font, std::u16string_view text, CGFloat maxWidth, CGFloat inset);
// A word set one UTF-16 code unit per line: the font's point size wide, line height x the
// number of code units tall.
gfx::Size sizeForVerticalWord(std::u16string_view word, const gfx::Font& font);

// ---- Layers, views and images ----

// A rasterised shape layer (at the screen scale) holding the oval inscribed in (0, 0, d, d),
// positioned at `posOffset`, filled and stroked as given.
std::shared_ptr<ui::ShapeLayer> circleLayerWithSize(CGFloat diameter, CGFloat borderWidth, const gfx::Color& fillColor,
                                                    const gfx::Color& borderColor, gfx::Point posOffset);
// The same with border width 1, a clear fill and offset (0, 0).
std::shared_ptr<ui::ShapeLayer> circleLayerWithSize(CGFloat diameter, const gfx::Color& borderColor);
// A 1 x 1 point image (scale 1, not opaque) of the colour.
gfx::ImagePtr imageFromColor(const gfx::Color& color);
// A plain view with the frame and the divider grey (198, 198, 198).
std::shared_ptr<ui::View> horizontalLineWithFrame(const gfx::Rect& frame);
// "image nil", or "image size:(200.0, 100.0) scale:2.0".
std::string info(const gfx::ImagePtr& image);
// True for a missing index path or an even item: the left column of a two-column grid.
bool isLeftColumn(const std::optional<ui::IndexPath>& indexPath);

// ---- Points and rectangles ----

// Moved right by `width` and down by `height`, its width less 2 x width and its height less
// 2 x height (no standardizing: sides may turn negative).
gfx::Rect getSmallerRect(const gfx::Rect& rect, CGFloat height, CGFloat width);
// Inset by `deduct` on all four sides.
gfx::Rect getSmallerRect(const gfx::Rect& rect, CGFloat deduct);
// b - a.
gfx::Point diff(gfx::Point a, gfx::Point b);
CGFloat distSquared(gfx::Point a, gfx::Point b);
CGFloat dist(gfx::Point a, gfx::Point b);
gfx::Point addPoints(gfx::Point a, gfx::Point b);
gfx::Point addPoints(gfx::Point p, CGFloat x, CGFloat y);
gfx::Point scaleVector(gfx::Point p, CGFloat scale);

}  // namespace zendle
