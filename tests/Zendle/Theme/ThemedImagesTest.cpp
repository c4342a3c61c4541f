/*
 * Checks how themed images are found, tinted and cached. Every known image name must load with
 * visible pixels in each theme and in its dark and gray variants. Some families take their tint
 * from the colour table in force, others from fixed colours. Results are cached per theme and per
 * override colour, and a logo can be drawn into a picture. The tests run on the same
 * ThemeStoreTest fixture as the store tests, and setDark sets mode 1 or 2 so the Themer's dark
 * decision is refreshed before images are asked for.
 */
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Ext/Color+.h"
#include "Zendle/Ext/Image+.h"
#include "Zendle/Helper/Session.h"
#include "Zendle/Theme/Theme.h"
#include "Zendle/Theme/ThemedImages.h"
#include "Zendle/Theme/Themer.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/Zendle/Theme/ThemeTestSupport.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

// Pixels with at least half coverage, and the mean un-premultiplied colour of the fully
// covered ones.
struct Coverage {
    int opaque = 0;
    gfx::RGBA mean;
};

Coverage coverage(const gfx::Image& image) {
    Coverage c;
    double r = 0, g = 0, b = 0;
    int full = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const auto p = image.pixel(x, y);
            // A pixel with alpha 200 counts as opaque but not as full, so antialiased edges cannot
            // pull the mean toward the background.
            if (p.alpha >= 128) ++c.opaque;
            if (p.alpha == 255) {
                ++full;
                r += p.red, g += p.green, b += p.blue;
            }
        }
    // Channels are summed on a 0–255 scale and divided back to 0–1. With no fully covered pixel,
    // the mean is left as constructed.
    if (full > 0) c.mean = {r / full / 255, g / full / 255, b / full / 255, 1};
    return c;
}

// Whether the mean colour of the image is within `tolerance` of the hex colour per channel.
::testing::AssertionResult looksTinted(const gfx::ImagePtr& image, const std::string& hex, double tolerance = 0.09) {
    if (!image) return ::testing::AssertionFailure() << "no image";
    const auto c = coverage(*image);
    // A hex that does not parse is compared against a default RGBA.
    const auto want = colorWithHex(std::string_view(hex)).rgba().value_or(gfx::RGBA{});
    // An image with no pixel at half coverage fails here, rather than passing on an empty mean.
    if (c.opaque == 0) return ::testing::AssertionFailure() << "no opaque pixels";
    // The default tolerance of 0.09 is about 23 of 255 per channel.
    if (std::abs(c.mean.red - want.red) > tolerance || std::abs(c.mean.green - want.green) > tolerance ||
        std::abs(c.mean.blue - want.blue) > tolerance)
        return ::testing::AssertionFailure() << "mean colour " << c.mean.red * 255 << "," << c.mean.green * 255 << ","
                                             << c.mean.blue * 255 << " is not near " << hex;
    return ::testing::AssertionSuccess();
}

class ThemedImagesTest : public zendle_test::ThemeStoreTest {
protected:
    // true sets mode 1 (dark), false sets mode 2 (light).
    static void setDark(bool dark) { setMode(dark ? 1 : 2); }
    // Every image name: the catalogue's, the image keys of every colour table, and the
    // names callers ask for.
    static std::set<std::string> allNames() {
        std::set<std::string> names;
        // Skips the " Night" and "_cooba" variants, which themedImage reaches from the base name.
        for (const auto& n : catalogueNames())
            if (n.find(" Night") == std::string::npos && n.find("_cooba") == std::string::npos) names.insert(n);
        // Table keys that contain a slash name images, so they are added too.
        for (const auto* tables : {&themer().themeToNameToHexes, &themer().darkThemeToNameToHexes})
            for (const auto& [theme, table] : *tables)
                for (const auto& [key, hex] : table)
                    if (key.find('/') != std::string::npos) names.insert(key);
        // Names asked for directly are added even if neither the catalogue nor a table lists them.
        for (const char* n : {"Type/todo", "Type/calendar birthday", "Type/calendar anniversary", "Nav/navCircle",
                              "Control/Tint/switchOn", "Personal/logoCat", "Personal/logoZendle"})
            names.insert(n);
        return names;
    }
};

