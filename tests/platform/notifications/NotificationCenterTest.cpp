/*
 * Checks the shared notification center: requests are kept in order and keyed by identifier,
 * removal by identifier or all at once, and answers for authorization, adds and listings that
 * arrive on the center's own thread. Results reach the test only after drain() runs the queued
 * work. The fixture resets the shared center before and after each test, so pending requests and
 * recorded authorization options never carry from one test to the next.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/notifications/NotificationCenter.h"

using notif::NotificationCenter;
using notif::NotificationRequest;

namespace {

// Builds a non-repeating time-interval request in the "reminder" category; the interval defaults
// to 600 seconds, so a later add can be told apart by passing 60.
NotificationRequest request(const std::string& id, const std::u16string& title, double interval = 600) {
    NotificationRequest r;
    r.identifier = id;
    r.content.title = title;
    r.content.categoryIdentifier = "reminder";
    r.trigger = notif::TimeIntervalTrigger{interval, false};
    return r;
}

// Identifiers of the pending requests in the order the center keeps them.
std::vector<std::string> pendingIds() {
    std::vector<std::string> ids;
    for (const auto& r : NotificationCenter::current().pendingRequests()) ids.push_back(r.identifier);
    return ids;
}

class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override { NotificationCenter::current().resetForTesting(); }
    void TearDown() override { NotificationCenter::current().resetForTesting(); }
};

}  // namespace

TEST_F(NotificationCenterTest, AddingWithAnIdReplacesThePendingRequest) {
    auto& center = NotificationCenter::current();
    center.add(request("a", u"first"));
    center.add(request("b", u"second"));
    center.add(request("a", u"again", 60));
    // Re-adding "a" drops the old entry and appends the new one, giving b then a rather than a
    // then b.
    EXPECT_EQ(pendingIds(), (std::vector<std::string>{"b", "a"}));
    const auto pending = center.pendingRequests();
    EXPECT_EQ(pending[1].content.title, u"again");
    EXPECT_EQ(std::get<notif::TimeIntervalTrigger>(*pending[1].trigger).timeInterval, 60);

    center.add(request("c", u"third"));
    // The unknown identifier "zz" is ignored; only "a" goes.
    center.removePendingNotificationRequests({"a", "zz"});
    EXPECT_EQ(pendingIds(), (std::vector<std::string>{"b", "c"}));
    center.removeAllPendingNotificationRequests();
    EXPECT_TRUE(pendingIds().empty());
}

TEST_F(NotificationCenterTest, AnswersComeLaterOnTheCentresQueue) {
    auto& center = NotificationCenter::current();
    const auto caller = std::this_thread::get_id();
    std::atomic<int> granted{0}, added{0};
    std::atomic<bool> otherThread{true};
    std::vector<NotificationRequest> listed;

    // The flag starts true and is cleared only if the callback runs on the calling thread.
    center.requestAuthorization(notif::badge | notif::sound, [&](bool ok, std::optional<fnd::Error> error) {
        if (ok && !error) ++granted;
        if (std::this_thread::get_id() == caller) otherThread = false;
    });
    center.add(request("a", u"x"), [&](std::optional<fnd::Error> error) {
        if (!error) ++added;
    });
    center.getPendingNotificationRequests([&](std::vector<NotificationRequest> requests) { listed = requests; });
    center.add(request("b", u"y"));  // after the listing: not part of its snapshot

    // Nothing above has been answered until this point; drain runs the center's queued work in
    // order.
    center.drain();
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(added, 1);
    EXPECT_TRUE(otherThread);
    // The listing was queued before "b" was added, so its snapshot holds "a" alone.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].identifier, "a");
    // One entry per requestAuthorization call, holding the combined option bits as passed.
    EXPECT_EQ(center.authorizationRequests(), (std::vector<unsigned>{notif::badge | notif::sound}));
}
