// The pasteboard: text and image items, type tests, and the replaceable backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Pasteboard.h"

using namespace ui;

namespace {

// Copies a std::string's bytes into PasteboardBytes so that byte literals can be compared with
// stored data.
PasteboardBytes bytes(const std::string& s) { return PasteboardBytes(s.begin(), s.end()); }

// A fresh board has no strings, and string() returns an empty value that tests false. changeCount
// only has to grow on a write; the amount is not checked.
TEST(PasteboardTest, TextRoundTripsAndAnswersTypeTests) {
    Pasteboard board;
    EXPECT_FALSE(board.hasStrings());
    EXPECT_FALSE(board.string());
    const auto before = board.changeCount();

    board.setString(u"日记 ✓ 😀");
    EXPECT_GT(board.changeCount(), before);
    EXPECT_TRUE(board.hasStrings());
    EXPECT_FALSE(board.hasImages());
    EXPECT_EQ(board.string(), u"日记 ✓ 😀");
    // setString stores a single item with the plain-text type only.
    EXPECT_EQ(board.types(), std::vector<std::string>{PasteboardType::plainText});
    EXPECT_EQ(board.dataForType(PasteboardType::plainText), bytes("\xE6\x97\xA5\xE8\xAE\xB0 \xE2\x9C\x93 \xF0\x9F\x98\x80"));

    // The empty string is kept as an item of its own, so there are three items and strings() keeps
    // their order.
    board.setStrings({u"a", u"", u"c"});
    EXPECT_EQ(board.numberOfItems(), 3u);
    EXPECT_EQ(board.strings(), (std::vector<std::u16string>{u"a", u"", u"c"}));

    // Text under other text types is read too (UTF-16 little-endian for the UTF-16 type).
    board.setItems({{{PasteboardType::utf16PlainText, PasteboardBytes{'h', 0, 'i', 0}}},
                    {{PasteboardType::url, bytes("https://example.org/")}}});
    EXPECT_EQ(board.strings(), (std::vector<std::u16string>{u"hi", u"https://example.org/"}));
}

TEST(PasteboardTest, ImagesByTypeAndMixedItems) {
    Pasteboard board;
    const auto png = bytes("\x89PNG-data");
    const auto jpeg = bytes("\xFF\xD8-data");
    // Each image becomes its own item in the given order. containsTypes is true when any listed
    // type is present, so the missing heic does not stop the png match.
    board.setImageData({{PasteboardType::png, png}, {PasteboardType::jpeg, jpeg}});
    EXPECT_TRUE(board.hasImages());
    EXPECT_FALSE(board.hasStrings());
    EXPECT_TRUE(board.containsTypes({PasteboardType::jpeg}));
    EXPECT_TRUE(board.containsTypes({"public.heic", PasteboardType::png}));
    EXPECT_FALSE(board.containsTypes({"public.heic"}));
    EXPECT_EQ(board.imageData(), (std::vector<PasteboardBytes>{png, jpeg}));
    // dataForType and types look at the first item only.
    EXPECT_EQ(board.dataForType(PasteboardType::png), png);
    EXPECT_FALSE(board.dataForType(PasteboardType::jpeg));
    EXPECT_EQ(board.types(), std::vector<std::string>{PasteboardType::png});

    // Images first, then a plain-text item added after them.
    board.addItems({{{PasteboardType::plainText, bytes("caption")}}});
    EXPECT_EQ(board.numberOfItems(), 3u);
    EXPECT_TRUE(board.hasImages());
    EXPECT_EQ(board.string(), u"caption");
    EXPECT_EQ(board.firstImageData(), png);

    // setData replaces all items with one custom-typed item, which counts as neither image nor
    // text.
    board.setData(bytes("rich"), "com.example.rich");
    EXPECT_FALSE(board.hasImages());
    EXPECT_FALSE(board.hasStrings());
    EXPECT_EQ(board.dataForType("com.example.rich"), bytes("rich"));
}

// The backend stands in for an outside store: the board reads and writes through it, and
// changeCount counts setItems calls.
TEST(PasteboardTest, BackendIsReplaceable) {
    struct Clipboard : PasteboardBackend {
        std::vector<PasteboardItem> stored;
        int writes = 0;
        std::vector<PasteboardItem> items() const override { return stored; }
        void setItems(std::vector<PasteboardItem> items) override {
            stored = std::move(items);
            ++writes;
        }
        std::int64_t changeCount() const override { return writes; }
    };
    auto clip = std::make_shared<Clipboard>();
    clip->stored = {{{PasteboardType::plainText, bytes("from outside")}}};
    // general() is a shared instance, so the test puts its backend back to nullptr at the end so
    // later users get memory storage again.
    auto general = Pasteboard::general();
    general->setBackend(clip);
    EXPECT_EQ(general->string(), u"from outside");
    general->setString(u"inside");
    // One setString makes exactly one setItems call on the backend.
    EXPECT_EQ(clip->writes, 1);
    EXPECT_EQ(clip->stored.front().at(PasteboardType::plainText), bytes("inside"));
    general->setBackend(nullptr);  // back to memory
    // The memory store does not take over the backend's contents, so it holds no strings.
    EXPECT_FALSE(general->hasStrings());
}

}  // namespace