TEST_F(ThemedImagesTest, EveryNameResolvesToAnImageWithPixelsInEveryThemeAndVariant) {
    // Asset names are unique, because the catalogue is asked by the last part only.
    std::set<std::string> assetNames;
    // Lookups use only the part after the last slash, so two folders holding the same file name
    // would collide. A name without a slash is taken whole, since npos + 1 wraps to 0.
    for (const auto& n : catalogueNames())
        EXPECT_TRUE(assetNames.insert(n.substr(n.rfind('/') + 1)).second) << "duplicate asset name " << n;

    const auto names = allNames();
    for (const auto& name : names) {
        // Every name must first load untinted and show at least one opaque pixel.
        auto plain = loadImage(name);
        ASSERT_TRUE(plain) << "unresolved " << name;
        EXPECT_GT(coverage(*plain).opaque, 0) << "empty artwork " << name;
    }
    struct Case {
        const char* light;
        const char* dark;
        bool isDark;
    };
    // Covers four light themes in light mode and both dark themes in dark mode; each name is asked
    // for with and without gray.
    for (const Case c : {Case{"base", "base", false}, Case{"cooba", "base", false}, Case{"warm", "base", false},
                         Case{"everlast", "base", false}, Case{"base", "base", true}, Case{"base", "cooba", true}}) {
        setThemes(c.light, c.dark);
        setDark(c.isDark);
        for (const auto& name : names)
            for (bool gray : {false, true}) {
                auto image = themedImage(name, gray);
                ASSERT_TRUE(image) << "unresolved " << name << " theme " << c.light << "/" << c.dark << " dark "
                                   << c.isDark << " gray " << gray;
                EXPECT_GT(coverage(*image).opaque, 0) << name;
            }
    }
    // Localised artwork without a Chinese variant falls back to the name itself.
    for (bool hans : {false, true}) {
        // Intro/welcome has no Chinese variant, so both language choices give pixels identical to
        // the plain asset.
        auto image = loadLocalizedImage("Intro/welcome", hans, !hans, false);
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->samePixels(*loadImage("Intro/welcome")));
    }
}

TEST_F(ThemedImagesTest, MissingAssetGivesEmptyImageEveryTime) {
    // Asked twice to show that a missing name stays empty on repeat instead of being filled by
    // some other cache entry.
    EXPECT_FALSE(loadImage("Type/noSuchIcon"));
    EXPECT_FALSE(loadImage("Type/noSuchIcon"));
    EXPECT_FALSE(themedImage("Menu/noSuchIcon"));
    EXPECT_FALSE(loadLocalizedImage("Intro/noSuchPage", true, false, true));
}

TEST_F(ThemedImagesTest, NoteTypeIconsAreTintedFromTheTableInForceAtTheIconSide) {
    // The third argument asks for a tint. With no size given, the icon is drawn at
    // noteTypeIconSide, which is at most 52.
    auto light = loadImage("Type/todo", std::nullopt, true);
    ASSERT_TRUE(light);
    EXPECT_EQ(light->size(), (gfx::Size{noteTypeIconSide(), noteTypeIconSide()}));
    EXPECT_LE(noteTypeIconSide(), 52);
    // The to-do icon is expected in a different colour in each mode, so the light and dark images
    // must differ.
    EXPECT_TRUE(looksTinted(light, "cace86"));

    setDark(true);
    auto dark = loadImage("Type/todo", std::nullopt, true);
    EXPECT_TRUE(looksTinted(dark, "aaae77"));
    EXPECT_FALSE(light->samePixels(*dark));

    // An asked size wins over the icon side.
    auto sized = loadImage("Type/todo", std::nullopt, true, std::nullopt, gfx::Size{20, 20});
    // An explicit 20 x 20 size replaces the icon side.
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->size(), (gfx::Size{20, 20}));
}

