// Image helpers: scale, crop, tint, mask, caption, compose, filter and encode images.
//
// Every operation is a value transformation: it answers a new image (or bytes) and leaves the
// receiver untouched. None of them throws. A null ImagePtr stands for the empty image (no
// pixels, size 0 x 0). Where a drawing step yields nothing, the operations that answer an
// image answer the receiver itself (the same pointer); the ones that answer an optional
// result answer none (null). Drawing goes through a bitmap context of the target size; a
// target with a side of 0 or less gives no context and so no image.
//
// Safe on any thread: each call draws into its own context; only the screen scale is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace zendle {

using gfx::CGFloat;

// One pixel of an RGBAImage: the bytes red, green, blue, alpha (premultiplied) read as a
// little-endian word, red in bits 0-7 and alpha in bits 24-31. Each setter replaces only its
// own byte.
struct Pixel {
    std::uint32_t value = 0;

    std::uint8_t red() const { return static_cast<std::uint8_t>(value & 0xFFu); }
    std::uint8_t green() const { return static_cast<std::uint8_t>((value >> 8) & 0xFFu); }
    std::uint8_t blue() const { return static_cast<std::uint8_t>((value >> 16) & 0xFFu); }
    std::uint8_t alpha() const { return static_cast<std::uint8_t>((value >> 24) & 0xFFu); }
    void setRed(std::uint8_t v) { setByte(0, v); }
    void setGreen(std::uint8_t v) { setByte(8, v); }
    void setBlue(std::uint8_t v) { setByte(16, v); }
    void setAlpha(std::uint8_t v) { setByte(24, v); }
    bool operator==(const Pixel&) const = default;

private:
    void setByte(unsigned shift, std::uint8_t v) {
        value = (value & ~(0xFFu << shift)) | (static_cast<std::uint32_t>(v) << shift);
    }
};

// A pixel buffer made from an image: one pixel per point (whatever the image's scale), rows
// from the top, premultiplied RGBA with 8 bits per component.
struct RGBAImage {
    std::vector<Pixel> pixels;
    int width = 0;
    int height = 0;

    // The image's stored bitmap drawn into width x height pixels, where width and height are
    // the image's point size made whole by dropping the fraction. None for the empty image or
    // a side under one point.
    static std::optional<RGBAImage> from(const gfx::ImagePtr& image);
    // An image at scale 1 of the pixels; none when the buffer does not hold width x height
    // pixels or a side is under 1.
    gfx::ImagePtr toUIImage() const;
};

// Encoded bytes and the JPEG quality that produced them.
using JpegResult = std::optional<std::pair<std::string, CGFloat>>;

// An image as it was placed on screen: the size of the view it was drawn in and the transform
// applied to it there.
struct MergeLayer {
    gfx::ImagePtr image;
    gfx::Size viewSize;
    gfx::AffineTransform transform;
};

// ---- Scaling ----

// Aspect fit into `target` (a 0 in one target side fits the other side only), the new sides
// rounded half away from zero, drawn at `overrideScale` or the screen scale. The receiver when
// it has a side of 0 ("Shouldn't resize with zero sized image"), when both target sides are 0
// ("Shouldn't resize to zero"), when it already has the target size, or when nothing is drawn.
gfx::ImagePtr resized(const gfx::ImagePtr& image, gfx::Size target, std::optional<CGFloat> overrideScale = std::nullopt,
                      gfx::InterpolationQuality quality = gfx::InterpolationQuality::high);
// resized to side x side at the screen scale.
gfx::ImagePtr resized(const gfx::ImagePtr& image, CGFloat side,
                      gfx::InterpolationQuality quality = gfx::InterpolationQuality::high);

// ---- Colour ----

// The image's shape in the colour: the colour laid over the image with the screen blend, then
// kept only where the image is, times the colour's alpha. The empty image gives a 44 x 44
// square of the colour.
gfx::ImagePtr tinted(const gfx::ImagePtr& image, const gfx::Color& color);
// tinted with the colour of a hex text ("RRGGBB" or "RRGGBBAA"); a text that is not a colour
// tints fully transparent.
gfx::ImagePtr hexed(const gfx::ImagePtr& image, std::string_view hex);
// tinted with the 50 % gray when there is no text, else with the colour derived from the text
// (flattened when asked).
gfx::ImagePtr tinted(const gfx::ImagePtr& image, const std::optional<std::u16string>& randomizedBy, bool flatted);
// The image drawn with the alpha; none when nothing is drawn.
gfx::ImagePtr withAlpha(const gfx::ImagePtr& image, CGFloat alpha);
// Every pixel whose red, green and blue bytes all exceed (1 - percentage) x 255 (fraction
// dropped) becomes transparent black. None when no pixel buffer can be made.
gfx::ImagePtr makeTransparent(const gfx::ImagePtr& image, CGFloat whiteRemovalPercentage);

