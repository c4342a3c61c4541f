/*
 * Unit tests for the image helpers: aspect-fitting resize, tinting, corner and ellipse clipping,
 * crops, alpha, a packed RGBA pixel buffer, near-white removal, orientation normalizing, a JPEG
 * quality search, text and layer drawing, filters, thumbnails and size strings. The helpers
 * painted and solid build fixture images of known pixels, and expectNear compares the four
 * channels within a tolerance. Several functions under test read the main screen scale, so the
 * fixture sets it to 1 before and after each test. Expected pixels are premultiplied bytes, as the
 * pixel reads return them.
 */
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Ext/Color+.h"
#include "Zendle/Ext/Image+.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Screen.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

using gfx::Color;
using gfx::ImagePtr;
using gfx::Pixel;
using gfx::Rect;
using gfx::Size;
using zendle_test::LogCapture;

// Byte values for red, green, blue and alpha in that order; kClear is fully transparent.
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};
constexpr Pixel kBlack{0, 0, 0, 255};
constexpr Pixel kWhite{255, 255, 255, 255};
constexpr Pixel kClear{0, 0, 0, 0};

// An image whose pixel at (x, y) is paint(x, y).
ImagePtr painted(int w, int h, const std::function<Pixel(int, int)>& paint, CGFloat scale = 1) {
    // Pixels go row by row from the top, four bytes each, so the buffer is tightly packed.
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Pixel p = paint(x, y);
            bytes.insert(bytes.end(), {p.red, p.green, p.blue, p.alpha});
        }
    // The row stride is exactly w*4 bytes, matching the packed vector; the scale divides the pixel
    // size to give the point size.
    return gfx::Image::fromRGBA(bytes.data(), w, h, static_cast<std::size_t>(w) * 4, scale);
}

ImagePtr solid(Size size, const Color& c, CGFloat scale = 1) { return gfx::Image::blank(size, scale, c); }

void expectNear(Pixel got, Pixel want, int tolerance, const std::string& where = "") {
    // The uint8 channels are promoted to int before subtracting, so a difference never wraps; a
    // tolerance of 0 demands equal bytes.
    EXPECT_LE(std::abs(got.red - want.red), tolerance) << where << " got " << got << " want " << want;
    EXPECT_LE(std::abs(got.green - want.green), tolerance) << where << " got " << got << " want " << want;
    EXPECT_LE(std::abs(got.blue - want.blue), tolerance) << where << " got " << got << " want " << want;
    EXPECT_LE(std::abs(got.alpha - want.alpha), tolerance) << where << " got " << got << " want " << want;
}

// Sets the screen scale for one test and puts 1 back afterwards.
class ImageExtTest : public ::testing::Test {
protected:
    // Resetting here as well as in TearDown means each test starts at scale 1, whatever ran before
    // it.
    void SetUp() override { ui::Screen::main()->setScale(1); }
    void TearDown() override { ui::Screen::main()->setScale(1); }
};

TEST_F(ImageExtTest, ResizeFitsTheAspectAndRoundsHalvesAwayFromZero) {
    const ImagePtr wide = solid({200, 50}, Color::red());
    const ImagePtr tall = solid({4, 6}, Color::red());
    struct Case {
        ImagePtr image;
        Size target;
        Size expected;
    };
    // Each expected size takes the smaller of the two scale factors, and a target side of 0 is
    // ignored. 200x50 to 400x400: the factors 2 and 8 give 2, so 400x100. 4x6 to width 3: the
    // factor 0.75 makes the height 4.5.
    const Case cases[] = {
        {wide, {100, 0}, {100, 25}},   // a 0 side fits the other side only
        {wide, {100, 100}, {100, 25}}, // the smaller factor wins
        {wide, {0, 25}, {100, 25}},
        {wide, {400, 400}, {400, 100}},
        {tall, {3, 0}, {3, 5}},        // 4.5 rounds to 5, not to the even 4
    };
    for (const Case& c : cases) {
        ImagePtr out = resized(c.image, c.target);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->size(), c.expected) << gfx::toString(c.target);
        // The centre pixel checks that the content was really redrawn and not left empty.
        expectNear(out->pixel(out->pixelWidth() / 2, out->pixelHeight() / 2), kRed, 2);
    }
}

