/*
 * Keeps each image as a Qt bitmap in premultiplied 32-bit ARGB and sRGB, together with a scale, an
 * orientation and a rendering mode. Every factory passes its decoded, filled or copied pixels
 * through ImageAccess::make, which converts the colour space and format, so the rest of the code
 * can read scanlines directly as QRgb. Drawing goes through drawImage, which builds its placement
 * with orientationTransform and may shrink the bitmap first. resized, roundedClip and merged
 * render into a Context and take its image. Encoding writes the stored bitmap, and for JPEG it
 * records the orientation as an EXIF tag.
 */
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>

#include "platform/foundation/Files.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/QtBridge.h"

namespace gfx {

// Copying an Impl copies the QImage, which Qt shares implicitly, so copies hold the same pixels
// until one side writes through a non-const scanLine or a painter.
struct Image::Impl {
    QImage bitmap;  // Format_ARGB32_Premultiplied, sRGB
};

namespace {

// Whole pixels for a length in points (a hair over a whole number stays that number).
int pixelsFor(CGFloat points, CGFloat scale) { return static_cast<int>(std::ceil(points * scale - 1e-6)); }

// Qt reports the file's orientation as transformation flags. The switch casts to int so the
// combined flag values can serve as case labels. TransformationNone and any other value give up.
ImageOrientation fromQtTransformation(QImageIOHandler::Transformations t) {
    switch (static_cast<int>(t)) {
        case QImageIOHandler::TransformationMirror: return ImageOrientation::upMirrored;
        case QImageIOHandler::TransformationRotate180: return ImageOrientation::down;
        case QImageIOHandler::TransformationFlip: return ImageOrientation::downMirrored;
        case QImageIOHandler::TransformationFlipAndRotate90: return ImageOrientation::leftMirrored;
        case QImageIOHandler::TransformationRotate90: return ImageOrientation::right;
        case QImageIOHandler::TransformationMirrorAndRotate90: return ImageOrientation::rightMirrored;
        case QImageIOHandler::TransformationRotate270: return ImageOrientation::left;
        default: return ImageOrientation::up;
    }
}

// True for the four quarter-turn orientations, whose drawn width is the stored height.
bool swapsSides(ImageOrientation o) {
    return o == ImageOrientation::left || o == ImageOrientation::right || o == ImageOrientation::leftMirrored ||
           o == ImageOrientation::rightMirrored;
}

// The EXIF orientation tag value of an orientation.
int exifOrientation(ImageOrientation o) {
    // The values follow the EXIF numbering 1 to 8. The return after the switch covers a value
    // outside the enum.
    switch (o) {
        case ImageOrientation::up: return 1;
        case ImageOrientation::upMirrored: return 2;
        case ImageOrientation::down: return 3;
        case ImageOrientation::downMirrored: return 4;
        case ImageOrientation::leftMirrored: return 5;
        case ImageOrientation::right: return 6;
        case ImageOrientation::rightMirrored: return 7;
        case ImageOrientation::left: return 8;
    }
    return 1;
}

// Adds an EXIF segment holding only the orientation after the JPEG's start (and its JFIF
// segment, which must come first).
void addExifOrientation(std::string& jpeg, ImageOrientation o) {
    // Only bytes that start with the JPEG start-of-image marker FF D8 are touched; anything else
    // stays as encoded.
    if (jpeg.size() < 4 || static_cast<unsigned char>(jpeg[0]) != 0xFF || static_cast<unsigned char>(jpeg[1]) != 0xD8)
        return;
    std::size_t at = 2;
    // When an APP0 (FF E0) segment follows, its big-endian length counts its own two length bytes
    // but not its marker, so it ends at 2 + 2 + length. For a length of 16, the EXIF segment goes
    // in at offset 20.
    if (static_cast<unsigned char>(jpeg[2]) == 0xFF && static_cast<unsigned char>(jpeg[3]) == 0xE0 && jpeg.size() >= 6)
        at = 4 + ((static_cast<unsigned char>(jpeg[4]) << 8) | static_cast<unsigned char>(jpeg[5]));
    // A length that runs past the data leaves the bytes unchanged.
    if (at > jpeg.size()) return;
    const char value = static_cast<char>(exifOrientation(o));
    // APP1, length 34: "Exif\0\0", a big-endian TIFF header, one IFD entry (0x0112, SHORT, 1).
    const char segment[] = {'\xFF', '\xE1', 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 0x2A, 0, 0, 0, 8,
                            0,       1,       0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, value, 0, 0, 0, 0, 0, 0};
    // The 36 bytes are the marker, the length 34, six identifier bytes, an eight-byte TIFF header,
    // an entry count of 1, the twelve-byte orientation entry with its value in the second byte,
    // and a zero next-IFD offset.
    jpeg.insert(at, segment, sizeof(segment));
}

// Writes the stored bitmap, not the oriented one, into an in-memory buffer; a quality of -1 keeps
// the writer's default. Only JPEG output carries the orientation, and only when it is not up, so a
// PNG of a turned image decodes as stored.
std::optional<std::string> encode(const Image& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QImageWriter writer(&buffer, format);
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(ImageAccess::bitmap(image))) return std::nullopt;
    std::string out(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (std::strcmp(format, "jpeg") == 0 && image.orientation() != ImageOrientation::up)
        addExifOrientation(out, image.orientation());
    return out;
}

}  // namespace

// Components are printed as int because a uint8_t would print as a character.
std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "rgba(" << int(p.red) << ", " << int(p.green) << ", " << int(p.blue) << ", " << int(p.alpha) << ")";
}

