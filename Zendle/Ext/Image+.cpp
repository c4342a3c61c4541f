/*
 * Image transformations that each return a new image, or fall back either to the image passed in
 * or to null. Most of them open a bitmap context through beginContext, draw the source with a
 * clip, blend or transform, and return the context's image. RGBAImage round-trips the pixels
 * through one packed 32-bit value per pixel for edits such as makeTransparent. The filters go
 * through a named platform image filter, and the JPEG and thumbnail helpers chain cropping,
 * resizing and encoding. No state is shared between calls; the main screen's scale is read where a
 * default scale is needed.
 */
#include "Zendle/Ext/Image+.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "Zendle/Ext/Color+.h"
#include "Zendle/Utils/Report.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageFilter.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Screen.h"

namespace zendle {

namespace {

using gfx::Context;
using gfx::ImagePtr;
using gfx::Rect;
using gfx::Size;

CGFloat screenScale() { return ui::Screen::main()->scale(); }

// A missing image counts as size zero and scale 1, so the later size checks and beginContext turn
// it away instead of dereferencing null.
Size sizeOf(const ImagePtr& image) { return image ? image->size() : Size{}; }
CGFloat scaleOf(const ImagePtr& image) { return image ? image->scale() : 1; }

// A bitmap context as the image renderer begins one: none for a side of 0 or less (or not a
// number), which is where the platform refuses to make a context.
std::unique_ptr<Context> beginContext(Size size, CGFloat scale, bool opaque = false) {
    // The negated comparisons also reject NaN, since every comparison with NaN is false.
    if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return nullptr;
    return std::make_unique<Context>(size, scale, opaque);
}

void draw(Context& ctx, const ImagePtr& image, const Rect& rect) {
    if (image) ctx.drawImage(*image, rect);
}

// The freshly drawn image is preferred; when the context produced none, the caller gets its input
// back unchanged.
ImagePtr orReceiver(ImagePtr made, const ImagePtr& receiver) { return made ? made : receiver; }

ImagePtr filtered(const ImagePtr& image, const std::string& name,
                  const std::vector<std::pair<std::string, double>>& values) {
    auto filter = gfx::ImageFilter::named(name);
    // For an unknown filter name, a missing image, or an image under one pixel on a side, an error
    // is logged and the input comes back untouched.
    if (!filter || !image || image->pixelWidth() < 1 || image->pixelHeight() < 1) {
        er("no ci");
        return image;
    }
    filter->setInputImage(image);
    for (const auto& [key, value] : values) filter->setValue(key, value);
    ImagePtr out = filter->outputImage();
    if (!out) {
        er("no output");
        return image;
    }
    // The output is re-wrapped at scale 1 with up orientation, so its point size equals its pixel
    // size.
    return out->withScale(1, gfx::ImageOrientation::up);
}

}  // namespace

// ---- RGBAImage ----

std::optional<RGBAImage> RGBAImage::from(const ImagePtr& image) {
    if (!image) return std::nullopt;
    const Size size = image->size();
    // Points are truncated to whole pixels: a 10.7 x 5.2 point image becomes a 10 x 5 buffer.
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    if (w < 1 || h < 1) return std::nullopt;
    // The stored bitmap as it is, orientation not applied, squeezed into one pixel per point.
    const ImagePtr bitmap = image->withScale(1, gfx::ImageOrientation::up);
    if (!bitmap) return std::nullopt;
    // Drawing into a fresh context at scale 1 gives one pixel per point, and the bytes are then
    // read from the drawn image.
    Context ctx(Size{static_cast<CGFloat>(w), static_cast<CGFloat>(h)}, 1);
    ctx.drawImage(*bitmap, Rect(0, 0, w, h));
    const ImagePtr drawn = ctx.makeImage();
    if (!drawn) return std::nullopt;
    const std::vector<std::uint8_t> bytes = drawn->rgbaData();
    RGBAImage out;
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // If there are fewer bytes than four per pixel, nothing is returned instead of reading past
    // the end.
    if (bytes.size() < out.pixels.size() * 4) return std::nullopt;
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        const std::uint8_t* p = &bytes[i * 4];
        // Bytes R, G, B, A fill value from the low byte to the high byte: red 0x11, green 0x22,
        // blue 0x33 and alpha 0xFF pack as 0xFF332211.
        out.pixels[i].value = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                              (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    return out;
}

ImagePtr RGBAImage::toUIImage() const {
    if (width < 1 || height < 1) return nullptr;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // A pixel count that differs from width x height yields no image.
    if (pixels.size() != count) return nullptr;
    std::vector<std::uint8_t> bytes(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        const Pixel& px = pixels[i];
        bytes[i * 4] = px.red();
        bytes[i * 4 + 1] = px.green();
        bytes[i * 4 + 2] = px.blue();
        bytes[i * 4 + 3] = px.alpha();
    }
    // The bytes are tightly packed, width x 4 per row, with scale 1 and up orientation.
    return gfx::Image::fromRGBA(bytes.data(), width, height, static_cast<std::size_t>(width) * 4, 1,
                                gfx::ImageOrientation::up, true);
}

// ---- Scaling ----

ImagePtr resized(const ImagePtr& image, Size target, std::optional<CGFloat> overrideScale,
                 gfx::InterpolationQuality quality) {
    const Size size = sizeOf(image);
    // A source with a zero side comes back as it is, and so does a target that is zero on both
    // sides.
    if (size.width == 0 || size.height == 0) {
        er("Shouldn't resize with zero sized image");
        return image;
    }
    if (target.width == 0 && target.height == 0) {
        er("Shouldn't resize to zero");
        return image;
    }
    if (size == target) return image;
    CGFloat rw = target.width / size.width, rh = target.height / size.height;
    // A zero target side follows the other side. Target (100, 0) on a 400 x 200 image gives rw
    // 0.25, rh becomes 0.25 too, and the result is 100 x 50.
    if (rw == 0) rw = rh;
    if (rh == 0) rh = rw;
    // The smaller ratio fits the whole image inside the target with its aspect kept: 400 x 200
    // into 100 x 100 gives ratios 0.25 and 0.5, factor 0.25, and a 100 x 50 result.
    const CGFloat factor = std::min(rw, rh);
    const Size newSize{std::round(size.width * factor), std::round(size.height * factor)};
    // Without an override the result has the main screen's scale, so its pixel size is its point
    // size times that scale.
    auto ctx = beginContext(newSize, overrideScale.value_or(screenScale()));
    if (!ctx) return image;
    ctx->setInterpolationQuality(quality);
    draw(*ctx, image, Rect({0, 0}, newSize));
    return orReceiver(ctx->makeImage(), image);
}

ImagePtr resized(const ImagePtr& image, CGFloat side, gfx::InterpolationQuality quality) {
    // The image is fitted inside side x side, not cropped to it.
    return resized(image, Size{side, side}, std::nullopt, quality);
}

// ---- Colour ----

ImagePtr tinted(const ImagePtr& image, const gfx::Color& color) {
    Size size = sizeOf(image);
    // A missing image gives a 44 x 44 square of the colour, since nothing is drawn under the fill
    // or masked over it.
    if (size.width == 0 && size.height == 0) size = Size{44, 44};
    auto ctx = beginContext(size, scaleOf(image));
    if (!ctx) return image;
    const Rect full({0, 0}, size);
    draw(*ctx, image, full);
    ctx->setFillColor(color);
    // The order matters: first the image, then the fill screen-blended over it, then the mask.
    ctx->setBlendMode(gfx::BlendMode::screen);
    ctx->fillRect(full);
    // Keep the tint only where the image is, times the colour's alpha.
    if (image) ctx->drawImage(*image, full, gfx::BlendMode::destinationIn, color.alpha());
    return orReceiver(ctx->makeImage(), image);
}

ImagePtr hexed(const ImagePtr& image, std::string_view hex) {
    const std::uint64_t v = hexToUInt(hex);
    return tinted(image, gfx::Color::fromRGBA(redVal(v), greenVal(v), blueVal(v), alphaVal(v)));
}

ImagePtr tinted(const ImagePtr& image, const std::optional<std::u16string>& randomizedBy, bool flatted) {
    // Without a seed text the tint is plain gray.
    return tinted(image, randomizedBy ? zendle::randomizedBy(*randomizedBy, flatted) : gfx::Color::gray());
}

ImagePtr withAlpha(const ImagePtr& image, CGFloat alpha) {
    const Size size = sizeOf(image);
    auto ctx = beginContext(size, scaleOf(image));
    // Unlike most helpers here, an image with no usable size gives null rather than the input.
    if (!ctx) return nullptr;
    if (image) ctx->drawImage(*image, Rect({0, 0}, size), gfx::BlendMode::normal, alpha);
    return ctx->makeImage();
}

ImagePtr makeTransparent(const ImagePtr& image, CGFloat whiteRemovalPercentage) {
    auto buffer = RGBAImage::from(image);
    if (!buffer) return nullptr;
    // A percentage of 0.1 gives a threshold of int(0.9 x 255) = 229, so pixels whose red, green
    // and blue all exceed 229 become fully transparent. At 0 the threshold is 255 and no pixel
    // changes.
    const int threshold = static_cast<int>((1 - whiteRemovalPercentage) * 255);
    for (Pixel& px : buffer->pixels)
        if (px.red() > threshold && px.green() > threshold && px.blue() > threshold) px.value = 0;
    return buffer->toUIImage();
}

// ---- Shapes and crops ----

ImagePtr rounded(const ImagePtr& image, CGFloat radius) {
    const Size size = sizeOf(image);
    auto ctx = beginContext(size, scaleOf(image));
    if (!ctx) return image;
    const Rect full({0, 0}, size);
    // The value passed to the rounded-rect path is twice radius, so radius 5 passes 10.
    ctx->clip(gfx::Path::roundedRect(full, radius * 2));
    draw(*ctx, image, full);
    return orReceiver(ctx->makeImage(), image);
}

ImagePtr circular(const ImagePtr& image) {
    const Size size = sizeOf(image);
    return circular(image, size.width, size.height);
}

ImagePtr circular(const ImagePtr& image, CGFloat width, CGFloat height) {
    auto ctx = beginContext(Size{width, height}, scaleOf(image));
    if (!ctx) return image;
    const Rect rect(0, 0, width, height);
    // The clip is the oval inscribed in width x height and the image is stretched to that box, so
    // a non-square size gives an ellipse.
    ctx->clip(gfx::Path::oval(rect), gfx::FillRule::nonZero);
    draw(*ctx, image, rect);
    return orReceiver(ctx->makeImage(), image);
}

ImagePtr centerCrop(const ImagePtr& image, CGFloat width, CGFloat height) {
    if (!image) return image;
    // The crop works in pixels, because croppedToPixels takes pixel coordinates. For width 300 and
    // height 200 at scale 2, pw is 600 and ph is 400; since ph < pw the square is (100, 0, 400,
    // 400).
    const CGFloat pw = width * image->scale(), ph = height * image->scale();
    const Rect square = ph < pw ? Rect(0.5 * (pw - ph), 0, ph, ph) : Rect(0, 0.5 * (ph - pw), pw, pw);
    return orReceiver(image->croppedToPixels(square), image);
}

ImagePtr squareCrop(const ImagePtr& image) {
    const Size size = sizeOf(image);
    const CGFloat side = std::min(size.width, size.height);
    // Both sides are equal, so the crop is the side x side square, in points, starting at the
    // image's origin.
    return centerCrop(image, side, side);
}

ImagePtr cropped(const ImagePtr& image, const Rect& rect, gfx::InterpolationQuality quality) {
    auto ctx = beginContext(rect.size, scaleOf(image));
    if (!ctx) return nullptr;
    ctx->setInterpolationQuality(quality);
    ctx->clip(Rect(0, 0, rect.size.width, rect.size.height));
    const Size size = sizeOf(image);
    // The whole image is drawn shifted by minus the origin: rect (50, 20, 100, 100) keeps the
    // image's points from 50 to 150 across and from 20 to 120 down.
    draw(*ctx, image, Rect(-rect.origin.x, -rect.origin.y, size.width, size.height));
    return ctx->makeImage();
}

ImagePtr normalized(const ImagePtr& image) {
    // Only images whose orientation is not already up are redrawn; the others are returned as they
    // are.
    if (!image || image->orientation() == gfx::ImageOrientation::up) return image;
    const Size size = image->size();
    auto ctx = beginContext(size, image->scale(), true);
    if (!ctx) return image;
    ctx->drawImage(*image, Rect({0, 0}, size));
    return orReceiver(ctx->makeImage(), image);
}

// ---- Composition ----

ImagePtr addText(const ImagePtr& image, std::u16string_view text, const gfx::Color& color, const gfx::Font& font,
                 gfx::Point at) {
    const Size size = sizeOf(image);
    auto ctx = beginContext(size, scaleOf(image));
    if (!ctx) return image;
    draw(*ctx, image, Rect({0, 0}, size));
    // The text box starts at `at` and has the image's full size.
    gfx::drawString(*ctx, text, font, color, Rect(at, size));
    return orReceiver(ctx->makeImage(), image);
}

ImagePtr merge(const ImagePtr& image, Size viewSize, const std::vector<MergeLayer>& layers) {
    // With no layers the input comes back untouched, before any logging.
    if (layers.empty()) return image;
    const MergeLayer& first = layers.front();
    pr("Image.merge imageSize:" + gfx::toString(sizeOf(image)) + " viewSize:" + gfx::toString(viewSize));
    pr("with 1st imageSize:" + gfx::toString(sizeOf(first.image)) + " viewSize:" + gfx::toString(first.viewSize) +
       " transform:" + gfx::toString(first.transform));
    pr(std::string(38, '-'));
    const Size size = sizeOf(image);
    // A zero view size would divide by zero in the scale below, so null is returned instead.
    if (viewSize.width == 0 || viewSize.height == 0) return nullptr;
    auto ctx = beginContext(size, 1.0);
    if (!ctx) return nullptr;
    // This maps view coordinates onto the image's points: an image of 1000 x 500 with a view of
    // 200 x 100 scales by 5 on each axis.
    ctx->scaleBy(size.width / viewSize.width, size.height / viewSize.height);
    if (image) ctx->drawImage(*image, Rect({0, 0}, viewSize), gfx::BlendMode::normal, 1);
    for (const MergeLayer& layer : layers) {
        ctx->saveGState();
        // Each layer's transform is applied in view coordinates on top of the view-to-image scale,
        // and restoreGState undoes it before the next layer.
        ctx->concatenate(layer.transform);
        if (layer.image) ctx->drawImage(*layer.image, Rect({0, 0}, layer.viewSize), gfx::BlendMode::normal, 1);
        ctx->restoreGState();
    }
    return ctx->makeImage();
}

// ---- Filters ----

ImagePtr contrastAdjusted(const ImagePtr& image, double contrast) {
    // The filter and key names are passed as text to the platform filter lookup, so an unknown
    // name returns the input.
    return filtered(image, "CIColorControls", {{"inputContrast", contrast}});
}

ImagePtr sharpened(const ImagePtr& image, double intensity, double radius) {
    return filtered(image, "CIUnsharpMask", {{"inputIntensity", intensity}, {"inputRadius", radius}});
}

// ---- Encoding ----

JpegResult jpegedMaxBytes(const ImagePtr& image, std::int64_t maxBytes) {
    std::optional<std::string> last;
    CGFloat quality = 0.99;
    for (int i = 0; i < 10; ++i) {
        // The qualities tried are 0.99, 0.89 and so on down to 0.09, ten encodings at most. The
        // first encoding strictly below maxBytes wins.
        quality = 0.99 - 0.1 * i;
        last = image ? image->jpegData(quality) : std::nullopt;
        if (last && static_cast<std::int64_t>(last->size()) < maxBytes) return std::make_pair(std::move(*last), quality);
    }
    // If the final encoding failed, nothing is returned. Otherwise the quality-0.09 data comes
    // back even when it is still at or above maxBytes.
    if (!last) return std::nullopt;
    return std::make_pair(std::move(*last), quality);
}

// A KB here is 1024 bytes, so 200 gives 204,800.
JpegResult jpegedMaxKBs(const ImagePtr& image, std::int64_t maxKBs) { return jpegedMaxBytes(image, maxKBs * 1024); }

// ---- Thumbnails ----

ImagePtr thumbCropSide(const ImagePtr& image, CGFloat side) {
    const Size size = sizeOf(image);
    ImagePtr out = image;
    if (size.width != size.height) {
        const CGFloat shorter = std::min(size.width, size.height);
        out = centerCrop(image, shorter, shorter);
    }
    // The check reads the original width. For example, 300 x 100 with side 80 is cropped to 100 x
    // 100 and then scaled to 80 x 80 at screen scale.
    if (size.width > side) out = resized(out, Size{side, side}, screenScale(), gfx::InterpolationQuality::high);
    return out;
}

ImagePtr thumbMaxSide(const ImagePtr& image, CGFloat side) {
    const Size size = sizeOf(image);
    if (size.width <= side && size.height <= side) return image;
    // The longer side becomes side and the other keeps the ratio: 800 x 400 with side 200 targets
    // 200 x 100.
    const Size target = size.height < size.width ? Size{side, size.height / size.width * side}
                                                 : Size{size.width / size.height * side, side};
    return resized(image, target, screenScale(), gfx::InterpolationQuality::high);
}

std::optional<std::string> thumbDataCropSide(const ImagePtr& image, CGFloat side) {
    ImagePtr thumb = thumbCropSide(image, side);
    // A missing thumbnail gives no data; otherwise it is JPEG-encoded at quality 0.5.
    return thumb ? thumb->jpegData(0.5) : std::nullopt;
}

std::optional<std::string> thumbDataMaxSide(const ImagePtr& image, CGFloat side) {
    ImagePtr thumb = thumbMaxSide(image, side);
    return thumb ? thumb->jpegData(0.5) : std::nullopt;
}

std::optional<std::string> toThumbData(std::string_view data) {
    // The data is decoded at screen scale, then cropped square and scaled to fit 80 points.
    ImagePtr image = gfx::Image::fromData(data, screenScale());
    if (!image) return std::nullopt;
    return thumbDataCropSide(image, 80);
}

std::string sizeInMB(std::size_t byteCount) {
    char buf[64];
    // An MB is 1024 x 1024 bytes, so 1,572,864 bytes prints "sizeMB: 1.50".
    std::snprintf(buf, sizeof buf, "sizeMB: %.2f", static_cast<double>(byteCount) / 1024 / 1024);
    return buf;
}

std::string sizeInMB(std::string_view data) { return sizeInMB(data.size()); }

}  // namespace zendle
