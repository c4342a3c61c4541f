// An image view: shows an image (or its highlighted image) placed by the view's content
// mode; template images are drawn in the tint colour.
#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace ui {

class ImageView : public View {
public:
    explicit ImageView(gfx::ImagePtr image = nullptr, gfx::ImagePtr highlightedImage = nullptr);
    explicit ImageView(const Rect& frame);
    ~ImageView() override;

    const gfx::ImagePtr& image() const;
    virtual void setImage(gfx::ImagePtr image);
    const gfx::ImagePtr& highlightedImage() const;
    void setHighlightedImage(gfx::ImagePtr image);
    bool isHighlighted() const;
    void setHighlighted(bool on);
    // The image shown now: the highlighted one while highlighted (when there is one).
    const gfx::ImagePtr& displayedImage() const;
    // Whether the shown image is drawn as a shape in the tint colour (template rendering).
    bool drawsAsTemplate() const;

    // Where the shown image is drawn in the bounds under the content mode (zero without an
    // image).
    Rect imageRect() const;

    // The image's size; without an image no intrinsic metric either way.
    Size intrinsicContentSize() const override;
    Size sizeThatFits(const Size& size) const override;

    void draw(gfx::Context& ctx, const Rect& rect) override;
    bool drawsContent() const override { return true; }
    void tintColorDidChange() override;

private:
    void imageChanged(bool sizeMayChange);

    gfx::ImagePtr image_;
    gfx::ImagePtr highlightedImage_;
    bool highlighted_ = false;
};

}  // namespace ui
