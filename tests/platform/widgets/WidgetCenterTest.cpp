/*
 * Checks that reloadTimelines writes one stamp file per kind, holding the manual clock's time, in
 * the app group's WidgetTimelines folder, and that lastReloadStamp reads it back. Every request is
 * also recorded in memory, even when no file can be written. The shared WidgetCenter lasts for the
 * whole program, so the fixture clears its recorded requests and sets the group again before each
 * test.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Files.h"
#include "platform/widgets/WidgetCenter.h"
#include "tests/support/TestSupport.h"

using widgets::WidgetCenter;
using zendle_test::ManualClockTest;

namespace {

constexpr const char* kGroup = "group.test.widgets";

class WidgetCenterTest : public ManualClockTest {
protected:
    // The base SetUp installs the manual clock at kDefaultStart. Without clearing the recorded
    // requests, the counts below (3, 4, 100) would include requests made by earlier tests.
    void SetUp() override {
        ManualClockTest::SetUp();
        center().clearReloadRequestsForTesting();
        center().setAppGroupIdentifier(kGroup);
    }
    static WidgetCenter& center() { return WidgetCenter::shared(); }
    static std::string stampFolder() { return fnd::Dirs::appGroup(kGroup) + "/WidgetTimelines"; }
};

}  // namespace

TEST_F(WidgetCenterTest, ReloadStampsTheKindsFileInTheGroupFolder) {
    EXPECT_FALSE(center().lastReloadStamp("events").has_value());

    center().reloadTimelines("events");
    const std::string path = stampFolder() + "/events.reload";
    EXPECT_EQ(center().stampFilePath("events"), path);
    ASSERT_TRUE(fnd::Files::exists(path));
    ASSERT_TRUE(center().lastReloadStamp("events").has_value());
    // The clock has not moved yet, so the stamp is exactly kDefaultStart.
    EXPECT_DOUBLE_EQ(center().lastReloadStamp("events")->secondsSince1970, kDefaultStart);

    // A later request replaces the stamp; other kinds keep theirs (or have none).
    center().reloadTimelines("todos");
    dispatch::Clock::advance(90.25);
    center().reloadTimelines("events");
    EXPECT_DOUBLE_EQ(center().lastReloadStamp("events")->secondsSince1970, kDefaultStart + 90.25);
    EXPECT_DOUBLE_EQ(center().lastReloadStamp("todos")->secondsSince1970, kDefaultStart);
    EXPECT_FALSE(center().lastReloadStamp("combined").has_value());

    // Written by rename: no temporary files stay beside the stamps.
    EXPECT_EQ(fnd::Files::list(stampFolder()), (std::vector<std::string>{"events.reload", "todos.reload"}));

    // Kinds are kept in call order, with repeats, unlike the single stamp file per kind.
    EXPECT_EQ(center().reloadedKinds(), (std::vector<std::string>{"events", "todos", "events"}));
    const auto requests = center().reloadRequests();
    ASSERT_EQ(requests.size(), 3u);
    // Index 2 is the second "events" request, made after the clock advanced.
    EXPECT_DOUBLE_EQ(requests[2].date.secondsSince1970, kDefaultStart + 90.25);
}

// A stamp is plain decimal seconds text; content that does not parse as a number gives no stamp
// rather than an error.
TEST_F(WidgetCenterTest, ReadsAStampAnotherProgramWrote) {
    ASSERT_TRUE(fnd::Files::createDirectory(stampFolder()));
    ASSERT_TRUE(fnd::Files::write(stampFolder() + "/other.reload", "1797412600.500000\n"));
    ASSERT_TRUE(center().lastReloadStamp("other").has_value());
    EXPECT_DOUBLE_EQ(center().lastReloadStamp("other")->secondsSince1970, 1797412600.5);

    ASSERT_TRUE(fnd::Files::write(stampFolder() + "/garbled.reload", "soon"));
    EXPECT_FALSE(center().lastReloadStamp("garbled").has_value());
}

TEST_F(WidgetCenterTest, KindsBecomeOnePathComponent) {
    // Each slash becomes an underscore, so "a/../b" turns into the single name "a_.._b".
    EXPECT_EQ(center().stampFilePath("a/../b"), stampFolder() + "/a_.._b.reload");
    // These names cannot be one safe path component, so they get an empty path and no file, though
    // each request is still recorded.
    for (const char* bad : {"", ".", ".."}) {
        EXPECT_EQ(center().stampFilePath(bad), "") << bad;
        center().reloadTimelines(bad);  // recorded, but no file anywhere
        EXPECT_FALSE(center().lastReloadStamp(bad).has_value());
    }
    center().reloadTimelines("../escape");
    EXPECT_TRUE(fnd::Files::exists(stampFolder() + "/.._escape.reload"));
    EXPECT_FALSE(fnd::Files::exists(fnd::Dirs::appGroup(kGroup) + "/escape.reload"));
    // Three rejected kinds plus "../escape" make four requests.
    EXPECT_EQ(center().reloadRequests().size(), 4u);
}

TEST_F(WidgetCenterTest, WithoutAGroupRequestsAreOnlyRecorded) {
    // An empty group identifier means there is no folder to write to.
    center().setAppGroupIdentifier("");
    center().reloadTimelines("lonely");
    EXPECT_EQ(center().stampFilePath("lonely"), "");
    EXPECT_FALSE(center().lastReloadStamp("lonely").has_value());
    EXPECT_EQ(center().reloadedKinds(), (std::vector<std::string>{"lonely"}));
    EXPECT_FALSE(fnd::Files::exists(stampFolder() + "/lonely.reload"));
}

// Four threads making 25 requests each must yield 100 recorded requests and a stamp for every
// kind.
TEST_F(WidgetCenterTest, RequestsFromSeveralThreadsAreAllRecorded) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 25; ++i) WidgetCenter::shared().reloadTimelines("kind" + std::to_string(t));
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(center().reloadRequests().size(), 100u);
    for (int t = 0; t < 4; ++t) EXPECT_TRUE(center().lastReloadStamp("kind" + std::to_string(t)).has_value());
}
