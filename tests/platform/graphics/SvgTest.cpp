/*
 * Tests rendering an SVG file from the system icon theme into an Image at a size in points and a
 * scale, and that a missing file or a zero size gives no image. The rendering test needs that icon
 * file to exist on the machine.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Image.h"

namespace {

// Counts pixels with alpha over 128, so faint antialiased edges are left out.
int opaquePixels(const gfx::Image& image) {
    int count = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (image.pixel(x, y).alpha > 128) ++count;
    return count;
}

TEST(SvgTest, RendersSymbolicIconAtRequestedSizeAndScale) {
    const std::string path = "/usr/share/icons/Adwaita/scalable/actions/go-previous-symbolic.svg";
    // 24 points at scale 2 are 48x48 pixels.
    auto image = gfx::Image::fromSVGFile(path, {24, 24}, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 48);
    EXPECT_EQ(image->pixelHeight(), 48);
    EXPECT_EQ(image->size(), (gfx::Size{24, 24}));
    const int opaque = opaquePixels(*image);
    // More than 20 opaque pixels but not all of them: a glyph was drawn without filling the
    // square, and the corner stays transparent.
    EXPECT_GT(opaque, 20);
    EXPECT_LT(opaque, 48 * 48);  // a glyph on a transparent ground
    EXPECT_EQ(image->pixel(0, 0).alpha, 0);
}

TEST(SvgTest, MissingFileOrEmptySizeGivesNone) {
    EXPECT_FALSE(gfx::Image::fromSVGFile("/nonexistent/icon.svg", {16, 16}));
    // A zero width fails even when the file exists.
    EXPECT_FALSE(gfx::Image::fromSVGFile("/usr/share/icons/Adwaita/scalable/actions/go-previous-symbolic.svg", {0, 16}));
}

}  // namespace
