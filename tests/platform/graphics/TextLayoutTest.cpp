/*
 * Tests TextLayout (line breaking, carets, hit testing, attachments, paragraph styles, spacing,
 * truncation and drawing) and the free functions boundingRect and drawString. The helpers give a
 * string one 17-point system font and a container of fixed width with unbounded height, so
 * expected heights are built from that font's metrics. The drawing tests rasterise the text and
 * count dark pixels inside and outside the expected rect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"

namespace gfx {
namespace {

namespace AttrKey = fnd::AttrKey;
using fnd::AttrValue;
using fnd::AttributedString;

// Its lineHeight, descender and capHeight are the reference metrics in every expectation below.
const Font kFont = Font::systemFont(17);

// The font attribute covers the whole string.
AttributedString text(const std::u16string& s, const Font& font = kFont) {
    return AttributedString(s, {{AttrKey::font, AttrValue::boxed(font)}});
}

// The height is the largest finite value, so only the width ever limits the layout.
TextContainer width(CGFloat w) {
    TextContainer c;
    c.size = {w, kGreatestFiniteMagnitude};
    return c;
}

const std::u16string kPara = u"The quick brown fox jumps over the lazy dog and keeps running far away.";

TEST(TextLayoutTest, WrappingFollowsTheWidth) {
    TextLayout wide(text(kPara), width(2000));
    TextLayout narrow(text(kPara), width(200));
    TextLayout narrower(text(kPara), width(100));
    EXPECT_EQ(wide.numberOfLines(), 1u);
    EXPECT_GT(narrow.numberOfLines(), 1u);
    EXPECT_GT(narrower.numberOfLines(), narrow.numberOfLines());
    // Lines stack without gaps, cover the text in order, and stay inside the width.
    const auto& lines = narrow.lines();
    // next is where the following line must start, so the checks prove the lines are contiguous
    // and cover every character.
    fnd::Index next = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].characterRange.location, next);
        next = lines[i].characterRange.end();
        if (i > 0) {
            // With no spacing set, each line starts exactly where the one above ends.
            EXPECT_DOUBLE_EQ(lines[i].rect.minY(), lines[i - 1].rect.maxY());
        }
        EXPECT_LE(lines[i].usedRect.maxX(), 200 + 1e-6);
        EXPECT_NEAR(lines[i].usedRect.height(), kFont.lineHeight(), 0.01);
    }
    EXPECT_EQ(next, static_cast<fnd::Index>(kPara.size()));
    EXPECT_NEAR(narrow.usedRect().height(), lines.size() * kFont.lineHeight(), 0.01);
    // Measuring agrees: one line unwrapped, the wrapped height at a width.
    const Rect single = boundingRect(kPara, kFont);
    EXPECT_NEAR(single.height(), kFont.lineHeight(), 0.01);
    EXPECT_GT(single.width(), 400);
    // A width of 190 reproduces the 200-wide container's lines, matching the 10-point line
    // fragment padding the divider case below shows (290 in 300).
    EXPECT_NEAR(boundingRect(kPara, kFont, 190).height(), narrow.numberOfLines() * kFont.lineHeight(), 0.01);
    EXPECT_EQ(boundingRect(u"", kFont), Rect::zero());

    // Hard breaks: every paragraph terminator starts a line; CR LF is one break.
    TextLayout hard(text(u"a\nb\r\nc\rd\u2029e"), width(500));
    EXPECT_EQ(hard.numberOfLines(), 5u);
    EXPECT_EQ(hard.lines()[1].characterRange, (fnd::Range{2, 3}));
    EXPECT_TRUE(hard.extraLineFragmentRect().isNull());
    // A trailing newline adds no line, but an extra fragment holds the caret at index 2 below the
    // text.
    TextLayout trailing(text(u"a\n"), width(500));
    EXPECT_EQ(trailing.numberOfLines(), 1u);
    EXPECT_FALSE(trailing.extraLineFragmentRect().isNull());
    EXPECT_GT(trailing.caretRect(2).minY(), trailing.caretRect(0).minY());
}

// On each line, carets move strictly right and share the line's top. Hit testing a point 0.5 after
// caret i gives i with fraction under 0.5, and 0.5 before caret i+1 gives i with fraction over
// 0.5.
TEST(TextLayoutTest, CaretsAndHitTestingAgree) {
    const std::u16string s = u"Hello wide world, 你好世界 again and again";
    TextLayout layout(text(s), width(220));
    ASSERT_GT(layout.numberOfLines(), 1u);
    for (const auto& line : layout.lines()) {
        const fnd::Index start = line.characterRange.location;
        fnd::Index end = line.characterRange.end();
        CGFloat prevX = -1;
        for (fnd::Index i = start; i < end; ++i) {
            const Rect caret = layout.caretRect(i);
            EXPECT_GT(caret.minX(), prevX) << "index " << i;
            EXPECT_DOUBLE_EQ(caret.minY(), line.usedRect.minY());
            prevX = caret.minX();
            // Just right of the caret lies character i, near its start; the insertion
            // point nearest to the caret is the caret's own index.
            const Rect next = layout.caretRect(i + 1);
            // The last character of a line is skipped, since caret i+1 may be on the next line, as
            // are glyphs under 2 points wide, where 0.5 offsets would cross them.
            if (i + 1 < end && next.minX() - caret.minX() > 2) {
                auto hit = layout.characterIndexAt({caret.minX() + 0.5, caret.midY()});
                EXPECT_EQ(hit.index, i);
                EXPECT_LT(hit.fraction, 0.5);
                auto late = layout.characterIndexAt({next.minX() - 0.5, caret.midY()});
                EXPECT_EQ(late.index, i);
                EXPECT_GT(late.fraction, 0.5);
                EXPECT_EQ(layout.insertionIndexAt({caret.minX() + 0.2, caret.midY()}), i);
            }
        }
    }
    // Points outside the lines answer the nearest line's ends.
    auto left = layout.characterIndexAt({-50, 1});
    EXPECT_EQ(left.index, 0);
    EXPECT_EQ(left.fraction, 0);
    const auto& first = layout.lines().front();
    // Far right of the first line answers a character on that line with fraction 1.
    auto right = layout.characterIndexAt({5000, first.usedRect.midY()});
    EXPECT_LT(right.index, first.characterRange.end());
    EXPECT_EQ(right.fraction, 1);
    // Below every line answers the last character; each character here is one UTF-16 unit, so that
    // is s.size() - 1.
    auto below = layout.characterIndexAt({5000, 1e5});
    EXPECT_EQ(below.index, static_cast<fnd::Index>(s.size()) - 1);

    // The bounding rect of a range spans its carets; across lines it takes each line.
    const Rect word = layout.boundingRectForGlyphRange({6, 4});
    EXPECT_NEAR(word.minX(), layout.caretRect(6).minX(), 1e-6);
    EXPECT_NEAR(word.maxX(), layout.caretRect(10).minX(), 1e-6);
    // The whole string spans every line, so its height equals the used rect's.
    const Rect all = layout.boundingRectForGlyphRange({0, static_cast<fnd::Index>(s.size())});
    EXPECT_NEAR(all.height(), layout.usedRect().height(), 1e-6);
}

TEST(TextLayoutTest, AttachmentsAreInlineObjectsOfTheirSize) {
    AttributedString s = text(u"ab");
    auto box = std::make_shared<InlineAttachment>(Rect(0, 0, 40, 40));
    AttributedString att = AttributedString::withAttachment(box);
    att.addAttribute(AttrKey::font, AttrValue::boxed(kFont), {0, 1});
    // The attachment character U+FFFC goes in at index 1; its 40x40 box sets the advance from
    // caret 1 to caret 2, the line height's lower bound, and a frame whose bottom sits on the
    // baseline.
    s.insert(att, 1);   // "a\uFFFCb"
    TextLayout layout(s, width(500));
    ASSERT_EQ(layout.numberOfLines(), 1u);
    EXPECT_GE(layout.lines()[0].usedRect.height(), 40);
    EXPECT_NEAR(layout.caretRect(2).minX() - layout.caretRect(1).minX(), 40, 0.05);
    const Rect frame = layout.attachmentFrame(1);
    EXPECT_EQ(frame.size, (Size{40, 40}));
    EXPECT_NEAR(frame.maxY(), layout.lines()[0].baseline, 1e-6);
    // Index 0 is a plain letter, so it has a null frame.
    EXPECT_TRUE(layout.attachmentFrame(0).isNull());

    // A provider decides bounds for plain attachments; a full-width divider fills the line.
    struct Divider : fnd::TextAttachment {};
    AttributedString d = AttributedString::withAttachment(std::make_shared<Divider>());
    TextContainer c = width(300);
    TextLayout divided(d, c);
    // The provider gets the attachment, its index and the available line width; returning
    // lineWidth makes the divider 290 wide in the 300 container.
    divided.setAttachmentBoundsProvider([](const fnd::TextAttachment& a, fnd::Index, CGFloat lineWidth) -> std::optional<Rect> {
        if (dynamic_cast<const Divider*>(&a)) return Rect(0, 0, lineWidth, 22);
        return std::nullopt;
    });
    ASSERT_EQ(divided.numberOfLines(), 1u);
    EXPECT_NEAR(divided.attachmentFrame(0).width(), 290, 1e-6);
    EXPECT_GE(divided.lines()[0].usedRect.height(), 22);
}

TEST(TextLayoutTest, ParagraphStyleShapesLines) {
    const auto styled = [](const ParagraphStyle& p) {
        // The newline makes two paragraphs of the same text, both under the style.
        AttributedString s = text(kPara + u"\n" + kPara);
        s.addAttribute(AttrKey::paragraphStyle, paragraphStyleValue(p), {0, s.length()});
        return s;
    };
    TextLayout plain(styled({}), width(300));
    ParagraphStyle indent;
    indent.firstLineHeadIndent = 30;
    indent.headIndent = 10;
    TextLayout indented(styled(indent), width(300));
    ASSERT_GT(indented.numberOfLines(), 2u);
    // First-line indent 30 and head indent 10 are measured from the unstyled caret at index 0.
    EXPECT_NEAR(indented.caretRect(0).minX() - plain.caretRect(0).minX(), 30, 1e-6);
    const fnd::Index second = indented.lines()[1].characterRange.location;
    EXPECT_NEAR(indented.caretRect(second).minX() - plain.caretRect(0).minX(), 10, 1e-6);

    ParagraphStyle spaced;
    spaced.lineSpacing = 4;
    spaced.paragraphSpacing = 10;
    TextLayout loose(styled(spaced), width(300));
    ASSERT_EQ(loose.numberOfLines(), plain.numberOfLines());
    const std::size_t n = plain.numberOfLines();
    // lineSpacing 4 after each of the n lines plus paragraphSpacing 10 after each of the two
    // paragraphs moves the last line down by n*4 + 20.
    EXPECT_NEAR(loose.lines().back().rect.maxY() - plain.lines().back().rect.maxY(), n * 4 + 2 * 10, 1e-6);

    ParagraphStyle tall;
    tall.minimumLineHeight = 40;
    TextLayout high(styled(tall), width(300));
    EXPECT_NEAR(high.lines()[0].usedRect.height(), 40, 1e-6);
    // The extra height goes above the glyphs, so the baseline is set from the line's bottom by the
    // font's descender.
    EXPECT_NEAR(high.lines()[0].baseline, 40 + kFont.descender(), 0.01);   // glyphs at the bottom

    ParagraphStyle centred;
    centred.alignment = TextAlignment::center;
    TextLayout mid(text(u"hi"), width(300));
    // setText replaces the content of a layout that already exists; centring "hi" in 300 puts its
    // middle at 150.
    mid.setText([&] {
        AttributedString s = text(u"hi");
        s.addAttribute(AttrKey::paragraphStyle, paragraphStyleValue(centred), {0, 2});
        return s;
    }());
    const Rect used = mid.boundingRectForGlyphRange({0, 2});
    EXPECT_NEAR(used.midX(), 150, 0.5);

    // Styles are values: equal styles are equal boxes; the hyphenation factor counts exactly.
    ParagraphStyle h1, h2;
    h1.hyphenationFactor = 0.5f;
    h2.hyphenationFactor = 0.5f;
    // Styles compare by value, and the hyphenation factor is compared exactly, so 0.50001f is
    // different.
    EXPECT_EQ(paragraphStyleValue(h1), paragraphStyleValue(h2));
    h2.hyphenationFactor = 0.50001f;
    EXPECT_NE(paragraphStyleValue(h1), paragraphStyleValue(h2));
}

TEST(TextLayoutTest, LineSpacingCallbackAndLimits) {
    TextLayout layout(text(kPara), width(200));
    const std::size_t n = layout.numberOfLines();
    const CGFloat plainBottom = layout.lines().back().rect.maxY();
    layout.setLineSpacingProvider([](std::size_t, fnd::Index, const Rect&) { return 5.0; });
    ASSERT_EQ(layout.numberOfLines(), n);
    EXPECT_DOUBLE_EQ(layout.lineSpacingAfterLine(0), 5);
    EXPECT_NEAR(layout.lines().back().rect.maxY() - plainBottom, 5.0 * n, 1e-6);
    EXPECT_NEAR(layout.lines()[1].rect.minY() - layout.lines()[0].usedRect.maxY(), 5, 1e-6);

    TextContainer two = width(200);
    two.maximumNumberOfLines = 2;
    two.lineBreakMode = LineBreakMode::byTruncatingTail;
    TextLayout capped(text(kPara), two);
    ASSERT_EQ(capped.numberOfLines(), 2u);
    EXPECT_TRUE(capped.lines()[1].truncated);
    // The truncated second line stands for the rest of the text, so the laid-out range still
    // reaches the end.
    EXPECT_EQ(capped.laidOutCharacterRange().end(), static_cast<fnd::Index>(kPara.size()));
    EXPECT_LE(capped.lines()[1].usedRect.maxX(), 200 + 1e-6);

    TextContainer shallow = width(200);
    // Only two whole lines fit in 2.5 line heights, and with no truncation mode set, the rest is
    // not laid out.
    shallow.size.height = kFont.lineHeight() * 2.5;
    TextLayout cut(text(kPara), shallow);
    EXPECT_EQ(cut.numberOfLines(), 2u);
    EXPECT_LT(cut.laidOutCharacterRange().end(), static_cast<fnd::Index>(kPara.size()));
}

// Counts pixels darker than mid-grey inside and outside a rect (points at scale 1).
std::pair<int, int> darkPixels(const Image& image, const Rect& inside) {
    // Returns the dark pixel counts inside and outside the rect; the point at x + 0.5 is the
    // pixel's centre.
    int in = 0, out = 0;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const Pixel p = image.pixel(x, y);
            // Dark means mostly opaque with every channel under 100, so light antialiased fringes
            // are not counted.
            if (p.alpha > 128 && p.red < 100 && p.green < 100 && p.blue < 100) {
                (inside.contains(Point{x + 0.5, y + 0.5}) ? in : out)++;
            }
        }
    }
    return {in, out};
}

TEST(TextLayoutTest, DrawsLatinAndChineseInsideTheRect) {
    for (const std::u16string& s : {std::u16string(u"Hello, world"), std::u16string(u"你好，世界")}) {
        Context ctx({200, 80});
        ctx.setFillColor(Color::white());
        ctx.fillRect({0, 0, 200, 80});
        const Rect rect(20, 10, 160, 40);
        drawString(ctx, s, Font::systemFont(24), Color::black(), rect);
        const auto image = ctx.makeImage();
        ASSERT_TRUE(image);
        // The glyph rect is the wrapped bounding rect moved to the drawing rect's origin and grown
        // 1 point, so edge pixels still count as inside.
        const Rect glyphs = boundingRect(s, Font::systemFont(24), rect.width()).offsetBy(rect.minX(), rect.minY());
        const auto [in, out] = darkPixels(*image, glyphs.insetBy(-1, -1));
        EXPECT_GT(in, 50);
        EXPECT_EQ(out, 0);
    }
    // A laid-out text draws at the origin given.
    Context ctx({300, 100});
    TextLayout layout(text(u"Zendle 文字"), width(280));
    // Transparent background pixels fail the alpha test, so only glyph pixels are counted.
    layout.draw(ctx, {10, 30});
    const auto image = ctx.makeImage();
    const auto [in, out] = darkPixels(*image, layout.usedRect().offsetBy(10, 30).insetBy(-1, -1));
    EXPECT_GT(in, 30);
    EXPECT_EQ(out, 0);
}

TEST(TextLayoutTest, TruncatedLinesStayInsideTheWidth) {
    struct Case {
        LineBreakMode mode;
        bool ellipsisAtEnd;
    };
    for (const Case c : {Case{LineBreakMode::byTruncatingTail, true}, Case{LineBreakMode::byTruncatingHead, false},
                         Case{LineBreakMode::byTruncatingMiddle, false}, Case{LineBreakMode::byClipping, false}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TextContainer one = width(200);
        one.maximumNumberOfLines = 1;
        one.lineBreakMode = c.mode;
        one.lineFragmentPadding = 0;
        // Forty capitals overflow the 200-point line; with zero padding, each mode must keep every
        // dark pixel within x < 200 of the 400-wide canvas.
        TextLayout layout(text(u"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"), one);
        ASSERT_EQ(layout.numberOfLines(), 1u);
        EXPECT_TRUE(layout.lines()[0].truncated);
        Context ctx({400, 40});
        layout.draw(ctx, {0, 0});
        const auto image = ctx.makeImage();
        const auto [in, out] = darkPixels(*image, {0, 0, 200, 40});
        EXPECT_GT(in, 100);
        EXPECT_EQ(out, 0);
        // The ellipsis is three dots at the end, lower than the capitals beside it.
        if (c.ellipsisAtEnd) {
            // Scans the last 15 columns for the topmost opaque pixel; 40 means none was found.
            int topmost = 40;
            for (int y = 0; y < 40; ++y) {
                for (int x = 185; x < 200; ++x) {
                    if (image->pixel(x, y).alpha > 128) topmost = std::min(topmost, y);
                }
            }
            EXPECT_LT(topmost, 40);
            // baseline minus capHeight is the top of the capitals, and the dots must start more
            // than 3 below it.
            EXPECT_GT(topmost, layout.lines()[0].baseline - kFont.capHeight() + 3);
        }
    }
}

}  // namespace
}  // namespace gfx