TEST_F(ImageExtTest, ResizeReturnsTheReceiverForItsOwnSizeAndForZeroSizes) {
    LogCapture log;
    const ImagePtr image = solid({200, 50}, Color::red());
    // The same pointer comes back, not a copy, and no message is logged for it.
    EXPECT_EQ(resized(image, Size{200, 50}), image);
    EXPECT_EQ(resized(image, Size{0, 0}), image);
    EXPECT_EQ(log.count("Shouldn't resize to zero"), 1u);
    EXPECT_EQ(resized(nullptr, Size{10, 10}), nullptr);
    EXPECT_EQ(log.count("Shouldn't resize with zero sized image"), 1u);
    // A side that rounds to 0 pixels gives no context: the receiver comes back.
    const ImagePtr strip = solid({300, 1}, Color::red());
    // A factor of 100/300 turns the height of 1 into 0.33, which rounds to 0.
    EXPECT_EQ(resized(strip, Size{100, 0}), strip);
}

TEST_F(ImageExtTest, ResizeDrawsAtTheGivenOrScreenScaleAndKeepsTheLayout) {
    // Left half red, right half blue.
    const ImagePtr image = painted(40, 20, [](int x, int) { return x < 20 ? kRed : kBlue; });
    // 20 points at scale 2 make 40 pixels; pixel column 5 must stay in the red half and column 35
    // in the blue half.
    ImagePtr at2 = resized(image, Size{20, 10}, 2.0);
    ASSERT_TRUE(at2);
    EXPECT_EQ(at2->scale(), 2);
    EXPECT_EQ(at2->pixelWidth(), 40);
    expectNear(at2->pixel(5, 10), kRed, 2);
    expectNear(at2->pixel(35, 10), kBlue, 2);

    ui::Screen::main()->setScale(3);
    // The one-number form fits the longer side: 40x20 becomes 10x5, drawn at the screen scale of
    // 3.
    ImagePtr side = resized(image, 10.0);
    ASSERT_TRUE(side);
    EXPECT_EQ(side->size(), (Size{10, 5}));
    EXPECT_EQ(side->scale(), 3);
}

TEST_F(ImageExtTest, TintKeepsTheShapeInTheColour) {
    // A black square in the middle of a clear image, a white pixel in its corner.
    const ImagePtr icon = painted(10, 10, [](int x, int y) {
        if (x == 3 && y == 3) return kWhite;
        return (x >= 3 && x < 7 && y >= 3 && y < 7) ? kBlack : kClear;
    });
    struct Case {
        const char* name;
        std::function<ImagePtr()> make;
        Pixel inside;
    };
    // For the hex with alpha case, 0x80 is alpha 128, so the inside matches the half red case but
    // in blue. A string that is not hex gives a clear inside, and no text gives mid gray.
    const Case cases[] = {
        {"red", [&] { return tinted(icon, Color::red()); }, kRed},
        // Screen-blended over black, then scaled by the tint's alpha (premultiplied values).
        {"half red", [&] { return tinted(icon, Color::fromRGBA(1, 0, 0, 0.5)); }, {64, 0, 0, 128}},
        {"hex", [&] { return hexed(icon, "00ff00"); }, kGreen},
        {"hex with alpha", [&] { return hexed(icon, "0000ff80"); }, {0, 0, 64, 128}},
        {"bad hex", [&] { return hexed(icon, "nothex"); }, kClear},
        {"no text: gray", [&] { return tinted(icon, std::nullopt, false); }, {128, 128, 128, 255}},
    };
    for (const Case& c : cases) {
        ImagePtr out = c.make();
        ASSERT_TRUE(out) << c.name;
        // Every case, even the bad hex one, returns a new image and not the icon.
        EXPECT_NE(out, icon) << c.name;
        EXPECT_EQ(out->size(), (Size{10, 10})) << c.name;
        expectNear(out->pixel(5, 5), c.inside, 2, c.name);
        // Transparent parts of the icon must stay exactly clear, with tolerance 0.
        expectNear(out->pixel(0, 0), kClear, 0, c.name);
        // The screen blend leaves white white.
        if (c.inside.alpha == 255) expectNear(out->pixel(3, 3), kWhite, 2, c.name);
    }
    // A text picks its own colour, the same each time.
    ImagePtr a = tinted(icon, std::optional<std::u16string>(u"work"), true);
    ImagePtr b = tinted(icon, std::optional<std::u16string>(u"work"), true);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->samePixels(*b));
    const auto rgba = randomizedBy(u"work", true).rgba();
    ASSERT_TRUE(rgba);
    expectNear(a->pixel(5, 5),
               {static_cast<std::uint8_t>(std::lround(rgba->red * 255)),
                static_cast<std::uint8_t>(std::lround(rgba->green * 255)),
                static_cast<std::uint8_t>(std::lround(rgba->blue * 255)), 255},
               2);
}

