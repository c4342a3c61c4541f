/*
 * Tests the attributed-string helpers in the zendle namespace: range checks, substring, adding,
 * removing, querying and enumerating attributes, deleting and replacing characters, inserting and
 * finding image attachments, and the join operators. Each helper that takes a range checks it with
 * containsRange first. A misfit range is reported to the log and leaves the text unchanged, which
 * the cases read through LogCapture and reports. Image insertion takes its font and colour from
 * the shared MarkStyles, so those cases run in a fixture that resets the styles after each case.
 */
#include "Zendle/Ext/AString+.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Helper/ImageAttachment.h"
#include "Zendle/Helper/MarkStyles.h"
#include "tests/support/TestSupport.h"

namespace fnd {
// Lets gtest print an attributed string by its description when an expectation fails.
inline void PrintTo(const AttributedString& s, std::ostream* os) { *os << s.description(); }
}  // namespace fnd

namespace {

using fnd::AttributedString;
using fnd::AttrValue;
using fnd::Range;
using zendle::operator+;
using zendle::operator+=;
using zendle_test::LogCapture;
namespace Key = fnd::AttrKey;

// The messages reported while the capture was alive, without the line's prefix.
std::vector<std::string> reports(const LogCapture& log) {
    std::vector<std::string> out;
    for (const std::string& line : log.lines()) {
        // Keeps only what follows the last ": er: " marker, so expected texts need no prefix; a
        // line without the marker is kept whole.
        const auto at = line.rfind(": er: ");
        out.push_back(at == std::string::npos ? line : line.substr(at + 6));
    }
    return out;
}

// "abcde" with kern 1 over "bc".
AttributedString sample() {
    AttributedString s(u"abcde");
    s.addAttribute(Key::kern, 1, {1, 2});
    return s;
}

TEST(AString, ContainsRange) {
    const AttributedString s(u"abcde");
    struct Case {
        Range range;
        bool fits;
        std::vector<std::string> reports;
    };
    // A range fits when its start and length are not negative and start plus length is at most 5,
    // so an empty range at the end fits and one past it does not. Only a negative length is
    // reported; a negative start or NotFound in either field fails without a report.
    const std::vector<Case> cases = {
        {{0, 5}, true, {}},
        {{5, 0}, true, {}},
        {{2, 3}, true, {}},
        {{4, 2}, false, {}},
        {{6, 0}, false, {}},
        {{-1, 1}, false, {}},
        {{0, -1}, false, {"containsRange range:{0, -1} length < 0"}},
        {{fnd::NotFound, 1}, false, {}},
        {{1, fnd::NotFound}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fnd::toString(c.range));
        LogCapture log;
        EXPECT_EQ(zendle::containsRange(s, c.range), c.fits);
        EXPECT_EQ(reports(log), c.reports);
    }
    EXPECT_EQ(zendle::range(s), (Range{0, 5}));
}

TEST(AString, MisfitRangesAreReportedAndChangeNothing) {
    struct Case {
        const char* report;
        std::function<void(AttributedString&, Range)> op;
    };
    int calls = 0;
    // Counts callback visits; none are expected, because a misfit range must not be enumerated.
    const auto count = [&](auto&&...) { ++calls; };
    const std::vector<Case> cases = {
        {"substring range outOfBound:", [](auto& s, Range r) { EXPECT_EQ(zendle::substring(s, r), s); }},
        {"addAttrs range outOfBound:", [](auto& s, Range r) { zendle::addAttrs(s, {{Key::kern, 2}}, r); }},
        {"addAttr range outOfBound:", [](auto& s, Range r) { zendle::addAttr(s, Key::kern, 2, r); }},
        {"removeAttr range outOfBound:", [](auto& s, Range r) { zendle::removeAttr(s, Key::kern, r); }},
        {"removeAttrs range outOfBound:", [](auto& s, Range r) {
             EXPECT_EQ(&zendle::removeAttrs(s, {Key::kern}, r), &s);
         }},
        {"removeAttrs range outOfBound:", [](auto& s, Range r) { EXPECT_EQ(&zendle::removeAllAttrs(s, r), &s); }},
        {"deleteChars range outOfBound:", [](auto& s, Range r) { zendle::deleteChars(s, r); }},
        {"replaceRange outOfRange range:", [](auto& s, Range r) { zendle::replaceRange(s, r, AttributedString(u"x")); }},
        {"replaceRange outOfRange range:", [](auto& s, Range r) { zendle::replaceRange(s, r, u"x"); }},
        {"enumAttr outOfRange with range:", [&](auto& s, Range r) { zendle::enumAttr(s, Key::kern, r, 0, count); }},
        {"enumAttrs outOfRange with range:", [&](auto& s, Range r) { zendle::enumAttrs(s, r, 0, count); }},
        {"enumAttr outOfRange with range:", [](auto& s, Range r) { EXPECT_FALSE(zendle::hasAttr(s, Key::kern, r)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        // {3, 5} runs past the end of the five characters and {-1, 2} starts before the text. Each
        // must log exactly one report that starts with the prefix and the range's text, and must
        // leave the text equal to a fresh sample.
        for (const Range r : {Range{3, 5}, Range{-1, 2}}) {
            AttributedString s = sample();
            LogCapture log;
            c.op(s, r);
            EXPECT_EQ(s, sample());
            const auto got = reports(log);
            ASSERT_EQ(got.size(), 1u);
            // rfind from position 0 checks that the report begins with the expected text.
            EXPECT_EQ(got[0].rfind(c.report + fnd::toString(r), 0), 0u) << got[0];
        }
        // A negative length is reported twice: by the check and by the operation.
        AttributedString s = sample();
        LogCapture log;
        c.op(s, Range{1, -1});
        const auto got = reports(log);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0], "containsRange range:{1, -1} length < 0");
        EXPECT_EQ(got[1].rfind(c.report, 0), 0u) << got[1];
    }
    EXPECT_EQ(calls, 0);
}

TEST(AString, ReportsNameTheText) {
    AttributedString s = sample();
    LogCapture log;
    // Reports end with the text: enumeration names the plain string and replacement names the full
    // description.
    zendle::enumAttrs(s, {3, 5}, 0, [](auto&&...) {});
    zendle::replaceRange(s, {3, 5}, u"x");
    const auto got = reports(log);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "enumAttrs outOfRange with range:{3, 5} self.string:abcde");
    EXPECT_EQ(got[1], "replaceRange outOfRange range:{3, 5} self:" + s.description());
}

TEST(AString, EditsInsideTheText) {
    LogCapture log;
    AttributedString s = sample();
    // substring keeps the attributes: kern 1 covers the first two characters of bcd but not the
    // third.
    const AttributedString piece = zendle::substring(s, {1, 3});
    EXPECT_EQ(piece.string(), u"bcd");
    EXPECT_EQ(piece.attribute(Key::kern, 1), AttrValue(1));
    EXPECT_EQ(piece.attribute(Key::kern, 2), std::nullopt);

    zendle::addAttrs(s, {{Key::link, AttrValue::url("https://a.b")}});   // the whole text
    // Ligature goes on the first character only, so the whole-text check finds it and the check
    // over 1 to 4 does not.
    zendle::addAttr(s, Key::ligature, 0, Range{0, 1});
    EXPECT_TRUE(zendle::hasAttr(s, Key::ligature));
    EXPECT_FALSE(zendle::hasAttr(s, Key::ligature, Range{1, 4}));
    EXPECT_EQ(&zendle::removeAttrs(s, {Key::ligature, Key::link}, Range{0, 5}), &s);
    EXPECT_FALSE(zendle::hasAttr(s, Key::link));
    // Removing kern at position 2 leaves it only at position 1, as the expected text states.
    zendle::removeAttr(s, Key::kern, Range{2, 1});
    AttributedString expected(u"abcde");
    expected.addAttribute(Key::kern, 1, {1, 1});
    EXPECT_EQ(s, expected);

    // Plain replacement text takes the attributes of the first replaced character.
    zendle::replaceRange(s, Range{1, 2}, u"XYZ");
    EXPECT_EQ(s.string(), u"aXYZde");
    EXPECT_EQ(s.attribute(Key::kern, 3), AttrValue(1));
    zendle::replaceRange(s, Range{0, 1}, AttributedString(u"!", {{Key::kern, 5}}));
    EXPECT_EQ(s.attribute(Key::kern, 0), AttrValue(5));
    zendle::deleteChars(s, Range{1, 3});
    EXPECT_EQ(s.string(), u"!de");
    // An empty deletion at the end is a fitting range and changes nothing; the log stays empty
    // through all of these edits.
    zendle::deleteChars(s, Range{3, 0});
    EXPECT_EQ(s.string(), u"!de");
    EXPECT_TRUE(log.lines().empty());
}

TEST(AString, AttachmentEnumerationNeedsAnAttachment) {
    AttributedString s = sample();
    int calls = 0;
    // Enumerating the attachment key over text with no attachment calls the block zero times.
    zendle::enumAttr(s, Key::attachment, zendle::range(s), 0, [&](auto&&...) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(zendle::hasAttr(s, Key::attachment));
    // Other keys visit every stretch, absent values included.
    std::vector<Range> stretches;
    zendle::enumAttr(s, Key::kern, zendle::range(s), 0, [&](const AttrValue*, Range r, bool&) { stretches.push_back(r); });
    // For kern the stretches are a with no kern, bc with kern 1, and de with no kern.
    EXPECT_EQ(stretches, (std::vector<Range>{{0, 1}, {1, 2}, {3, 2}}));

    zendle::insert(s, std::make_shared<zendle::ImageAttachment>(), 2);
    zendle::enumAttr(s, Key::attachment, zendle::range(s), 0, [&](auto&&...) { ++calls; });
    // With the attachment inserted at 2, all three stretches are visited.
    EXPECT_EQ(calls, 3);   // before, the attachment, after
    EXPECT_TRUE(zendle::hasAttr(s, Key::attachment));
    // The attachment sits at index 2, so the range from 3 to the end misses it.
    EXPECT_FALSE(zendle::hasAttr(s, Key::attachment, Range{3, 3}));
}

class AStringImages : public ::testing::Test {
protected:
    // MarkStyles is shared, so each case restores it for the next.
    void TearDown() override { zendle::MarkStyles::reset(); }
};

TEST_F(AStringImages, InsertWrapsTheImageInTheMarkStyles) {
    const gfx::Font font = gfx::Font::systemFont(21, gfx::FontWeight::light);
    const gfx::Color colour = gfx::Color::fromRGBA(0.2, 0.4, 0.6);
    zendle::MarkStyles::update(font, colour);

    struct Case {
        fnd::Index loc;
        std::u16string expected;
        std::vector<std::string> reports;
    };
    // A location inside the text inserts there, one past the end appends, and a negative one is
    // reported and inserts at the start.
    const std::vector<Case> cases = {
        {0, u"\uFFFCabcde", {}},
        {2, u"ab\uFFFCcde", {}},
        {5, u"abcde\uFFFC", {}},
        {99, u"abcde\uFFFC", {}},
        {-2, u"\uFFFCabcde", {"insert imageAttachment loc < 0! loc:-2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loc);
        AttributedString s = sample();
        auto image = std::make_shared<zendle::ImageAttachment>();
        LogCapture log;
        zendle::insert(s, image, c.loc);
        EXPECT_EQ(s.string(), c.expected);
        EXPECT_EQ(reports(log), c.reports);
        // The object replacement character marks where the image went.
        const fnd::Index at = static_cast<fnd::Index>(c.expected.find(u'\uFFFC'));
        const fnd::Attributes& attrs = s.attributes(at);
        EXPECT_EQ(attrs.size(), 3u);   // attachment, font, colour; nothing taken from neighbours
        EXPECT_EQ(attrs.at(Key::attachment).asObject<zendle::ImageAttachment>(), image);
        EXPECT_EQ(*attrs.at(Key::font).asObject<const gfx::Font>(), font);
        EXPECT_EQ(*attrs.at(Key::foregroundColor).asObject<const gfx::Color>(), colour);
    }
}

TEST_F(AStringImages, DefaultStylesAndAnUpdateThatKeepsOne) {
    // Without an update, the wrapped image uses the system font at the default size, black text
    // and no paragraph style.
    const AttributedString wrapped = zendle::astrWithAttachment(std::make_shared<zendle::ImageAttachment>());
    EXPECT_EQ(*wrapped.attribute(Key::font, 0)->asObject<const gfx::Font>(),
              gfx::Font::systemFont(zendle::MarkStyles::defaultFontSize));
    EXPECT_EQ(*wrapped.attribute(Key::foregroundColor, 0)->asObject<const gfx::Color>(), *gfx::Color::fromHex("000000"));
    EXPECT_EQ(wrapped.attribute(Key::paragraphStyle, 0), std::nullopt);
    // Passing no font keeps the current base font while the colour is replaced.
    zendle::MarkStyles::update(std::nullopt, gfx::Color::white());
    EXPECT_EQ(zendle::MarkStyles::baseFont(), gfx::Font::systemFont(zendle::MarkStyles::defaultFontSize));
    EXPECT_EQ(zendle::MarkStyles::textColor(), gfx::Color::white());
}

TEST_F(AStringImages, RangeOfImageAttachmentFindsThatVeryImage) {
    auto first = std::make_shared<zendle::ImageAttachment>();
    auto second = std::make_shared<zendle::ImageAttachment>();
    AttributedString s(u"text");
    EXPECT_EQ(zendle::rangeOfImageAttachment(s, first), std::nullopt);
    zendle::insert(s, first, 1);
    zendle::insert(s, second, 3);
    EXPECT_EQ(s.string(), u"t\uFFFCe\uFFFCxt");
    EXPECT_EQ(zendle::rangeOfImageAttachment(s, first), 1);
    EXPECT_EQ(zendle::rangeOfImageAttachment(s, second), 3);
    // A look-alike is not the same image; a plain attachment of another kind is skipped.
    EXPECT_EQ(zendle::rangeOfImageAttachment(s, std::make_shared<zendle::ImageAttachment>()), std::nullopt);
    struct Other : fnd::TextAttachment {};
    AttributedString mixed = AttributedString::withAttachment(std::make_shared<Other>()) + s;
    // The Other attachment at the front moves second from 3 to 4 and is not taken for an image.
    EXPECT_EQ(zendle::rangeOfImageAttachment(mixed, second), 4);
}

TEST_F(AStringImages, RemoveAllAttrsKeepsTheAttachment) {
    auto image = std::make_shared<zendle::ImageAttachment>();
    AttributedString s(u"ab");
    zendle::insert(s, image, 1);
    fnd::Attributes every;
    // One value under each key that removeAllAttrs clears; the count pins the list at 21 keys.
    for (const std::string& key : zendle::removeAllAttrsKeys) every.emplace(key, 1);
    EXPECT_EQ(every.size(), 21u);
    zendle::addAttrs(s, every);
    ASSERT_TRUE(zendle::hasAttr(s, Key::font));

    EXPECT_EQ(&zendle::removeAllAttrs(s, zendle::range(s)), &s);
    // The text characters lose every listed key. The image keeps only its attachment, so the font
    // and colour it got on insertion are gone as well.
    EXPECT_EQ(s.attributes(0), fnd::Attributes{});
    EXPECT_EQ(s.attributes(2), fnd::Attributes{});
    const fnd::Attributes& imageRun = s.attributes(1);
    ASSERT_EQ(imageRun.size(), 1u);
    EXPECT_EQ(imageRun.at(Key::attachment).asObject<zendle::ImageAttachment>(), image);
    EXPECT_EQ(zendle::rangeOfImageAttachment(s, image), 1);
}

TEST(AString, Joins) {
    const AttributedString bold(u"B", {{Key::kern, 2}});
    AttributedString left(u"a", {{Key::kern, 1}});

    // The join of two editable texts changes its left operand.
    AttributedString& joined = (left += bold);
    EXPECT_EQ(&joined, &left);
    EXPECT_EQ(left.string(), u"aB");
    EXPECT_EQ(left.attribute(Key::kern, 1), AttrValue(2));
    // Appending a string to itself doubles it, so the operator copes with the same object on both
    // sides.
    left += left;
    EXPECT_EQ(left.string(), u"aBaB");

    // The others leave both operands as they were.
    const AttributedString a(u"x", {{Key::kern, 1}});
    const AttributedString copyA = a, copyBold = bold;
    const AttributedString both = a + bold;
    EXPECT_EQ(both.string(), u"xB");
    EXPECT_EQ(both.attribute(Key::kern, 0), AttrValue(1));
    // A plain prefix adds its characters without attributes.
    const AttributedString front = u"pl " + bold;
    EXPECT_EQ(front.string(), u"pl B");
    EXPECT_TRUE(front.attributes(0).empty());
    const AttributedString back = a + u" pl";
    EXPECT_EQ(back.string(), u"x pl");
    EXPECT_TRUE(back.attributes(1).empty());   // plain text joins without attributes
    EXPECT_EQ(a, copyA);
    EXPECT_EQ(bold, copyBold);

    // mutable_ gives an editable copy, so appending to it leaves the original as it was.
    AttributedString copy = zendle::mutable_(a);
    copy += bold;
    EXPECT_EQ(a, copyA);
}

}  // namespace
