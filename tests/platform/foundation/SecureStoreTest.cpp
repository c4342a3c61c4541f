#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/foundation/Files.h"
#include "platform/foundation/SecureStore.h"
#include "platform/foundation/Text.h"
#include "tests/support/TestSupport.h"

using fnd::SecureStore;

namespace {

// Hashing with the interactive limits costs 64 MB and a noticeable fraction of a second per
// call; the fixture uses the minimum limits except where a test says otherwise.
class SecureStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        SecureStore::useMinimumCostForTesting(true);
        path_ = zendle_test::testHome() + "/config/" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
        fnd::Files::remove(path_);
    }
    void TearDown() override { SecureStore::useMinimumCostForTesting(false); }
    std::string path_;
};

TEST_F(SecureStoreTest, VerifiesOnlyTheRightPasscode) {
    SecureStore store(path_);
    EXPECT_FALSE(store.hasPasscode());
    EXPECT_FALSE(store.verifyPasscode(u"1234"));
    ASSERT_TRUE(store.setPasscode(u"1234"));
    EXPECT_TRUE(store.hasPasscode());
    EXPECT_TRUE(store.verifyPasscode(u"1234"));
    for (const std::u16string wrong : {u"", u"123", u"12345", u"1234 ", u"4321"}) EXPECT_FALSE(store.verifyPasscode(wrong));

    // A new passcode replaces the old; non-ASCII text works.
    ASSERT_TRUE(store.setPasscode(u"pässwörd✓"));
    EXPECT_FALSE(store.verifyPasscode(u"1234"));
    EXPECT_TRUE(store.verifyPasscode(u"pässwörd✓"));
    EXPECT_FALSE(store.verifyPasscode(u"passwörd✓"));

    // An empty passcode is refused and leaves the stored one alone.
    EXPECT_FALSE(store.setPasscode(u""));
    EXPECT_TRUE(store.verifyPasscode(u"pässwörd✓"));

    // Another object over the same file sees it (the state lives in the file).
    EXPECT_TRUE(SecureStore(path_).verifyPasscode(u"pässwörd✓"));

    EXPECT_TRUE(store.removePasscode());
    EXPECT_FALSE(store.hasPasscode());
    EXPECT_FALSE(store.verifyPasscode(u"pässwörd✓"));
    EXPECT_FALSE(fnd::Files::exists(path_));
    EXPECT_TRUE(store.removePasscode());  // nothing to remove is fine
}

TEST_F(SecureStoreTest, StoresOnlyASaltedHashInAnOwnerOnlyFile) {
    const std::u16string passcode = u"correct horse 7391";
    SecureStore store(path_);
    ASSERT_TRUE(store.setPasscode(passcode));
    auto first = fnd::Files::read(path_);
    ASSERT_TRUE(first);
    EXPECT_NE(first->find("$argon2id$"), std::string::npos);
    // Neither the UTF-8 nor the UTF-16 bytes of the passcode (nor a telling piece) appear.
    const std::string utf8 = fnd::u8(passcode);
    const std::string utf16(reinterpret_cast<const char*>(passcode.data()), passcode.size() * 2);
    EXPECT_EQ(first->find(utf8), std::string::npos);
    EXPECT_EQ(first->find(utf16), std::string::npos);
    EXPECT_EQ(first->find("7391"), std::string::npos);
    EXPECT_EQ(first->find("horse"), std::string::npos);

    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The same passcode again: a different salt, so a different hash, and both verify.
    ASSERT_TRUE(store.setPasscode(passcode));
    auto second = fnd::Files::read(path_);
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(store.verifyPasscode(passcode));
}

TEST_F(SecureStoreTest, InteractiveCostHashesVerifyAndSharedStoreUsesTheSettingsFolder) {
    SecureStore::useMinimumCostForTesting(false);  // the production limits, once
    SecureStore::resetForTesting();
    auto store = SecureStore::shared();
    EXPECT_EQ(store->path(), fnd::Dirs::settings() + "/secure-store.json");
    ASSERT_TRUE(store->setPasscode(u"0000"));
    auto text = fnd::Files::read(store->path());
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("m=65536"), std::string::npos);  // 64 MB memory cost recorded in the hash
    SecureStore::useMinimumCostForTesting(true);
    EXPECT_TRUE(store->verifyPasscode(u"0000"));  // verification reads the limits from the hash
    EXPECT_FALSE(store->verifyPasscode(u"0001"));
    EXPECT_TRUE(store->removePasscode());
    SecureStore::resetForTesting();
}

// A damaged file reads as no passcode rather than as a match.
TEST_F(SecureStoreTest, DamagedFileHoldsNoPasscode) {
    for (const std::string bytes : {"", "{", "{\"passcodeHash\": 5}", "{\"passcodeHash\": \"plain\"}", "[]"}) {
        SCOPED_TRACE(bytes);
        ASSERT_TRUE(fnd::Files::write(path_, bytes));
        SecureStore store(path_);
        EXPECT_FALSE(store.hasPasscode());
        EXPECT_FALSE(store.verifyPasscode(u"plain"));
        EXPECT_FALSE(store.verifyPasscode(u""));
    }
}

}  // namespace
