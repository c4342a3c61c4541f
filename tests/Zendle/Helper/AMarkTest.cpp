/*
 * Checks that zendle::aMark turns Markdown into attributed text. Block markers drop out of the
 * string, while the header, list, quote, emphasis and link structure survives as attributes. Empty
 * input, or input the parser rejects, yields an empty attributed string. The file also pins the
 * raw values of zendle's four font weight constants.
 */
#include "Zendle/Helper/AMark.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/Error.h"
#include "platform/foundation/Markdown.h"

namespace {

using fnd::PresentationIntent;
namespace Key = fnd::AttrKey;

// Returns the first component of the presentation intent at index i, which is the innermost block:
// at index 5 below it is the paragraph, not the list item or list around it.
PresentationIntent::Kind kindAt(const fnd::AttributedString& s, fnd::Index i) {
    return s.attribute(Key::presentationIntent, i)->asObject<const PresentationIntent>()->components.front().kind;
}

TEST(AMark, ReadsTheFullSyntax) {
    // The output is "Plan\nbuy milk\nhome". Index 0 is the P of the header, 5 is the b of the
    // emphasised "buy" (Plan takes 0–3 and the line feed takes 4), and 14 is the h of the quoted
    // link (buy milk takes 5–12 and the line feed takes 13).
    const fnd::AttributedString s = zendle::aMark(u"# Plan\n\n- *buy* milk\n\n> [home](notes/home)");
    ASSERT_EQ(s.string(), u"Plan\nbuy milk\nhome");
    EXPECT_EQ(kindAt(s, 0), PresentationIntent::Kind::header);
    EXPECT_EQ(kindAt(s, 5), PresentationIntent::Kind::paragraph);
    EXPECT_EQ(s.attribute(Key::presentationIntent, 5)->asObject<const PresentationIntent>()->description(),
              "paragraph < listItem(1) < unorderedList");
    EXPECT_EQ(s.attribute(Key::inlinePresentationIntent, 5), fnd::AttrValue(1));
    // No base address: a relative link stays relative.
    EXPECT_EQ(s.attribute(Key::link, 14), fnd::AttrValue::url("notes/home"));
    // The extended attribute syntax is left as text.
    EXPECT_EQ(zendle::aMark(u"^[big](inflect: true)").string(), u"^[big](inflect: true)");
}

TEST(AMark, EmptyAndRefusedTextsGiveEmptyText) {
    EXPECT_EQ(zendle::aMark(u""), fnd::AttributedString());
    // A run of maxBlockDepth quote markers that the parser refuses with fnd::Error; aMark must
    // catch the error and return empty text instead of throwing.
    const std::u16string tooDeep(static_cast<std::size_t>(fnd::Markdown::maxBlockDepth), u'>');
    EXPECT_THROW(fnd::Markdown::parseFull(tooDeep + u" x"), fnd::Error);
    EXPECT_EQ(zendle::aMark(tooDeep + u" x"), fnd::AttributedString());
}

TEST(AMark, FontWeightsOnThePlatformScale) {
    EXPECT_EQ(zendle::FontWeightLight.rawValue, -0.4);
    EXPECT_EQ(zendle::FontWeightRegular.rawValue, 0.0);
    EXPECT_EQ(zendle::FontWeightMedium.rawValue, 0.23);
    EXPECT_EQ(zendle::FontWeightSemibold.rawValue, 0.3);
}

}  // namespace
