/*
 * Shows either the normal or the highlighted image, placed in the bounds by the content mode and
 * tinted when it renders as a template. The setters all end in imageChanged, which always redraws
 * but invalidates the intrinsic size only when the shown size may differ. draw takes its rectangle
 * from imageRect and skips a missing image or an empty rect.
 */
#include "platform/ui/ImageView.h"

#include <algorithm>

#include "platform/graphics/Context.h"

namespace ui {

ImageView::ImageView(gfx::ImagePtr image, gfx::ImagePtr highlightedImage)
    : image_(std::move(image)), highlightedImage_(std::move(highlightedImage)) {
    setUserInteractionEnabled(false);
    // Created with an image, the view takes the image's size.
    if (image_) {
        // Only the normal image sizes the frame; the highlighted one is ignored here.
        const Size s = image_->size();
        setFrame(Rect(0, 0, s.width, s.height));
    }
}

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::~ImageView() = default;

const gfx::ImagePtr& ImageView::image() const { return image_; }

void ImageView::setImage(gfx::ImagePtr image) {
    if (image == image_) return;
    // The size may change when either side is null or the sizes differ; swapping one 20×20 image
    // for another only redraws.
    const bool sizeMayChange = !image || !image_ || image->size() != image_->size();
    image_ = std::move(image);
    imageChanged(sizeMayChange);
}

const gfx::ImagePtr& ImageView::highlightedImage() const { return highlightedImage_; }

void ImageView::setHighlightedImage(gfx::ImagePtr image) {
    highlightedImage_ = std::move(image);
    // Size matters only while highlighted, when this may be the shown image.
    imageChanged(highlighted_);
}

bool ImageView::isHighlighted() const { return highlighted_; }

void ImageView::setHighlighted(bool on) {
    if (highlighted_ == on) return;
    highlighted_ = on;
    // Toggling changes the shown image only when a highlighted image exists.
    imageChanged(highlightedImage_ != nullptr);
}

const gfx::ImagePtr& ImageView::displayedImage() const {
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

bool ImageView::drawsAsTemplate() const {
    const auto& img = displayedImage();
    return img && img->renderingMode() == gfx::ImageRenderingMode::alwaysTemplate;
}

Rect ImageView::imageRect() const {
    const auto& img = displayedImage();
    if (!img) return Rect::zero();
    const Rect b = bounds();
    const Size s = img->size();
    // A non-positive image size gives zero, which also keeps the ratios below finite.
    if (s.width <= 0 || s.height <= 0) return Rect::zero();
    auto placed = [&](CGFloat w, CGFloat h, CGFloat fx, CGFloat fy) {
        // fx, fy: 0 at the leading edge, 0.5 centred, 1 at the trailing edge.
        return Rect(b.minX() + (b.width() - w) * fx, b.minY() + (b.height() - h) * fy, w, h);
    };
    switch (contentMode()) {
        case ContentMode::scaleToFill:
        case ContentMode::redraw:
            return b;
        // For a 200×100 image in 100×100 bounds, fit takes k=0.5 for 100×50 at y 25; fill takes
        // k=1 for 200×100 at x -50, past the bounds.
        case ContentMode::scaleAspectFit: {
            const CGFloat k = std::min(b.width() / s.width, b.height() / s.height);
            return placed(s.width * k, s.height * k, 0.5, 0.5);
        }
        case ContentMode::scaleAspectFill: {
            const CGFloat k = std::max(b.width() / s.width, b.height() / s.height);
            return placed(s.width * k, s.height * k, 0.5, 0.5);
        }
        case ContentMode::center:
            return placed(s.width, s.height, 0.5, 0.5);
        case ContentMode::top:
            return placed(s.width, s.height, 0.5, 0);
        case ContentMode::bottom:
            return placed(s.width, s.height, 0.5, 1);
        case ContentMode::left:
            return placed(s.width, s.height, 0, 0.5);
        case ContentMode::right:
            return placed(s.width, s.height, 1, 0.5);
    }
    return b;
}

Size ImageView::intrinsicContentSize() const {
    const auto& img = displayedImage();
    if (!img) return {NoIntrinsicMetric, NoIntrinsicMetric};
    return img->size();
}

// The proposed size is ignored, and no image fits in 0×0, where the intrinsic size reports no
// metric.
Size ImageView::sizeThatFits(const Size&) const {
    const auto& img = displayedImage();
    return img ? img->size() : Size{0, 0};
}

void ImageView::draw(gfx::Context& ctx, const Rect&) {
    const auto& img = displayedImage();
    if (!img) return;
    const Rect r = imageRect();
    if (r.isEmpty()) return;
    if (drawsAsTemplate())
        ctx.drawImage(*img->tinted(tintColor()), r);
    else
        ctx.drawImage(*img, r);
}

// Only template drawing uses the tint, so other images skip the redraw.
void ImageView::tintColorDidChange() {
    if (drawsAsTemplate()) setNeedsDisplay();
}

void ImageView::imageChanged(bool sizeMayChange) {
    if (sizeMayChange) invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

}  // namespace ui
