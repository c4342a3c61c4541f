/*
 * Exercises the settings layer: options read from and written to the user defaults, and their
 * mirror in the cloud key-value store. It also covers the notification and update stamp that user
 * writes produce, and the copying of external cloud changes back into the defaults. Further cases
 * cover the passcode kept only in the secure store, the starred-entry text and the saved launch
 * states. OptionsTest gives each case its own ZENDLE_HOME, resets all three stores, runs on the
 * manual clock and records every notification name posted, so the counts in posted_ belong to one
 * case. Mirror writes and several notifications happen on the main loop, so cases run it briefly
 * before checking.
 */
#include <algorithm>
#include <atomic>
#include <map>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Const/Options.h"
#include "Zendle/Const/UserSetting.h"
#include "Zendle/Utils/Notif.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/CloudKeyValueStore.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SecureStore.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

// Every case runs in a home of its own (fresh defaults, key-value store and secure store) on
// the manual clock, and records the app-wide notifications it sees.
class OptionsTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // The static counter gives every case a fresh directory within one run; the home is
        // switched before the stores are reset, and the secure store is put into its minimum-cost
        // testing mode.
        static int n = 0;
        home_ = zendle_test::testHome() + "/options-" + std::to_string(++n);
        std::filesystem::create_directories(home_);
        env_ = std::make_unique<zendle_test::ScopedEnv>("ZENDLE_HOME", home_);
        resetStores();
        fnd::SecureStore::useMinimumCostForTesting(true);
        // An empty name observes every notification, and the lambda appends each name to posted_.
        token_ = addNotifObserver(std::optional<std::string>{}, nullptr, true,
                                  [this](const fnd::Notification& n) { posted_.push_back(n.name); });
    }
    void TearDown() override {
        // The observer is dropped first, so nothing posted while the loop drains for a second
        // lands in a finished case's list. Pending work then runs before the stores are reset and
        // the old home is left.
        token_.reset();
        dispatch::MainLoop::runFor(1);
        resetStores();
        env_.reset();
        ManualClockTest::TearDown();
    }
    static void resetStores() {
        fnd::UserDefaults::resetForTesting();
        fnd::CloudKeyValueStore::resetForTesting();
        fnd::SecureStore::resetForTesting();
    }
    std::size_t postedCount(const std::string& name) const {
        return static_cast<std::size_t>(std::count(posted_.begin(), posted_.end(), name));
    }
    // stored reads the local user defaults and mirrored reads the cloud key-value store; both give
    // nullopt for an absent key.
    static std::optional<fnd::Value> stored(const std::string& key) { return fnd::UserDefaults::standard()->object(key); }
    static std::optional<fnd::Value> mirrored(const std::string& key) {
        return fnd::CloudKeyValueStore::shared()->object(key);
    }

    std::string home_;
    std::unique_ptr<zendle_test::ScopedEnv> env_;
    NotifTokenPtr token_;
    std::vector<std::string> posted_;
};

// A value of the key's kind that differs from its default.
fnd::Value sampleFor(SettingKind kind) {
    switch (kind) {
        case SettingKind::flag: return fnd::Value(true);
        case SettingKind::number: return fnd::Value(7.5);
        case SettingKind::time: return fnd::Value(1797412502.25);
        case SettingKind::text: return fnd::Value("sample");
        case SettingKind::object: return fnd::Value(fnd::ValueDict{{"a", fnd::Value(1)}});
        case SettingKind::data: return fnd::Value(fnd::DataValue{"{}"});
        case SettingKind::none: break;
    }
    // Reached only for none, which checkKey never samples.
    return fnd::Value(1);
}