TEST_F(ThemedImagesTest, FamilyRulesPickTheirColour) {
    struct Case {
        const char* name;
        bool dark;
        bool gray;
        std::optional<std::string> hex;  // none: the artwork keeps its own colour
    };
    setThemes("base", "base");
    const std::string tint = themer().tintHex(), inlineHex = themer().inlineHex();
    // The tint and inline colours are read from the base light table first. Birthday and
    // anniversary icons use the calendar-empty colour, the switch uses the tint, and the inline
    // link uses the inline colour. The gray variants come out as cccccc in light and 777777 in
    // dark, whatever the family.
    const Case cases[] = {
        {"Type/calendar birthday", false, false, *themer().hex("Type/calendar empty")},
        {"Type/calendar anniversary", false, false, *themer().hex("Type/calendar empty")},
        {"Nav/toTimeline", false, false, "c6c5bf"},
        {"Timeline/up", false, false, "f0a453"},
        {"Timeline/up", true, false, "cc8538"},
        {"Todo/checkbox", true, false, "959595"},
        {"Inline/link", false, false, inlineHex},
        {"Control/Tint/switchOn", false, false, tint},
        {"Menu/timeline", false, false, "555555"},
        {"Menu/timeline", true, false, "dddddd"},  // the " Night" artwork
        {"Type/todo", false, true, "cccccc"},
        {"Type/todo", true, true, "777777"},
        {"Menu/timeline", false, true, "cccccc"},
    };
    for (const auto& c : cases) {
        setDark(c.dark);
        auto image = themedImage(c.name, c.gray);
        ASSERT_TRUE(image) << c.name;
        // A case with no hex only has to resolve.
        if (c.hex) {
            EXPECT_TRUE(looksTinted(image, *c.hex)) << c.name << " dark " << c.dark << " gray " << c.gray;
        }
    }
    setDark(true);
    EXPECT_FALSE(themer().hex("Inline/link"));
    // The dark table has no Inline/link key, so the icon should use the dark inline colour. This
    // is only checked when that colour differs from the light one, since otherwise the check would
    // prove nothing.
    if (inlineHex != themer().inlineHex()) {
        EXPECT_TRUE(looksTinted(themedImage("Inline/link"), themer().inlineHex()));
    }

    // Untinted families: navigation icons are 44 x 44 and keep their own colour; the light
    // theme has no entry for the to-do box.
    setDark(false);
    // Navigation icons keep their own colour at 44 x 44.
    auto back = themedImage("Nav/back");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), (gfx::Size{44, 44}));
    EXPECT_FALSE(themer().hex("Todo/checkbox"));
    EXPECT_TRUE(themedImage("Todo/checkbox")->samePixels(*loadImage("Todo/checkbox")));
}

TEST_F(ThemedImagesTest, ThemedImagesAreCachedPerThemeAndCoobaPrefersItsOwnArtwork) {
    setDark(true);
    auto first = themedImage("Menu/settings");
    // A second request returns the same pointer, served from the dark base theme's cache.
    EXPECT_EQ(themedImage("Menu/settings"), first);
    EXPECT_EQ(themer().darkThemeToNameToImages["base"].count("Menu/settings"), 1u);
    // In dark mode the menu icon is the " Night" artwork with its pixels unchanged.
    EXPECT_TRUE(first->samePixels(*loadImage("Menu/settings Night")));
    // The gray request is cached apart from the plain one, so it gives a different image.
    EXPECT_NE(themedImage("Menu/settings", true), first);

    // Compares alpha only, so the artwork's shape can be matched whatever its tint.
    auto alphaMask = [](const gfx::Image& image) {
        std::vector<std::uint8_t> mask;
        for (int y = 0; y < image.pixelHeight(); ++y)
            for (int x = 0; x < image.pixelWidth(); ++x) mask.push_back(image.pixel(x, y).alpha);
        return mask;
    };
    setDark(false);
    auto baseNote = themedImage("Type/note");
    setThemes("cooba", "base");
    auto coobaNote = themedImage("Type/note");
    ASSERT_TRUE(baseNote && coobaNote);
    // Under cooba, the note icon has the shape of its _cooba artwork, not that of the base icon.
    EXPECT_EQ(alphaMask(*coobaNote), alphaMask(*loadImage("Type/note", "_cooba")));
    EXPECT_NE(alphaMask(*coobaNote), alphaMask(*baseNote));
    // No cooba artwork: the plain asset.
    EXPECT_EQ(alphaMask(*themedImage("Type/todo")), alphaMask(*loadImage("Type/todo")));
}

