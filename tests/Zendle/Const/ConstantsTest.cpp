/*
 * Checks the app's link prefixes and route parsing, the identity read from a bundle's Info.json,
 * the stored intro-version flag, the device identifier, the stored-image size limit and a few
 * display constants. A link first goes through pathFromAppUrl, which strips one of the zendleHosts
 * prefixes. The remaining path then goes to routeAction, which maps it to a notification to post,
 * an item id or the privacy page. The identity cases build small bundles under the test home or
 * read the running build's own metadata, and the intro-version case clears its defaults key before
 * and after.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Const/Constants.h"
#include "Zendle/Const/Routes.h"
#include "Zendle/Helper/Device.h"
#include "Zendle/Utils/NotifNames.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Identifiers.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

// ---- Routes ----

TEST(RoutesTest, WebPrefixesAreSecureLinksOfTheTwoHosts) {
    const std::string web = zendleWebHost(), maker = zendleMakerHost();
    EXPECT_EQ(zendleLinkBase(), "https://" + web + "/");
    // The prefixes are compared as an ordered list: the custom scheme first, then the web host and
    // its www form, then the maker host and its www form.
    EXPECT_EQ(zendleHosts(), (std::vector<std::string>{"zendle://", "https://" + web + "/", "https://www." + web + "/",
                                                       "https://" + maker + "/", "https://www." + maker + "/"}));
    // zendleUrlNow is a URL object, so its absolute string is compared with the link base plus the
    // route name.
    EXPECT_EQ(zendleUrlNow().absoluteString(), zendleLinkBase() + "now");
    // The privacy link lives on the maker host rather than the web host and ends in a fragment
    // route, so only its two ends are pinned.
    EXPECT_TRUE(zendlePrivacyURL().starts_with("https://" + maker + "/"));
    EXPECT_TRUE(zendlePrivacyURL().ends_with("#/zendle/privacy_policy"));
}

TEST(RoutesTest, EveryPrefixYieldsTheRoute) {
    for (const auto& prefix : zendleHosts()) {
        SCOPED_TRACE(prefix);
        // Every prefix must give the same path, including a route with a slash and an id segment,
        // so no prefix strips more or less than its own text.
        EXPECT_EQ(pathFromAppUrl(prefix + "today"), "today");
        EXPECT_EQ(pathFromAppUrl(prefix + "about-id/A1"), "about-id/A1");
        EXPECT_EQ(pathFromAppUrl(prefix), std::nullopt);  // nothing after the prefix
    }
    // pathFromAppUrl also accepts a URL object, not only a string.
    EXPECT_EQ(pathFromAppUrl(zendleUrlNow()), "now");
}

TEST(RoutesTest, ForeignOrAlteredLinksHaveNoRoute) {
    const std::string web = zendleWebHost();
    const std::vector<std::string> urls{"https://example.org/today", "ZENDLE://today", "zendle:/today",
                                        "http://" + web + "/today",  "https://" + web + "today",
                                        "https://sub." + web + "/today", "", "today"};
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        EXPECT_EQ(pathFromAppUrl(url), std::nullopt);
    }
}

TEST(RoutesTest, FixedRoutesPostTheirNotification) {
    // Each fixed route maps to exactly one notification name and carries no id.
    const std::vector<std::pair<std::string, std::string>> table{
        {"add/note", notifShortcutNewIdea},        {"add/photo", notifShortcutNewPhoto},
        {"add/todo", notifShortcutAddTodo},        {"add/calEvent", notifShortcutAddCalEvent},
        {"search", notifShortcutSearch},           {"now", notifShortcutNow},
        {"today", notifShortcutToday},             {"todos", notifShortcutTodoList},
        {"theme/night", notifShortcutDarkMode},    {"theme/day", notifShortcutDayMode},
    };
    // Both the custom scheme and the web link base are tried, so the route table does not depend
    // on which prefix a link used.
    for (const std::string& scheme : {std::string("zendle://"), zendleLinkBase()}) {
        for (const auto& [route, notif] : table) {
            SCOPED_TRACE(scheme + route);
            auto path = pathFromAppUrl(scheme + route);
            ASSERT_TRUE(path);
            auto action = routeAction(*path);
            ASSERT_TRUE(action);
            EXPECT_EQ(action->kind, RouteAction::Kind::postNotif);
            EXPECT_EQ(action->notifName, notif);
            EXPECT_EQ(action->id, std::nullopt);
        }
    }
    // Privacy is the one fixed route that opens the privacy page instead of posting; the
    // dereference relies on the link base being accepted, which the earlier cases check.
    auto privacy = routeAction(*pathFromAppUrl(zendleLinkBase() + "privacy"));
    ASSERT_TRUE(privacy);
    EXPECT_EQ(privacy->kind, RouteAction::Kind::openPrivacy);
}

TEST(RoutesTest, IdRoutesCarryTheItemId) {
    struct Case {
        std::string url;
        std::string notif;
        std::string id;
    };
    // The slash after id or about-id is optional, and whatever follows it is the id; the about-id
    // form works from either host.
    const std::vector<Case> cases{
        {"zendle://id/3F2A-77", notifShortcutToId, "3F2A-77"},
        {"zendle://id3F2A-77", notifShortcutToId, "3F2A-77"},
        {zendleLinkBase() + "about-id/9C1", notifShortcutToAboutId, "9C1"},
        {"https://www." + zendleMakerHost() + "/about-id9C1", notifShortcutToAboutId, "9C1"},
        // An id that itself begins with "id" is kept whole.
        {"zendle://id/idea-1", notifShortcutToId, "idea-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // value_or gives an empty path when parsing fails, and routeAction rejects that, so the
        // ASSERT below also catches a link that did not parse.
        auto action = routeAction(pathFromAppUrl(c.url).value_or(""));
        ASSERT_TRUE(action);
        EXPECT_EQ(action->notifName, c.notif);
        EXPECT_EQ(action->id, c.id);
    }
}

TEST(RoutesTest, UnknownRoutesAskForNothing) {
    for (const char* route : {"", "add", "add/", "add/note/extra", "Today", "theme", "theme/dusk", "privacy/x",
                              "id", "id/", "about-id", "about-id/", "about", "todo"}) {
        SCOPED_TRACE(route);
        EXPECT_EQ(routeAction(route), std::nullopt);
    }
}

// ---- Identity and versions ----

class AppIdentityTest : public ::testing::Test {
protected:
    // Creates a directory named after the case under the test home, writes the given text as its
    // Info.json when there is one, and opens it as a bundle; with no text the bundle has no
    // Info.json at all. Distinct names keep the cases from sharing a file.
    std::shared_ptr<fnd::Bundle> bundleWith(const std::string& name, const std::optional<std::string>& infoJson) {
        auto dir = std::filesystem::path(zendle_test::testHome()) / ("bundle-" + name);
        std::filesystem::create_directories(dir);
        if (infoJson) std::ofstream(dir / "Info.json") << *infoJson;
        return fnd::Bundle::atPath(dir.string());
    }
};

TEST_F(AppIdentityTest, AppIdJoinsNameVersionAndBuild) {
    auto bundle = bundleWith("full", R"({"CFBundleName": "Zendle", "CFBundleShortVersionString": "3.1", "CFBundleVersion": "42"})");
    ASSERT_TRUE(bundle);
    auto identity = appIdentity(*bundle);
    EXPECT_EQ(identity.appName, "Zendle");
    EXPECT_EQ(identity.version, "3.1");
    EXPECT_EQ(identity.build, "42");
    // appId joins the three fields with hyphens, here giving Zendle-3.1-42.
    EXPECT_EQ(identity.appId(), "Zendle-3.1-42");
}

TEST_F(AppIdentityTest, MissingOrNonTextEntriesGetStandIns) {
    // The version is a JSON number rather than a string, so it counts as missing, and the name is
    // absent; only the build text survives, giving NA_appName-NA_curVersion-7.
    auto partial = bundleWith("partial", R"({"CFBundleShortVersionString": 3.1, "CFBundleVersion": "7"})");
    ASSERT_TRUE(partial);
    EXPECT_EQ(appIdentity(*partial).appId(), "NA_appName-NA_curVersion-7");

    auto bare = bundleWith("bare", std::nullopt);
    ASSERT_TRUE(bare);
    EXPECT_EQ(appIdentity(*bare).appId(), "NA_appName-NA_curVersion-NA_curBuild");
}

TEST(VersionTest, CurrentIdentityComesFromTheBuildMetadata) {
    auto main = fnd::Bundle::main();
    // Without this entry the comparisons below would compare empty values and prove nothing, which
    // is what the message says.
    ASSERT_TRUE(main->infoValue("CFBundleShortVersionString")) << "the build's Info.json is missing";
    EXPECT_EQ(curAppName(), main->infoValue("CFBundleName"));
    EXPECT_EQ(curVersion(), main->infoValue("CFBundleShortVersionString"));
    EXPECT_EQ(curBuild(), main->infoValue("CFBundleVersion"));
    EXPECT_EQ(curAppId(), curAppName() + "-" + curVersion() + "-" + curBuild());
    // The per-version key joins a fixed text, the version and the build with no separator and then
    // adds the suffix; an empty suffix leaves only the first three parts.
    EXPECT_EQ(curVersionKey("Intro"), "versionFirstStart" + curVersion() + curBuild() + "Intro");
    EXPECT_EQ(curVersionKey(""), "versionFirstStart" + curVersion() + curBuild());
}

TEST(VersionTest, IntroVersionComparesTheWholeNumberStored) {
    auto defaults = fnd::UserDefaults::standard();
    // Setting nullptr removes the key. With nothing stored the check for 1 fails but the check for
    // 0 passes, so an absent value counts as zero and the check is at-least.
    defaults->set("flagVersionIntro", nullptr);
    EXPECT_FALSE(hasSeenIntroVer(1));
    EXPECT_TRUE(hasSeenIntroVer(0));

    // A stored 2.9 is cut to 2: version 2 counts as seen, version 3 does not.
    defaults->set("flagVersionIntro", 2.9);
    EXPECT_TRUE(hasSeenIntroVer(2));
    EXPECT_FALSE(hasSeenIntroVer(3));

    defaults->set("flagVersionIntro", nullptr);
    setSeenIntroVer(2);
    // setSeenIntroVer stores the version as a floating-point number.
    EXPECT_EQ(defaults->object("flagVersionIntro"), fnd::Value(2.0));
    EXPECT_TRUE(hasSeenIntroVer(1));
    EXPECT_TRUE(hasSeenIntroVer(2));
    EXPECT_FALSE(hasSeenIntroVer(3));
    // Removed again so later cases in the process start without the flag.
    defaults->set("flagVersionIntro", nullptr);
}

// ---- Device ----

TEST(DeviceIdTest, StableUpperCaseUuid) {
    // The id must parse as a UUID whose canonical string equals it exactly, and a second call must
    // return the same id.
    auto first = deviceId();
    ASSERT_TRUE(first);
    auto parsed = fnd::UUID::parse(*first);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->uuidString(), *first);
    EXPECT_EQ(deviceId(), first);

    // An identifier kept in lower case is handed out upper-cased, and stays the same.
    fnd::UserDefaults::standard()->set(vendorIdKey, "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    // The stored lower-case value under vendorIdKey is returned upper-cased.
    EXPECT_EQ(deviceId(), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    EXPECT_EQ(deviceId(), deviceId());
}

// ---- Stored image size ----

TEST(LimitedImageSizeTest, ShorterSideIsCutToTheLimit) {
    struct Case {
        CGFloat w, h, scale;
        gfx::Size expected;
    };
    // The shorter side is cut to 1200 divided by the scale, and the longer side shrinks by the
    // same ratio; a shorter side at or under the limit leaves the size as it is. For 900x700 at
    // scale 3 the limit is 400, so the width is 900 * 400 / 700 = 514.2857…. For 3000x2000 treated
    // as scale 1 the ratio is 0.6, giving 1800x1200.
    const std::vector<Case> cases{
        {1000, 800, 2, {750, 600}},     // landscape: height cut to 1200 / 2
        {800, 1000, 2, {600, 750}},     // portrait: width cut
        {500, 3000, 1, {500, 3000}},    // width under the limit: unchanged
        {1200, 5000, 1, {1200, 5000}},  // a side equal to the limit: unchanged
        {2400, 2400, 1, {1200, 1200}},  // square
        {3000, 2000, 0, {1800, 1200}},  // scale 0 counts as 1
        {3000, 2000, -3, {1800, 1200}}, // so does a negative scale
        {900, 700, 3, {514.2857142857143, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "@" + std::to_string(c.scale));
        auto size = limitedImageSize(c.w, c.h, c.scale);
        // EXPECT_NEAR allows for the floating-point division in the non-integer case.
        EXPECT_NEAR(size.width, c.expected.width, 1e-9);
        EXPECT_NEAR(size.height, c.expected.height, 1e-9);
    }
}

// Pins the far point at 9999, 9999 and both tag fonts: the display tag font is the light system
// font at 12 points, and the tag font is a named Helvetica Neue face at 14.
TEST(ConstantsTest, FarPointAndFonts) {
    EXPECT_EQ(farPoint, (gfx::Point{9999, 9999}));
    EXPECT_TRUE(displayTagFont().isSystemFont());
    EXPECT_EQ(displayTagFont().pointSize(), 12);
    EXPECT_EQ(displayTagFont().weight(), gfx::FontWeight::light);
    EXPECT_EQ(tagFont().fontName(), "HelveticaNeue-Light");
    EXPECT_EQ(tagFont().pointSize(), 14);
}

}  // namespace
}  // namespace zendle