TEST_F(ImageExtTest, TintOfTheEmptyImageIsA44PointSquare) {
    ImagePtr out = tinted(nullptr, Color::red());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), (Size{44, 44}));
    expectNear(out->pixel(20, 20), kRed, 2);
}

TEST_F(ImageExtTest, RoundedClipsCornersOfTwiceTheRadius) {
    const ImagePtr image = solid({20, 20}, Color::red());
    // Per the test name, a radius of 2 clips corners of 4 and a radius of 5 clips corners of 10, a
    // full circle on a 20-point square.
    ImagePtr small = rounded(image, 2);  // corners of 4
    ImagePtr large = rounded(image, 5);  // corners of 10: a circle
    ASSERT_TRUE(small && large);
    EXPECT_EQ(large->size(), (Size{20, 20}));
    expectNear(small->pixel(0, 0), kClear, 10);
    // The loose tolerances allow for antialiased edge pixels; the centre of the circle must be
    // exact.
    expectNear(small->pixel(1, 1), kRed, 60);  // inside the corner of 4
    expectNear(large->pixel(1, 1), kClear, 10); // outside the corner of 10
    expectNear(large->pixel(10, 0), kRed, 60);
    expectNear(large->pixel(10, 10), kRed, 0);
}

TEST_F(ImageExtTest, CircularClipsToTheInscribedEllipse) {
    const ImagePtr image = solid({20, 10}, Color::blue());
    // The ellipse fills the whole 20x10 rectangle, so the corner is cleared and the centre stays
    // blue.
    ImagePtr own = circular(image);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->size(), (Size{20, 10}));
    expectNear(own->pixel(0, 0), kClear, 10);
    expectNear(own->pixel(10, 5), kBlue, 0);
    ImagePtr stretched = circular(image, 40, 40);
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->size(), (Size{40, 40}));
    expectNear(stretched->pixel(20, 20), kBlue, 0);
    expectNear(stretched->pixel(2, 2), kClear, 10);
    // A zero width returns the receiver itself.
    EXPECT_EQ(circular(image, 0, 10), image);
}

