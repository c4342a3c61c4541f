// Images: an immutable-looking bitmap with a scale and an orientation.
//
// Pixel model: the bitmap is stored as drawn by the context, premultiplied RGBA with 8 bits
// per component in sRGB, `pixelWidth` x `pixelHeight` pixels, row by row from the top. The
// size in points is the pixel size over the scale; for the four left/right orientations
// width and height swap, because the orientation says how the stored bitmap turns when it
// is drawn (up: as stored; down: half a turn; left: a quarter turn anticlockwise; right: a
// quarter turn clockwise; the mirrored cases flip the stored bitmap across its vertical
// axis first). Pixel readers, PNG/JPEG encoding and the filters see the stored bitmap;
// drawing applies the orientation.
//
// Images are shared as ImagePtr; operations make new images and leave the receiver
// untouched. Copies of an Image share the pixels until one is written (setPixel).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace gfx {

class Image;
using ImagePtr = std::shared_ptr<Image>;

enum class ImageOrientation { up, down, left, right, upMirrored, downMirrored, leftMirrored, rightMirrored };

enum class ImageRenderingMode { automatic, alwaysOriginal, alwaysTemplate };

// The platform's raw values: default 0, none 1, low 2, high 3, medium 4.
enum class InterpolationQuality { defaultQuality = 0, none = 1, low = 2, high = 3, medium = 4 };

// How drawn colour meets what is already there (the separable blend modes and the
// Porter-Duff operators).
enum class BlendMode {
    normal,
    multiply,
    screen,
    overlay,
    darken,
    lighten,
    colorDodge,
    colorBurn,
    softLight,
    hardLight,
    difference,
    exclusion,
    clear,
    copy,
    sourceIn,
    sourceOut,
    sourceAtop,
    destinationOver,
    destinationIn,
    destinationOut,
    destinationAtop,
    xorMode,
    plusLighter,
};

// One premultiplied pixel.
struct Pixel {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const Pixel&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Pixel& p);

class Image {
public:
    // Decodes PNG or JPEG bytes (and the other formats the codecs know); the image gets the
    // given scale and orientation up. None when the bytes are not an image.
    static ImagePtr fromData(std::string_view bytes, CGFloat scale = 1);
    // Reads and decodes a file; none when it cannot be read or decoded.
    static ImagePtr fromFile(const std::string& path, CGFloat scale = 1);
    // Renders an SVG file at `sizeInPoints` (pixels: the size times the scale, rounded up);
    // none when the file cannot be read or rendered, or the size is empty.
    static ImagePtr fromSVGFile(const std::string& path, Size sizeInPoints, CGFloat scale = 1);
    // An image of `size` points (rounded up to whole pixels) filled with `fill`.
    static ImagePtr blank(Size size, CGFloat scale = 1, const Color& fill = Color::clear());
    // Copies a caller's RGBA buffer (8 bits per component, `bytesPerRow` bytes per row, at
    // least width x 4). None for a null buffer, a width or height under 1 or a short row.
    static ImagePtr fromRGBA(const std::uint8_t* bytes, int pixelWidth, int pixelHeight, std::size_t bytesPerRow,
                             CGFloat scale = 1, ImageOrientation orientation = ImageOrientation::up,
                             bool premultiplied = true);

    Image(const Image& other);
    Image& operator=(const Image& other);
    Image(Image&&) noexcept;
    Image& operator=(Image&&) noexcept;
    ~Image();

    // The same bitmap with another scale and orientation (the platform's image from a bitmap).
    ImagePtr withScale(CGFloat scale, ImageOrientation orientation) const;
    ImagePtr withRenderingMode(ImageRenderingMode mode) const;

    // Size in points (pixel size over scale; left/right orientations swap the sides).
    Size size() const;
    CGFloat scale() const { return scale_; }
    ImageOrientation orientation() const { return orientation_; }
    ImageRenderingMode renderingMode() const { return renderingMode_; }
    // The stored bitmap's size in pixels.
    int pixelWidth() const;
    int pixelHeight() const;

    // PNG bytes; none when encoding fails.
    std::optional<std::string> pngData() const;
    // JPEG bytes at `quality` (0 to 1, clamped); transparent pixels meet black. None when
    // encoding fails.
    std::optional<std::string> jpegData(CGFloat quality) const;

    // The image drawn stretched into `size` points at `scale` (the receiver's when none),
    // orientation applied (the result is up). None for an empty target.
    ImagePtr resized(Size size, std::optional<CGFloat> scale = std::nullopt,
                     InterpolationQuality quality = InterpolationQuality::high) const;
    // The pixels within `pixelRect` of the stored bitmap (made integral, limited to the
    // bitmap), keeping the scale and orientation. None when nothing is left.
    ImagePtr croppedToPixels(const Rect& pixelRect) const;
    // The image (drawn upright) with everything outside a rounded rectangle over its whole
    // size made transparent (antialiased edge).
    ImagePtr roundedClip(CGFloat cornerRadius) const;
    // The shape of the image in one colour: every pixel takes the tint's colour and its
    // alpha times the tint's alpha. Scale and orientation are kept, the rendering mode
    // becomes alwaysOriginal.
    ImagePtr tinted(const Color& tint) const;
    // This image (drawn upright at its size and scale) with `other` drawn over it into
    // `rect` (points) with the blend mode and alpha.
    ImagePtr merged(const Image& other, const Rect& rect, BlendMode mode = BlendMode::normal,
                    CGFloat alpha = 1) const;

    // The premultiplied pixel at a stored-bitmap position (transparent outside it).
    Pixel pixel(int x, int y) const;
    void setPixel(int x, int y, Pixel p);
    // All pixels, premultiplied RGBA, row by row (pixelWidth x 4 bytes a row).
    std::vector<std::uint8_t> rgbaData() const;
    // Same pixel size and the same pixels (scale, orientation and mode not compared).
    bool samePixels(const Image& other) const;

private:
    struct Impl;
    friend struct ImageAccess;
    Image();

    std::unique_ptr<Impl> impl_;
    CGFloat scale_ = 1;
    ImageOrientation orientation_ = ImageOrientation::up;
    ImageRenderingMode renderingMode_ = ImageRenderingMode::automatic;
};

}  // namespace gfx
