/*
 * Exercises CloudKeyValueStore installations that share one folder, each opened under its own
 * device name, and checks that a write stays local until the writer and then the reader call
 * synchronize. A Recorder subscribes to the external-change notification on the default center and
 * keeps each one's sender, reason, sorted keys and thread. Announcements are queued on the main
 * loop, so tests drain it before reading the Recorder. Further cases cover a forked second
 * process, the initial-sync reason for a new device, value kinds that must survive the trip, size
 * and count quotas, and the shared store.
 */
#include <algorithm>
#include <any>
#include <cmath>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/CloudKeyValueStore.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestSupport.h"

using fnd::CloudKeyValueStore;
using fnd::DataValue;
using fnd::DateValue;
using fnd::Value;
using fnd::ValueArray;
using fnd::ValueDict;

namespace {

// Snapshot of one notification. The sender is compared by address against the store pointers, and
// onMain records whether delivery ran on the main loop's thread.
struct Change {
    const void* sender = nullptr;
    std::int64_t reason = -1;
    std::vector<std::string> keys;
    bool onMain = false;
};

// Records every external-change notification, whichever store sent it.
class Recorder {
public:
    Recorder() {
        // A null object filter catches notifications from every store. The lambda captures this,
        // so the destructor's removeObserver must run before the Recorder's memory goes away.
        observer_ = fnd::NotificationCenter::defaultCenter().addObserver(
            std::string(CloudKeyValueStore::DidChangeExternallyNotification), nullptr,
            [this](const fnd::Notification& n) {
                Change c;
                c.sender = n.object.get();
                // at throws if the entry is missing, and any_cast throws if it holds another type,
                // so the store must post the reason as int64 and the keys as a vector of strings.
                c.reason = std::any_cast<std::int64_t>(n.userInfo.at(CloudKeyValueStore::ChangeReasonKey));
                c.keys = std::any_cast<std::vector<std::string>>(n.userInfo.at(CloudKeyValueStore::ChangedKeysKey));
                std::sort(c.keys.begin(), c.keys.end());  // the order within one batch is not fixed
                c.onMain = dispatch::MainLoop::isMainThread();
                changes.push_back(std::move(c));
            });
    }
    ~Recorder() { fnd::NotificationCenter::defaultCenter().removeObserver(observer_); }
    std::vector<Change> changes;

private:
    fnd::NotificationCenter::ObserverPtr observer_;
};

// Each test gets its own folder, named after the test and wiped first, so databases left by
// earlier runs cannot add keys to the assertions.
class CloudKeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = zendle_test::testHome() + "/cloud-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fnd::Files::remove(folder_);
    }
    // Two calls with different device names over the same folder behave as two installations of
    // one account.
    std::shared_ptr<CloudKeyValueStore> install(const std::string& device) {
        return CloudKeyValueStore::open(folder_, device);
    }
    std::string folder_;
};