// Checks the default and a round trip of one key through the reader of its kind.
void checkKey(const std::string& key, SettingKind kind, bool isLocal) {
    SCOPED_TRACE(key);
    // With nothing stored, every reader falls back: no object, number 0, flag false and empty
    // text.
    EXPECT_FALSE(objForOption(key).has_value());
    EXPECT_EQ(valueForOption(key), 0);
    EXPECT_FALSE(isOption(key));
    EXPECT_EQ(stringForOption(key), "");
    // Keys with no kind have nothing to round-trip, and the passcode goes to the secure store
    // instead of the defaults, so its round trip is tested on its own.
    if (kind == SettingKind::none || key == passcodeKey) return;
    fnd::Value v = sampleFor(kind);
    setOption(v, key, isLocal, false);
    switch (kind) {
        case SettingKind::flag: EXPECT_TRUE(isOption(key)); break;
        case SettingKind::number: EXPECT_EQ(valueForOption(key), 7.5); break;
        case SettingKind::time: EXPECT_EQ(valueForOption(key), 1797412502.25); break;
        case SettingKind::text: EXPECT_EQ(stringForOption(key), "sample"); break;
        // Object and data values are compared whole through objForOption.
        default: EXPECT_EQ(objForOption(key), v); break;
    }
    removeOption(key, isLocal, false);
    // defaultsObject reads the raw defaults entry, so this checks that the key is really gone
    // rather than merely reading as the default.
    EXPECT_FALSE(defaultsObject(key).has_value());
}

TEST(UserSettingTest, KeysKindsAndLookups) {
    // The counts pin the size of both key lists, so adding or dropping a key fails here; the first
    // and last members pin the order.
    EXPECT_EQ(allUserSettings().size(), 83u);
    EXPECT_EQ(allLocalUserSettings().size(), 19u);
    EXPECT_EQ(allUserSettings().front(), UserSetting::updatedAt);
    EXPECT_EQ(allUserSettings().back(), UserSetting::deprecated_flagSaidYesOnYearEndTask19);
    EXPECT_EQ(userSettingFromRawValue("allTags"), UserSetting::uAllTags);
    // Lookup goes by the stored key, not the case name: allTags finds uAllTags, but uAllTags finds
    // nothing.
    EXPECT_FALSE(userSettingFromRawValue("uAllTags"));
    EXPECT_EQ(rawValue(LocalUserSetting::localCollapsedIds), "localCollapsedIds");
    // Some stored keys differ from their case names, with a trailing 2 or an older Touch ID name,
    // so keys are named through rawValue.
    EXPECT_EQ(rawValue(LocalUserSetting::localDontShowCKQuotaAlert), "localDontShowCKQuotaAlert2");
    EXPECT_EQ(rawValue(UserSetting::optDisableFaceId), "kOptDisableTouchID");
    EXPECT_EQ(settingKind(UserSetting::uUserPasscode), SettingKind::text);
    EXPECT_EQ(settingKind(LocalUserSetting::localFlagLaunchStates), SettingKind::data);
    // Every key maps back to its own case, and no two cases share a key.
    for (auto s : allUserSettings()) EXPECT_EQ(userSettingFromRawValue(rawValue(s)), s) << rawValue(s);
    for (auto s : allLocalUserSettings()) {
        EXPECT_EQ(localUserSettingFromRawValue(rawValue(s)), s) << rawValue(s);
        // A local key must not also be the key of a synced setting.
        EXPECT_FALSE(userSettingFromRawValue(rawValue(s))) << rawValue(s);
    }
}

TEST(UserSettingTest, LaunchStatesJson) {
    LaunchStates calOnly;
    calOnly.isCalMode = true;
    // Fields left unset are left out of the JSON, so only isCalMode appears.
    EXPECT_EQ(calOnly.toJson(), R"({"isCalMode":true})");
    LaunchStates full{false, "q", "#t", 2};
    EXPECT_EQ(LaunchStates::fromJson(full.toJson()), full);
    // An object holding only searchQuery is rejected, and so is text that is not JSON.
    EXPECT_FALSE(LaunchStates::fromJson(R"({"searchQuery":"q"})"));
    EXPECT_FALSE(LaunchStates::fromJson("not json"));
}

TEST_F(OptionsTest, EveryKeyReadsItsDefaultAndRoundTrips) {
    for (auto s : allUserSettings()) checkKey(rawValue(s), settingKind(s), false);
    for (auto s : allLocalUserSettings()) checkKey(rawValue(s), settingKind(s), true);
    // The first-run check holds because the case starts from empty stores.
    EXPECT_TRUE(isVeryFirstTimeRun());
    // The 12-hour format is the default; turning on optIsMilitaryTime switches to 24-hour, while
    // an explicit false argument to timeFormat still gives 12-hour.
    EXPECT_EQ(timeFormat(), "h:m a");
    setOption(true, UserSetting::optIsMilitaryTime, false);
    EXPECT_EQ(timeFormat(), "H:m");
    EXPECT_EQ(timeFormat(false), "h:m a");
}