TEST_F(ThemedImagesTest, OverrideColourTintsAndIsKeyedByColour) {
    const auto red = colorWithHex(std::string_view("ff0000"));
    const auto blue = colorWithHex(std::string_view("0000ff"));
    // Each override colour gets its own cached image, and asking for red again returns the same
    // pointer.
    auto r = loadImage("Tagger/addTag", std::nullopt, true, red);
    auto b = loadImage("Tagger/addTag", std::nullopt, true, blue);
    EXPECT_TRUE(looksTinted(r, "ff0000"));
    EXPECT_TRUE(looksTinted(b, "0000ff"));
    EXPECT_EQ(loadImage("Tagger/addTag", std::nullopt, true, red), r);
    auto plain = loadImage("Tagger/addTag");
    EXPECT_FALSE(plain->samePixels(*r));
    // A colour without a hex form is tinted but never answered from another request's cache.
    auto grayTint = loadImage("Tagger/addTag", std::nullopt, false, gfx::Color::fromWhite(0.5));
    ASSERT_TRUE(grayTint);
    // The gray tint must still change the artwork's pixels.
    EXPECT_FALSE(grayTint->samePixels(*plain));
}

TEST_F(ThemedImagesTest, ImageWithLogoDrawsTheLogoAtTheLowerRight) {
    // The share logo is drawn at the requested 60 x 40 size.
    auto logo = shareLogoImage(60, 40);
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->size(), (gfx::Size{60, 40}));
    EXPECT_GT(coverage(*logo).opaque, 0);

    // A 300 x 200 opaque blue picture at scale 1, so any pixel that is not pure blue was touched
    // by the logo.
    auto picture = gfx::Image::blank({300, 200}, 1, gfx::Color::fromRGBA(0, 0, 1));
    auto withLogo = imageWithLogo(picture, false);
    ASSERT_TRUE(withLogo);
    ASSERT_EQ(withLogo->size(), (gfx::Size{300, 200}));
    // Regions are given in points and converted to pixels with the image's scale.
    const double s = withLogo->scale();
    auto changed = [&](double x0, double y0, double x1, double y1) {
        int count = 0;
        for (int y = static_cast<int>(y0 * s); y < static_cast<int>(y1 * s); ++y)
            for (int x = static_cast<int>(x0 * s); x < static_cast<int>(x1 * s); ++x)
                if (withLogo->pixel(x, y) != gfx::Pixel{0, 0, 255, 255}) ++count;
        return count;
    };
    // The logo lies in 220–280 by 155–195, leaving a 20-point right margin and a 5-point bottom
    // margin; nothing outside that box changes.
    EXPECT_GT(changed(220, 155, 280, 195), 100);
    EXPECT_EQ(changed(280, 0, 300, 200), 0);
    EXPECT_EQ(changed(0, 195, 300, 200), 0);
    EXPECT_EQ(changed(0, 0, 220, 200), 0);
    // Centred: the logo's left edge at 120.
    auto centred = imageWithLogo(picture, true);
    withLogo = centred;
    // Centred, the 60-wide logo spans 120 to 180, since (300 − 60) / 2 = 120, at the same height
    // as before.
    EXPECT_GT(changed(120, 155, 180, 195), 100);
    EXPECT_EQ(changed(0, 0, 120, 200), 0);
}

}  // namespace
}  // namespace zendle
