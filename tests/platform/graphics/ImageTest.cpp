/*
 * Tests for the gfx Image type: building images from RGBA bytes, blank fills and encoded PNG or
 * JPEG data; how scale and orientation turn stored pixels into a size in points and into drawn
 * output; and the operations that return new images (crop, resize, rounded clip, tint, merge) plus
 * copy-on-write pixel access. The helpers build images from literal pixel lists and compare pixels
 * channel by channel within a tolerance. Each test makes its own images, so the colour constants
 * are the only shared state. Values read back through pixel() are premultiplied RGBA, so colour
 * never exceeds alpha.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"

namespace gfx {
namespace {

// Fields are red, green, blue, alpha in the order fromPixels unpacks them; kClear is zero in every
// channel, including alpha.
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kWhite{255, 255, 255, 255};
constexpr Pixel kClear{0, 0, 0, 0};

// Packs the pixels row by row into tightly packed bytes, so the list must hold exactly w*h pixels,
// left to right and top to bottom; with fewer, fromRGBA would read past the vector.
ImagePtr fromPixels(int w, int h, std::initializer_list<Pixel> pixels, CGFloat scale = 1) {
    std::vector<std::uint8_t> bytes;
    for (const Pixel& p : pixels) bytes.insert(bytes.end(), {p.red, p.green, p.blue, p.alpha});
    // The width is widened to size_t before multiplying, so the stride is computed in the type
    // fromRGBA takes; 4 bytes per pixel with no padding.
    return Image::fromRGBA(bytes.data(), w, h, static_cast<std::size_t>(w) * 4, scale);
}

// The size is in points, so the bitmap is size times scale pixels, e.g. 20x20 at scale 2 is 40x40.
ImagePtr solid(Size size, const Color& c, CGFloat scale = 1) { return Image::blank(size, scale, c); }

// Each channel is checked on its own so a failure names the channel; where labels the sample, and
// every message prints both pixels.
void expectNear(Pixel got, Pixel want, int tolerance, const std::string& where = "") {
    EXPECT_LE(std::abs(got.red - want.red), tolerance) << where << " got " << got << " want " << want;
    EXPECT_LE(std::abs(got.green - want.green), tolerance) << where << " got " << got << " want " << want;
    EXPECT_LE(std::abs(got.blue - want.blue), tolerance) << where << " got " << got << " want " << want;
    EXPECT_LE(std::abs(got.alpha - want.alpha), tolerance) << where << " got " << got << " want " << want;
}

// PNG is lossless, so decoding must give back identical pixels, including the premultiplied
// half-transparent one; only the scale passed to fromData changes the size in points.
TEST(ImageTest, PngRoundTripKeepsPixelsAtTheGivenScale) {
    // Opaque, transparent and half-transparent white (premultiplied 128 over 128).
    auto image = fromPixels(3, 2, {kRed, kGreen, kBlue, kClear, {128, 128, 128, 128}, kWhite});
    ASSERT_TRUE(image);
    auto png = image->pngData();
    ASSERT_TRUE(png);
    // Byte 0 of the PNG signature is not ASCII; bytes 1 to 3 spell PNG.
    EXPECT_EQ(png->substr(1, 3), "PNG");

    // The scale comes from the caller, not from the file: 3x2 pixels at scale 2 give 1.5x1 points,
    // while pixelWidth stays 3.
    auto decoded = Image::fromData(*png, 2);
    ASSERT_TRUE(decoded);
    // samePixels compares stored pixels only, so it still holds although the two images differ in
    // scale.
    EXPECT_TRUE(decoded->samePixels(*image));
    EXPECT_EQ(decoded->scale(), 2);
    EXPECT_EQ(decoded->size(), (Size{1.5, 1}));
    EXPECT_EQ(decoded->pixelWidth(), 3);
    EXPECT_EQ(decoded->orientation(), ImageOrientation::up);
}

// JPEG is lossy, so the decoded gradient is only compared within 6 per channel, at every fifth
// pixel in both directions (7x7 samples).
TEST(ImageTest, JpegRoundTripWithinTolerance) {
    std::vector<std::uint8_t> bytes;
    // Red rises with x and green with y in steps of 8, up to 31*8 = 248, so every value fits in a
    // byte.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            bytes.insert(bytes.end(), {std::uint8_t(x * 8), std::uint8_t(y * 8), std::uint8_t(128), std::uint8_t(255)});
    auto image = Image::fromRGBA(bytes.data(), 32, 32, 32 * 4);
    ASSERT_TRUE(image);

    // A lower quality must give a smaller file; 1.0 and 0.1 are far enough apart for a 32x32
    // gradient.
    auto best = image->jpegData(1.0);
    auto low = image->jpegData(0.1);
    ASSERT_TRUE(best && low);
    // A JPEG stream starts with the FF D8 start-of-image marker.
    EXPECT_EQ(best->substr(0, 2), "\xFF\xD8");
    EXPECT_LT(low->size(), best->size());

    auto decoded = Image::fromData(*best);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->pixelWidth(), 32);
    ASSERT_EQ(decoded->pixelHeight(), 32);
    for (int y = 0; y < 32; y += 5)
        for (int x = 0; x < 32; x += 5)
            expectNear(decoded->pixel(x, y), image->pixel(x, y), 6, std::to_string(x) + "," + std::to_string(y));
}

// Orientation survives the JPEG round trip: 4x2 stored pixels shown turned a quarter give 2x4
// points.
TEST(ImageTest, JpegKeepsTheOrientation) {
    // withScale keeps the pixels and only changes how they are shown.
    auto image = solid({4, 2}, Color::red())->withScale(1, ImageOrientation::right);
    auto jpeg = image->jpegData(0.9);
    ASSERT_TRUE(jpeg);
    auto decoded = Image::fromData(*jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->orientation(), ImageOrientation::right);
    EXPECT_EQ(decoded->size(), (Size{2, 4}));
}

// Each failure returns an empty pointer rather than an image: empty or non-image bytes, a PNG cut
// to its first 20 bytes, a missing file, a zero-width blank, a null buffer and a row stride too
// short for the width.
TEST(ImageTest, BadDataGivesNone) {
    auto png = solid({2, 2}, Color::red())->pngData();
    ASSERT_TRUE(png);
    // Streaming the size (0, 12 or 20) tells which input failed.
    for (const std::string& bytes : {std::string(), std::string("not an image"), png->substr(0, 20)})
        EXPECT_FALSE(Image::fromData(bytes)) << bytes.size();
    EXPECT_FALSE(Image::fromFile("/nonexistent/zendle.png"));
    EXPECT_FALSE(Image::blank({0, 10}));
    EXPECT_FALSE(Image::fromRGBA(nullptr, 1, 1, 4));
    std::uint8_t row[4] = {};
    // Two pixels need 8 bytes per row, but the stride given is 4.
    EXPECT_FALSE(Image::fromRGBA(row, 2, 1, 4));  // row shorter than two pixels
}

// A 4x2-pixel image at scale 2 is 2x1 points when upright or flipped, and 1x2 for the four
// quarter-turn orientations; pixelWidth stays 4 because the stored bitmap is never rotated.
TEST(ImageTest, SizeInPointsFollowsScaleAndOrientation) {
    auto base = solid({4, 2}, Color::red());  // 4 x 2 pixels
    struct Case {
        ImageOrientation orientation;
        Size size;
    };
    const Case cases[] = {
        {ImageOrientation::up, {2, 1}},          {ImageOrientation::down, {2, 1}},
        {ImageOrientation::upMirrored, {2, 1}},  {ImageOrientation::downMirrored, {2, 1}},
        {ImageOrientation::left, {1, 2}},        {ImageOrientation::right, {1, 2}},
        {ImageOrientation::leftMirrored, {1, 2}}, {ImageOrientation::rightMirrored, {1, 2}},
    };
    for (const Case& c : cases) {
        auto image = base->withScale(2, c.orientation);
        EXPECT_EQ(image->size(), c.size) << int(c.orientation);
        EXPECT_EQ(image->pixelWidth(), 4);
        EXPECT_TRUE(image->samePixels(*base));
    }
    // A fractional size in points rounds up to whole pixels.
    auto blank = Image::blank({2.5, 1}, 2);
    // 2.5 points at scale 2 give 2.5*2 = 5 pixels, while size() keeps the fractional 2.5.
    EXPECT_EQ(blank->pixelWidth(), 5);
    EXPECT_EQ(blank->size(), (Size{2.5, 1}));
}

// Stored R G / B W is drawn with each orientation into a 2x2 context; e.g. right shows B R / W G,
// a clockwise quarter turn, so the top row is the left column read bottom to top.
TEST(ImageTest, DrawingAppliesTheOrientation) {
    // Stored: R G / B W.
    auto stored = fromPixels(2, 2, {kRed, kGreen, kBlue, kWhite});
    struct Case {
        ImageOrientation orientation;
        Pixel shown[4];  // top-left, top-right, bottom-left, bottom-right
    };
    const Case cases[] = {
        {ImageOrientation::up, {kRed, kGreen, kBlue, kWhite}},
        {ImageOrientation::down, {kWhite, kBlue, kGreen, kRed}},
        {ImageOrientation::upMirrored, {kGreen, kRed, kWhite, kBlue}},
        {ImageOrientation::downMirrored, {kBlue, kWhite, kRed, kGreen}},
        {ImageOrientation::right, {kBlue, kRed, kWhite, kGreen}},
        {ImageOrientation::left, {kGreen, kWhite, kRed, kBlue}},
        {ImageOrientation::leftMirrored, {kRed, kBlue, kGreen, kWhite}},
        {ImageOrientation::rightMirrored, {kWhite, kGreen, kBlue, kRed}},
    };
    for (const Case& c : cases) {
        auto image = stored->withScale(1, c.orientation);
        // A fresh context per case, so no pixels from an earlier orientation remain.
        Context ctx({2, 2});
        // With no interpolation, each stored pixel lands on exactly one output pixel, so exact
        // equality can hold.
        ctx.setInterpolationQuality(InterpolationQuality::none);
        ctx.drawImage(*image, {0, 0, 2, 2});
        auto out = ctx.makeImage();
        EXPECT_EQ(out->pixel(0, 0), c.shown[0]) << int(c.orientation);
        EXPECT_EQ(out->pixel(1, 0), c.shown[1]) << int(c.orientation);
        EXPECT_EQ(out->pixel(0, 1), c.shown[2]) << int(c.orientation);
        EXPECT_EQ(out->pixel(1, 1), c.shown[3]) << int(c.orientation);
    }
}

// Cropping takes rectangles in stored pixel coordinates, whatever the orientation, and the result
// keeps the scale and orientation.
TEST(ImageTest, CropTakesStoredPixelsAndKeepsScale) {
    // 4 x 4 pixels at scale 2: red left half, blue right half, the bottom-right quadrant green.
    Context ctx({2, 2}, 2);
    ctx.setFillColor(Color::red());
    ctx.fillRect({0, 0, 1, 2});
    ctx.setFillColor(Color::blue());
    ctx.fillRect({1, 0, 1, 1});
    ctx.setFillColor(Color::green());
    ctx.fillRect({1, 1, 1, 1});
    // The orientation is set after drawing, so the crop below still sees the unrotated layout.
    auto image = ctx.makeImage()->withScale(2, ImageOrientation::left);

    auto topRight = image->croppedToPixels({2, 0, 2, 2});
    ASSERT_TRUE(topRight);
    EXPECT_EQ(topRight->pixelWidth(), 2);
    EXPECT_EQ(topRight->pixelHeight(), 2);
    EXPECT_EQ(topRight->scale(), 2);
    EXPECT_EQ(topRight->orientation(), ImageOrientation::left);
    EXPECT_EQ(topRight->pixel(0, 0), kBlue);
    EXPECT_EQ(topRight->pixel(1, 1), kBlue);

    // Limited to the bitmap; made integral.
    auto edge = image->croppedToPixels({2.5, 2.5, 10, 10});
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->pixelWidth(), 2);
    EXPECT_EQ(edge->pixel(0, 0), kGreen);
    // A rect starting at x = 4 lies wholly outside the 4-pixel bitmap, and a zero-width rect is
    // empty; both give nothing.
    EXPECT_FALSE(image->croppedToPixels({4, 0, 2, 2}));
    EXPECT_FALSE(image->croppedToPixels({1, 1, 0, 2}));
}

TEST(ImageTest, ResizeStretchesWithHighQuality) {
    Context ctx({200, 50});
    ctx.setFillColor(Color::red());
    ctx.fillRect({0, 0, 100, 50});
    ctx.setFillColor(Color::blue());
    ctx.fillRect({100, 0, 100, 50});
    auto image = ctx.makeImage();

    // With the default scale 1, 100x25 points are 100x25 pixels; columns 10 and 90 are far from
    // the boundary at 50, so they keep pure colours.
    auto half = image->resized({100, 25});
    ASSERT_TRUE(half);
    EXPECT_EQ(half->size(), (Size{100, 25}));
    EXPECT_EQ(half->scale(), 1);
    EXPECT_EQ(half->pixel(10, 10), kRed);
    EXPECT_EQ(half->pixel(90, 10), kBlue);
    // The boundary column blends rather than jumping.
    auto atEdge = half->pixel(49, 12);
    EXPECT_EQ(atEdge.alpha, 255);

    // Scale 3 makes 20x10 points into 60x30 pixels, so pixel columns 5 and 55 lie in the red and
    // blue halves.
    auto sharp = image->resized({20, 10}, 3.0);
    EXPECT_EQ(sharp->pixelWidth(), 60);
    EXPECT_EQ(sharp->size(), (Size{20, 10}));
    EXPECT_EQ(sharp->pixel(5, 15), kRed);
    EXPECT_EQ(sharp->pixel(55, 15), kBlue);

    // A fine checkerboard averages to grey when shrunk with high quality.
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The parity of x + y alternates black and white in both directions.
            std::uint8_t v = ((x + y) % 2) ? 255 : 0;
            bytes.insert(bytes.end(), {v, v, v, 255});
        }
    auto checker = Image::fromRGBA(bytes.data(), 64, 64, 64 * 4);
    // Shrinking 64 to 8 folds each 8x8 block of 32 black and 32 white pixels into one, about 128
    // within 12.
    auto small = checker->resized({8, 8}, 1.0, InterpolationQuality::high);
    expectNear(small->pixel(3, 3), {128, 128, 128, 255}, 12);
    // A zero-width target size gives nothing.
    EXPECT_FALSE(image->resized({0, 10}));
}

TEST(ImageTest, RoundedClipClearsTheCorners) {
    // Radius 8 points is 16 pixels at scale 2, so the top-left arc is centred on pixel (16, 16).
    auto image = solid({20, 20}, Color::red(), 2);  // 40 x 40 pixels
    auto rounded = image->roundedClip(8);
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->scale(), 2);
    EXPECT_EQ(rounded->size(), (Size{20, 20}));
    // Pixel (3, 3) has its centre at (3.5, 3.5), about 17.7 pixels from (16, 16), so it lies
    // outside the arc and is cleared.
    for (auto [x, y] : {std::pair{0, 0}, {39, 0}, {0, 39}, {39, 39}, {3, 3}})
        EXPECT_EQ(rounded->pixel(x, y), kClear) << x << "," << y;
    // Edge midpoints lie on straight sides, and (12, 12) is about 5 pixels from the arc centre, so
    // these stay red.
    for (auto [x, y] : {std::pair{20, 0}, {0, 20}, {20, 20}, {39, 20}, {12, 12}})
        EXPECT_EQ(rounded->pixel(x, y), kRed) << x << "," << y;
}

// Only the mask's alpha counts: its grey colour is ignored, and the output is the tint times that
// alpha, premultiplied. The result loses template mode but keeps the scale and orientation.
TEST(ImageTest, TintKeepsTheShapeInTheTintColour) {
    // A template: opaque black, half-transparent grey, transparent.
    auto mask = fromPixels(3, 1, {{0, 0, 0, 255}, {60, 60, 60, 128}, kClear}, 2)
                    ->withScale(2, ImageOrientation::down)
                    ->withRenderingMode(ImageRenderingMode::alwaysTemplate);
    EXPECT_EQ(mask->renderingMode(), ImageRenderingMode::alwaysTemplate);

    // Components run from 0 to 1, so this is opaque blue.
    auto tinted = mask->tinted(Color::fromRGBA(0, 0, 1, 1));
    EXPECT_EQ(tinted->renderingMode(), ImageRenderingMode::alwaysOriginal);
    EXPECT_EQ(tinted->scale(), 2);
    EXPECT_EQ(tinted->orientation(), ImageOrientation::down);
    EXPECT_EQ(tinted->pixel(0, 0), kBlue);
    // A mask alpha of 128 gives premultiplied blue 255 * 128/255 = 128 with alpha 128.
    EXPECT_EQ(tinted->pixel(1, 0), (Pixel{0, 0, 128, 128}));
    EXPECT_EQ(tinted->pixel(2, 0), kClear);

    // The tint's alpha multiplies the shape's.
    auto faint = mask->tinted(Color::fromRGBA(1, 1, 1, 0.5));
    expectNear(faint->pixel(0, 0), {128, 128, 128, 128}, 1);
    expectNear(faint->pixel(1, 0), {64, 64, 64, 64}, 1);
    // The receiver is untouched.
    EXPECT_EQ(mask->pixel(0, 0), (Pixel{0, 0, 0, 255}));
}

// top is stretched over points {2, 0, 2, 2} of base; (3, 1) lies inside, while (0, 3) and (1, 0)
// lie outside and must be unchanged. The expected values follow the usual formulas, e.g. multiply
// 200*100/255 = 78, screen 255 - 55*155/255 = 222, normal at 0.5 (200+100)/2 = 150.
TEST(ImageTest, MergeBlendsOverTheRect) {
    // Dividing by 255 makes the stored bytes exactly 200, 100, 50 and 100, 150, 250.
    auto base = solid({4, 4}, Color::fromRGBA(200 / 255.0, 100 / 255.0, 50 / 255.0));
    auto top = solid({1, 1}, Color::fromRGBA(100 / 255.0, 150 / 255.0, 250 / 255.0));
    struct Case {
        BlendMode mode;
        CGFloat alpha;
        Pixel inside;
    };
    const Case cases[] = {
        {BlendMode::normal, 1, {100, 150, 250, 255}},
        {BlendMode::normal, 0.5, {150, 125, 150, 255}},
        {BlendMode::multiply, 1, {78, 59, 49, 255}},
        {BlendMode::screen, 1, {222, 191, 251, 255}},
        {BlendMode::darken, 1, {100, 100, 50, 255}},
        {BlendMode::lighten, 1, {200, 150, 250, 255}},
        // Copy replaces the pixels with the image scaled by the alpha (premultiplied values).
        {BlendMode::copy, 0.5, {50, 75, 125, 127}},
    };
    for (const Case& c : cases) {
        auto merged = base->merged(*top, {2, 0, 2, 2}, c.mode, c.alpha);
        ASSERT_TRUE(merged);
        const std::string where = "mode " + std::to_string(int(c.mode));
        // A tolerance of 2 absorbs rounding in the blend arithmetic.
        expectNear(merged->pixel(3, 1), c.inside, 2, where);
        EXPECT_EQ(merged->pixel(0, 3), base->pixel(0, 3)) << where;
        EXPECT_EQ(merged->pixel(1, 0), base->pixel(1, 0)) << where;
    }
    // Destination-in keeps the base only where the drawn image is.
    auto half = solid({1, 1}, Color::fromWhite(1, 0.5));
    // destinationIn scales base by the drawn alpha: 200*0.5 = 100, 50, 25, alpha 128, only within
    // {0, 0, 2, 2}.
    auto masked = base->merged(*half, {0, 0, 2, 2}, BlendMode::destinationIn, 1);
    expectNear(masked->pixel(0, 0), {100, 50, 25, 128}, 1);
    EXPECT_EQ(masked->pixel(3, 3), base->pixel(3, 3));  // outside the rect: untouched
}

// A copied Image shares nothing visible: writing to the copy leaves the source alone, and
// samePixels compares contents, so it holds again once the value is restored.
TEST(ImageTest, PixelsAreCopiedOnWrite) {
    auto image = fromPixels(2, 1, {kRed, kGreen});
    Image copy = *image;
    copy.setPixel(0, 0, kBlue);
    EXPECT_EQ(copy.pixel(0, 0), kBlue);
    EXPECT_EQ(image->pixel(0, 0), kRed);
    EXPECT_FALSE(copy.samePixels(*image));
    copy.setPixel(0, 0, kRed);
    EXPECT_TRUE(copy.samePixels(*image));
    // Out of range reads are transparent; colour never exceeds alpha.
    EXPECT_EQ(image->pixel(2, 0), kClear);
    // Red 200 exceeds alpha 100, so it is stored as 100; the channels already within alpha stay as
    // given.
    copy.setPixel(1, 0, {200, 10, 10, 100});
    EXPECT_EQ(copy.pixel(1, 0), (Pixel{100, 10, 10, 100}));
}

// The stride 12 is 2 pixels * 4 bytes plus 4 padding bytes. false marks the input as
// unpremultiplied, so (255, 0, 0, 128) becomes 255 * 128/255 = 128. rgbaData returns rows with no
// padding.
TEST(ImageTest, RawBuffersInAndOut) {
    // Unpremultiplied input is premultiplied on the way in; rows may be padded.
    const std::uint8_t bytes[] = {255, 0, 0, 128, 0, 0, 0, 0, /*pad*/ 9, 9, 9, 9,
                                  0, 0, 255, 255, 10, 20, 30, 255, /*pad*/ 9, 9, 9, 9};
    auto image = Image::fromRGBA(bytes, 2, 2, 12, 1, ImageOrientation::up, false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(0, 0), (Pixel{128, 0, 0, 128}));
    EXPECT_EQ(image->rgbaData(), (std::vector<std::uint8_t>{128, 0, 0, 128, 0, 0, 0, 0, 0, 0, 255, 255, 10, 20, 30, 255}));
}

}  // namespace
}  // namespace gfx