// ---- Shapes and crops ----

// Clipped to a rounded rectangle over the whole image with corners of twice `radius`.
gfx::ImagePtr rounded(const gfx::ImagePtr& image, CGFloat radius);
// Clipped to the ellipse inscribed in width x height, the image stretched into it.
gfx::ImagePtr circular(const gfx::ImagePtr& image);
gfx::ImagePtr circular(const gfx::ImagePtr& image, CGFloat width, CGFloat height);
// The square centred within a width x height region at the image's top left (side: the
// shorter of the two, in pixels at the image's scale), keeping scale and orientation; the
// receiver when cropping yields nothing.
gfx::ImagePtr centerCrop(const gfx::ImagePtr& image, CGFloat width, CGFloat height);
// The top-left square whose side is the image's shorter side.
gfx::ImagePtr squareCrop(const gfx::ImagePtr& image);
// The part of the image under `rect` (points), drawn at the image's scale; none when nothing
// is drawn.
gfx::ImagePtr cropped(const gfx::ImagePtr& image, const gfx::Rect& rect,
                      gfx::InterpolationQuality quality = gfx::InterpolationQuality::high);
// The image drawn upright into an opaque context (transparent areas turn black); the receiver
// when it is already upright.
gfx::ImagePtr normalized(const gfx::ImagePtr& image);

// ---- Composition ----

// The image with the text drawn in the font and colour into the rectangle at `at` of the
// image's size.
gfx::ImagePtr addText(const gfx::ImagePtr& image, std::u16string_view text, const gfx::Color& color,
                      const gfx::Font& font, gfx::Point at);
// The image as shown in a view of `viewSize`, with each layer drawn over it through its
// transform into its own view size, at the image's pixel size and scale 1. The receiver for an
// empty list; none when nothing is drawn (or the view size has a side of 0).
gfx::ImagePtr merge(const gfx::ImagePtr& image, gfx::Size viewSize, const std::vector<MergeLayer>& layers);

// ---- Filters ----

// Contrast through "CIColorControls" / unsharp mask through "CIUnsharpMask". The receiver
// (after reporting "no ci" or "no output") when the filter gets no input or gives no output.
gfx::ImagePtr contrastAdjusted(const gfx::ImagePtr& image, double contrast);
gfx::ImagePtr sharpened(const gfx::ImagePtr& image, double intensity, double radius);

// ---- Encoding ----

// JPEG at quality 0.99, 0.89, ... (ten tries): the first encoding under `maxBytes` bytes with
// its quality, else the last encoding with the last quality; none when that last one failed.
JpegResult jpegedMaxBytes(const gfx::ImagePtr& image, std::int64_t maxBytes);
JpegResult jpegedMaxKBs(const gfx::ImagePtr& image, std::int64_t maxKBs);

// ---- Thumbnails ----

// The image's top-left square of its shorter side, resized to side x side (screen scale) when
// the image is wider than `side`.
gfx::ImagePtr thumbCropSide(const gfx::ImagePtr& image, CGFloat side);
// The image fitted within side x side (screen scale); the receiver when it already fits.
gfx::ImagePtr thumbMaxSide(const gfx::ImagePtr& image, CGFloat side);
// Those thumbnails as JPEG at quality 0.5; none when encoding fails.
std::optional<std::string> thumbDataCropSide(const gfx::ImagePtr& image, CGFloat side);
std::optional<std::string> thumbDataMaxSide(const gfx::ImagePtr& image, CGFloat side);
// The bytes decoded at the screen scale and made into thumbDataCropSide(80); none when they
// are not an image.
std::optional<std::string> toThumbData(std::string_view data);
// "sizeMB: 1.50" for 1,572,864 bytes.
std::string sizeInMB(std::string_view data);
std::string sizeInMB(std::size_t byteCount);

}  // namespace zendle
