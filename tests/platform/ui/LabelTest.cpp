/*
 * Checks how a label measures, styles, shrinks and draws its text. Measuring goes through
 * intrinsicContentSize and sizeThatFits, which depend on the text, font, line limit and preferred
 * maximum width; the styling test checks how the label's font is merged into plain and attributed
 * text; fitting checks the font chosen to fit a narrower width; drawing checks that draw goes
 * through the overridable drawText and paints into a real graphics context.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Context.h"
#include "platform/ui/Label.h"

namespace {

// Long enough to need at least three lines at 120 pt wide in the default font, which the wrap test
// relies on.
const std::u16string kLong = u"The quick brown fox jumps over the lazy dog and keeps on running far away";

TEST(LabelSize, GrowsWithTheTextOnOneLine) {
    ui::Label label;
    EXPECT_EQ(label.intrinsicContentSize(), (gfx::Size{0, 0}));
    label.setText(u"Hi");
    const gfx::Size shortSize = label.intrinsicContentSize();
    label.setText(u"Hi there, everyone");
    const gfx::Size longSize = label.intrinsicContentSize();
    EXPECT_GT(shortSize.width, 0);
    EXPECT_GT(longSize.width, shortSize.width);
    EXPECT_EQ(longSize.height, shortSize.height);
    // A single line keeps its whole width whatever size is offered; sizes are whole points.
    EXPECT_EQ(label.sizeThatFits({20, 20}), longSize);
    EXPECT_EQ(longSize.width, std::ceil(longSize.width));
    // A bigger font measures bigger.
    label.setFont(gfx::Font::systemFont(30));
    EXPECT_GT(label.intrinsicContentSize().height, longSize.height);
}

TEST(LabelSize, WrapsWithinTheWidthUpToNumberOfLines) {
    ui::Label label;
    label.setText(kLong);
    // Measured before the line limit is changed, this is the single-line height used as the unit
    // for the checks below.
    const double oneLine = label.sizeThatFits({120, 1000}).height;

    label.setNumberOfLines(0);
    const gfx::Size unlimited = label.sizeThatFits({120, 1000});
    EXPECT_LE(unlimited.width, 120);
    // Up to 1 pt below three full lines is allowed for rounding.
    EXPECT_GE(unlimited.height, 3 * oneLine - 1);

    label.setNumberOfLines(2);
    const gfx::Size two = label.sizeThatFits({120, 1000});
    EXPECT_NEAR(two.height, 2 * oneLine, 1.0);
    EXPECT_LE(two.width, 120);

    // Without an offered width the text stays on its lines; preferredMaxLayoutWidth wraps
    // the intrinsic size.
    label.setNumberOfLines(0);
    EXPECT_NEAR(label.intrinsicContentSize().height, oneLine, 1.0);
    label.setPreferredMaxLayoutWidth(120);
    EXPECT_EQ(label.intrinsicContentSize(), unlimited);
}

TEST(LabelText, AttributedTextTakesTheLabelsFontAndPlainTextDropsIt) {
    ui::Label label;
    label.setFont(gfx::Font::systemFont(13));
    label.setText(u"abc");
    auto font = label.attributedText().attribute(fnd::AttrKey::font, 0);
    ASSERT_TRUE(font);
    EXPECT_EQ(*font->asObject<const gfx::Font>(), gfx::Font::systemFont(13));

    fnd::AttributedString styled(u"xyz");
    styled.addAttribute(fnd::AttrKey::kern, 2.0, {0, 3});
    label.setAttributedText(styled);
    EXPECT_EQ(label.text(), u"xyz");
    label.setFont(gfx::Font::boldSystemFont(20));  // applies to the whole attributed text
    auto a = label.attributedText();
    EXPECT_EQ(*a.attribute(fnd::AttrKey::font, 2)->asObject<const gfx::Font>(), gfx::Font::boldSystemFont(20));
    EXPECT_TRUE(a.attribute(fnd::AttrKey::kern, 1));

    label.setText(u"plain");
    EXPECT_FALSE(label.hasAttributedText());
    EXPECT_FALSE(label.attributedText().attribute(fnd::AttrKey::kern, 0));
}

TEST(LabelFitting, ShrinksTheFontToTheWidthNotBelowTheMinimumScale) {
    ui::Label label;
    label.setText(kLong);
    const double natural = label.intrinsicContentSize().width;
    // fittingFont returns the label's own font while shrinking is off, even when offered half the
    // natural width.
    EXPECT_EQ(label.fittingFont(natural / 2), label.font());  // shrinking is off

    label.setAdjustsFontSizeToFitWidth(true);
    label.setMinimumScaleFactor(0.3);
    // Offered half the natural width, the font shrinks below the default 17 pt but not under 17 x
    // 0.3 = 5.1 pt, and a label set in it measures no wider than that half plus 1 pt.
    const gfx::Font half = label.fittingFont(natural / 2);
    EXPECT_LT(half.pointSize(), 17);
    EXPECT_GE(half.pointSize(), 17 * 0.3);
    ui::Label probe;
    probe.setFont(half);
    probe.setText(kLong);
    EXPECT_LE(probe.intrinsicContentSize().width, natural / 2 + 1);

    // A twentieth of the width would need far less than 0.3 of the size, so the result is clamped
    // to exactly 5.1 pt.
    EXPECT_DOUBLE_EQ(label.fittingFont(natural / 20).pointSize(), 17 * 0.3);  // floor
    EXPECT_EQ(label.fittingFont(natural + 10), label.font());                  // fits already
}

// Draws the text inset, as owners override drawText to do.
class InsetLabel : public ui::Label {
public:
    std::vector<gfx::Rect> drawnIn;
    void drawText(gfx::Context& ctx, const gfx::Rect& rect) override {
        // Insets of 5 at top and bottom and 10 at left and right turn the 200x40 bounds into (10,
        // 5, 180, 30).
        const gfx::Rect inner = rect.insetBy(gfx::EdgeInsets{5, 10, 5, 10});
        drawnIn.push_back(inner);
        Label::drawText(ctx, inner);
    }
};

TEST(LabelDrawing, DrawGoesThroughTheDrawTextOverridePointAndPaints) {
    InsetLabel label;
    label.setFrame({0, 0, 200, 40});
    label.setText(u"Hello");
    label.setTextColor(gfx::Color::black());
    gfx::Context ctx({200, 40});
    label.draw(ctx, label.bounds());
    ASSERT_EQ(label.drawnIn.size(), 1u);
    EXPECT_EQ(label.drawnIn[0], gfx::Rect(10, 5, 180, 30));
    // Something was painted inside the inset area and nothing left of it.
    auto image = ctx.makeImage();
    int inside = 0, outside = 0;
    // Only pixels with x below 10 count as outside, so the check covers the left inset, where no
    // ink may land.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            if (image->pixel(x, y).alpha == 0) continue;
            (x >= 10 ? inside : outside)++;
        }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

}  // namespace
