/*
 * Tests for the theme colour helpers. They check that colours from the shared Themer follow the
 * dark or light state, which comes from a stored mode setting or the system trait, and that a
 * default hex is used when a name or table is absent. The fixture puts the shared Themer back on
 * the base themes in light mode before each case. It then drains the main loop, so notifications
 * and style changes posted by earlier cases cannot reach this case's counters. Other cases cover
 * colours read at call time, dynamic colours resolved per interface style, dimmed past dates,
 * thumbnail sizes and PDF export into Documents.
 */
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Ext/Color+.h"
#include "Zendle/Ext/ColorTheme+.h"
#include "Zendle/Theme/Themer.h"
#include "Zendle/Utils/Notif.h"
#include "Zendle/Utils/NotifNames.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

// Every case shares the one Themer singleton, so SetUp and TearDown both reset it rather than
// relying on a fresh instance.
class ColorThemeTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // The trait is cleared before the mode is set, so a mode-0 state from an earlier case
        // cannot leave the cached state dark.
        Themer::shared().isDarkSystemTrait = false;
        // The base light theme and the base dark theme.
        fnd::UserDefaults::standard()->remove("optThemeName");
        fnd::UserDefaults::standard()->remove("optDarkThemeName");
        // After the stored names are removed, these two calls make the Themer re-read them, so it
        // falls back to its base tables.
        Themer::shared().updateCurTheme();
        Themer::shared().updateCurDarkTheme();
        setMode(2);
        dispatch::MainLoop::runFor(5);  // drain theme-change posts and style changes of earlier cases
    }
    void TearDown() override {
        fnd::UserDefaults::standard()->remove(optMacDarkMode);
        Themer::shared().isDarkSystemTrait = false;
        // Asking again after removing the mode and clearing the trait recomputes the cached dark
        // state before the next case runs.
        Themer::shared().isDarkTheme();
        dispatch::MainLoop::runFor(5);
        ManualClockTest::TearDown();
    }
    // 1 dark, 2 light, 0 the system appearance.
    static void setMode(int mode) {
        fnd::UserDefaults::standard()->set(optMacDarkMode, mode);
        // Storing the mode alone is not enough here; the DarkState case reads cachedIsDarkTheme
        // right after setMode, so this call is what makes the mode take effect.
        Themer::shared().isDarkTheme();
    }
};

TEST_F(ColorThemeTest, ThemeColoursFollowTheDarkStateWithTheDefaultAsFallback) {
    struct Case {
        int mode;
        const char* text;
        const char* bg;
        const char* menuHeader;
    };
    // Base light and base dark; neither table holds "menuHeader".
    for (const Case& c : {Case{2, "23232d", "f9f9f9", defaultHex}, Case{1, "f1f1f1", "191919", defaultHex}}) {
        SCOPED_TRACE(c.mode);
        setMode(c.mode);
        EXPECT_EQ(curTextColor(), colorWithHex(std::string(c.text)));
        EXPECT_EQ(curBg(), colorWithHex(std::string(c.bg)));
        EXPECT_EQ(themeColor("menuHeader"), colorWithHex(std::string(c.menuHeader)));
        // An unknown name gives the default hex in both modes, the same as a name the table lacks.
        EXPECT_EQ(themeColor("no such colour"), colorWithHex(std::string(defaultHex)));
    }
}

TEST_F(ColorThemeTest, MissingTableIsReportedAndGivesTheDefault) {
    // The base table is taken out so that every lookup fails. EXPECT rather than ASSERT is used
    // below, so the table is always put back at the end even when a check fails.
    auto saved = Themer::shared().themeToNameToHexes.extract("base");
    zendle_test::LogCapture log;
    EXPECT_EQ(Themer::shared().hex("text"), std::nullopt);
    EXPECT_EQ(curTextColor(), colorWithHex(std::string("f0a453")));
    EXPECT_GE(log.count("Missing theme:base"), 1u);
    Themer::shared().themeToNameToHexes.insert(std::move(saved));
}

TEST_F(ColorThemeTest, DarkStateComesFromTheSettingOrTheSystemAndAnnouncesChanges) {
    int themeChanged = 0, reload = 0;
    auto a = addNotifObserver(notifThemeChanged, [&](const fnd::Notification&) { ++themeChanged; });
    auto b = addNotifObserver(notifReloadData, [&](const fnd::Notification&) { ++reload; });
    auto& themer = Themer::shared();

    // A dark system trait with mode 2 still reads as light; only mode 0 consults the trait.
    themer.isDarkSystemTrait = true;
    EXPECT_FALSE(themer.isDarkTheme()) << "2 chooses light whatever the system";
    setMode(0);
    EXPECT_TRUE(themer.cachedIsDarkTheme) << "0 follows the system";
    EXPECT_TRUE(themer.isDarkTheme()) << "asking again changes nothing";
    // The posts are queued, so the loop must run before they are counted: one light-to-dark change
    // gives one theme-changed post and one reload post.
    dispatch::MainLoop::runFor(0.1);
    EXPECT_EQ(themeChanged, 1);
    EXPECT_EQ(reload, 1);

    themer.isDarkSystemTrait = false;
    // Moving from system-dark to mode 1 keeps the state dark, so no second post is expected.
    setMode(1);
    EXPECT_TRUE(themer.isDarkTheme());
    dispatch::MainLoop::runFor(0.1);
    EXPECT_EQ(themeChanged, 1) << "still dark: nothing to announce";
}