TEST_F(ImageExtTest, CenterCropWorksInPixelsFromTheTopLeft) {
    // 300 x 200 points at scale 2: columns 0-99 red, 100-499 green, 500-599 blue.
    const ImagePtr image = painted(
        600, 400, [](int x, int) { return x < 100 ? kRed : (x < 500 ? kGreen : kBlue); }, 2);
    // The result is 400x400 pixels, 200 points at scale 2. Green at both pixel corners means it
    // spans columns 100-499, the centre of the 600-pixel width.
    ImagePtr crop = centerCrop(image, 300, 200);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->pixelWidth(), 400);
    EXPECT_EQ(crop->pixelHeight(), 400);
    EXPECT_EQ(crop->size(), (Size{200, 200}));
    EXPECT_EQ(crop->scale(), 2);
    expectNear(crop->pixel(0, 0), kGreen, 0);
    expectNear(crop->pixel(399, 399), kGreen, 0);

    // The square crop takes the top-left square, not the centred one.
    const ImagePtr wide = painted(300, 200, [](int x, int) { return x < 200 ? kGreen : kRed; });
    ImagePtr square = squareCrop(wide);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->size(), (Size{200, 200}));
    // A centred square would span columns 50-249, putting pixel 199 on column 249, which is red.
    // Green shows the crop starts at column 0.
    expectNear(square->pixel(199, 100), kGreen, 0);
    // A crop outside the bitmap yields nothing: the receiver comes back.
    EXPECT_EQ(centerCrop(wide, -10, -10), wide);
}

TEST_F(ImageExtTest, CroppedDrawsThePartUnderTheRectangle) {
    const ImagePtr image = painted(20, 20, [](int x, int y) { return (x >= 10 && y >= 5) ? kBlue : kRed; });
    // The output pixel (x, y) comes from source (8+x, 4+y): (1,1) maps to (9,5), still red since
    // x<10, and (2,1) maps to (10,5), which is blue.
    ImagePtr out = cropped(image, Rect(8, 4, 6, 4));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), (Size{6, 4}));
    expectNear(out->pixel(0, 0), kRed, 0);
    expectNear(out->pixel(1, 1), kRed, 0);
    expectNear(out->pixel(2, 1), kBlue, 0);
    expectNear(out->pixel(5, 3), kBlue, 0);
    // Unlike most helpers here, a zero-width crop gives null rather than the receiver.
    EXPECT_EQ(cropped(image, Rect(0, 0, 0, 5)), nullptr);
}

TEST_F(ImageExtTest, WithAlphaRedrawsAtThatAlpha) {
    ImagePtr out = withAlpha(solid({4, 4}, Color::red()), 0.5);
    ASSERT_TRUE(out);
    // Red at 0.5 alpha reads premultiplied: red and alpha both about 128.
    expectNear(out->pixel(2, 2), {128, 0, 0, 128}, 2);
    EXPECT_EQ(withAlpha(nullptr, 0.5), nullptr);
}

TEST_F(ImageExtTest, PixelBytesAndTheBufferRoundTrip) {
    zendle::Pixel p;
    // Red sits in the lowest byte and alpha in the highest, so the setters replace bits 8-15 and
    // 24-31.
    p.value = 0x04030201u;
    EXPECT_EQ(p.red(), 1);
    EXPECT_EQ(p.green(), 2);
    EXPECT_EQ(p.blue(), 3);
    EXPECT_EQ(p.alpha(), 4);
    p.setGreen(0xAA);
    p.setAlpha(0xFF);
    EXPECT_EQ(p.value, 0xFF03AA01u);

    // One pixel per point whatever the scale.
    const ImagePtr image =
        painted(20, 10, [](int x, int) { return x < 10 ? kRed : Pixel{0, 0, 128, 128}; }, 2);
    auto buffer = RGBAImage::from(image);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->width, 10);
    EXPECT_EQ(buffer->height, 5);
    ASSERT_EQ(buffer->pixels.size(), 50u);
    // pixels[0] is red 255 with alpha 255. Index 9 is the last point of the first row, which
    // covers pixel columns 18-19, in the translucent blue half.
    EXPECT_EQ(buffer->pixels[0].value, 0xFF0000FFu);
    EXPECT_EQ(buffer->pixels[9].blue(), 128);  // premultiplied
    EXPECT_EQ(buffer->pixels[9].alpha(), 128);
    ImagePtr back = buffer->toUIImage();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->scale(), 1);
    EXPECT_EQ(back->pixel(0, 0), kRed);
    EXPECT_EQ(back->pixel(9, 4), (Pixel{0, 0, 128, 128}));
    EXPECT_FALSE(RGBAImage::from(nullptr));
    buffer->pixels.pop_back();
    // 49 pixels no longer fill 10x5, so no image is built.
    EXPECT_EQ(buffer->toUIImage(), nullptr);
}

