/*
 * Checks the foundation Bundle against the app's shipped resources: the shared keys in the en,
 * zh-Hans and zh-Hant string tables, and fallbacks for missing keys, tables and resources. It also
 * covers Info values, how preferred languages choose a localization, how the locale is read from
 * LC_ALL, LC_MESSAGES, LANGUAGE and LANG, and a resources folder named by ZENDLE_RESOURCES. The
 * fixture pins the preferred languages to en-US before each test and clears both locale overrides
 * afterwards. Environment changes are undone by ScopedEnv when its scope ends.
 */
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "tests/support/TestSupport.h"

using fnd::Bundle;
using fnd::Locale;
using V = std::vector<std::string>;

namespace {

using zendle_test::ScopedEnv;


class BundleTest : public ::testing::Test {
protected:
    // Pinning the preferred languages makes Bundle::main() resolve to en whatever the machine's
    // own locale is.
    void SetUp() override { Locale::setCurrentForTesting(std::nullopt, V{"en-US"}); }
    void TearDown() override { Locale::setCurrentForTesting(std::nullopt, std::nullopt); }

    // Opens one localization folder of the main bundle as a bundle of its own, so its table is
    // read directly and the preferred-language choice is bypassed; gives null when the folder is
    // absent.
    static std::shared_ptr<Bundle> lproj(const std::string& code) {
        auto path = Bundle::main()->pathForResource(code, "lproj");
        return path ? Bundle::atPath(*path) : nullptr;
    }
};

}  // namespace

TEST_F(BundleTest, EachTableHasTheSharedKeys) {
    struct Row {
        const char* key;
        std::u16string en, hans, hant;
    };
    // "sp" is a space in English but empty in both Chinese tables, and only Traditional Chinese
    // uses corner brackets as quotes.
    const Row rows[] = {
        {"languageCode", u"app", u"应用", u"應用"},
        {"sp", u" ", u"", u""},
        {"openQuote", u"“", u"“", u"「"},
        {"closeQuote", u"”", u"”", u"」"},
        {"System", u"System", u"跟随系统", u"跟隨系統"},
        {"error", u"Error", u"错误", u"錯誤"},
        {"and", u"and", u"和", u"和"},
    };
    auto en = lproj("en"), hans = lproj("zh-Hans"), hant = lproj("zh-Hant");
    // Stops the test here so the loop never dereferences a null bundle.
    ASSERT_TRUE(en && hans && hant);
    for (const auto& r : rows) {
        EXPECT_EQ(en->localizedString(r.key), r.en) << r.key;
        EXPECT_EQ(hans->localizedString(r.key), r.hans) << r.key;
        EXPECT_EQ(hant->localizedString(r.key), r.hant) << r.key;
    }
    EXPECT_EQ(Bundle::main()->localizations(), (V{"en", "zh-Hans", "zh-Hant"}));
}

TEST_F(BundleTest, MissingKeysResourcesAndInfo) {
    auto main = Bundle::main();
    // A missing key returns the key itself unless a non-empty fallback is given; with an empty
    // fallback and an unknown table, even a key present in the default table comes back as the
    // key.
    EXPECT_EQ(main->localizedString("no such key"), u"no such key");
    EXPECT_EQ(main->localizedString("no such key", u"fallback"), u"fallback");
    EXPECT_EQ(lproj("zh-Hans")->localizedString("no such key"), u"no such key");
    EXPECT_EQ(main->localizedString("error", u"", "NoSuchTable"), u"error");

    // Resource names are single file names inside the bundle.
    EXPECT_FALSE(main->pathForResource("fr", "lproj"));
    // Path traversal and empty names are rejected, not only unknown localizations.
    EXPECT_FALSE(main->pathForResource("../resources/en", "lproj"));
    EXPECT_FALSE(main->pathForResource("", "lproj"));
    EXPECT_FALSE(Bundle::atPath(main->bundlePath() + "/none.lproj"));

    EXPECT_EQ(main->infoValue("CFBundleName"), "Zendle");
    EXPECT_EQ(main->infoValue("CFBundleShortVersionString"), "1.0");
    EXPECT_EQ(main->infoValue("CFBundleVersion"), "1");
    EXPECT_FALSE(main->infoValue("NoSuchInfoKey"));
}