TEST_F(CloudKeyValueStoreTest, ChangesReachTheOtherInstallationOnlyAfterBothSynchronize) {
    auto a = install("device-a");
    auto b = install("device-b");
    // Both sync once before any write, so the database file exists for the check below.
    ASSERT_TRUE(a->synchronize());
    ASSERT_TRUE(b->synchronize());
    EXPECT_TRUE(fnd::Files::exists(folder_ + "/kvstore.sqlite"));
    Recorder rec;

    a->set("theme", Value("dark"));
    a->set("fontSize", Value(17));
    EXPECT_EQ(a->object("theme"), Value("dark"));  // its own write reads back at once
    ASSERT_TRUE(b->synchronize());
    // b has synced but a has not pushed, so b still sees nothing. A change needs a's sync first
    // and then b's.
    EXPECT_FALSE(b->object("theme"));  // not pushed yet

    ASSERT_TRUE(a->synchronize());
    dispatch::MainLoop::drain();
    EXPECT_TRUE(rec.changes.empty());  // a's own writes are not external to a

    ASSERT_TRUE(b->synchronize());
    EXPECT_TRUE(rec.changes.empty());  // announced on the main queue, not inside the call
    dispatch::MainLoop::drain();
    ASSERT_EQ(rec.changes.size(), 1u);
    // The sender is the store that received the data (b), not the one that wrote it.
    EXPECT_EQ(rec.changes[0].sender, b.get());
    EXPECT_EQ(rec.changes[0].reason, CloudKeyValueStore::serverChange);
    // The Recorder sorted the keys, so "fontSize" comes before "theme" whatever order b reported.
    EXPECT_EQ(rec.changes[0].keys, (std::vector<std::string>{"fontSize", "theme"}));
    EXPECT_TRUE(rec.changes[0].onMain);
    EXPECT_EQ(b->object("theme"), Value("dark"));
    EXPECT_EQ(b->object("fontSize"), Value(17));

    // A second synchronize with nothing new announces nothing.
    ASSERT_TRUE(b->synchronize());
    dispatch::MainLoop::drain();
    EXPECT_EQ(rec.changes.size(), 1u);

    // Removal travels the same way; b's later write to the same key wins over a's older one.
    a->remove("theme");
    b->set("fontSize", Value(20));
    // Trace: a's sync pushes the removal; b's sync pulls it (change 1, key theme) and pushes
    // fontSize=20; a's second sync pulls that (change 2). That gives three records in all.
    ASSERT_TRUE(a->synchronize());
    ASSERT_TRUE(b->synchronize());
    ASSERT_TRUE(a->synchronize());
    dispatch::MainLoop::drain();
    ASSERT_EQ(rec.changes.size(), 3u);
    EXPECT_EQ(rec.changes[1].sender, b.get());
    EXPECT_EQ(rec.changes[1].keys, std::vector<std::string>{"theme"});
    EXPECT_FALSE(b->object("theme"));
    EXPECT_EQ(rec.changes[2].sender, a.get());
    EXPECT_EQ(rec.changes[2].keys, std::vector<std::string>{"fontSize"});
    EXPECT_EQ(a->object("fontSize"), Value(20));
    // After the exchange both installations hold only fontSize=20, with theme gone on both sides.
    EXPECT_EQ(a->dictionaryRepresentation(), (ValueDict{{"fontSize", Value(20)}}));
    EXPECT_EQ(b->dictionaryRepresentation(), a->dictionaryRepresentation());
}

// Another process on the same folder: a forked child takes in the parent's write and answers.
TEST_F(CloudKeyValueStoreTest, AnotherProcessSeesTheChanges) {
    auto parent = install("device-parent");
    parent->set("fromParent", Value("hello"));
    ASSERT_TRUE(parent->synchronize());
    // The fork comes after the parent's sync, so the child's fresh store finds the write in the
    // shared folder. The child cannot use gtest assertions the parent would see, so it reports
    // through exit codes 10 to 12.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int rc = 0;
        {
            auto child = install("device-child");
            if (!child->synchronize()) rc = 10;
            else if (child->object("fromParent") != Value("hello")) rc = 11;
            child->set("fromChild", Value(42));
            child->remove("fromParent");
            if (!child->synchronize()) rc = 12;
        }
        // The inner block destroys the child's store first. _exit then ends the child without
        // running atexit handlers or static destructors copied from the parent.
        _exit(rc);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // Created after waitpid, so only the parent's next synchronize is counted.
    Recorder rec;
    ASSERT_TRUE(parent->synchronize());
    dispatch::MainLoop::drain();
    ASSERT_EQ(rec.changes.size(), 1u);
    EXPECT_EQ(rec.changes[0].reason, CloudKeyValueStore::serverChange);
    // One batch carries both the child's new key and its removal of the parent's key.
    EXPECT_EQ(rec.changes[0].keys, (std::vector<std::string>{"fromChild", "fromParent"}));
    EXPECT_EQ(parent->dictionaryRepresentation(), (ValueDict{{"fromChild", Value(42)}}));
}

