/*
 * Implements the drawing and geometry helpers. Text is measured through the platform's
 * bounding-rect layout, and the layer, view and image helpers each build a fresh platform object,
 * set it up and hand it back. The point and rectangle functions are plain arithmetic on their
 * arguments, with no state shared between calls.
 */
#include "Zendle/Ext/Draw+.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Text.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Screen.h"

namespace zendle {

gfx::Size sizeOfText(const gfx::Font& font, std::u16string_view text, CGFloat maxWidth, CGFloat inset) {
    // The layout box is narrowed by the inset on both sides: maxWidth 200 with inset 10 measures
    // in a box 180 wide. The min only caps a measured width wider than maxWidth.
    const gfx::Rect r = gfx::boundingRect(text, font, maxWidth - 2 * inset);
    return {std::min(r.size.width, maxWidth), r.size.height};
}

gfx::Size sizeForVerticalWord(std::u16string_view word, const gfx::Font& font) {
    return {font.pointSize(), font.lineHeight() * static_cast<CGFloat>(word.size())};
}

std::shared_ptr<ui::ShapeLayer> circleLayerWithSize(CGFloat diameter, CGFloat borderWidth, const gfx::Color& fillColor,
                                                    const gfx::Color& borderColor, gfx::Point posOffset) {
    auto layer = std::make_shared<ui::ShapeLayer>();
    layer->shouldRasterize = true;
    // Rasterising at the main screen's scale gives the cached bitmap one pixel per screen pixel.
    layer->rasterizationScale = ui::Screen::main()->scale();
    layer->path = gfx::Path::oval(gfx::Rect(0, 0, diameter, diameter));
    layer->position = posOffset;
    layer->fillColor = fillColor;
    layer->strokeColor = borderColor;
    layer->lineWidth = borderWidth;
    return layer;
}

std::shared_ptr<ui::ShapeLayer> circleLayerWithSize(CGFloat diameter, const gfx::Color& borderColor) {
    // This short form draws only an outline: a 1-point stroke in borderColor, nothing filled,
    // positioned at the origin.
    return circleLayerWithSize(diameter, 1, gfx::Color::clear(), borderColor, gfx::Point{0, 0});
}

gfx::ImagePtr imageFromColor(const gfx::Color& color) {
    // The context has scale 1 and is not opaque, so the image is exactly 1 x 1 pixel and a
    // translucent colour keeps its alpha.
    gfx::Context ctx(gfx::Size{1, 1}, 1, false);
    ctx.setFillColor(color);
    ctx.fillRect(gfx::Rect(0, 0, 1, 1));
    return ctx.makeImage();
}

std::shared_ptr<ui::View> horizontalLineWithFrame(const gfx::Rect& frame) {
    auto view = std::make_shared<ui::View>(frame);
    // Each channel is 198/255, about 0.776, for a light grey.
    const CGFloat grey = 198.0 / 255.0;
    view->setBackgroundColor(gfx::Color::fromRGBA(grey, grey, grey, 1));
    return view;
}

std::string info(const gfx::ImagePtr& image) {
    if (!image) return "image nil";
    return "image size:" + gfx::toString(image->size()) + " scale:" + fnd::formatDouble(image->scale());
}

// Only the item number is read, not the section: items 0, 2 and 4 are left, and items 1 and 3 are
// right.
bool isLeftColumn(const std::optional<ui::IndexPath>& indexPath) { return !indexPath || indexPath->item % 2 == 0; }

// Example: rect (0, 0, 100, 50) with height 5 and width 10 gives (10, 5, 80, 40).
gfx::Rect getSmallerRect(const gfx::Rect& rect, CGFloat height, CGFloat width) {
    return gfx::Rect(rect.origin.x + width, rect.origin.y + height, rect.size.width - 2 * width,
                     rect.size.height - 2 * height);
}

gfx::Rect getSmallerRect(const gfx::Rect& rect, CGFloat deduct) { return getSmallerRect(rect, deduct, deduct); }

gfx::Point diff(gfx::Point a, gfx::Point b) { return {b.x - a.x, b.y - a.y}; }
// Example: (0, 0) to (3, 4) gives 25, and dist gives 5. The squared form skips the square root
// when only comparing distances.
CGFloat distSquared(gfx::Point a, gfx::Point b) { return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y); }
CGFloat dist(gfx::Point a, gfx::Point b) { return std::sqrt(distSquared(a, b)); }
gfx::Point addPoints(gfx::Point a, gfx::Point b) { return {a.x + b.x, a.y + b.y}; }
gfx::Point addPoints(gfx::Point p, CGFloat x, CGFloat y) { return {p.x + x, p.y + y}; }
gfx::Point scaleVector(gfx::Point p, CGFloat scale) { return {p.x * scale, p.y * scale}; }

}  // namespace zendle