TEST_F(ColorThemeTest, FixedColoursReadTheStateWhenAsked) {
    // The colour is kept as a value and compared again after the switch, to show it does not
    // follow later changes.
    gfx::Color lightGray = grayBg();
    EXPECT_EQ(lightGray, veskLightestGray());
    EXPECT_EQ(milkBg(), veskMilkWhite());
    EXPECT_EQ(dividerGray(), veskLightDividerGray());
    EXPECT_EQ(darkGrayTextColor(), gfx::Color::darkGray());

    setMode(1);
    EXPECT_EQ(grayBg(), veskLightBlack());
    EXPECT_EQ(milkBg(), veskLightBlack());
    EXPECT_EQ(dividerGray(), veskDividerGray());
    EXPECT_EQ(darkGrayTextColor(), gfx::Color::lightGray());
    EXPECT_EQ(lightGray, veskLightestGray()) << "a colour taken before the change keeps its value";
}

TEST_F(ColorThemeTest, DynamicColoursFollowTheStyleEveryTimeTheyResolve) {
    // darkCalls counts calls to the dark closure: two dark resolves give 2, while unspecified
    // resolves like light and does not call it.
    int darkCalls = 0;
    gfx::Color c = dynamicColor([] { return gfx::Color::red(); },
                                [&] {
                                    ++darkCalls;
                                    return gfx::Color::blue();
                                });
    EXPECT_EQ(c.resolved(gfx::InterfaceStyle::light), gfx::Color::red());
    EXPECT_EQ(c.resolved(gfx::InterfaceStyle::unspecified), gfx::Color::red());
    EXPECT_EQ(c.resolved(gfx::InterfaceStyle::dark), gfx::Color::blue());
    EXPECT_EQ(c.resolved(gfx::InterfaceStyle::dark), gfx::Color::blue());
    EXPECT_EQ(darkCalls, 2);

    EXPECT_EQ(pureBg().resolved(gfx::InterfaceStyle::dark), gfx::Color::black());
    EXPECT_EQ(pureBg().resolved(gfx::InterfaceStyle::light), gfx::Color::white());
    EXPECT_EQ(hintBg().resolved(gfx::InterfaceStyle::light), veskLighterGray());
    EXPECT_EQ(hintBg().resolved(gfx::InterfaceStyle::dark), gfx::Color::darkGray());
    EXPECT_EQ(slightGrayTextColor().resolved(gfx::InterfaceStyle::light), veskDarkestGray());
    EXPECT_EQ(slightGrayTextColor().resolved(gfx::InterfaceStyle::dark), veskLighterGray());
}

TEST_F(ColorThemeTest, DateTimeColoursDimPastDates) {
    fnd::Date now = fnd::Date::now();
    // One second before the clock's now is enough to count as past; now itself and a minute ahead
    // keep the theme pair.
    fnd::Date past{now.secondsSince1970 - 1};
    fnd::Date future{now.secondsSince1970 + 60};
    auto themePair = std::make_pair(colorWithHex(std::string("d87d1d")), colorWithHex(std::string("d87d1d")));
    EXPECT_EQ(dateTimeColors(std::nullopt), themePair);
    EXPECT_EQ(dateTimeColors(now), themePair);
    EXPECT_EQ(dateTimeColors(future), themePair);
    auto light = colorWithHex(std::string("aaaaaa"));
    // In light mode a past date gets the same dimmed colour for both members of the pair.
    EXPECT_EQ(dateTimeColors(past), std::make_pair(light, light));

    setMode(1);
    auto dark = colorWithHex(std::string("888888"));
    // In dark mode the dimmed colour changes, and the theme pair changes to the dark table's
    // value.
    EXPECT_EQ(dateTimeColors(past), std::make_pair(dark, dark));
    auto darkTheme = colorWithHex(std::string("ecb064"));
    EXPECT_EQ(dateTimeColors(std::nullopt), std::make_pair(darkTheme, darkTheme));
}

TEST(ColorThemeSizesTest, ThumbnailSizes) {
    EXPECT_EQ(thumbSize(), (gfx::Size{60, 60}));
    EXPECT_EQ(previewSize(), (gfx::Size{180, 180}));
}

TEST(ColorThemePdfTest, OnePagePdfOfTheImageSizeWrittenOnlyWithAName) {
    auto image = gfx::Image::blank({300, 200}, 2, gfx::Color::green());
    // With no name, the function returns data but no URL.
    auto [data, noUrl] = toPDF(*image, std::nullopt);
    EXPECT_EQ(noUrl, std::nullopt);
    EXPECT_EQ(data.rfind("%PDF", 0), 0u);
    // The page box must match 300 by 200, whether or not the numbers carry a trailing ".0".
    EXPECT_TRUE(std::regex_search(data, std::regex(R"(/MediaBox\s*\[\s*0\s+0\s+300(\.0+)?\s+200(\.0+)?\s*\])")));
    // No nameless ".pdf" file may appear in Documents when no name is given.
    EXPECT_FALSE(fnd::Files::exists(fnd::Files::appendingPathComponent(fnd::Dirs::documents(), ".pdf")));

    auto [written, url] = toPDF(*image, std::string("note"));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->path(), fnd::Files::appendingPathComponent(fnd::Dirs::documents(), "note.pdf"));
    // The file written to disk holds exactly the bytes that were returned.
    EXPECT_EQ(fnd::Files::read(url->path()), written);

    // A name from outside stays one file inside Documents.
    auto [_, escaped] = toPDF(*image, std::string("../outside"));
    // Only the parent directory is checked: whatever the file is called, it must sit directly in
    // Documents.
    ASSERT_TRUE(escaped);
    EXPECT_EQ(fnd::Files::deletingLastPathComponent(escaped->path()), fnd::Dirs::documents());
}

}  // namespace
}  // namespace zendle