TEST_F(BundleTest, PreferredLocalizationsFollowPreferredLanguages) {
    struct Case {
        V languages;
        std::string first;
        std::u16string error;  // the main bundle's text for "error"
    };
    // A script subtag decides directly; without one the region does, with SG and bare zh going to
    // Simplified and TW and HK to Traditional, and underscores are accepted. Unmatched languages
    // are skipped, and when nothing matches, or the list is empty, en is used.
    const Case cases[] = {
        {{"en-US"}, "en", u"Error"},
        {{"en-GB", "zh-Hans"}, "en", u"Error"},
        {{"zh-Hans-CN", "en-US"}, "zh-Hans", u"错误"},
        {{"zh-Hans"}, "zh-Hans", u"错误"},
        {{"zh-SG"}, "zh-Hans", u"错误"},
        {{"zh"}, "zh-Hans", u"错误"},
        {{"zh-Hant-TW"}, "zh-Hant", u"錯誤"},
        {{"zh-TW"}, "zh-Hant", u"錯誤"},
        {{"zh_HK"}, "zh-Hant", u"錯誤"},
        {{"fr-FR", "zh-Hant"}, "zh-Hant", u"錯誤"},
        {{"fr-FR"}, "en", u"Error"},  // nothing matches
        {{}, "en", u"Error"},
    };
    for (const auto& c : cases) {
        Locale::setCurrentForTesting(std::nullopt, c.languages);
        auto preferred = Bundle::main()->preferredLocalizations();
        // Asserting non-empty first keeps front() from running on an empty vector.
        ASSERT_FALSE(preferred.empty());
        EXPECT_EQ(preferred.front(), c.first) << ::testing::PrintToString(c.languages);
        EXPECT_EQ(Bundle::main()->localizedString("error"), c.error) << ::testing::PrintToString(c.languages);
    }
    // Every matched localization is listed in preference order and unmatched fr-FR is dropped, so
    // en comes last here.
    Locale::setCurrentForTesting(std::nullopt, V{"fr-FR", "zh-Hant", "zh-Hans", "en"});
    EXPECT_EQ(Bundle::main()->preferredLocalizations(), (V{"zh-Hant", "zh-Hans", "en"}));
}

TEST_F(BundleTest, LocaleFromTheEnvironment) {
    // Clearing the overrides makes Locale read the process environment; LC_ALL and LC_MESSAGES
    // stay unset so at first only LANGUAGE and LANG apply.
    Locale::setCurrentForTesting(std::nullopt, std::nullopt);
    ScopedEnv lcAll("LC_ALL", std::nullopt);
    ScopedEnv lcMessages("LC_MESSAGES", std::nullopt);
    {
        // LANGUAGE is a colon-separated list that feeds the preferred languages, while the current
        // locale comes from LANG minus its encoding; zh_CN gains the Hans script.
        ScopedEnv language("LANGUAGE", "zh_CN:en_GB:en");
        ScopedEnv lang("LANG", "en_US.UTF-8");
        EXPECT_EQ(Locale::preferredLanguages(), (V{"zh-Hans-CN", "en-GB", "en"}));
        EXPECT_EQ(Locale::current().identifier(), "en_US");
        EXPECT_EQ(Bundle::main()->preferredLocalizations().front(), "zh-Hans");
    }
    {
        ScopedEnv language("LANGUAGE", std::nullopt);
        ScopedEnv lang("LANG", "zh_TW.UTF-8");
        EXPECT_EQ(Locale::preferredLanguages(), (V{"zh-Hant-TW"}));
        EXPECT_EQ(Locale::current().identifier(), "zh_TW");
        // LC_MESSAGES outranks LANG and has its encoding and @ modifier stripped; LC_ALL outranks
        // both, and the C locale maps to en_US.
        ScopedEnv messages("LC_MESSAGES", "zh_HK.UTF-8@x");
        EXPECT_EQ(Locale::current().identifier(), "zh_HK");
        ScopedEnv all("LC_ALL", "C");
        EXPECT_EQ(Locale::current().identifier(), "en_US");
        EXPECT_EQ(Locale::preferredLanguages(), (V{"en-US"}));
    }
    // A locale override wins over the environment.
    Locale::setCurrentForTesting("zh_CN", std::nullopt);
    EXPECT_EQ(Locale::current(), Locale("zh_CN"));
}

TEST_F(BundleTest, ResourcesFolderFromTheEnvironmentWithSeveralTables) {
    // Builds a resources folder with only an en localization holding two tables: Localizable
    // serves lookups without a table name, Other is picked by name.
    std::string dir = zendle_test::testHome() + "/bundle-res";
    ASSERT_TRUE(fnd::Files::createDirectory(dir + "/en.lproj"));
    ASSERT_TRUE(fnd::Files::write(dir + "/en.lproj/Localizable.json", R"({"k":"main table"})"));
    ASSERT_TRUE(fnd::Files::write(dir + "/en.lproj/Other.json", R"({"k":"other table"})"));
    // Bundle::main() is fetched after the variable is set, so it points at this folder.
    ScopedEnv resources("ZENDLE_RESOURCES", dir);
    auto main = Bundle::main();
    EXPECT_EQ(main->bundlePath(), dir);
    EXPECT_EQ(main->localizedString("k"), u"main table");
    EXPECT_EQ(main->localizedString("k", u"", "Other"), u"other table");
    // Keys from the shipped tables are absent from this folder, so the key comes back unchanged.
    EXPECT_EQ(main->localizedString("languageCode"), u"languageCode");
    EXPECT_EQ(main->localizations(), V{"en"});
}
