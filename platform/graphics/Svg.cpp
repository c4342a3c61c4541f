// SVG rendering through the image reader and the installed SVG image-format plugin.
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>
#include <cmath>

#include "platform/graphics/Image.h"

namespace gfx {

// A non-positive scale falls back to 1, so the pixel size and the scale handed on with the image
// both stay positive.
ImagePtr Image::fromSVGFile(const std::string& path, Size sizeInPoints, CGFloat scale) {
    if (scale <= 0) scale = 1;
    // The pixel size rounds up, and the tiny subtraction keeps a product that float error lifts
    // just past a whole number, such as 15.0000000001, from becoming 16.
    const int w = static_cast<int>(std::ceil(sizeInPoints.width * scale - 1e-9));
    const int h = static_cast<int>(std::ceil(sizeInPoints.height * scale - 1e-9));
    // A zero or negative size in either direction yields no image.
    if (w < 1 || h < 1) return nullptr;
    QImageReader reader(QString::fromStdString(path), "svg");
    reader.setScaledSize(QSize(w, h));
    QImage rendered = reader.read();
    if (rendered.isNull()) return nullptr;
    // The image is converted to premultiplied RGBA8888 first, and its row stride is passed along
    // because rows can be longer than width times 4 bytes.
    rendered = rendered.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    return fromRGBA(rendered.constBits(), rendered.width(), rendered.height(),
                    static_cast<std::size_t>(rendered.bytesPerLine()), scale);
}

}  // namespace gfx
