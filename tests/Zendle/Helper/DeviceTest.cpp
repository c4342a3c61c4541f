/*
 * Tests the observable values behind Device, plus the helpers that read window state, the screen,
 * machine facts and the stored vendor identifier. Published and ObservableObjectPublisher announce
 * to sink callbacks, and each callback is kept alive by a token; releasing or cancelling the token
 * ends the subscription. The window tests run on a manual clock. They reset the shared application
 * and the global landscapeReady flag in both SetUp and TearDown, because both outlive a single
 * test.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Helper/Device.h"
#include "Zendle/Utils/Notif.h"
#include "platform/declarative/Published.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Identifiers.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

// ---- Observable values ----

TEST(PublishedTest, AnnouncesBeforeTheValueChanges) {
    decl::ObservableObjectPublisher willChange;
    decl::Published<int> value(1, &willChange);
    std::vector<std::string> seen;
    auto onObject = willChange.sink([&] { seen.push_back("object sees " + std::to_string(value.value())); });
    auto onValue = value.sink([&](const int& next) {
        seen.push_back("value " + std::to_string(value.value()) + "->" + std::to_string(next));
    });

    // The object publisher fires first and the value publisher second, and both run before the
    // value is stored. So each callback still reads the old value, while the value callback gets
    // the new one as its argument.
    value.set(2);
    value.set(2);  // an equal write announces too
    EXPECT_EQ(value.value(), 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"object sees 1", "value 1->2", "object sees 2", "value 2->2"}));
}

TEST(PublishedTest, SubscriptionEndsWhenItsTokenIsReleasedOrCancelled) {
    decl::Published<std::string> value("a");
    int first = 0, second = 0;
    auto a = value.sink([&](const std::string&) { ++first; });
    auto b = value.sink([&](const std::string&) { ++second; });
    value.set("b");
    EXPECT_EQ(value.subscriberCount(), 2u);

    // reset drops the token and cancel ends it while it is kept. Either way delivery stops, so
    // each counter stays at the single call from set("b").
    a.reset();
    b->cancel();
    b->cancel();  // harmless again
    value.set("c");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(value.subscriberCount(), 0u);

    // A token that outlives its publisher ends harmlessly.
    decl::AnyCancellable orphan;
    {
        decl::ObservableObjectPublisher gone;
        orphan = gone.sink([] {});
    }
    // The token's publisher is already destroyed, so releasing it must not reach back into it.
    orphan.reset();
}

// Cancelling a later subscriber from inside an earlier callback takes effect during the same send:
// the later one isn't called, and only the first remains subscribed.
TEST(PublishedTest, SubscriberCancelledDuringAnAnnouncementIsNotCalled) {
    decl::ObservableObjectPublisher willChange;
    decl::AnyCancellable later;
    int laterCalls = 0;
    auto first = willChange.sink([&] { later.reset(); });
    later = willChange.sink([&] { ++laterCalls; });
    willChange.send();
    EXPECT_EQ(laterCalls, 0);
    EXPECT_EQ(willChange.subscriberCount(), 1u);
}

// Each notice comes before the write, so seenBefore records the previous flag (false, then true).
// After the token is reset, further writes go unseen.
TEST(DeviceOrientationTest, FlagStartsFalseAndAnnouncesEachWriteBeforeStoring) {
    Device device;
    EXPECT_FALSE(device.isLandscape());
    std::vector<bool> seenBefore;
    auto token = device.objectWillChange().sink([&] { seenBefore.push_back(device.isLandscape()); });

    device.setIsLandscape(true);
    EXPECT_TRUE(device.isLandscape());
    device.setIsLandscape(false);
    EXPECT_FALSE(device.isLandscape());
    EXPECT_EQ(seenBefore, (std::vector<bool>{false, true}));

    token.reset();
    device.setIsLandscape(true);
    EXPECT_EQ(seenBefore.size(), 2u);
}

// ---- Windows and landscape ----

class DeviceWindowTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        ui::Application::resetSharedForTesting();
        landscapeReady = false;
    }
    void TearDown() override {
        landscapeReady = false;
        ui::Application::resetSharedForTesting();
        ManualClockTest::TearDown();
    }
    // A foreground-active scene whose key window has the given size.
    std::shared_ptr<ui::Window> showKeyWindow(double width, double height) {
        // Connecting a scene, making the window key and visible, and then marking the scene
        // foreground-active gives the state curKeyWindow looks for.
        auto app = ui::Application::shared();
        scene = app->connectScene();
        auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, width, height});
        window->setWindowScene(scene);
        window->makeKeyAndVisible();
        app->setSceneActivationState(scene, ui::SceneActivationState::foregroundActive);
        return window;
    }
    std::shared_ptr<ui::WindowScene> scene;
};

// With no key window, both answers follow landscapeReady. With a key window, isWindowWide checks
// only that the window is strictly wider than tall, while isLandscape also needs the flag.
TEST_F(DeviceWindowTest, LandscapeFollowsTheKeyWindowOnlyAfterTheFirstLayout) {
    // No key window yet.
    EXPECT_FALSE(isLandscape());
    EXPECT_FALSE(isWindowWide());
    landscapeReady = true;
    EXPECT_TRUE(isLandscape()) << "no key window counts as landscape once ready";
    EXPECT_TRUE(isWindowWide());
    landscapeReady = false;

    auto window = showKeyWindow(1000, 600);
    EXPECT_FALSE(isLandscape()) << "before any layout a wide window is not landscape";
    EXPECT_TRUE(isWindowWide());
    landscapeReady = true;
    EXPECT_TRUE(isLandscape());

    window->setFrame({0, 0, 600, 600});  // square: not strictly wider
    EXPECT_FALSE(isLandscape());
    EXPECT_FALSE(isWindowWide());
    // A portrait window is never landscape, even with the flag set.
    window->setFrame({0, 0, 600, 900});
    EXPECT_FALSE(isLandscape());
}

// Sending the scene to the background hides its key window from curKeyWindow, and the root
// controller with it.
TEST_F(DeviceWindowTest, KeyWindowRootCoNeedsAForegroundActiveScene) {
    auto window = showKeyWindow(800, 600);
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    EXPECT_EQ(curKeyWindow(), window);
    EXPECT_EQ(keyWindowRootCo(), root);

    ui::Application::shared()->setSceneActivationState(scene, ui::SceneActivationState::background);
    EXPECT_EQ(curKeyWindow(), nullptr);
    EXPECT_EQ(keyWindowRootCo(), nullptr);
}

// Ten posts 0.1 s apart keep restarting the delay, so nothing arrives during the loop and a single
// notification follows the last call.
TEST_F(DeviceWindowTest, BurstOfResizesPostsOneNotificationHalfASecondAfterTheLast) {
    std::vector<double> postedAt;
    auto token = addNotifObserver(notifWindowSizeChanged, [&](const fnd::Notification&) {
        postedAt.push_back(dispatch::Clock::now());
    });
    double start = dispatch::Clock::now();
    for (int i = 0; i < 10; ++i) {
        postWindowSizeChanged();
        dispatch::MainLoop::runFor(0.1);
    }
    EXPECT_TRUE(postedAt.empty());
    // One more second of clock easily covers the 0.52 s the last post still needs.
    dispatch::MainLoop::runFor(1);
    ASSERT_EQ(postedAt.size(), 1u);
    // The last call came at start + 0.9: delivery 0.5 s later, the post 0.02 s after that.
    EXPECT_NEAR(postedAt[0] - start, 0.9 + 0.5 + 0.02, 1e-6);
}

// The answer depends on the real main screen, so the first check compares against its width
// instead of assuming a size. A window at full screen width is never narrower, and macWindowFrame
// gives no frame for it.
TEST(DeviceScreenTest, WindowNarrowerThanTheScreen) {
    ui::Window window(gfx::Rect{0, 0, 640, 480});
    auto screenWidth = ui::Screen::main()->bounds().width();
    EXPECT_EQ(isNarrowerThanScreen(window), 640 != screenWidth);
    window.setFrame({0, 0, screenWidth, 480});
    EXPECT_FALSE(isNarrowerThanScreen(window));
    EXPECT_EQ(macWindowFrame(window), std::nullopt);
}

// ---- Resources and identity ----

TEST(DeviceFactsTest, MachineMemoryAndDiskAreReadable) {
    // These are real machine values, so only their presence and sign are checked. hasFreeDiskSpace
    // must agree with comparing the capacity against minFreeDiskSpace, and iCloud is reported as
    // unavailable.
    EXPECT_FALSE(modelId().empty());
    auto rss = residentMemoryBytes();
    ASSERT_TRUE(rss.has_value());
    EXPECT_GT(*rss, 0u);
    auto capacity = homeVolumeAvailableCapacity();
    ASSERT_TRUE(capacity.has_value());
    EXPECT_GT(*capacity, 0u);
    EXPECT_EQ(hasFreeDiskSpace(), *capacity >= minFreeDiskSpace);
    EXPECT_FALSE(isiCloudAvailable());
}

TEST(DeviceFactsTest, FreeSpaceAndMemoryThresholds) {
    // The free-space threshold is 10 MiB inclusive: exactly that many bytes passes, and one byte
    // less fails.
    EXPECT_TRUE(isEnoughFreeSpace(10485760));
    EXPECT_FALSE(isEnoughFreeSpace(10485759));

    zendle_test::LogCapture log;
    reportMemory(200ull << 20 | 0xFFFFF);  // 200 MiB and a fraction: the debug line only
    EXPECT_EQ(log.count("Memory used"), 0u);
    // A line is logged only once the whole-MiB count passes 200, and the message carries that
    // count.
    reportMemory(201ull << 20);
    EXPECT_EQ(log.count("Memory used in MBs > 200: 201"), 1u);
}

TEST(DeviceFactsTest, VendorIdIsStableAndPersisted) {
    auto defaults = fnd::UserDefaults::standard();
    defaults->remove(vendorIdKey);
    // The first call creates a UUID and stores it under vendorIdKey, and later calls return the
    // stored value.
    std::string id = vendorId();
    EXPECT_TRUE(fnd::UUID::parse(id).has_value()) << id;
    EXPECT_EQ(vendorId(), id);
    EXPECT_EQ(defaults->string(vendorIdKey), id);

    // A damaged stored value is replaced by a fresh identifier.
    defaults->set(vendorIdKey, "not a uuid");
    std::string fresh = vendorId();
    EXPECT_TRUE(fnd::UUID::parse(fresh).has_value());
    EXPECT_NE(fresh, id);
    EXPECT_EQ(defaults->string(vendorIdKey), fresh);
    // Removed so other tests start without a stored identifier.
    defaults->remove(vendorIdKey);
}

}  // namespace
}  // namespace zendle