TEST_F(OptionsTest, ReadersConvertAndReportOtherKinds) {
    auto& d = *fnd::UserDefaults::standard();
    zendle_test::LogCapture log;
    // Text is read as its leading number: 15 and the 5 of "5 min" are taken without a report,
    // while text with no number reads as 0 and logs one Unexpected object line naming the text.
    d.set("k", fnd::Value("15"));
    EXPECT_EQ(valueForOption("k"), 15);
    d.set("k", fnd::Value("5 min"));
    EXPECT_EQ(valueForOption("k"), 5);
    EXPECT_EQ(log.count("Unexpected object:"), 0u);
    d.set("k", fnd::Value("abc"));
    EXPECT_EQ(valueForOption("k"), 0);
    EXPECT_EQ(log.count("Unexpected object:abc"), 1u);
    EXPECT_FALSE(isOption("k"));
    d.set("k", fnd::Value(true));
    // true reads as 1, and a negative number does not count as a set flag.
    EXPECT_EQ(valueForOption("k"), 1);
    d.set("k", fnd::Value(-1));
    EXPECT_FALSE(isOption("k"));
    d.set("k", fnd::Value(7.0));
    // A whole number prints without a fraction, any other with it.
    EXPECT_EQ(stringForOption("k"), "7");
    d.set("k", fnd::Value(7.5));
    EXPECT_EQ(stringForOption("k"), "7.5");
    // A missing key reads as 0.
    EXPECT_EQ(valueForOption(std::nullopt), 0);
}

TEST_F(OptionsTest, UserActionWritesMirrorsPostsAndStamps) {
    // The true argument marks a user action: the value is stored as a double, mirrored, announced
    // once, and localLastUpdatedAt takes the manual clock's time.
    setOptionValue(3, UserSetting::optTextSizeLevel, true);
    dispatch::MainLoop::runFor(0.1);
    EXPECT_EQ(stored("optTextSizeLevel"), fnd::Value(3.0));
    EXPECT_EQ(mirrored("optTextSizeLevel"), fnd::Value(3.0));
    EXPECT_EQ(postedCount("notifUserSettingsUpdated"), 1u);
    EXPECT_EQ(valueForOption(LocalUserSetting::localLastUpdatedAt), kDefaultStart);

    // The same number again (as an integer): nothing written or posted, but the stamp renews.
    fnd::CloudKeyValueStore::shared()->remove("optTextSizeLevel");
    dispatch::Clock::installManual(kDefaultStart + 60);
    setOption(3, UserSetting::optTextSizeLevel, true);
    dispatch::MainLoop::runFor(0.1);
    EXPECT_EQ(stored("optTextSizeLevel"), fnd::Value(3.0));
    EXPECT_FALSE(mirrored("optTextSizeLevel"));
    EXPECT_EQ(postedCount("notifUserSettingsUpdated"), 1u);
    EXPECT_EQ(valueForOption(LocalUserSetting::localLastUpdatedAt), kDefaultStart + 60);

    // A program change is written and mirrored, never stamped or announced.
    setOption("x", UserSetting::optDefaultType, false);
    dispatch::MainLoop::runFor(0.1);
    EXPECT_EQ(mirrored("optDefaultType"), fnd::Value("x"));
    EXPECT_EQ(postedCount("notifUserSettingsUpdated"), 1u);
    EXPECT_EQ(valueForOption(LocalUserSetting::localLastUpdatedAt), kDefaultStart + 60);
}

TEST_F(OptionsTest, LocalKeysStayOffTheMirror) {
    // Both a raw string key written as local and a LocalUserSetting stay in the defaults only:
    // nothing is posted, no stamp is set and the mirror stays empty.
    setOption(1, std::string("localOnly"), true, true);
    setOption(800.0, LocalUserSetting::localFlagMacWindowWidth);
    dispatch::MainLoop::runFor(0.1);
    EXPECT_EQ(stored("localOnly"), fnd::Value(1));
    EXPECT_FALSE(mirrored("localOnly"));
    // The stored key for localFlagMacWindowWidth carries a trailing 2.
    EXPECT_FALSE(mirrored("localFlagMacWindowWidth2"));
    EXPECT_EQ(valueForOption(LocalUserSetting::localFlagMacWindowWidth), 800);
    EXPECT_EQ(valueForOption(LocalUserSetting::localLastUpdatedAt), kDefaultStart);
    EXPECT_TRUE(posted_.empty());
    EXPECT_TRUE(fnd::CloudKeyValueStore::shared()->dictionaryRepresentation().empty());
}