TEST_F(ImageExtTest, MakeTransparentRemovesNearWhite) {
    const Pixel light{210, 210, 210, 255}, tinted{200, 250, 250, 255}, dark{1, 1, 1, 255}, blackish{0, 9, 9, 255};
    const ImagePtr image = painted(4, 1, [&](int x, int) {
        const Pixel row[] = {light, tinted, dark, blackish};
        return row[x];
    });
    struct Case {
        CGFloat percentage;
        Pixel expected[4];
    };
    // The threshold is 255 times (1 - percentage), for example 255 x 0.8 = 204. A pixel turns
    // clear only when all three colour channels exceed it, so tinted stays because red is 200, and
    // blackish stays because its red is 0.
    const Case cases[] = {
        {0, {light, tinted, dark, blackish}},      // nothing exceeds 255
        {0.2, {kClear, tinted, dark, blackish}},   // threshold 204
        {1, {kClear, kClear, kClear, blackish}},   // every channel above 0
    };
    for (const Case& c : cases) {
        ImagePtr out = makeTransparent(image, c.percentage);
        ASSERT_TRUE(out);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(out->pixel(x, 0), c.expected[x]) << c.percentage << " at " << x;
    }
    EXPECT_EQ(makeTransparent(nullptr, 0.5), nullptr);
}

TEST_F(ImageExtTest, NormalizedDrawsUprightIntoAnOpaqueContext) {
    const ImagePtr up = painted(2, 2, [](int x, int y) { return (x == 0 && y == 0) ? kRed : kClear; });
    // An upright image is returned as it is.
    EXPECT_EQ(normalized(up), up);
    const ImagePtr down = up->withScale(1, gfx::ImageOrientation::down);
    ImagePtr out = normalized(down);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->orientation(), gfx::ImageOrientation::up);
    // Half a turn moves the red corner from (0,0) to (1,1), and the opaque context turns clear
    // pixels black.
    expectNear(out->pixel(1, 1), kRed, 0);    // half a turn
    expectNear(out->pixel(0, 0), kBlack, 0);  // clear became black
}

TEST_F(ImageExtTest, JpegUnderALimitStepsTheQualityDown) {
    // Noise keeps the encodings large and their sizes falling with the quality.
    std::uint32_t seed = 7;
    const ImagePtr noisy = painted(64, 64, [&](int, int) {
        // A linear congruential step gives the same noise on every run; the colour bytes come from
        // its upper bits.
        seed = seed * 1664525u + 1013904223u;
        return Pixel{static_cast<std::uint8_t>(seed >> 24), static_cast<std::uint8_t>(seed >> 16),
                     static_cast<std::uint8_t>(seed >> 8), 255};
    });
    auto generous = jpegedMaxBytes(noisy, 100'000'000);
    ASSERT_TRUE(generous);
    // The first quality tried is 0.99, and a limit no encoding can meet still returns the lowest
    // quality, 0.09, with exactly that quality's data.
    EXPECT_NEAR(generous->second, 0.99, 1e-9);
    auto impossible = jpegedMaxBytes(noisy, 0);
    ASSERT_TRUE(impossible);
    EXPECT_NEAR(impossible->second, 0.09, 1e-9);
    EXPECT_EQ(impossible->first, *noisy->jpegData(0.09));

    // A limit just above the size at 0.59 stops there (or earlier, should a higher quality fit).
    const std::size_t at59 = noisy->jpegData(0.59)->size();
    auto middle = jpegedMaxBytes(noisy, static_cast<std::int64_t>(at59) + 1);
    ASSERT_TRUE(middle);
    EXPECT_LT(middle->first.size(), at59 + 1);
    EXPECT_GE(middle->second, 0.59 - 1e-9);
    // One quality step (0.1) higher is already too large, so the search stops at the first quality
    // that fits.
    EXPECT_GE(noisy->jpegData(middle->second + 0.1)->size(), at59 + 1);

    auto kb = jpegedMaxKBs(noisy, 1'000'000);
    ASSERT_TRUE(kb);
    // The limit here is in kilobytes; a million of them fits at the first quality.
    EXPECT_NEAR(kb->second, 0.99, 1e-9);
    EXPECT_FALSE(jpegedMaxBytes(nullptr, 10));
}

