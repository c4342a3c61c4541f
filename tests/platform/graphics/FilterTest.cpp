/*
 * Tests the named image filters: lookup by name, input keys and defaults, and the pixels produced
 * by a colour-controls filter and an unsharp mask. A shared 16 by 8 sample is built at scale 2 and
 * tagged with orientation left, so the tests also check that output comes back at scale 1,
 * orientation up, over the stored bitmap. maxDifference compares an output with its input channel
 * by channel for the identity checks.
 */
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/graphics/ImageFilter.h"

namespace gfx {
namespace {

// A 16 x 8 image: a colour ramp across, alpha falling down the rows.
ImagePtr sample() {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            // Alpha falls by 20 per row: 255 on row 0 down to 115 on row 7.
            const std::uint8_t a = static_cast<std::uint8_t>(255 - y * 20);
            // Red rises by 16 per column and green falls by 16, so column 15 holds red 240 and
            // green 15; blue is always 90.
            bytes.insert(bytes.end(), {std::uint8_t(x * 16), std::uint8_t(255 - x * 16), std::uint8_t(90), a});
        }
    // Rows are 16 pixels of 4 bytes, a stride of 64; withScale then tags the image with
    // orientation left.
    return Image::fromRGBA(bytes.data(), 16, 8, 16 * 4, 2, ImageOrientation::up, false)
        ->withScale(2, ImageOrientation::left);
}

// Largest difference in any channel over a's pixel grid; b is read at the same coordinates, so it
// must be at least as large.
int maxDifference(const Image& a, const Image& b) {
    int worst = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x) {
            const Pixel p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue),
                              std::abs(p.alpha - q.alpha)});
        }
    return worst;
}

TEST(FilterTest, NamesKeysAndDefaults) {
    // Unknown names yield no filter; a known one lists its keys as brightness, contrast,
    // saturation, with defaults that leave the image unchanged.
    EXPECT_FALSE(ImageFilter::named("CIUnknownFilter"));
    auto controls = ImageFilter::named("CIColorControls");
    ASSERT_TRUE(controls);
    EXPECT_EQ(controls->inputKeys(), (std::vector<std::string>{"inputBrightness", "inputContrast", "inputSaturation"}));
    EXPECT_EQ(controls->value("inputSaturation"), 1);
    EXPECT_EQ(controls->value("inputBrightness"), 0);
    EXPECT_EQ(controls->value("inputContrast"), 1);
    // A key the filter does not have is refused and stays unset.
    EXPECT_FALSE(controls->setValue("inputRadius", 3));
    EXPECT_FALSE(controls->value("inputRadius"));
    EXPECT_FALSE(controls->outputImage());  // no input

    auto sharpen = ImageFilter::named("CIUnsharpMask");
    ASSERT_TRUE(sharpen);
    EXPECT_TRUE(sharpen->setValue("inputRadius", 1.5));
    EXPECT_EQ(sharpen->value("inputRadius"), 1.5);
}

TEST(FilterTest, IdentityInputsKeepThePixels) {
    auto input = sample();
    for (const char* name : {"CIColorControls", "CIUnsharpMask"}) {
        auto filter = ImageFilter::named(name);
        ASSERT_TRUE(filter);
        // Intensity 0 makes the sharpening add nothing, turning the mask into an identity.
        if (std::string(name) == "CIUnsharpMask") filter->setValue("inputIntensity", 0);
        filter->setInputImage(input);
        auto out = filter->outputImage();
        ASSERT_TRUE(out) << name;
        // Over the stored bitmap's extent at scale 1, orientation up.
        EXPECT_EQ(out->scale(), 1) << name;
        EXPECT_EQ(out->orientation(), ImageOrientation::up) << name;
        EXPECT_EQ(out->pixelWidth(), 16) << name;
        EXPECT_EQ(out->pixelHeight(), 8) << name;
        // A difference of 1 allows for rounding in the filter's arithmetic.
        EXPECT_LE(maxDifference(*out, *input), 1) << name;
    }
}

TEST(FilterTest, ColorControlsSaturationBrightnessContrast) {
    auto input = sample();
    // Dereferencing copies the looked-up filter, and the setValue calls below build up on this
    // copy from one output to the next.
    auto filter = *ImageFilter::named("CIColorControls");
    filter.setInputImage(input);

    filter.setValue("inputSaturation", 0);
    auto grey = filter.outputImage();
    for (int x = 0; x < 16; x += 3) {
        const Pixel p = grey->pixel(x, 0);  // opaque row
        EXPECT_EQ(p.red, p.green) << x;
        EXPECT_EQ(p.green, p.blue) << x;
        // Luma weights applied to the sample's channels; at x 0 that is 0.7154 * 255 + 0.0721 *
        // 90, about 189.
        const double luma = 0.2125 * x * 16 + 0.7154 * (255 - x * 16) + 0.0721 * 90;
        EXPECT_NEAR(p.red, luma, 1) << x;
        EXPECT_EQ(p.alpha, 255);
        const Pixel faded = grey->pixel(x, 5);
        EXPECT_EQ(faded.red, faded.blue) << x;
        // Desaturation leaves alpha as it was; row 5 has alpha 155.
        EXPECT_EQ(faded.alpha, input->pixel(x, 5).alpha);
    }

    filter.setValue("inputSaturation", 1);
    filter.setValue("inputContrast", 0);  // everything mid-grey
    auto flat = filter.outputImage();
    // Contrast 0 pulls each channel to 128 whatever its input.
    EXPECT_NEAR(flat->pixel(0, 0).red, 128, 1);
    EXPECT_NEAR(flat->pixel(15, 0).green, 128, 1);

    filter.setValue("inputContrast", 1);
    filter.setValue("inputBrightness", 0.2);  // added, then clamped at white
    auto bright = filter.outputImage();
    // Brightness 0.2 adds 0.2 * 255 = 51 to each channel: blue 90 becomes 141, green 255 stays at
    // the clamp, and red 240 in column 15 clamps to 255.
    EXPECT_NEAR(bright->pixel(0, 0).blue, 90 + 51, 1);
    EXPECT_EQ(bright->pixel(0, 0).green, 255);
    EXPECT_NEAR(bright->pixel(15, 0).red, 255, 0);
}

TEST(FilterTest, UnsharpMaskSteepensEdgesOnly) {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 20; ++x) {
            // A hard step from 60 to 180 between columns 9 and 10.
            const std::uint8_t v = x < 10 ? 60 : 180;
            bytes.insert(bytes.end(), {v, v, v, 255});
        }
    auto step = Image::fromRGBA(bytes.data(), 20, 4, 20 * 4);
    auto filter = *ImageFilter::named("CIUnsharpMask");
    filter.setValue("inputIntensity", 1);
    filter.setValue("inputRadius", 2);
    filter.setInputImage(step);
    auto out = filter.outputImage();
    ASSERT_TRUE(out);
    // Radius 2 spreads the blur across the step, so the pixels beside it overshoot in opposite
    // directions.
    EXPECT_LT(out->pixel(9, 2).red, 60);    // dark side darker
    EXPECT_GT(out->pixel(10, 2).red, 180);  // bright side brighter
    EXPECT_EQ(out->pixel(0, 0).red, 60);    // flat areas (edges repeated) unchanged
    EXPECT_EQ(out->pixel(19, 3).red, 180);
    EXPECT_EQ(out->pixel(10, 2).alpha, 255);
}

}  // namespace
}  // namespace gfx
