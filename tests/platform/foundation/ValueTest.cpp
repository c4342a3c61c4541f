/*
 * Pins down fnd::Value together with fnd::Error and fnd::Exception. Value keeps null, integers,
 * reals, booleans, text, dates, data, arrays and dictionaries as separate kinds, and its exact
 * accessors refuse any other kind. It compares kind first and then deep contents, and it prints a
 * nested description in which texts inside collections are quoted unless they are only letters and
 * digits. Error looks up a user-info text first in its own dictionary, then in a provider
 * registered per domain at lookup time. It builds its localized description from those texts, or
 * from domain and code when they are absent.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

using fnd::DataValue;
using fnd::DateValue;
using fnd::Value;
using fnd::ValueArray;
using fnd::ValueDict;

TEST(Value, KindsAndExactAccessors) {
    struct Case {
        Value value;
        Value::Kind kind;
    };
    // Both int and long long give the integer kind, and UTF-16 input is stored as text.
    const Case cases[] = {
        {Value(), Value::Kind::null},
        {Value(true), Value::Kind::boolean},
        {Value(7), Value::Kind::integer},
        {Value(7LL), Value::Kind::integer},
        {Value(7.0), Value::Kind::real},
        {Value("7"), Value::Kind::text},
        {Value(std::u16string_view(u"应用")), Value::Kind::text},
        {Value(DateValue{1.5}), Value::Kind::date},
        {Value(DataValue{std::string("\0a", 2)}), Value::Kind::data},
        {Value(ValueArray{1, 2}), Value::Kind::array},
        {Value(ValueDict{{"a", 1}}), Value::Kind::dict},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.kind(), c.kind) << c.value.description();

    // UTF-16 input reads back through asText() as the same characters in UTF-8.
    EXPECT_EQ(*Value(std::u16string_view(u"应用")).asText(), "应用");
    EXPECT_EQ(Value(7).asDouble(), nullptr);  // no silent conversion between number kinds
    EXPECT_EQ(Value(7.0).asInt(), nullptr);
    // A boolean is its own kind, so asInt() gives nullptr rather than 1.
    EXPECT_EQ(Value(true).asInt(), nullptr);
}

TEST(Value, EqualityComparesKindAndContents) {
    // Equality checks the kind first, so 1 and 1.0, or 1 and true, are unequal despite equal
    // numeric value.
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value("1"), Value(1));
    // Collections compare by contents, not by identity.
    Value a(ValueDict{{"list", ValueArray{1, "x", ValueDict{{"d", DateValue{2}}}}}});
    Value b(ValueDict{{"list", ValueArray{1, "x", ValueDict{{"d", DateValue{2}}}}}});
    Value c(ValueDict{{"list", ValueArray{1, "x", ValueDict{{"d", DateValue{3}}}}}});
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Constructing from nullptr gives the null kind, the same as the default constructor.
    EXPECT_EQ(Value(), Value(nullptr));
}

TEST(Value, DescriptionIsThePlatformsPrintedForm) {
    Value dict(ValueDict{
        {"a", 1},
        {"b c", "x y"},
        {"flag", true},
        {"list", ValueArray{1, "two", 2.5}},
        {"n", 1.5},
        {"sub", ValueDict{{"k", "v"}}},
    });
    // Each entry sits on its own line, indented four spaces and ended with ';'. Texts and keys
    // with a space or a '.' are quoted, so 2.5 and 1.5 print quoted while integers and true (as 1)
    // print bare. A nested collection opens after extra padding and closes at its parent's indent.
    EXPECT_EQ(dict.description(),
              "{\n"
              "    a = 1;\n"
              "    \"b c\" = \"x y\";\n"
              "    flag = 1;\n"
              "    list =     (\n"
              "        1,\n"
              "        two,\n"
              "        \"2.5\"\n"
              "    );\n"
              "    n = \"1.5\";\n"
              "    sub =     {\n"
              "        k = v;\n"
              "    };\n"
              "}");
}

TEST(Value, DescriptionOfScalarsAndEdgeTexts) {
    struct Case {
        Value value;
        const char* text;
    };
    // A whole-number double prints without a fraction, and false prints as 0. Data prints its
    // length and its bytes in hex, and an empty collection still puts its closing bracket on its
    // own line. Inside a collection, -3 is quoted because of the '-', quotes and newlines are
    // backslash-escaped, and a non-ASCII character becomes a \U escape.
    const Case cases[] = {
        {Value(), "<null>"},
        {Value(-3), "-3"},
        {Value(2.0), "2"},
        {Value(0.1), "0.1"},
        {Value(false), "0"},
        {Value("plain text"), "plain text"},  // top level: unquoted
        {Value(DateValue{0}), "1970-01-01 00:00:00 +0000"},
        {Value(DataValue{"abc"}), "{length = 3, bytes = 0x616263}"},
        {Value(ValueArray{}), "(\n)"},
        {Value(ValueDict{}), "{\n}"},
        // Inside a collection, texts with anything but letters and digits are quoted and escaped.
        {Value(ValueArray{""}), "(\n    \"\"\n)"},
        {Value(ValueArray{-3}), "(\n    \"-3\"\n)"},
        {Value(ValueArray{"a\"b\nc"}), "(\n    \"a\\\"b\\nc\"\n)"},
        {Value(ValueArray{"应"}), "(\n    \"\\U5e94\"\n)"},
        {Value(ValueArray{DateValue{0}}), "(\n    \"1970-01-01 00:00:00 +0000\"\n)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.description(), c.text);
}

TEST(Error, UserInfoTextAndDomainProviders) {
    fnd::Error plain("Test.Plain", 3, {{fnd::Error::LocalizedDescriptionKey, "Disk full"}, {"n", 5}});
    EXPECT_EQ(plain.userInfoText(fnd::Error::LocalizedDescriptionKey), "Disk full");
    EXPECT_EQ(plain.userInfoText("n"), std::nullopt);  // not a text
    EXPECT_EQ(plain.userInfoText("missing"), std::nullopt);
    // When the user info holds the description key, localizedDescription() returns that text as
    // is.
    EXPECT_EQ(plain.localizedDescription(), "Disk full");

    int asked = 0;
    // The provider is registered for one domain, and it is asked only when the error's own user
    // info lacks the key; the counter checks that.
    fnd::Error::setUserInfoProvider("Test.Provided", [&](const fnd::Error& e, const std::string& key) {
        ++asked;
        // It answers only the description key, built from the error's code, and nullopt for any
        // other key.
        if (key == fnd::Error::LocalizedDescriptionKey) return std::optional<std::string>("code " + std::to_string(e.code()));
        return std::optional<std::string>();
    });
    fnd::Error provided("Test.Provided", 9, {{"own", "kept"}});
    EXPECT_EQ(provided.userInfoText("own"), "kept");  // the user info wins without asking
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(provided.userInfoText(fnd::Error::LocalizedDescriptionKey), "code 9");
    EXPECT_EQ(provided.localizedDescription(), "code 9");
    EXPECT_EQ(provided.userInfoText("other"), std::nullopt);
    // Another domain is not served by this provider.
    EXPECT_EQ(fnd::Error("Test.Other", 9).userInfoText(fnd::Error::LocalizedDescriptionKey), std::nullopt);

    // Passing nullptr removes the provider. The same error then has no description text, which
    // shows the provider is consulted at lookup time, not when the error is built.
    fnd::Error::setUserInfoProvider("Test.Provided", nullptr);
    EXPECT_FALSE(fnd::Error::userInfoProvider("Test.Provided"));
    EXPECT_EQ(provided.userInfoText(fnd::Error::LocalizedDescriptionKey), std::nullopt);
}

TEST(Error, LocalizedDescriptionFallbacks) {
    // With no description, failure or reason text, the message falls back to the domain and code.
    EXPECT_EQ(fnd::Error("Test.Domain", 42).localizedDescription(),
              "The operation couldn’t be completed. (Test.Domain error 42.)");
    // A reason alone follows the generic first sentence; a failure text, when present, replaces
    // that sentence.
    EXPECT_EQ(fnd::Error("D", 1, {{fnd::Error::LocalizedFailureReasonKey, "No space."}}).localizedDescription(),
              "The operation couldn’t be completed. No space.");
    EXPECT_EQ(fnd::Error("D", 1,
                         {{fnd::Error::LocalizedFailureKey, "Saving failed."},
                          {fnd::Error::LocalizedFailureReasonKey, "No space."}})
                  .localizedDescription(),
              "Saving failed. No space.");

    fnd::Exception ex("NSRangeException", "index 5 beyond bounds", {{"index", 5}});
    EXPECT_EQ(ex.name(), "NSRangeException");
    EXPECT_EQ(ex.reason(), "index 5 beyond bounds");
    // what() returns the reason, not the name.
    EXPECT_STREQ(ex.what(), "index 5 beyond bounds");
}
