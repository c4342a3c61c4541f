/*
 * Tests the bridge between JSON text and fnd::Value trees. jsonObject parses bytes only when the
 * top level is an object, and numbers keep their integer or real kind. jsonData writes compact,
 * key-sorted output that parses back equal. isValidJsonObject and jsonData both reject values JSON
 * cannot express.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/foundation/Json.h"

using fnd::Value;
using fnd::ValueArray;
using fnd::ValueDict;

TEST(Json, OnlyATopLevelObjectParses) {
    struct Case {
        std::string bytes;
        bool parses;
    };
    // Whitespace around the object is allowed. Any other top-level value, a truncated object,
    // trailing text or invalid UTF-8 gives no value.
    const Case cases[] = {
        {R"({"a":1})", true},
        {R"(  {}  )", true},
        {R"([1,2])", false},       // an array gives none
        {R"("text")", false},
        {R"(42)", false},
        {R"(null)", false},
        {R"({"a":1)", false},      // truncated
        {R"({"a":1} x)", false},   // trailing garbage
        {"", false},
        {"{\"a\":\"\xff\"}", false},  // not UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(fnd::jsonObject(c.bytes).has_value(), c.parses) << c.bytes;
}

TEST(Json, NumbersKeepTheirKindThroughARoundTrip) {
    auto dict = fnd::jsonObject(
        R"({"i":7,"d":7.0,"neg":-3,"big":18446744073709551615,"f":0.1,"b":false,"n":null,"s":"应用",)"
        R"("a":[1,"x",{"k":[]}]})");
    ASSERT_TRUE(dict);
    const ValueDict& d = *dict;
    EXPECT_EQ(d.at("i"), Value(7));
    // The key d is expected as the real Value(7.0), separate from the integer 7 above it.
    EXPECT_EQ(d.at("d"), Value(7.0));
    EXPECT_EQ(d.at("neg"), Value(-3));
    // 18446744073709551615 is 2^64 - 1, above the largest signed 64-bit value, so it is held as a
    // real.
    EXPECT_EQ(d.at("big").kind(), Value::Kind::real);  // beyond 64-bit signed
    EXPECT_EQ(d.at("f"), Value(0.1));
    EXPECT_EQ(d.at("b"), Value(false));
    EXPECT_TRUE(d.at("n").isNull());
    EXPECT_EQ(d.at("s"), Value("应用"));
    EXPECT_EQ(d.at("a"), Value(ValueArray{1, "x", ValueDict{{"k", ValueArray{}}}}));

    ValueDict small{{"i", 7}, {"d", 7.0}, {"s", "a/b \"q\""}, {"n", nullptr}};
    auto text = fnd::jsonData(small);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, R"({"d":7.0,"i":7,"n":null,"s":"a/b \"q\""})");  // compact, keys sorted
    // Parsing the written text gives back the same dictionary, the 7.0 double included.
    EXPECT_EQ(fnd::jsonObject(*text), small);
}

TEST(Json, ValidityRejectsWhatJsonCannotHold) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        ValueDict dict;
        bool valid;
    };
    // Dates, data, NaN, infinity and malformed UTF-8 in a value or a key make the dictionary
    // invalid, even nested inside arrays and dictionaries.
    const Case cases[] = {
        {{}, true},
        {{{"a", ValueArray{1, 2.5, "x", true, nullptr, ValueDict{}}}}, true},
        {{{"d", fnd::DateValue{1}}}, false},
        {{{"x", fnd::DataValue{"ab"}}}, false},
        {{{"nan", nan}}, false},
        {{{"inf", ValueArray{1, inf}}}, false},
        {{{"deep", ValueDict{{"k", ValueArray{fnd::DateValue{1}}}}}}, false},
        {{{"bad", std::string("\xc3")}}, false},  // truncated UTF-8
        {{{std::string("\xff"), 1}}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fnd::isValidJsonObject(c.dict), c.valid) << Value(c.dict).description();
        // jsonData yields no text in exactly the cases where isValidJsonObject says false.
        EXPECT_EQ(fnd::jsonData(c.dict).has_value(), c.valid);
    }
    // jsonFromValue converts a single Value and also refuses a date.
    EXPECT_FALSE(fnd::jsonFromValue(Value(fnd::DateValue{1})));
    EXPECT_EQ(*fnd::jsonFromValue(Value(ValueArray{1, "a"})), fnd::Json::parse(R"([1,"a"])"));
}