TEST_F(CloudKeyValueStoreTest, FirstSynchronizeOfANewInstallationIsAnInitialSync) {
    {
        auto a = install("device-a");
        a->set("one", Value(1));
        a->set("two", Value(2));
        a->set("gone", Value(3));
        ASSERT_TRUE(a->synchronize());
        // "gone" reaches the folder as a value and then as a removal, so the history holds a key
        // that no longer exists.
        a->remove("gone");
        ASSERT_TRUE(a->synchronize());
    }
    Recorder rec;
    auto fresh = install("device-new");
    // Before its first sync a new device sees nothing, even though the folder has data.
    EXPECT_TRUE(fresh->dictionaryRepresentation().empty());
    ASSERT_TRUE(fresh->synchronize());
    dispatch::MainLoop::drain();
    ASSERT_EQ(rec.changes.size(), 1u);
    EXPECT_EQ(rec.changes[0].reason, CloudKeyValueStore::initialSyncChange);
    EXPECT_EQ(rec.changes[0].keys, (std::vector<std::string>{"one", "two"}));  // removed keys are not news
    EXPECT_EQ(fresh->object("two"), Value(2));

    // Reopening a known installation keeps its view and announces nothing new.
    fresh.reset();
    auto again = install("device-new");
    EXPECT_EQ(again->object("one"), Value(1));
    ASSERT_TRUE(again->synchronize());
    dispatch::MainLoop::drain();
    EXPECT_EQ(rec.changes.size(), 1u);

    // A fresh installation over an empty folder announces nothing at all.
    auto lonely = CloudKeyValueStore::open(folder_ + "-empty", "device-x");
    ASSERT_TRUE(lonely->synchronize());
    dispatch::MainLoop::drain();
    EXPECT_EQ(rec.changes.size(), 1u);
}

TEST_F(CloudKeyValueStoreTest, ValuesKeepTheirKinds) {
    auto a = install("device-a");
    auto b = install("device-b");
    // One key per value kind, including nested containers, a raw byte string, a non-ASCII key
    // inside a dict and an all-zero date.
    const std::vector<std::pair<std::string, Value>> cases = {
        {"null", Value()},
        {"bool", Value(true)},
        {"int", Value(1)},
        {"real", Value(1.0)},
        {"nan", Value(std::nan(""))},
        {"text", Value(u"Grüße 👋")},
        {"bytesText", Value(std::string("\xff\x01", 2))},
        {"date", Value(DateValue{1797412502.25})},
        {"data", Value(DataValue{std::string("\0\1\2", 3)})},
        {"array", Value(ValueArray{Value(1), Value("1"), Value(1.5), Value(false)})},
        {"dict", Value(ValueDict{{"n", Value(ValueDict{{"x", Value(DateValue{0})}})}, {"\xfe", Value(2)}})},
    };
    for (const auto& [k, v] : cases) a->set(k, v);
    ASSERT_TRUE(a->synchronize());
    ASSERT_TRUE(b->synchronize());
    for (const auto& [k, v] : cases) {
        SCOPED_TRACE(k);
        auto got = b->object(k);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->kind(), v.kind());
        // NaN never equals itself, so that case checks the kind and isnan instead of equality.
        if (k == "nan")
            EXPECT_TRUE(std::isnan(*got->asDouble()));
        else
            EXPECT_EQ(*got, v);
    }
    // Flushes the notification queued by b's sync so it cannot run during a later test.
    dispatch::MainLoop::drain();
}