// ---- access for the graphics and host sources ----

const QImage& ImageAccess::bitmap(const Image& image) { return image.impl_->bitmap; }

// Returns null for a null or empty bitmap, or when conversion yields nothing. A bitmap tagged with
// another valid colour space is converted to sRGB before the format change; one with no valid
// colour space is taken as sRGB. A non-positive scale becomes 1.
ImagePtr ImageAccess::make(QImage bitmap, CGFloat scale, ImageOrientation orientation) {
    if (bitmap.isNull() || bitmap.width() < 1 || bitmap.height() < 1) return nullptr;
    const QColorSpace cs = bitmap.colorSpace();
    if (cs.isValid() && cs != QColorSpace(QColorSpace::SRgb)) bitmap.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    if (bitmap.format() != QImage::Format_ARGB32_Premultiplied)
        bitmap = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull()) return nullptr;
    ImagePtr image(new Image());
    image->impl_->bitmap = std::move(bitmap);
    image->scale_ = scale > 0 ? scale : 1;
    image->orientation_ = orientation;
    return image;
}

// QTransform products apply left to right, so a stored pixel is first divided by the bitmap size,
// then turned within the unit square, then scaled and moved onto rect. For right, the unit map is
// x' = 1 - y, y' = x, so the stored top-left corner lands at the top-right: a quarter turn
// clockwise.
QTransform orientationTransform(const Image& image, const QRectF& rect) {
    const QImage& bm = ImageAccess::bitmap(image);
    // Stored pixels to the unit square, the orientation on the unit square, then to rect.
    QTransform unit;
    switch (image.orientation()) {
        case ImageOrientation::up: unit = QTransform(1, 0, 0, 1, 0, 0); break;
        case ImageOrientation::down: unit = QTransform(-1, 0, 0, -1, 1, 1); break;
        case ImageOrientation::upMirrored: unit = QTransform(-1, 0, 0, 1, 1, 0); break;
        case ImageOrientation::downMirrored: unit = QTransform(1, 0, 0, -1, 0, 1); break;
        case ImageOrientation::right: unit = QTransform(0, 1, -1, 0, 1, 0); break;
        case ImageOrientation::left: unit = QTransform(0, -1, 1, 0, 0, 1); break;
        case ImageOrientation::leftMirrored: unit = QTransform(0, 1, 1, 0, 0, 0); break;
        case ImageOrientation::rightMirrored: unit = QTransform(0, -1, -1, 0, 1, 1); break;
    }
    // max(1, ...) keeps a zero-sized bitmap from causing a division by zero.
    const QTransform normalise = QTransform::fromScale(1.0 / std::max(1, bm.width()), 1.0 / std::max(1, bm.height()));
    const QTransform place = QTransform::fromScale(rect.width(), rect.height()) *
                             QTransform::fromTranslate(rect.x(), rect.y());
    return normalise * unit * place;
}

