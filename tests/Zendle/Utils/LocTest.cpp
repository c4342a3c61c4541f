/*
 * Checks the localization helpers against small language tables written once to a test directory.
 * Each test points ZENDLE_RESOURCES at those tables, pins the device locale and clears the
 * forced-language default, then restores all three in TearDown. The cases switch the forced
 * language through user defaults and read back locale codes, language enums, names, looked-up and
 * formatted texts, per-language bundles, the separator and quote helpers, error texts and option
 * reads. The forced-language key and the locale override are process-wide, so every case depends
 * on SetUp and TearDown leaving them in a known state.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Const/Options.h"
#include "Zendle/Utils/Ext.h"
#include "Zendle/Utils/Loc.h"
#include "Zendle/Utils/Report.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

using zendle_test::LogCapture;

// Tables of our own, so that the cases do not depend on the shipped texts.
using zendle_test::writeLocTable;

// Builds the tables on the first call and returns the same path afterwards. The lambda runs once
// because a function-local static is initialized once, even across threads.
const std::filesystem::path& tablesRoot() {
    static const std::filesystem::path root = [] {
        std::filesystem::path r = std::filesystem::path(zendle_test::testHome()) / "loc-tables";
        // Only the en table has "only", so a Chinese device can show falling back to the
        // development language. "sp" is a space here and empty in the Chinese tables.
        writeLocTable(r, "en", R"({"languageCode": "app", "sp": " ", "System": "System", "error": "Error",
            "greet": "Hello %@, you have %d notes", "only": "English only"})");
        writeLocTable(r, "zh-Hans", R"({"languageCode": "应用", "sp": "", "System": "跟随系统", "error": "错误",
            "greet": "你好%@，你有%d条笔记"})");
        writeLocTable(r, "zh-Hant", R"({"languageCode": "應用", "sp": "", "System": "跟隨系統", "error": "錯誤",
            "greet": "你好%@，你有%d條筆記"})");
        return r;
    }();
    return root;
}

class LocTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copies the old value before setenv, since the pointer from getenv may not survive the
        // overwrite; TearDown then restores it or unsets the variable.
        if (const char* v = std::getenv("ZENDLE_RESOURCES")) savedResources_ = v;
        setenv("ZENDLE_RESOURCES", tablesRoot().c_str(), 1);
        // Pins the device to en_US with en-US preferred, so unforced results do not depend on the
        // machine running the tests.
        fnd::Locale::setCurrentForTesting("en_US", std::vector<std::string>{"en-US"});
        // Removes any forced language so every test starts from the unforced state, whatever an
        // earlier test left behind.
        fnd::UserDefaults::standard()->remove(forceLocKey);
    }
    void TearDown() override {
        fnd::UserDefaults::standard()->remove(forceLocKey);
        fnd::Locale::setCurrentForTesting(std::nullopt, std::nullopt);
        if (savedResources_) {
            setenv("ZENDLE_RESOURCES", savedResources_->c_str(), 1);
        } else {
            unsetenv("ZENDLE_RESOURCES");
        }
    }
    // Writes the code straight into user defaults; the helpers read the new language on their next
    // call, with no notification needed.
    static void force(const std::string& lang) { fnd::UserDefaults::standard()->set(forceLocKey, lang); }

private:
    // An empty optional means the variable was unset before the test, so TearDown unsets it rather
    // than writing an empty value.
    std::optional<std::string> savedResources_;
};

TEST_F(LocTest, ForcedLanguageTable) {
    struct Case {
        std::optional<std::string> forced;
        std::string localeCode;
        bool cnLang;
        LocLang locLang;
        std::optional<std::string> identifier;
        std::string locale;
        std::u16string name;
        std::u16string error;
    };
    // The rows run in order against one fixture, and each row sets or removes the key first. No
    // forced value and "System" both follow the en_US device. Forcing "en" instead yields the
    // identifier "en", a locale of "en" rather than en_US, and the name "English".
    const std::vector<Case> cases = {
        {std::nullopt, "en", false, LocLang::en, std::nullopt, "en_US", u"System", u"Error"},
        {"System", "en", false, LocLang::en, std::nullopt, "en_US", u"System", u"Error"},
        {"en", "en", false, LocLang::en, "en", "en", u"English", u"Error"},
        {"zh-Hans", "zh-Hans", true, LocLang::cn, "zh-Hans", "zh-Hans", u"中文", u"错误"},
        {"zh-Hant", "zh-Hant", true, LocLang::tcn, "zh-Hant", "zh-Hant", u"繁体", u"錯誤"},
        // Not a language of ours: the main table, yet "Chinese" because it is set and not "en".
        {"fr", "en", true, LocLang::en, std::nullopt, "en_US", u"System", u"Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.forced.value_or("<none>"));
        if (c.forced) {
            force(*c.forced);
        } else {
            fnd::UserDefaults::standard()->remove(forceLocKey);
        }
        EXPECT_EQ(curLocaleCode(), c.localeCode);
        EXPECT_EQ(isEnLocale(), c.localeCode == "en");
        EXPECT_EQ(isSCnLocale(), c.localeCode == "zh-Hans");
        EXPECT_EQ(isTCnLocale(), c.localeCode == "zh-Hant");
        // Any code other than "en" counts as Chinese here, so this predicate covers both Chinese
        // tables.
        EXPECT_EQ(isCnLocales(), c.localeCode != "en");
        // Read after isCnLocales() has run, so it is checked only as a mirror of that answer.
        EXPECT_EQ(cachedIsCnLocales.load(), c.localeCode != "en");
        // Unlike isCnLocales, this follows the forced setting itself, so "fr" gives true while the
        // code stays "en".
        EXPECT_EQ(isCnLang(), c.cnLang);
        EXPECT_EQ(curLocLang(), c.locLang);
        EXPECT_EQ(curLocIdentifier(), c.identifier);
        EXPECT_EQ(curLocale().identifier(), c.locale);
        EXPECT_EQ(curLocLangName(), c.name);
        EXPECT_EQ(loc("error"), c.error);
    }
}

TEST_F(LocTest, DeviceLanguageWhenNothingIsForced) {
    // A device preferring zh-Hant-TW maps to the zh-Hant table. Its unforced locale keeps the
    // device identifier zh_TW, and its picker name is that table's "System" entry.
    fnd::Locale::setCurrentForTesting("zh_TW", std::vector<std::string>{"zh-Hant-TW"});
    EXPECT_EQ(curLocaleCode(), "zh-Hant");
    EXPECT_EQ(curLocLang(), LocLang::tcn);
    EXPECT_TRUE(isCnLang());
    EXPECT_EQ(curLocale().identifier(), "zh_TW");
    EXPECT_EQ(curLocLangName(), u"跟隨系統");
    force("System");
    EXPECT_EQ(loc("error"), u"錯誤");
    force("en");
    EXPECT_EQ(loc("error"), u"Error");
    EXPECT_FALSE(isCnLang());

    // Clears the forced language before switching the device, so the device choice alone selects
    // zh-Hans.
    fnd::UserDefaults::standard()->remove(forceLocKey);
    fnd::Locale::setCurrentForTesting("zh_CN", std::vector<std::string>{"zh-Hans-CN"});
    EXPECT_EQ(curLocLang(), LocLang::cn);
    // A key missing from the device's table comes from the development language's table.
    EXPECT_EQ(loc("only"), u"English only");
}

TEST_F(LocTest, MissingKeysAndFormats) {
    force("zh-Hans");
    // A key missing from every table comes back as the key itself.
    EXPECT_EQ(loc("NoSuchKey"), u"NoSuchKey");
    // "%d of %@ left" is not a key, so it is used as the format. The two arguments fill %d and %@
    // in order: 3 and "7".
    EXPECT_EQ(localizedText("en", "%d of %@ left", {std::int64_t{3}, std::u16string(u"7")}), u"3 of 7 left");
    EXPECT_EQ(loc("greet", {std::u16string(u"安"), std::int64_t{2}}), u"你好安，你有2条笔记");
    EXPECT_EQ(localizedText("en", "greet", {std::u16string(u"Ann"), std::int64_t{2}}), u"Hello Ann, you have 2 notes");

    // Capture starts only here, so the count covers just the call whose argument list does not
    // match the format.
    LogCapture capture;
    // One argument for a format with two placeholders returns the text unformatted and logs a
    // single line naming localizedText.
    EXPECT_EQ(localizedText("en", "greet", {std::int64_t{2}}), u"Hello %@, you have %d notes");
    EXPECT_EQ(capture.count("localizedText"), 1u);
}

TEST_F(LocTest, LocBundles) {
    // Empty or blank codes, "System", a language without a table, and codes carrying "..", a slash
    // or an .lproj suffix all yield no bundle.
    for (const std::string code : {"", "  \n", "System", "fr", "../en", "en/..", "en.lproj"}) {
        EXPECT_EQ(locBundle(code), nullptr) << code;
    }
    for (const std::string code : {"en", "zh-Hans", "zh-Hant"}) {
        auto bundle = locBundle(code);
        ASSERT_NE(bundle, nullptr) << code;
        EXPECT_TRUE(bundle->bundlePath().ends_with("/" + code + ".lproj")) << bundle->bundlePath();
    }
}

TEST_F(LocTest, TextsInAllLanguagesAndPickerNames) {
    force("en");
    // The text is matched against the key's entry in every table, not just the forced one. Only an
    // exact match counts, so "error!" fails.
    EXPECT_TRUE(localizedTextsInAllLangs("error", u"錯誤"));
    EXPECT_TRUE(localizedTextsInAllLangs("error", u"错误"));
    EXPECT_TRUE(localizedTextsInAllLangs("error", u"Error"));
    EXPECT_FALSE(localizedTextsInAllLangs("error", u"error!"));
    // A missing key matches its own name, because lookup falls back to the key.
    EXPECT_TRUE(localizedTextsInAllLangs("NoSuchKey", u"NoSuchKey"));

    // Only the first picker name comes from the forced table; the other three stay the same in
    // both languages.
    EXPECT_EQ(locLangNames(), (std::vector<std::u16string>{u"System", u"English", u"中文", u"繁体"}));
    force("zh-Hans");
    EXPECT_EQ(locLangNames(), (std::vector<std::u16string>{u"跟随系统", u"English", u"中文", u"繁体"}));

    // Every LocLang survives a round trip through its string. The parse is case-sensitive, as the
    // lower-case "zh-hans" shows.
    for (LocLang lang : allLocLangs) EXPECT_EQ(locLangFromString(toString(lang)), lang);
    EXPECT_FALSE(locLangFromString("zh-hans"));
}

TEST_F(LocTest, SeparatorIsComputedOnce) {
    force("zh-Hans");
    const std::u16string& first = sp();
    const std::u16string value = first;
    force("en");
    // The same reference comes back after a language change, so the separator is not recomputed.
    // The test does not check which table fixed it, since an earlier test in the process may have
    // called sp() first.
    EXPECT_EQ(&sp(), &first);
    EXPECT_EQ(sp(), value);
    EXPECT_EQ(openQuote(), openQuote());
    // closeQuote is compared by address, so it must return a reference to stable storage;
    // openQuote is only compared by value.
    EXPECT_EQ(&closeQuote(), &closeQuote());
}

TEST_F(LocTest, ErrorTextInTheForcedLanguage) {
    fnd::Error error("Test.Domain", 3, {{fnd::Error::LocalizedDescriptionKey, "Disk is full"}});
    force("en");
    // The text is the forced table's "error" entry, then ": ", then desc(error), so only the
    // prefix changes with the language.
    EXPECT_EQ(errorText(error), u"Error: " + fnd::u16(desc(error)));
    force("zh-Hant");
    EXPECT_EQ(errorText(error), u"錯誤: " + fnd::u16(desc(error)));
    // No error means no text, not an empty string.
    EXPECT_FALSE(errorText(std::nullopt).has_value());
}

TEST_F(LocTest, OptionReads) {
    auto defaults = fnd::UserDefaults::standard();
    struct Case {
        fnd::Value stored;
        std::string text;
        double value;
    };
    const std::vector<Case> cases = {
        {fnd::Value("zh-Hans"), "zh-Hans", 0}, {fnd::Value("15"), "15", 15},
        {fnd::Value("5 min"), "5 min", 5},     {fnd::Value(7), "7", 7},
        {fnd::Value(7.0), "7", 7},             {fnd::Value(7.5), "7.5", 7.5},
        {fnd::Value(true), "1", 1},            {fnd::Value(-2), "-2", -2},
    };
    // One capture spans every row, so the count below totals the log lines from all of them.
    LogCapture capture;
    for (const auto& c : cases) {
        defaults->set("optProbe", c.stored);
        EXPECT_EQ(stringForOption("optProbe"), c.text) << c.stored.description();
        EXPECT_EQ(valueForOption(std::string("optProbe")), c.value) << c.stored.description();
    }
    // Only the text that holds no number is unexpected for a number read.
    EXPECT_EQ(capture.count("valueForOption(_:): er: Unexpected object:"), 1u);

    // Clearing leaves only the array and missing-key reads in the later counts.
    capture.clear();
    defaults->set("optProbe", fnd::Value(fnd::ValueArray{fnd::Value(1)}));
    EXPECT_EQ(stringForOption("optProbe"), "");
    EXPECT_EQ(valueForOption(std::string("optProbe")), 0);
    // The array makes both reads return their empty result, yet only one log line appears for the
    // pair.
    EXPECT_EQ(capture.count("Unexpected object:"), 1u);
    defaults->remove("optProbe");
    EXPECT_EQ(stringForOption("optProbe"), "");
    EXPECT_EQ(valueForOption(std::string("optProbe")), 0);
    EXPECT_EQ(valueForOption(std::nullopt), 0);
    // Still one, so a missing key and a nullopt name both return defaults without logging.
    EXPECT_EQ(capture.count("Unexpected object:"), 1u);
}

}  // namespace
}  // namespace zendle
