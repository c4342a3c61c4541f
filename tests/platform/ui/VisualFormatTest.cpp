/*
 * Checks constraintsWithVisualFormat against a 320 x 480 root holding three subviews a, b and c.
 * Most tests parse formats, activate the constraints through apply, lay out root and compare the
 * resulting frames; one inspects the returned constraints directly, and one expects malformed
 * formats to throw with a readable reason. Extra constraints made with anchors are mixed in to
 * test priorities.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Error.h"
#include "platform/ui/LayoutAnchor.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"
#include "platform/ui/VisualFormat.h"

using namespace ui;

namespace {

class VisualFormatTest : public ::testing::Test {
protected:
    // Declared before a, b and c, because members are initialised in declaration order and sub()
    // adds each view to root.
    std::shared_ptr<View> root = make<View>(Rect(0, 0, 320, 480));
    std::shared_ptr<View> a = sub(), b = sub(), c = sub();
    VisualFormatViews views{{"a", a}, {"b", b}, {"c", c}};

    std::shared_ptr<View> sub() {
        auto v = make<View>();
        // Turned off so autoresizing constraints do not compete with those from the formats.
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(v);
        return v;
    }
    // Parses and activates in one step; the constraints stay active for the rest of the test.
    void apply(const std::string& format, unsigned options = 0, const VisualFormatMetrics& metrics = {}) {
        LayoutConstraint::activate(constraintsWithVisualFormat(format, options, metrics, views));
    }
    void layout() { root->layoutIfNeeded(); }
};

}  // namespace

TEST_F(VisualFormatTest, RowWithMetricsEqualWidthsAndAlignment) {
    VisualFormatMetrics m{{"side", 15}, {"gap", 10}};
    // 15 + w + 10 + w + 10 + w + 15 = 320 gives w = 90, so x = 15, 115 and 215; the alignment
    // options give b and c a's top and bottom, which the vertical format sets.
    apply("H:|-side-[a]-gap-[b(==a)]-gap-[c(a)]-side-|", AlignAllTop | AlignAllBottom, m);
    apply("V:|-37-[a(44)]");
    layout();
    EXPECT_EQ(a->frame(), Rect(15, 37, 90, 44));
    EXPECT_EQ(b->frame(), Rect(115, 37, 90, 44));
    EXPECT_EQ(c->frame(), Rect(215, 37, 90, 44));
}

TEST_F(VisualFormatTest, StandardSpacingFlushViewsAndSizePredicates) {
    apply("H:|-[a(50)]-[b]-|");
    apply("V:|[a(>=10,<=30@1000)][b(a)]-(>=0)-|");
    auto tall = heightAnchor(a).constraintEqualToConstant(100);
    tall->setPriority(LayoutPriorityDefaultLow);
    tall->setActive(true);
    // c's width of 100 has priority 250, below the required width of 40 activated next.
    apply("H:[c(100@250)]");
    LayoutConstraint::activate({widthAnchor(c).constraintEqualToConstant(40),
                                leadingAnchor(c).constraintEqualTo(leadingAnchor(root)),
                                topAnchor(c).constraintEqualTo(topAnchor(root)),
                                heightAnchor(c).constraintEqualToConstant(1)});
    layout();
    // 20 to the superview edges, 8 between siblings; a wants to be tall and takes the
    // largest height its range allows; b's height equals a's.
    EXPECT_EQ(a->frame().origin.x, 20);
    EXPECT_EQ(a->frame().size.width, 50);
    // b starts at 20 + 50 + 8 = 78 and ends 20 points before 320.
    EXPECT_EQ(b->frame().origin.x, 78);
    EXPECT_EQ(b->frame().size.width, 320 - 20 - 78);
    EXPECT_EQ(a->frame().size.height, 30);
    EXPECT_EQ(b->frame().origin.y, 30);
    EXPECT_EQ(b->frame().size.height, 30);
    EXPECT_EQ(c->frame().size.width, 40);   // the optional 100 lost
}

TEST_F(VisualFormatTest, RangeOfDistancesKeepsAViewNearTheTop) {
    VisualFormatMetrics m{{"top", 0}, {"maxTop", 16}};
    // The top distance must stay within 0..16; the low-priority wish then asks for 200, 5 and -40,
    // giving 16, 5 and 0.
    apply("V:|-(>=top,<=maxTop)-[a(30)]", 0, m);
    apply("H:|[a]|");
    auto wish = topAnchor(a).constraintEqualTo(topAnchor(root), 200);
    wish->setPriority(LayoutPriorityDefaultLow);
    wish->setActive(true);
    layout();
    EXPECT_EQ(a->frame().origin.y, 16);  // no more than 16 points below the top
    wish->setConstant(5);
    layout();
    EXPECT_EQ(a->frame().origin.y, 5);
    wish->setConstant(-40);
    layout();
    EXPECT_EQ(a->frame().origin.y, 0);
}

TEST_F(VisualFormatTest, OptionsPickAttributesAndDirection) {
    auto cs = constraintsWithVisualFormat("V:[a]-[b]", AlignAllCenterX, {}, views);
    ASSERT_EQ(cs.size(), 2u);
    // "V:[a]-[b]" first gives b.top = a.bottom + 8, then the centerX alignment; returned
    // constraints are inactive until activated.
    EXPECT_EQ(cs[0]->firstItem().view(), b);
    EXPECT_EQ(cs[0]->firstAttribute(), LayoutAttribute::top);
    EXPECT_EQ(cs[0]->secondAttribute(), LayoutAttribute::bottom);
    EXPECT_EQ(cs[0]->constant(), 8);
    EXPECT_EQ(cs[1]->firstAttribute(), LayoutAttribute::centerX);
    EXPECT_FALSE(cs[0]->isActive());

    // With no axis prefix the expected constraint is horizontal, and DirectionLeftToRight makes it
    // use right rather than trailing.
    cs = constraintsWithVisualFormat("[a]-(>=4@750)-|", DirectionLeftToRight, {}, views);
    ASSERT_EQ(cs.size(), 1u);
    EXPECT_EQ(cs[0]->firstItem().view(), root);
    EXPECT_EQ(cs[0]->firstAttribute(), LayoutAttribute::right);
    EXPECT_EQ(cs[0]->relation(), LayoutRelation::greaterThanOrEqual);
    EXPECT_EQ(cs[0]->priority(), 750);

    // Right to left: b sits left of a.
    apply("H:|-(10)-[a(40)]-[b(40)]", DirectionRightToLeft);
    apply("V:|[a(10)]");
    apply("V:|[b(10)]");
    layout();
    // Right to left, a sits 10 from the right edge at 320 - 10 - 40 = 270, and b 8 further left at
    // 222.
    EXPECT_EQ(a->frame().origin.x, 320 - 10 - 40);
    EXPECT_EQ(b->frame().origin.x, 320 - 10 - 40 - 8 - 40);
}

TEST_F(VisualFormatTest, BadFormatsThrowWithAReason) {
    auto orphan = make<View>();
    // orphan is in the views map but has no superview, for the '|' case below.
    views["orphan"] = orphan;
    const std::vector<std::pair<std::string, unsigned>> bad = {
        {"", 0},
        {"H:", 0},
        {"H:[a", 0},
        {"H:[unknown]", 0},
        {"H:|-[a]-", 0},
        {"H:|-(>=8-[a]", 0},
        {"H:[a(wide)]", 0},           // neither metric nor view
        {"H:[a]-nope-[b]", 0},        // unknown metric
        {"H:[a]-8-[b]x", 0},
        {"H:[a][b]|[c]", 0},
        {"H:|[orphan]", 0},           // '|' without a superview
        {"H:[a(10@0)]", 0},
        {"H:[a]-[b]", AlignAllLeading},  // alignment on the format's own axis
        {"V:[a]-[b]", AlignAllTop},
        {"X:[a]", 0},
    };
    // Each format must throw fnd::Exception named NSInvalidArgumentException with "Unable to" in
    // its reason; returning normally is a failure.
    for (const auto& [format, options] : bad) {
        try {
            constraintsWithVisualFormat(format, options, {}, views);
            ADD_FAILURE() << "no exception for '" << format << "'";
        } catch (const fnd::Exception& e) {
            EXPECT_EQ(e.name(), "NSInvalidArgumentException") << format;
            EXPECT_NE(e.reason().find("Unable to"), std::string::npos) << format;
        }
    }
    // The reason names the unknown view.
    try {
        constraintsWithVisualFormat("H:|[a][ghost]|", 0, {}, views);
        ADD_FAILURE();
    } catch (const fnd::Exception& e) {
        EXPECT_NE(e.reason().find("ghost is not a key in the views dictionary"), std::string::npos) << e.reason();
    }
}
