/*
 * Renders images into a PDF written to an in-memory buffer, one page per image sized in points to
 * match it. The bytes are returned, or none when an input is null or empty or any Qt step fails.
 */
#include "platform/graphics/Pdf.h"

#include <QBuffer>
#include <QByteArray>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include "platform/graphics/Gui.h"
#include "platform/graphics/QtBridge.h"

namespace gfx {

namespace {

QPageLayout pageFor(const Image& image) {
    const Size s = image.size();
    return QPageLayout(QPageSize(QSizeF(s.width, s.height), QPageSize::Point, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

}  // namespace

std::optional<std::string> pdfData(const std::vector<ImagePtr>& pages) {
    if (pages.empty()) return std::nullopt;
    for (const ImagePtr& page : pages)
        if (!page || page->size().width <= 0 || page->size().height <= 0) return std::nullopt;
    ensureGui();
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Zendle"));
        // One device unit per point.
        writer.setResolution(72);
        if (!writer.setPageLayout(pageFor(*pages.front()))) return std::nullopt;
        QPainter painter;
        if (!painter.begin(&writer)) return std::nullopt;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const Image& image = *pages[i];
            // Every page after the first sets its own layout before newPage, so images of
            // different sizes give pages of different sizes.
            if (i > 0) {
                writer.setPageLayout(pageFor(image));
                if (!writer.newPage()) return std::nullopt;
            }
            const Size s = image.size();
            // At 72 device units per inch the rect equals the page, so the image fills it; no
            // smoothing is applied.
            drawImage(painter, image, QRectF(0, 0, s.width, s.height), InterpolationQuality::none);
        }
        painter.end();
    }
    // An empty buffer counts as a failure.
    if (bytes.isEmpty()) return std::nullopt;
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::optional<std::string> pdfData(const Image& image) { return pdfData(std::vector<ImagePtr>{std::make_shared<Image>(image)}); }

}  // namespace gfx
