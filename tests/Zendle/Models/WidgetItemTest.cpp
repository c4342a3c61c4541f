/*
 * Checks WidgetItem's conversion to and from a value dictionary, the raw names of its type,
 * equality by id, and the paths and keys of the shared app group. SetUp puts the manual clock
 * three quarters of a second past a whole second. Decoding defaults then show that dates fall back
 * to now exactly, while update falls back to now cut to whole seconds.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "Zendle/Const/Constants.h"
#include "Zendle/Models/Shared/SharedGroup.h"
#include "Zendle/Models/Shared/WidgetItem.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Files.h"
#include "tests/support/TestSupport.h"

using namespace zendle;
using zendle_test::ManualClockTest;

namespace {

// Wraps seconds since 1970 in the date value kind that encode uses for date and endDate.
fnd::Value date(double s) { return fnd::Value(fnd::DateValue{s}); }

class WidgetItemTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        dispatch::Clock::setDate(kDefaultStart + 0.75);  // a fraction, to see update cut to whole seconds
    }
    // Fills every field, with a non-ASCII text, a fractional start date and a two-flag meta, so a
    // round trip shows nothing is lost or rounded.
    static WidgetItem sample() {
        return WidgetItem(WidgetItemType::calEvent, "n1", u"Standup", u"Talk 日程", u"1 Main St", fnd::Date{1797400000.5},
                          fnd::Date{1797403600}, "allDay,viewOnly", 1797399999, true, "s9");
    }
};

}  // namespace

TEST_F(WidgetItemTest, EncodesEveryFieldAndDecodesItBack) {
    const fnd::ValueDict d = sample().encode();
    // There is one key per field, eleven in all, and nine of them are checked by value here.
    EXPECT_EQ(d.size(), 11u);
    EXPECT_EQ(d.at("type"), fnd::Value("calEvent"));
    EXPECT_EQ(d.at("title"), fnd::Value("Standup"));
    EXPECT_EQ(d.at("text"), fnd::Value("Talk 日程"));
    EXPECT_EQ(d.at("address"), fnd::Value("1 Main St"));
    EXPECT_EQ(d.at("date"), date(1797400000.5));
    EXPECT_EQ(d.at("endDate"), date(1797403600));
    // update is stored as a 64-bit integer, not as a date.
    EXPECT_EQ(d.at("update"), fnd::Value(1797399999LL));
    EXPECT_EQ(d.at("isDone"), fnd::Value(true));
    EXPECT_EQ(d.at("seriesID"), fnd::Value("s9"));

    const WidgetItem back(d);
    const WidgetItem orig = sample();
    // Fields are compared one by one because == compares ids only.
    EXPECT_EQ(back.type, orig.type);
    EXPECT_EQ(back.title, orig.title);
    EXPECT_EQ(back.text, orig.text);
    EXPECT_EQ(back.address, orig.address);
    EXPECT_EQ(back.date, orig.date);
    EXPECT_EQ(back.endDate, orig.endDate);
    EXPECT_EQ(back.meta, orig.meta);
    EXPECT_EQ(back.update, orig.update);
    EXPECT_EQ(back.isDone, orig.isDone);
    EXPECT_EQ(back.seriesID, orig.seriesID);
}

TEST_F(WidgetItemTest, ARowWithoutAddressHasNoAddressKey) {
    // Built without an address, so encode writes no address key at all.
    const WidgetItem todo(WidgetItemType::todo, "t1", u"", u"- [ ] milk", fnd::Date{1}, fnd::Date{2}, "", 3, false, "");
    const auto d = todo.encode();
    EXPECT_FALSE(d.contains("address"));
    EXPECT_FALSE(WidgetItem(d).address.has_value());
    EXPECT_EQ(WidgetItem(d).type, WidgetItemType::todo);

    // An address of another kind counts as missing too.
    auto wrong = d;
    // An integer under address must decode as no address, the same as a missing key.
    wrong["address"] = fnd::Value(7);
    EXPECT_FALSE(WidgetItem(wrong).address.has_value());
}

TEST_F(WidgetItemTest, MissingOrMistypedValuesTakeTheDecodingDefaults) {
    // This is the clock set in SetUp, and decoding defaults both dates to it.
    const double now = kDefaultStart + 0.75;
    const fnd::ValueDict empty;
    // Every key holds a value of the wrong kind, such as a plain integer for endDate or the text
    // "12" for update, and each must decode like a missing key.
    const fnd::ValueDict mistyped{{"type", fnd::Value(1)},         {"id", fnd::Value(5)},
                                  {"title", fnd::Value(true)},      {"text", date(3)},
                                  {"date", fnd::Value("tomorrow")}, {"endDate", fnd::Value(1797400000)},
                                  {"meta", fnd::Value(fnd::ValueArray{})}, {"update", fnd::Value("12")},
                                  {"isDone", fnd::Value("YES")},    {"seriesID", fnd::Value(2.5)}};
    for (const auto* dict : {&empty, &mistyped}) {
        const WidgetItem item(*dict);
        EXPECT_EQ(item.type, WidgetItemType::unknown);
        EXPECT_EQ(item.id, "");
        EXPECT_EQ(item.title, u"");
        EXPECT_EQ(item.text, u"");
        EXPECT_FALSE(item.address.has_value());
        EXPECT_DOUBLE_EQ(item.date.secondsSince1970, now);
        EXPECT_DOUBLE_EQ(item.endDate.secondsSince1970, now);
        EXPECT_EQ(item.meta, "");
        // The 0.75 fraction is dropped, which leaves the whole second kDefaultStart.
        EXPECT_EQ(item.update, static_cast<std::int64_t>(kDefaultStart));
        EXPECT_FALSE(item.isDone);
        EXPECT_EQ(item.seriesID, "");
    }
}

TEST_F(WidgetItemTest, TypeRawValues) {
    struct Case {
        const char* raw;
        std::optional<WidgetItemType> type;
    } cases[] = {{"unknown", WidgetItemType::unknown}, {"calEvent", WidgetItemType::calEvent},
                 {"todo", WidgetItemType::todo},       {"event", std::nullopt},
                 {"Todo", std::nullopt},               {"", std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(widgetItemTypeFromRawValue(c.raw), c.type) << c.raw;
        if (c.type) {
            EXPECT_STREQ(rawValue(*c.type), c.raw);
        }
        // A text that names no type decodes as unknown.
        EXPECT_EQ(WidgetItem(fnd::ValueDict{{"type", fnd::Value(c.raw)}}).type, c.type.value_or(WidgetItemType::unknown));
    }
}

TEST_F(WidgetItemTest, PropertyListNumberFormsAreAccepted) {
    // Booleans and whole numbers may arrive as either kind of number object.
    const WidgetItem item(fnd::ValueDict{{"isDone", fnd::Value(1)}, {"update", fnd::Value(1797400000.0)}});
    // The integer 1 reads as true, and a double with no fraction reads as a whole update.
    EXPECT_TRUE(item.isDone);
    EXPECT_EQ(item.update, 1797400000);
    // 2 is not a boolean, so isDone falls back to false; a double with a fraction is rejected,
    // giving the default update.
    const WidgetItem odd(fnd::ValueDict{{"isDone", fnd::Value(2)}, {"update", fnd::Value(1797400000.5)}});
    EXPECT_FALSE(odd.isDone);
    EXPECT_EQ(odd.update, static_cast<std::int64_t>(kDefaultStart));
}

TEST_F(WidgetItemTest, RowsAreEqualByIdAlone) {
    WidgetItem a = sample();
    WidgetItem b = sample();
    b.title = u"Other";
    b.type = WidgetItemType::todo;
    b.isDone = false;
    // Title, type and isDone differ, yet the rows are equal; only a changed id makes them unequal.
    EXPECT_EQ(a, b);
    b.id = "n2";
    EXPECT_FALSE(a == b);
}

TEST_F(WidgetItemTest, TheAppGroupLivesInItsOwnFolder) {
    auto suite = sharedGroupDefaults();
    ASSERT_NE(suite, nullptr);
    // Repeated calls return the same instance.
    EXPECT_EQ(suite, sharedGroupDefaults());  // one per process
    EXPECT_EQ(suite->name(), "group.tovrin.zendle");
    // The container folder is the group's name under the test home directory.
    const std::string container = zendle_test::testHome() + "/group.tovrin.zendle";
    EXPECT_EQ(sharedGroupContainerPath(), container);
    EXPECT_EQ(fnd::Files::deletingLastPathComponent(suite->filePath()), container);
    // Share-image folders carry the index in their name and end with a slash, and a negative index
    // gives no folder.
    EXPECT_EQ(shareImagesFolder(0), container + "/shareImages0/");
    EXPECT_EQ(shareImagesFolder(100), container + "/shareImages100/");
    EXPECT_FALSE(shareImagesFolder(-1).has_value());
    // indexedKey appends the index in decimal to the key's text.
    EXPECT_EQ(indexedKey(keyUnfinishedTodoPrefix, 3), "keyUnfinishedTodoPrefix3");
    EXPECT_EQ(indexedKey(hasShareImages, 10), "hasShareImages10");
    EXPECT_EQ(widgetCenter().stampFilePath(widgetKindTodos),
              container + "/WidgetTimelines/todos.widget.tovrin.zendle.reload");
}