// Nothing is drawn for a null bitmap or an empty rect. Quality none turns off smooth sampling.
// Default, medium and high also allow the area-averaging pre-shrink; low does not.
void drawImage(QPainter& painter, const Image& image, const QRectF& rect, InterpolationQuality quality) {
    const QImage& bm = ImageAccess::bitmap(image);
    if (bm.isNull() || rect.isEmpty()) return;
    QTransform place = orientationTransform(image, rect);
    const QTransform full = place * painter.worldTransform();
    const bool smooth = quality != InterpolationQuality::none;
    const bool averaging = smooth && quality != InterpolationQuality::low;
    QImage source = bm;
    // Downscaling by a plain scale: average areas first, so fine detail does not alias.
    const bool axisAligned = (full.m12() == 0 && full.m21() == 0) || (full.m11() == 0 && full.m22() == 0);
    if (averaging && axisAligned && full.type() <= QTransform::TxRotate) {
        // across and down are the device pixels that the bitmap's width and height cover. A 400 x
        // 300 bitmap drawn into 100 x 75 device pixels is smoothly scaled to 100 x 75, and place
        // is pre-scaled by 4 so the smaller source still fills rect. The clamp never enlarges the
        // source.
        const double across = std::hypot(full.m11(), full.m12()) * bm.width();
        const double down = std::hypot(full.m21(), full.m22()) * bm.height();
        const int w = std::clamp(static_cast<int>(std::lround(across)), 1, bm.width());
        const int h = std::clamp(static_cast<int>(std::lround(down)), 1, bm.height());
        if (w < bm.width() || h < bm.height()) {
            source = bm.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            place = QTransform::fromScale(double(bm.width()) / w, double(bm.height()) / h) * place;
        }
    }
    // save and restore keep the hint and the combined transform out of the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    // Passing true combines place with the painter's existing world transform instead of replacing
    // it.
    painter.setTransform(place, true);
    painter.drawImage(QPointF(0, 0), source);
    painter.restore();
}

// ---- Image ----

Image::Image() : impl_(std::make_unique<Impl>()) {}
// Deep-copies the Impl; the QImage inside still shares its pixels until written.
Image::Image(const Image& other)
    : impl_(std::make_unique<Impl>(*other.impl_)),
      scale_(other.scale_),
      orientation_(other.orientation_),
      renderingMode_(other.renderingMode_) {}
Image& Image::operator=(const Image& other) {
    if (this != &other) {
        impl_ = std::make_unique<Impl>(*other.impl_);
        scale_ = other.scale_;
        orientation_ = other.orientation_;
        renderingMode_ = other.renderingMode_;
    }
    return *this;
}
// Moves hand over impl_, which leaves the source with no Impl.
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;
Image::~Image() = default;

// Auto-transform is off so the bitmap stays as stored. The file's orientation travels as the
// image's orientation instead, and drawing applies it.
ImagePtr Image::fromData(std::string_view bytes, CGFloat scale) {
    if (bytes.empty()) return nullptr;
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return nullptr;
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    QImage decoded = reader.read();
    if (decoded.isNull()) return nullptr;
    return ImageAccess::make(std::move(decoded), scale, fromQtTransformation(reader.transformation()));
}

// An unreadable file and undecodable bytes both end as null.
ImagePtr Image::fromFile(const std::string& path, CGFloat scale) {
    auto bytes = fnd::Files::read(path);
    if (!bytes) return nullptr;
    return fromData(*bytes, scale);
}

// Point sizes round up to whole pixels with a tolerance of 1e-6. For example, 10.2 points at scale
// 2 give ceil(20.4) = 21 pixels, while 10.0000001 points at scale 1 stay 10. A non-positive scale
// becomes 1, and anything under one pixel gives null.
ImagePtr Image::blank(Size size, CGFloat scale, const Color& fill) {
    if (scale <= 0) scale = 1;
    const int w = pixelsFor(size.width, scale), h = pixelsFor(size.height, scale);
    if (w < 1 || h < 1) return nullptr;
    QImage bm(w, h, QImage::Format_ARGB32_Premultiplied);
    bm.fill(toQColor(fill));
    return ImageAccess::make(std::move(bm), scale);
}

