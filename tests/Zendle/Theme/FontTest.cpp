/*
 * Tests the font layer. Fonter turns a stored font choice into a face and size, caches the fonts
 * it makes, and asks a matcher for faces that are missing. SystemFonts maps enum cases to raw
 * names, and free helpers derive bold, italic, weighted, designed and shared-style fonts. The
 * rendering tests draw text into an offscreen context and compare maps of dark pixels, so two
 * faces count as different when their pixels differ. Fonter::shared() reads "fontName" and
 * "optTextSizeLevel" from the standard user defaults, so both fixtures clear those keys and reset
 * the singleton before every test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "tests/support/TestSupport.h"
#include "Zendle/Theme/Font+.h"
#include "Zendle/Theme/Fonter.h"
#include "Zendle/Theme/SystemFonts.h"
#include "Zendle/Utils/Notif.h"
#include "Zendle/Utils/NotifNames.h"

namespace zendle {
namespace {

using gfx::CGFloat;
using gfx::Font;
using gfx::FontWeight;

// ---- rendering ----

struct Ink {
    // Holds one flag per image pixel, row by row. Two Ink values drawn on the same canvas size can
    // therefore be compared pixel for pixel with ==.
    std::vector<bool> dark;  // one flag per pixel
    int count = 0;
};

// Draws the text in black on a white 240 by 64 canvas, inset by 4 on each side. Any pixel whose
// red channel is below 128 counts as ink. If the context makes no image, the result is empty with
// a count of 0.
Ink render(std::u16string_view text, const Font& font) {
    constexpr CGFloat w = 240, h = 64;
    gfx::Context ctx({w, h});
    ctx.setFillColor(gfx::Color::white());
    ctx.fillRect({0, 0, w, h});
    gfx::drawString(ctx, text, font, gfx::Color::black(), {4, 4, w - 8, h - 8});
    const auto image = ctx.makeImage();
    Ink ink;
    if (!image) return ink;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x) {
            const bool d = image->pixel(x, y).red < 128;
            ink.dark.push_back(d);
            ink.count += d ? 1 : 0;
        }
    }
    return ink;
}

class FontRenderTest : public ::testing::Test {
protected:
    // Clears the stored choice, the stored size level and the singleton's caches, so every render
    // starts from the defaults.
    void SetUp() override {
        fnd::UserDefaults::standard()->remove("fontName");
        fnd::UserDefaults::standard()->remove("optTextSizeLevel");
        Fonter::shared().resetForTesting();
    }
};

// Every font on offer draws Latin and Chinese text with real glyphs: Chinese characters
// differ from one another and from the drawing of a character no font has (a box or
// nothing), so no face ends in missing-glyph boxes.
TEST_F(FontRenderTest, EveryOfferedFontDrawsLatinAndChineseGlyphs) {
    Fonter& fonter = Fonter::shared();
    // SCOPED_TRACE tags each failure with the font name, because one loop covers every font in the
    // list.
    for (const std::string& name : fonter.fontList()) {
        SCOPED_TRACE(name);
        const Font font = fonter.font(name, 28, false);
        // A Latin line at 28 points must leave more than 100 dark pixels, so a face that draws
        // nothing fails here.
        EXPECT_GT(render(u"Zendle Ag", font).count, 100);

        const Ink zhong = render(u"中", font);
        const Ink guo = render(u"国", font);
        const Ink missing = render(u"\U0010FFFD", font);
        EXPECT_GT(zhong.count, 40);
        EXPECT_GT(guo.count, 40);
        // Two different characters must give different pixel maps, and 中 must not match the
        // drawing of a code point that no face covers.
        EXPECT_NE(zhong.dark, guo.dark);
        EXPECT_NE(zhong.dark, missing.dark);
        // Four characters at 28 points must be more than 80 points wide, that is over 20 per
        // character.
        EXPECT_GT(gfx::boundingRect(u"中文字体", font).width(), 4 * 20.0);
    }
}

// The faces that stand in for the offered fonts are the ones drawn: the Kai face writes
// Chinese differently from the system font, the Open Sans faces write Latin differently.
TEST_F(FontRenderTest, StandInFacesAreTheOnesDrawn) {
    Fonter& fonter = Fonter::shared();
    const Font system = fonter.system(28, false);
    // Each pair draws the same text in two faces and expects different pixels. This shows each
    // choice reaches a face of its own rather than a shared fallback.
    EXPECT_NE(render(u"楷体文字", fonter.font("楷体", 28, false)).dark, render(u"楷体文字", system).dark);
    EXPECT_NE(render(u"思源文字", fonter.font("细思源", 28, false)).dark,
              render(u"思源文字", fonter.font("思源", 28, false)).dark);
    EXPECT_NE(render(u"Open Sans", fonter.font("OpenSans", 28, false)).dark, render(u"Open Sans", system).dark);
    EXPECT_NE(render(u"Open Sans", fonter.font("OpenSans", 28, false)).dark,
              render(u"Open Sans", fonter.font("OpenSans Italic", 28, false)).dark);
}

// ---- Fonter ----

class FonterTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        zendle_test::ManualClockTest::SetUp();
        fnd::UserDefaults::standard()->remove("fontName");
        fnd::UserDefaults::standard()->remove("optTextSizeLevel");
        Fonter::shared().resetForTesting();
    }
    // Puts the platform matcher back, so a matcher installed by a test does not carry over into
    // later tests.
    void TearDown() override {
        Fonter::setFontMatcher(nullptr);
        zendle_test::ManualClockTest::TearDown();
    }
    static void choose(const std::string& name) { fnd::UserDefaults::standard()->set("fontName", name); }
};

TEST_F(FonterTest, TextSizeOffsetByLevelAndIdiom) {
    struct Case {
        double level;
        bool pad;
        CGFloat offset;
    };
    // Level 0 gives 1 on a pad and 0 otherwise. Level 1 gives 3 and 1.5, level 2 gives 7 and 4.5.
    // Level 3 off the pad gives the same 4.5 as level 2.
    for (const Case& c : std::vector<Case>{
             {0, true, 1}, {0, false, 0}, {1, true, 3}, {1, false, 1.5}, {2, true, 7}, {2, false, 4.5}, {3, false, 4.5}}) {
        EXPECT_EQ(Fonter::textSizeOffsetFor(c.level, c.pad), c.offset) << c.level << " pad " << c.pad;
    }
}

TEST_F(FonterTest, OffsetIsReadOnceFromTheStoredLevel) {
    // Works out the idiom from the live offset with nothing stored. The level-0 values are 1 on a
    // pad and 0 otherwise, so the comparison tells the two apart.
    const bool pad = Fonter::textSizeOffsetFor(0, true) == Fonter::textSizeOffset();
    Fonter::shared().resetForTesting();
    fnd::UserDefaults::standard()->set("optTextSizeLevel", 2);
    // After the reset, a stored level of 2 is expected to give the offset that textSizeOffsetFor
    // returns for 3 on this idiom.
    EXPECT_EQ(Fonter::textSizeOffset(), Fonter::textSizeOffsetFor(3, pad));
    // A new level waits for the next launch.
    fnd::UserDefaults::standard()->set("optTextSizeLevel", 1);
    EXPECT_EQ(Fonter::textSizeOffset(), Fonter::textSizeOffsetFor(3, pad));
    // font() and system(10) add the offset that was read once. system(10, false) keeps the size
    // exactly as given.
    EXPECT_EQ(Fonter::shared().font(std::nullopt, 10).pointSize(), 10 + Fonter::textSizeOffsetFor(3, pad));
    EXPECT_EQ(Fonter::shared().system(10).pointSize(), 10 + Fonter::textSizeOffsetFor(3, pad));
    EXPECT_EQ(Fonter::shared().system(10, false).pointSize(), 10);
}

TEST_F(FonterTest, ChoiceSelectsTheFace) {
    Fonter& fonter = Fonter::shared();
    const CGFloat off = Fonter::textSizeOffset();
    // Nothing stored, no size: OpenSans at the default size plus the offset.
    for (const auto& size : {std::optional<CGFloat>(), std::optional<CGFloat>(0)}) {
        const Font font = fonter.font(std::nullopt, size);
        EXPECT_EQ(font.familyName(), "Open Sans");
        EXPECT_EQ(font.pointSize(), Fonter::defaultFontSize + off);
    }
    // A blank choice is treated as no choice and gives the default family.
    choose("   ");
    EXPECT_EQ(fonter.font().familyName(), "Open Sans");

    struct Case {
        std::string choice;
        std::string family;
        FontWeight weight;
        bool italic;
    };
    const std::string sys = Font::kSystemFamily;
    for (const Case& c : std::vector<Case>{
             {"System Light", sys, FontWeight::light, false},
             {"System", sys, FontWeight::regular, false},
             {"Helvetica", sys, FontWeight::regular, false},
             {"OpenSans Light", "Open Sans", FontWeight::light, false},
             {"OpenSans Italic", "Open Sans Light", FontWeight::light, true},
             {"细思源", "Noto Sans CJK SC", FontWeight::light, false},
             {"楷体", "AR PL UKai CN", FontWeight::regular, false},
             // Platform-only and downloadable faces are not to be had: the system font.
             {"Avenir Next", sys, FontWeight::regular, false},
             {"Iowan", sys, FontWeight::regular, false},
             {"细圆体", sys, FontWeight::regular, false},
             {"娃娃体", sys, FontWeight::regular, false},
         }) {
        SCOPED_TRACE(c.choice);
        choose(c.choice);
        // Sizes are asked at 20 with the offset turned off, so each face must come back at exactly
        // 20. The weight is checked to within 0.05.
        const Font font = fonter.font(std::nullopt, 20, false);
        EXPECT_EQ(font.familyName(), c.family);
        EXPECT_EQ(font.pointSize(), 20);
        EXPECT_NEAR(font.weight().rawValue, c.weight.rawValue, 0.05);
        EXPECT_EQ(font.traits().italic, c.italic);
    }
    // The Source Han "Normal" weight sits between light and regular.
    const Font normal = fonter.font("思源", 20, false);
    EXPECT_EQ(normal.familyName(), "Noto Sans CJK SC");
    EXPECT_GT(normal.weight().rawValue, FontWeight::light.rawValue);
    EXPECT_LE(normal.weight().rawValue, FontWeight::regular.rawValue);
}

// fontsMade counts fonts actually built. The sequence goes to 1 for system(15), 2 for systemLight,
// 3 for OpenSans at 16 and 4 at 17. A missing face builds the system font once, giving 5.
TEST_F(FonterTest, FontsAreMadeOncePerFinalSizeAndName) {
    Fonter& fonter = Fonter::shared();
    const Font first = fonter.system(15, true);
    EXPECT_EQ(fonter.system(15, true), first);
    EXPECT_EQ(fonter.fontsMade(), 1u);
    // The key is the final size: the same total without the offset is the same entry.
    EXPECT_EQ(fonter.system(15 + Fonter::textSizeOffset(), false), first);
    EXPECT_EQ(fonter.fontsMade(), 1u);
    fonter.systemLight(15, true);
    fonter.systemLight(15, true);
    EXPECT_EQ(fonter.fontsMade(), 2u);

    fonter.font("OpenSans", 16, false);
    fonter.font("OpenSans", 16, false);
    EXPECT_EQ(fonter.fontsMade(), 3u);
    fonter.font("OpenSans", 17, false);
    EXPECT_EQ(fonter.fontsMade(), 4u);

    // A face that is not there is not cached under its name: only the system font is made.
    fonter.font("细圆体", 20, false);
    fonter.font("细圆体", 20, false);
    EXPECT_EQ(fonter.fontsMade(), 5u);
}

TEST_F(FonterTest, DownloadAsksOnlyForMissingFacesAndAnnouncesNothingWhenItFails) {
    Fonter& fonter = Fonter::shared();
    std::vector<std::string> asked;
    std::vector<Fonter::MatchingState> states;
    // The stub matcher records each request, checks that it is asked at the default size, and
    // sends every progress state, expecting true for each.
    Fonter::setFontMatcher([&](const std::string& fontName, CGFloat size, const Fonter::MatchingProgress& progress) {
        asked.push_back(fontName);
        EXPECT_EQ(size, Fonter::defaultFontSize);
        for (auto s : {Fonter::MatchingState::didBegin, Fonter::MatchingState::didFailWithError,
                       Fonter::MatchingState::didFinish}) {
            EXPECT_TRUE(progress(s));
            states.push_back(s);
        }
    });
    int posted = 0;
    auto token = addNotifObserver(notifFontChanged, [&](const fnd::Notification&) { ++posted; });

    {
        zendle_test::LogCapture log;
        // An unknown choice name only logs an error and never reaches the matcher.
        fonter.download("Comic");
        EXPECT_EQ(log.count("No fontName for: Comic"), 1u);
    }
    fonter.download("楷体");     // installed
    fonter.download("OpenSans");  // installed
    EXPECT_TRUE(asked.empty());

    choose("细圆体");
    fonter.download("细圆体");
    // Only a face that is missing reaches the matcher, and it is asked for under its platform font
    // name, not the choice name.
    EXPECT_EQ(asked, std::vector<std::string>{"STYuanti-SC-Light"});
    EXPECT_EQ(states.size(), 3u);
    // Runs the main loop so that any work the download queued gets its turn before the
    // notifications are counted. After a reported failure none is posted.
    dispatch::MainLoop::runFor(1);
    EXPECT_EQ(posted, 0);

    // The platform's own matcher has no source of fonts and ends the same way.
    Fonter::setFontMatcher(nullptr);
    fonter.download("娃娃体");
    dispatch::MainLoop::runFor(1);
    EXPECT_EQ(posted, 0);
}

// ---- SystemFonts ----

TEST(SystemFontsTest, NamesRoundTripAndUnknownFacesFallBack) {
    // Each case's raw name must be new to the set and must map back to the same case. The table
    // holds 263 distinct names.
    std::set<std::string> seen;
    for (int i = 0; i < kSystemFontsCount; ++i) {
        const auto c = static_cast<SystemFonts>(i);
        const std::string raw = rawValue(c);
        EXPECT_TRUE(seen.insert(raw).second) << raw;
        EXPECT_EQ(systemFontsFromRaw(raw), c);
    }
    EXPECT_EQ(seen.size(), 263u);
    EXPECT_STREQ(rawValue(SystemFonts::Copperplate_Light), "Copperplate-Light");
    EXPECT_STREQ(rawValue(SystemFonts::DINCondensed_Bold), "DINCondensed-Bold");
    // Raw names use hyphens, so the case spelling with an underscore is not accepted. A name
    // outside the table gives none.
    EXPECT_EQ(systemFontsFromRaw("Copperplate_Light"), std::nullopt);
    EXPECT_EQ(systemFontsFromRaw("DejaVuSans"), std::nullopt);

    // Helvetica at 20 gives the system font at 20. With no size, Menlo gives the system font at
    // kStandardSystemFontSize. A true last argument adds the text-size offset.
    EXPECT_EQ(font(SystemFonts::Helvetica, 20, false), Font::systemFont(20));
    EXPECT_EQ(font(SystemFonts::Menlo_Regular, std::nullopt, false), Font::systemFont(kStandardSystemFontSize));
    EXPECT_EQ(font(SystemFonts::Helvetica, 20, true).pointSize(), 20 + Fonter::textSizeOffset());
}

// ---- font extensions ----

TEST(FontExtTest, BoldnessAndLikeness) {
    // A medium weight counts as bold even without the bold trait. A semibold system font does not.
    EXPECT_TRUE(isBold(Font("Avenir", 12, FontWeight::medium)));  // "Avenir-Medium", no bold trait
    EXPECT_TRUE(isBold(*Font::named("DejaVuSans-Bold", 12)));
    EXPECT_TRUE(isBold(Font::boldSystemFont(12)));
    EXPECT_FALSE(isBold(Font::systemFont(12, FontWeight::semibold)));
    EXPECT_FALSE(isBold(Font::systemFont(12)));

    const Font ten = Font::systemFont(10);
    // The tolerance is not an absolute point difference: 10 and 10.9 count as similar in either
    // order, but 10 and 11.2 do not. A change of weight is never similar.
    EXPECT_TRUE(isSimilar(ten, ten.withSize(10.9), 0.1));
    EXPECT_TRUE(isSimilar(ten.withSize(10.9), ten, 0.1));
    EXPECT_FALSE(isSimilar(ten, ten.withSize(11.2), 0.1));
    EXPECT_FALSE(isSimilar(ten, Font::systemFont(10, FontWeight::light), 0.1));
}

TEST(FontExtTest, DerivedFaces) {
    const Font boldFace = *Font::named("DejaVuSans-Bold", 14);
    // Making a bold face italic drops the bold trait and keeps the size and family. Making an
    // oblique face bold drops italic and brings the weight up to at least bold.
    const Font it = italic(boldFace);
    EXPECT_EQ(it.traits(), (gfx::FontTraits{.bold = false, .italic = true}));
    EXPECT_FALSE(isBold(it));
    EXPECT_EQ(it.pointSize(), 14);
    EXPECT_EQ(it.familyName(), "DejaVu Sans");

    const Font b = bold(*Font::named("DejaVuSans-Oblique", 14));
    EXPECT_EQ(b.traits(), (gfx::FontTraits{.bold = true, .italic = false}));
    EXPECT_GE(b.weight(), FontWeight::bold);
    EXPECT_EQ(b.familyName(), "DejaVu Sans");

    // A family without an italic face gives the italic system font of the size.
    EXPECT_EQ(italic(Font("AR PL UKai CN", 16)), Font::italicSystemFont(16));
    EXPECT_EQ(weight(Font::systemFont(10), FontWeight::heavy).weight(), FontWeight::heavy);
}

// The monospaced and serif designs switch to other families. The rounded design gives the plain
// system font. A monospaced headline keeps the style's semibold weight.
TEST(FontExtTest, DesignsAndSharedStyleFonts) {
    EXPECT_EQ(systemFont(13, FontWeight::bold, FontDesign::monospaced).familyName(), "DejaVu Sans Mono");
    EXPECT_EQ(systemFont(13, FontWeight::bold, FontDesign::serif).familyName(), "DejaVu Serif");
    EXPECT_EQ(systemFont(13, FontWeight::bold, FontDesign::rounded), Font::systemFont(13, FontWeight::bold));
    EXPECT_EQ(systemFont(gfx::TextStyle::headline, FontDesign::rounded), Font::preferredFont(gfx::TextStyle::headline));
    const Font mono = systemFont(gfx::TextStyle::headline, FontDesign::monospaced);
    EXPECT_EQ(mono.familyName(), "DejaVu Sans Mono");
    EXPECT_EQ(mono.weight(), FontWeight::semibold);

    // sharedFont holds one font per text style. Replacing body leaves caption1 alone. The last
    // line puts body back, because this state stays in place after the test ends.
    EXPECT_EQ(sharedFont(gfx::TextStyle::body), Font::preferredFont(gfx::TextStyle::body));
    const Font replaced = Font("DejaVu Serif", 21);
    setSharedFont(gfx::TextStyle::body, replaced);
    EXPECT_EQ(sharedFont(gfx::TextStyle::body), replaced);
    EXPECT_EQ(sharedFont(gfx::TextStyle::caption1), Font::preferredFont(gfx::TextStyle::caption1));
    setSharedFont(gfx::TextStyle::body, Font::preferredFont(gfx::TextStyle::body));
}

}  // namespace
}  // namespace zendle