TEST_F(OptionsTest, MissingKeyOrValueStoresNothing) {
    zendle_test::LogCapture log;
    // An empty key and a missing value are both refused, and each is logged once with its own
    // text.
    setOption(1, std::string(""), false, true);
    setOption(std::nullopt, std::string("k"), false, true);
    EXPECT_EQ(log.count("setOption without a key"), 1u);
    EXPECT_EQ(log.count("setOption failed with key:k - obj is nil"), 1u);
    log.clear();
    // setOptionValue refuses a missing or empty key without logging, and none of the four calls
    // reaches the defaults.
    setOptionValue(1, std::nullopt, false, true);
    setOptionValue(1, std::string(""), false, true);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(fnd::UserDefaults::standard()->dictionaryRepresentation().empty());
}

TEST_F(OptionsTest, SyncedRemovalLeavesTheMirror) {
    setOption("Ann", UserSetting::uUserName, false);
    dispatch::MainLoop::runFor(0.1);
    ASSERT_TRUE(mirrored("kUserName"));
    // The clock is taken just before the removal because the stamp must equal the time of removal.
    const double removedAt = dispatch::Clock::now();
    // Removing a synced key as a user action deletes it from both stores and stamps the time, but
    // unlike a write it posts nothing.
    removeOption(UserSetting::uUserName, true);
    dispatch::MainLoop::runFor(0.1);
    EXPECT_FALSE(stored("kUserName"));
    EXPECT_FALSE(mirrored("kUserName"));
    EXPECT_EQ(valueForOption(LocalUserSetting::localLastUpdatedAt), removedAt);
    EXPECT_TRUE(posted_.empty());
}

TEST_F(OptionsTest, MirrorWriteFromAnotherThreadLandsOnMain) {
    // The defaults write happens on the calling thread and is visible right after the join; the
    // mirror write appears only once the main loop runs.
    std::thread([] { setOption("bg", UserSetting::optCalReminder, false); }).join();
    EXPECT_EQ(stored("calReminder"), fnd::Value("bg"));
    dispatch::MainLoop::runFor(0.1);
    EXPECT_EQ(mirrored("calReminder"), fnd::Value("bg"));
}

TEST_F(OptionsTest, ExternalChangesAreCopiedAndAnnounced) {
    // Subscribes to external changes of the shared cloud store; a second store opened in the same
    // cloud directory under another name plays the other device.
    setupiCloudKeyValueStore();
    auto& d = *fnd::UserDefaults::standard();
    // These local values differ from the incoming ones, so the copy can be seen.
    d.set("optTodoSoundName", fnd::Value("meow"));
    d.set("fontName", fnd::Value("Old"));
    auto other = fnd::CloudKeyValueStore::open(fnd::Dirs::cloudStore(), "other-device");
    other->set("reverseTimelineOrder", fnd::Value(true));
    other->set("optTodoSoundName", fnd::Value("rockMeow"));
    other->set("fontName", fnd::Value("Lora"));
    other->set("optIsWeekStartsOnSunday", fnd::Value(true));
    // Both stores synchronize so that the shared one sees the other's writes and delivers an
    // external change.
    ASSERT_TRUE(other->synchronize());
    ASSERT_TRUE(fnd::CloudKeyValueStore::shared()->synchronize());
    dispatch::MainLoop::runFor(0.1);
    EXPECT_EQ(stored("reverseTimelineOrder"), fnd::Value(true));
    EXPECT_EQ(stored("optTodoSoundName"), fnd::Value("rockMeow"));
    EXPECT_EQ(stored("fontName"), fnd::Value("Lora"));
    // One batch of changes posts one refetch and one week-start notification for
    // optIsWeekStartsOnSunday; the font notification follows only after the half-second delay.
    EXPECT_EQ(postedCount(notifRefetchData), 1u);
    EXPECT_EQ(postedCount(notifWeekStartChanged), 1u);
    EXPECT_EQ(postedCount(notifFontChanged), 0u);  // only after half a second
    dispatch::MainLoop::runFor(0.5);
    EXPECT_EQ(postedCount(notifFontChanged), 1u);
    // Copied-in changes are not user actions, so there is no update notification and no stamp.
    EXPECT_EQ(postedCount("notifUserSettingsUpdated"), 0u);
    EXPECT_FALSE(stored("localLastUpdatedAt2"));

    // A removal elsewhere removes the key here too.
    other->remove("fontName");
    ASSERT_TRUE(other->synchronize());
    ASSERT_TRUE(fnd::CloudKeyValueStore::shared()->synchronize());
    dispatch::MainLoop::runFor(1);
    EXPECT_FALSE(stored("fontName"));
}