ImagePtr Image::fromRGBA(const std::uint8_t* bytes, int pixelWidth, int pixelHeight, std::size_t bytesPerRow,
                         CGFloat scale, ImageOrientation orientation, bool premultiplied) {
    // Rows must hold at least width x 4 bytes. bytesPerRow may be longer, and the extra bytes in
    // each row are skipped.
    if (!bytes || pixelWidth < 1 || pixelHeight < 1 || bytesPerRow < static_cast<std::size_t>(pixelWidth) * 4)
        return nullptr;
    // The QImage wraps the caller's bytes without owning them. Converting to ARGB32 premultiplied
    // writes a new bitmap, so the returned image does not refer to the caller's buffer.
    const QImage view(bytes, pixelWidth, pixelHeight, static_cast<qsizetype>(bytesPerRow),
                      premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
    return ImageAccess::make(view.convertToFormat(QImage::Format_ARGB32_Premultiplied), scale, orientation);
}

// Shares the pixels with the receiver through the copied Impl. The rendering mode carries over,
// and a non-positive scale becomes 1.
ImagePtr Image::withScale(CGFloat scale, ImageOrientation orientation) const {
    ImagePtr copy = std::make_shared<Image>(*this);
    copy->scale_ = scale > 0 ? scale : 1;
    copy->orientation_ = orientation;
    return copy;
}

ImagePtr Image::withRenderingMode(ImageRenderingMode mode) const {
    ImagePtr copy = std::make_shared<Image>(*this);
    copy->renderingMode_ = mode;
    return copy;
}

// Example: a 200 x 100 pixel bitmap at scale 2 is 100 x 50 points when up, and 50 x 100 points
// when the orientation is right.
Size Image::size() const {
    const CGFloat w = impl_->bitmap.width() / scale_, h = impl_->bitmap.height() / scale_;
    return swapsSides(orientation_) ? Size{h, w} : Size{w, h};
}

int Image::pixelWidth() const { return impl_->bitmap.width(); }
int Image::pixelHeight() const { return impl_->bitmap.height(); }

std::optional<std::string> Image::pngData() const { return encode(*this, "png", -1); }

std::optional<std::string> Image::jpegData(CGFloat quality) const {
    // Maps 0...1 to Qt's 0...100 quality scale: 0.85 gives 85, and 1.7 is clamped to 100.
    const int q = static_cast<int>(std::lround(std::clamp(quality, CGFloat(0), CGFloat(1)) * 100));
    return encode(*this, "jpeg", q);
}

// The target scale is the given positive one, otherwise the receiver's. Drawing through a Context
// applies the orientation and quality, so the result is upright. The same pixel test as blank
// rejects sub-pixel targets.
ImagePtr Image::resized(Size size, std::optional<CGFloat> scale, InterpolationQuality quality) const {
    const CGFloat s = scale && *scale > 0 ? *scale : scale_;
    if (pixelsFor(size.width, s) < 1 || pixelsFor(size.height, s) < 1) return nullptr;
    Context ctx(size, s, false);
    ctx.setInterpolationQuality(quality);
    ctx.drawImage(*this, Rect({0, 0}, size));
    return ctx.makeImage();
}

// Works in stored pixels and ignores orientation and scale. The rect is made integral and cut to
// the bitmap, so (-5, 2, 20, 4) on a 10 x 10 bitmap copies (0, 2, 10, 4). A rect wholly outside
// gives null, and the rendering mode carries over.
ImagePtr Image::croppedToPixels(const Rect& pixelRect) const {
    const Rect bounds(0, 0, pixelWidth(), pixelHeight());
    const Rect r = pixelRect.integral().intersection(bounds);
    if (r.isNull() || r.isEmpty()) return nullptr;
    QImage part = impl_->bitmap.copy(static_cast<int>(r.minX()), static_cast<int>(r.minY()),
                                     static_cast<int>(r.width()), static_cast<int>(r.height()));
    ImagePtr out = ImageAccess::make(std::move(part), scale_, orientation_);
    if (out) out->renderingMode_ = renderingMode_;
    return out;
}

// Draws the receiver upright at its own size and scale first, so the rounded rectangle is laid
// over the oriented picture.
ImagePtr Image::roundedClip(CGFloat cornerRadius) const {
    const Size s = size();
    Context ctx(s, scale_, false);
    ctx.drawImage(*this, Rect({0, 0}, s));
    ImagePtr drawn = ctx.makeImage();
    if (!drawn) return nullptr;
    QImage& canvas = drawn->impl_->bitmap;
    // Destination-in over the whole image with an antialiased mask clears every pixel
    // outside the shape, not only those the shape's own drawing touches.
    QImage mask(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        // The mask painter lives in this block so its painting ends before the mask is composited
        // below. Scaling by the image scale lets the path be built in points on a pixel-sized
        // mask.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.scale(scale_, scale_);
        p.fillPath(toQt(Path::roundedRect(Rect({0, 0}, s), cornerRadius)), Qt::black);
    }
    QPainter p(&canvas);
    // Destination-in multiplies each canvas pixel by the mask's alpha: fully kept inside, cleared
    // outside, partly kept along the antialiased edge.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
    return drawn;
}

ImagePtr Image::tinted(const Color& tint) const {
    // A colour with no RGBA value falls back to a default-constructed RGBA.
    const RGBA c = tint.rgba().value_or(RGBA{});
    auto unit = [](CGFloat x) { return std::clamp(x, CGFloat(0), CGFloat(1)); };
    const CGFloat r = unit(c.red), g = unit(c.green), b = unit(c.blue), ta = unit(c.alpha);
    QImage bm = impl_->bitmap.copy();
    for (int y = 0; y < bm.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bm.scanLine(y));
        for (int x = 0; x < bm.width(); ++x) {
            // Each pixel's new alpha is its old alpha times the tint's, and its colour is the tint
            // premultiplied by that alpha. A red tint at alpha 0.5 on a pixel of alpha 200 gives
            // 200/255 x 0.5 = 0.392, so the result is red 100, green 0, blue 0, alpha 100; the old
            // colour is discarded.
            const CGFloat a = qAlpha(line[x]) / 255.0 * ta;
            auto byte = [](CGFloat v) { return static_cast<int>(std::lround(v * 255)); };
            line[x] = qRgba(byte(r * a), byte(g * a), byte(b * a), byte(a));
        }
    }
    ImagePtr out = ImageAccess::make(std::move(bm), scale_, orientation_);
    out->renderingMode_ = ImageRenderingMode::alwaysOriginal;
    return out;
}

