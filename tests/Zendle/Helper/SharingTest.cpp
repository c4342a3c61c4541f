/*
 * Tests the share helper that builds an activity sheet from text, images, URLs and raw data and
 * presents it from a given controller. Every outcome is reported through a message callback, which
 * the fixture collects in order, so tests can check both the refusals and the closing messages.
 * The sheet's items, excluded destinations and, on the pad idiom, its popover anchor are checked
 * directly. A last test shows that a controller already presented is dismissed before the sheet
 * appears. All waiting runs on the manual clock.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Helper/Sharing.h"
#include "Zendle/Utils/Loc.h"
#include "Zendle/Utils/Notif.h"
#include "Zendle/Utils/NotifNames.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

// A presenter shown in an 800 x 600 window, on the manual clock.
class SharingTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // The root view fills the 800 x 600 window, which fixes the popover anchor checked later.
        window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 800, 600});
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
        // Runs pending main-loop work so the window is shown before a test presents anything.
        dispatch::MainLoop::runFor(0);
    }
    void TearDown() override {
        window.reset();
        ManualClockTest::TearDown();
    }
    void shareNow(std::optional<std::u16string> text, std::optional<std::vector<gfx::ImagePtr>> images = std::nullopt,
                  std::optional<std::vector<fnd::URL>> urls = std::nullopt,
                  std::optional<std::vector<std::vector<std::uint8_t>>> datas = std::nullopt,
                  bool withPresenter = true) {
        // The presenter is passed as null when withPresenter is false, which is how the
        // missing-presenter case is reached.
        share(text, images, urls, datas, withPresenter ? presenter : nullptr,
              [this](const std::u16string& m) { messages.push_back(m); });
        dispatch::MainLoop::runFor(1);  // let an animated presentation finish
    }
    std::shared_ptr<ui::ActivityViewController> sheet() const {
        // Null when nothing is presented or when the presented controller is not a share sheet.
        return std::dynamic_pointer_cast<ui::ActivityViewController>(presenter->presentedViewController());
    }

    std::shared_ptr<ui::ViewController> presenter = std::make_shared<ui::ViewController>();
    std::shared_ptr<ui::Window> window;
    std::vector<std::u16string> messages;
};

TEST_F(SharingTest, NothingToShareOrNoPresenterShowsNoSheet) {
    // An empty text alone counts as nothing to share, as do empty image and URL lists. A missing
    // presenter gives Oops instead, even when there is text.
    shareNow(u"");
    shareNow(std::nullopt, std::vector<gfx::ImagePtr>{}, std::vector<fnd::URL>{});
    shareNow(u"text", std::nullopt, std::nullopt, std::nullopt, /*withPresenter=*/false);
    EXPECT_EQ(messages, (std::vector<std::u16string>{loc("nothingToShare"), loc("nothingToShare"), loc("Oops")}));
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(SharingTest, SheetHoldsTheItemsInOrderWithoutTheExcludedDestinations) {
    auto image = gfx::Image::blank({4, 3}, 1, gfx::Color::red());
    auto url = fnd::URL::parse("https://example.com/a");
    ASSERT_TRUE(url);
    shareNow(u"", std::vector<gfx::ImagePtr>{image}, std::vector<fnd::URL>{*url},
             std::vector<std::vector<std::uint8_t>>{{1, 2, 3}});
    auto s = sheet();
    ASSERT_TRUE(s);
    EXPECT_TRUE(messages.empty());

    const auto& items = s->activityItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], ui::ActivityItem::makeText(u"")) << "an empty text still goes first";
    EXPECT_EQ(items[1].kind, ui::ActivityItem::Kind::imageData);
    // The image goes into the sheet encoded; decoding the bytes must give back its 4 x 3 size.
    auto decoded = gfx::Image::fromData(std::string(items[1].data.begin(), items[1].data.end()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), (gfx::Size{4, 3}));
    EXPECT_EQ(items[2], ui::ActivityItem::makeURL("https://example.com/a"));
    EXPECT_EQ(items[3].data, (std::vector<std::uint8_t>{1, 2, 3}));

    EXPECT_EQ(s->excludedActivityTypes,
              (std::vector<std::string>{ui::ActivityType::postToWeibo, "com.tencent.xin.sharetimeline",
                                        "tovrin.zendle.ZendleShare"}));
    // An excluded type must also be missing from what the sheet offers.
    auto offered = s->availableActivityTypes();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), std::string(ui::ActivityType::postToWeibo)), 0);

    // On the pad idiom the popover hangs near the presenter's lower right corner.
    auto popover = s->popoverPresentationController();
    if (ui::Screen::main()->traitCollection().userInterfaceIdiom == ui::UserInterfaceIdiom::pad) {
        ASSERT_TRUE(popover);
        EXPECT_EQ(popover->sourceView.lock(), presenter->view());
        // The anchor sits 80 points in from the right and bottom edges: 800 - 80 = 720 and 600 -
        // 80 = 520, with a 10 x 10 rect.
        EXPECT_EQ(popover->sourceRect, (gfx::Rect{720, 520, 10, 10}));
    }
}

TEST_F(SharingTest, ClosingTheSheetGivesTheMessageOfItsOutcome) {
    struct Case {
        std::optional<std::string> activity;
        bool completed;
        std::u16string message;
        int readSharedPosts;
    };
    // The callback runs once per close, with an empty message when the outcome has nothing to
    // report. Only a completed save to the camera roll has text, and only a completed share to the
    // app's own extension posts notifReadSharedData.
    const std::vector<Case> cases = {
        {ui::ActivityType::saveToCameraRoll, true, loc("PhotoSaved"), 0},
        {ui::ActivityType::saveToCameraRoll, false, u"", 0},
        {std::nullopt, false, u"", 0},
        {ui::ActivityType::mail, true, u"", 0},
        {"tovrin.zendle.ZendleShare", true, u"", 1},
        {"tovrin.zendle.ZendleShare", false, u"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.activity.value_or("cancel") + (c.completed ? " completed" : " not completed"));
        int posts = 0;
        auto token = addNotifObserver(notifReadSharedData, [&](const fnd::Notification&) { ++posts; });
        messages.clear();
        shareNow(u"hello");
        auto s = sheet();
        ASSERT_TRUE(s);
        s->complete(c.activity, c.completed);
        // Lets the dismissal finish so the presenter is free for the next case.
        dispatch::MainLoop::runFor(1);
        EXPECT_EQ(messages, (std::vector<std::u16string>{c.message}));
        EXPECT_EQ(posts, c.readSharedPosts);
        EXPECT_EQ(presenter->presentedViewController(), nullptr);
    }
}

TEST_F(SharingTest, ControllerAlreadyShownIsDismissedBeforeTheSheet) {
    auto other = std::make_shared<ui::ViewController>();
    // Presented without animation, so one main-loop turn is enough to settle it.
    presenter->present(other, false);
    dispatch::MainLoop::runFor(0);
    ASSERT_EQ(presenter->presentedViewController(), other);

    shareNow(u"hello");
    EXPECT_TRUE(sheet());
    // The earlier controller has lost its presenter, so it was dismissed rather than left under
    // the sheet.
    EXPECT_EQ(other->presentingViewController(), nullptr);
}

}  // namespace
}  // namespace zendle