TEST_F(OptionsTest, ExternalChangeWithoutFieldsIsReported) {
    setupiCloudKeyValueStore();
    zendle_test::LogCapture log;
    auto store = fnd::CloudKeyValueStore::shared();
    // A change with no user-info is reported as missing fields; one with a reason but no list of
    // changed keys logs the reason and then reports the missing keys.
    postNotifNow(fnd::CloudKeyValueStore::DidChangeExternallyNotification, store);
    postNotifNow(fnd::CloudKeyValueStore::DidChangeExternallyNotification, store,
                 {{fnd::CloudKeyValueStore::ChangeReasonKey, std::int64_t{3}}});
    dispatch::MainLoop::runFor(0.1);
    EXPECT_EQ(log.count("Expect fields"), 1u);
    EXPECT_EQ(log.count("iCloudKeyValue changeReason:3"), 1u);
    EXPECT_EQ(log.count("Unexpected changeKeys"), 1u);
}

TEST_F(OptionsTest, HandleOptionChangedPostsPerKey) {
    struct Case {
        const char* key;
        const char* notif;
        double after;
    };
    // For each key the test expects nothing c.after plus 0.01 seconds after the call and exactly
    // that key's notification 0.02 seconds later. Light and dark theme names post the same theme
    // notification, and both date keys post the date-format one.
    const Case cases[] = {{"kUserName", notifUnameChanged, 0.5},       {"kUserAvatar", notifUserAvatarChanged, 0.5},
                          {"optThemeName", notifThemeChanged, 0.5},    {"optDarkThemeName", notifThemeChanged, 0.5},
                          {"optMacLeftAlignTimeline", notifTimelineLayoutChanged, 0.5},
                          {"dateFormat", notifDateFormatChanged, 0},   {"isMilitaryTime", notifDateFormatChanged, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        posted_.clear();
        handleOptionChanged(c.key);
        dispatch::MainLoop::runFor(c.after + 0.01);
        EXPECT_TRUE(posted_.empty());
        dispatch::MainLoop::runFor(0.02);
        EXPECT_EQ(posted_, std::vector<std::string>{c.notif});
    }
    posted_.clear();
    // A key with no handler posts nothing even after a full second.
    handleOptionChanged("optTodoSoundName");
    dispatch::MainLoop::runFor(1);
    EXPECT_TRUE(posted_.empty());
}

// Any file under the home that holds the passcode's text.
bool passcodeLeaks(const std::string& home, const std::string& code) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(home)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        // The whole file is read as raw bytes, so the search also covers binary store files.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.find(code) != std::string::npos) {
            // Records the first file that leaks as a failure and stops searching.
            ADD_FAILURE() << "found in " << e.path();
            return true;
        }
    }
    return false;
}