TEST_F(ImageExtTest, AddTextDrawsFromThePointOnly) {
    const ImagePtr page = solid({60, 40}, Color::white());
    ImagePtr out = addText(page, u"MM", Color::black(), gfx::Font::systemFont(20), {20, 10});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), (Size{60, 40}));
    int dark = 0, darkOutside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            if (out->pixel(x, y).red >= 128) continue;
            ++dark;
            // Dark means red below 128 on the white page. None may fall left of x=20 or above
            // y=10, so the point is the text's top-left corner.
            if (x < 20 || y < 10) ++darkOutside;
        }
    EXPECT_GT(dark, 10);
    EXPECT_EQ(darkOutside, 0);
}

TEST_F(ImageExtTest, MergeDrawsLayersInTheViewsSpace) {
    const ImagePtr base = solid({100, 100}, Color::red(), 2);
    // With no layers the receiver comes back unchanged.
    EXPECT_EQ(merge(base, {50, 50}, {}), base);

    MergeLayer sticker{solid({10, 10}, Color::blue()), {10, 10}, gfx::AffineTransform::translation(20, 20)};
    ImagePtr out = merge(base, {50, 50}, {sticker});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->scale(), 1);
    EXPECT_EQ(out->size(), (Size{100, 100}));
    expectNear(out->pixel(10, 10), kRed, 0);
    // The view is 50 points across and the image 100, a factor of 2. The 10-point sticker moved by
    // 20 covers view 20-30, that is image 40-60, so 50 is blue and 65 is red.
    expectNear(out->pixel(50, 50), kBlue, 0);  // view point (25, 25), doubled
    expectNear(out->pixel(65, 65), kRed, 0);
    // A view of zero width gives no scale factor, and the result is null.
    EXPECT_EQ(merge(base, {0, 50}, {sticker}), nullptr);
}

TEST_F(ImageExtTest, FiltersAdjustOrFallBackToTheReceiver) {
    const ImagePtr grey = solid({8, 8}, Color::fromWhite(0.6));
    ImagePtr contrast = contrastAdjusted(grey, 2);
    ASSERT_TRUE(contrast);
    EXPECT_NE(contrast, grey);
    // 0.6 stretched about mid gray by 2 gives 0.7, about 178 of 255.
    expectNear(contrast->pixel(4, 4), {178, 178, 178, 255}, 2);  // (0.6 - 0.5) x 2 + 0.5

    ImagePtr sharp = sharpened(grey, 1, 2);
    ASSERT_TRUE(sharp);
    // 0.6 of 255 is 153; a flat image has no edges for sharpening to change.
    expectNear(sharp->pixel(4, 4), {153, 153, 153, 255}, 2);  // nothing to sharpen on a flat image

    LogCapture log;
    EXPECT_EQ(contrastAdjusted(nullptr, 2), nullptr);
    EXPECT_EQ(sharpened(nullptr, 1, 2), nullptr);
    // Each null input logs the message once, so two calls give two.
    EXPECT_EQ(log.count("no ci"), 2u);
}