// Both images go through a Context of the receiver's size and scale. The receiver is drawn
// upright, and other lands in rect with its own orientation applied.
ImagePtr Image::merged(const Image& other, const Rect& rect, BlendMode mode, CGFloat alpha) const {
    const Size s = size();
    Context ctx(s, scale_, false);
    ctx.drawImage(*this, Rect({0, 0}, s));
    ctx.drawImage(other, rect, mode, alpha);
    return ctx.makeImage();
}

Pixel Image::pixel(int x, int y) const {
    const QImage& bm = impl_->bitmap;
    // Out-of-range coordinates give the all-zero Pixel.
    if (x < 0 || y < 0 || x >= bm.width() || y >= bm.height()) return {};
    // The stored format is ARGB32 premultiplied, so the QRgb is read as is and the components come
    // back premultiplied.
    const QRgb v = reinterpret_cast<const QRgb*>(bm.constScanLine(y))[x];
    return {static_cast<std::uint8_t>(qRed(v)), static_cast<std::uint8_t>(qGreen(v)),
            static_cast<std::uint8_t>(qBlue(v)), static_cast<std::uint8_t>(qAlpha(v))};
}

void Image::setPixel(int x, int y, Pixel p) {
    // Writing through the non-const scanLine detaches the bitmap from any copies that share it, so
    // only this image changes.
    QImage& bm = impl_->bitmap;
    if (x < 0 || y < 0 || x >= bm.width() || y >= bm.height()) return;
    // A premultiplied pixel keeps its colour within its alpha.
    const int a = p.alpha;
    // Each colour component is capped at alpha, so (255, 10, 10, 128) is stored as (128, 10, 10,
    // 128). Out-of-range coordinates are ignored.
    reinterpret_cast<QRgb*>(bm.scanLine(y))[x] =
        qRgba(std::min<int>(p.red, a), std::min<int>(p.green, a), std::min<int>(p.blue, a), a);
}

std::vector<std::uint8_t> Image::rgbaData() const {
    // RGBA8888 keeps the bytes in R, G, B, A order in memory whatever the host byte order. Rows
    // are copied one by one, so each output row is exactly width x 4 bytes.
    const QImage rgba = impl_->bitmap.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const std::size_t row = static_cast<std::size_t>(rgba.width()) * 4;
    std::vector<std::uint8_t> out(row * static_cast<std::size_t>(rgba.height()));
    for (int y = 0; y < rgba.height(); ++y) std::memcpy(out.data() + row * y, rgba.constScanLine(y), row);
    return out;
}

bool Image::samePixels(const Image& other) const {
    const QImage& a = impl_->bitmap;
    const QImage& b = other.impl_->bitmap;
    // Bitmaps of different sizes are unequal without reading any pixels. Otherwise only each row's
    // width x 4 bytes are compared.
    if (a.size() != b.size()) return false;
    const std::size_t row = static_cast<std::size_t>(a.width()) * 4;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), row) != 0) return false;
    return true;
}

}  // namespace gfx