TEST_F(OptionsTest, PasscodeLivesOnlyInTheSecureStore) {
    const std::string code = "739184";
    zendle_test::LogCapture log;
    // Written as a user action, the passcode stays out of both the defaults and the mirror, and
    // every reader except isOption sees nothing; only verifyPasscode can check it. The write is
    // still announced and stamped once.
    setOption(code, UserSetting::uUserPasscode, true);
    dispatch::MainLoop::runFor(0.1);
    EXPECT_FALSE(stored("userPasscode"));
    EXPECT_FALSE(mirrored("userPasscode"));
    EXPECT_EQ(stringForOption(UserSetting::uUserPasscode), "");
    EXPECT_FALSE(objForOption(UserSetting::uUserPasscode));
    EXPECT_TRUE(isOption(UserSetting::uUserPasscode));
    EXPECT_TRUE(verifyPasscode(code));
    EXPECT_FALSE(verifyPasscode("000000"));
    EXPECT_EQ(postedCount("notifUserSettingsUpdated"), 1u);
    EXPECT_EQ(valueForOption(LocalUserSetting::localLastUpdatedAt), kDefaultStart);

    // Writing the same code again changes nothing.
    setOption(code, UserSetting::uUserPasscode, true);
    dispatch::MainLoop::runFor(0.1);
    EXPECT_EQ(postedCount("notifUserSettingsUpdated"), 1u);

    // The mirror is synchronized before the scan so that anything it holds is written out where
    // the scan can find it.
    ASSERT_TRUE(fnd::CloudKeyValueStore::shared()->synchronize());
    EXPECT_FALSE(passcodeLeaks(home_, code));
    // No log line may contain the code either.
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(code), std::string::npos) << line;

    // After removal the passcode neither exists nor verifies.
    removeOption(UserSetting::uUserPasscode, true);
    EXPECT_FALSE(hasPasscode());
    EXPECT_FALSE(verifyPasscode(code));
}

TEST_F(OptionsTest, LegacyPasscodeMovesIntoTheSecureStore) {
    const std::string code = "481516";
    zendle_test::LogCapture log;
    fnd::UserDefaults::standard()->set("userPasscode", fnd::Value(code));
    fnd::CloudKeyValueStore::shared()->set("userPasscode", fnd::Value(code));
    // An old passcode held as text in the defaults and the mirror is moved on the first read. The
    // read returns 0, both text entries are gone after the loop runs, and the code still verifies.
    EXPECT_EQ(valueForOption(UserSetting::uUserPasscode), 0);  // a read moves it
    dispatch::MainLoop::runFor(0.1);
    EXPECT_FALSE(stored("userPasscode"));
    EXPECT_FALSE(mirrored("userPasscode"));
    EXPECT_TRUE(verifyPasscode(code));
    EXPECT_FALSE(passcodeLeaks(home_, code));
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(code), std::string::npos) << line;
}

TEST_F(OptionsTest, StarringKeepsTheEntryText) {
    // Starring keeps id_date pairs joined by commas in insertion order; starring an id again keeps
    // its first date, so a stays at 5.
    star("a", 5);
    star("b", 7);
    star("a", 9);
    EXPECT_EQ(stringForOption(UserSetting::starredIdToOriginalDates), "a_5,b_7");
    EXPECT_EQ(starredIdToOriginalDateMap(), (std::map<std::string, std::int64_t>{{"a", 5}, {"b", 7}}));
    // unstar returns the removed date, or nullopt for an id that is not present, in which case the
    // text is left as it was.
    EXPECT_EQ(unstar("a"), 5);
    EXPECT_EQ(stringForOption(UserSetting::starredIdToOriginalDates), "b_7");
    EXPECT_EQ(unstar("c"), std::nullopt);
    EXPECT_EQ(stringForOption(UserSetting::starredIdToOriginalDates), "b_7");
    setOption("abc_3", UserSetting::starredIdToOriginalDates, false);
    star("ab", 4);
    // Starring ab next to a stored abc_3 leaves the text unchanged, and the text written by the
    // program call is mirrored.
    EXPECT_EQ(stringForOption(UserSetting::starredIdToOriginalDates), "abc_3");
    dispatch::MainLoop::runFor(0.1);
    EXPECT_EQ(mirrored("starredIdToOriginalDates"), fnd::Value("abc_3"));
}

TEST_F(OptionsTest, LaunchStatesSaveAndLoad) {
    // Nothing saved yet loads as nullopt.
    EXPECT_FALSE(LaunchStates::load());
    LaunchStates s{true, std::nullopt, "#work", 1};
    s.save();
    EXPECT_EQ(LaunchStates::load(), s);
    // Launch states are stored locally under localFlagLaunchStates2 and are not mirrored.
    EXPECT_FALSE(mirrored("localFlagLaunchStates2"));
    // Stored data holding an empty JSON object fails to load.
    fnd::UserDefaults::standard()->set("localFlagLaunchStates2", fnd::Value(fnd::DataValue{"{}"}));
    EXPECT_FALSE(LaunchStates::load());
}

}  // namespace
}  // namespace zendle