TEST_F(CloudKeyValueStoreTest, WritesPastTheLimitsAreRefusedAndAnnounced) {
    auto a = install("device-a");
    Recorder rec;
    const std::string longKey(CloudKeyValueStore::kMaxKeyBytes + 1, 'k');
    const std::string maxKey(CloudKeyValueStore::kMaxKeyBytes, 'k');
    // A key one byte over kMaxKeyBytes is refused, while exactly kMaxKeyBytes is accepted.
    a->set(longKey, Value(1));
    a->set(maxKey, Value(1));
    EXPECT_FALSE(a->object(longKey));
    EXPECT_TRUE(a->object(maxKey));

    // Total size: one large value fits, a second one that crosses 1 MB does not.
    a->set("big", Value(DataValue{std::string(400 * 1024, 'x')}));  // stored as hex: ~800 KB
    EXPECT_TRUE(a->object("big"));
    // 200 KB becomes about 400 KB of hex; added to big's roughly 800 KB, that passes 1 MB and is
    // refused.
    a->set("big2", Value(DataValue{std::string(200 * 1024, 'x')}));
    EXPECT_FALSE(a->object("big2"));
    // Replacing a value counts the new size, not both.
    a->set("big", Value(DataValue{std::string(450 * 1024, 'y')}));
    EXPECT_EQ(a->object("big")->asData()->bytes.size(), 450u * 1024);
    a->remove("big");

    // Key count.
    for (std::size_t i = 1; i < CloudKeyValueStore::kMaxKeys; ++i) a->set("k" + std::to_string(i), Value(0));
    EXPECT_EQ(a->dictionaryRepresentation().size(), CloudKeyValueStore::kMaxKeys);
    a->set("oneTooMany", Value(0));
    EXPECT_FALSE(a->object("oneTooMany"));
    a->set("k1", Value(5));  // an existing key may still change
    EXPECT_EQ(a->object("k1"), Value(5));

    // Refusals are queued on the main loop, so nothing has been recorded before the drain.
    ASSERT_TRUE(rec.changes.empty());
    dispatch::MainLoop::drain();
    // One notification per refused write, in the order the writes were made. Unlike a sync, the
    // sender is a itself.
    ASSERT_EQ(rec.changes.size(), 3u);
    const std::vector<std::string> refused = {longKey, "big2", "oneTooMany"};
    for (std::size_t i = 0; i < refused.size(); ++i) {
        EXPECT_EQ(rec.changes[i].reason, CloudKeyValueStore::quotaViolationChange);
        EXPECT_EQ(rec.changes[i].keys, std::vector<std::string>{refused[i]});
        EXPECT_EQ(rec.changes[i].sender, a.get());
    }
    // The refused writes never reach another installation.
    ASSERT_TRUE(a->synchronize());
    auto b = install("device-b");
    ASSERT_TRUE(b->synchronize());
    EXPECT_EQ(b->dictionaryRepresentation().size(), CloudKeyValueStore::kMaxKeys);
    EXPECT_FALSE(b->object("oneTooMany"));
    dispatch::MainLoop::drain();
}

TEST_F(CloudKeyValueStoreTest, SimulatedChangeAndKeysThatLookLikeSql) {
    auto a = install("device-a");
    auto b = install("device-b");
    Recorder rec;
    // Posts the given reason and keys as a notification without changing any stored data.
    a->simulateExternalChange(CloudKeyValueStore::accountChange, {"x", "y"});
    dispatch::MainLoop::drain();
    ASSERT_EQ(rec.changes.size(), 1u);
    EXPECT_EQ(rec.changes[0].reason, CloudKeyValueStore::accountChange);
    EXPECT_EQ(rec.changes[0].keys, (std::vector<std::string>{"x", "y"}));

    // A key full of quotes and SQL words must be stored and read back as plain text on another
    // installation.
    const std::string key = "k'); DROP TABLE kv; --";
    a->set(key, Value("v"));
    ASSERT_TRUE(a->synchronize());
    ASSERT_TRUE(b->synchronize());
    EXPECT_EQ(b->object(key), Value("v"));
    dispatch::MainLoop::drain();
}

TEST_F(CloudKeyValueStoreTest, SharedStoreLivesInTheCloudFolder) {
    // Resets the shared instance so the test starts from nothing; the last line resets it again so
    // later tests do the same.
    CloudKeyValueStore::resetForTesting();
    auto s = CloudKeyValueStore::shared();
    EXPECT_EQ(s, CloudKeyValueStore::shared());
    s->set("k", Value(1));
    ASSERT_TRUE(s->synchronize());
    EXPECT_TRUE(fnd::Files::exists(fnd::Dirs::cloudStore() + "/kvstore.sqlite"));
    std::string device = s->deviceId();
    EXPECT_FALSE(device.empty());
    CloudKeyValueStore::resetForTesting();
    auto again = CloudKeyValueStore::shared();
    // After a reset, shared() builds a new object, but it reopens the same cloud folder and device
    // id, so k is still there.
    EXPECT_NE(again, s);
    EXPECT_EQ(again->deviceId(), device);  // one device id per installation
    EXPECT_EQ(again->object("k"), Value(1));
    CloudKeyValueStore::resetForTesting();
}

}  // namespace