TEST_F(ImageExtTest, ThumbnailsCropOrFitAtTheScreenScale) {
    ui::Screen::main()->setScale(2);
    // 300 x 200: the left 200 x 200 square is green.
    const ImagePtr photo = painted(300, 200, [](int x, int) { return x < 200 ? kGreen : kRed; });
    ImagePtr square = thumbCropSide(photo, 80);
    ASSERT_TRUE(square);
    EXPECT_EQ(square->size(), (Size{80, 80}));
    EXPECT_EQ(square->scale(), 2);
    // 80 points at scale 2 are 160 pixels; column 159 is still green, so the thumbnail came from
    // the left square.
    expectNear(square->pixel(159, 80), kGreen, 2);
    // Narrower than the side: cropped, not resized.
    ImagePtr small = thumbCropSide(photo, 400);
    ASSERT_TRUE(small);
    // A side larger than the image's short side crops to 200x200 without enlarging.
    EXPECT_EQ(small->size(), (Size{200, 200}));

    ImagePtr fit = thumbMaxSide(photo, 150);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->size(), (Size{150, 100}));
    // An image already within the side is returned as it is.
    EXPECT_EQ(thumbMaxSide(photo, 300), photo);
    const ImagePtr portrait = solid({100, 200}, Color::red());
    // The longer side 200 becomes 50, a factor of 0.25, so the width becomes 25.
    EXPECT_EQ(thumbMaxSide(portrait, 50)->size(), (Size{25, 50}));

    auto data = thumbDataMaxSide(photo, 150);
    ASSERT_TRUE(data);
    ImagePtr decoded = gfx::Image::fromData(*data);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 300);  // 150 points at scale 2
}

TEST_F(ImageExtTest, ThumbDataOfBytes) {
    // Bytes that do not decode as an image give no data.
    EXPECT_FALSE(toThumbData("not an image"));
    // 400 x 200 pixels read at scale 2: 200 x 100 points; its left 100-point square made 80.
    const ImagePtr photo2 = painted(400, 200, [](int x, int) { return x < 200 ? kGreen : kRed; });
    ui::Screen::main()->setScale(2);
    auto data = toThumbData(*photo2->pngData());
    ASSERT_TRUE(data);
    ImagePtr decoded = gfx::Image::fromData(*data);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 160);
    EXPECT_EQ(decoded->pixelHeight(), 160);
    // The loose tolerance allows for encoding and scaling; pixel 155 of 160 lies inside the green
    // left square.
    expectNear(decoded->pixel(155, 80), kGreen, 12);

    // At scale 1 a 200 x 100 image is cropped to its left 100 square and made 80.
    const ImagePtr photo = painted(200, 100, [](int x, int) { return x < 100 ? kGreen : kRed; });
    ui::Screen::main()->setScale(1);
    auto data1 = toThumbData(*photo->pngData());
    ASSERT_TRUE(data1);
    ImagePtr decoded1 = gfx::Image::fromData(*data1);
    ASSERT_TRUE(decoded1);
    EXPECT_EQ(decoded1->pixelWidth(), 80);
    expectNear(decoded1->pixel(79, 40), kGreen, 12);
}

TEST_F(ImageExtTest, SizeInMB) {
    // 1,572,864 / 1,048,576 = 1.5, printed to two decimals; 1024 bytes is about 0.001 and prints
    // 0.00.
    EXPECT_EQ(sizeInMB(std::size_t{1'572'864}), "sizeMB: 1.50");
    EXPECT_EQ(sizeInMB(std::string(1024, 'x')), "sizeMB: 0.00");
}

TEST_F(ImageExtTest, ColourImageOfASize) {
    ImagePtr out = image(Color::red(), 3, 2);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), (Size{3, 2}));
    EXPECT_EQ(out->pixel(2, 1), kRed);
    // A zero width gives null.
    EXPECT_EQ(image(Color::red(), 0, 2), nullptr);
}

}  // namespace
}  // namespace zendle
