/*
 * Tests constraint-based layout on a 320 x 480 root. The fixture adds subviews with autoresizing
 * translation turned off, and each test activates anchor constraints, calls layoutIfNeeded on the
 * root, and checks frames with EXPECT_FRAME to within 1e-6. The cases cover pinning to edges and
 * margins, centring, right-to-left flipping, equal widths, constraints across superviews,
 * priorities, intrinsic size with hugging and compression, in-place constant updates measured
 * through LayoutPassStats, logged conflicts, autoresizing frames, the safe area and free layout
 * guides. The last two tests check enum raw values, a constraint's defaults and activation, and
 * attribute pairings that must throw.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Error.h"
#include "platform/ui/LayoutAnchor.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/LayoutEngineStats.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/View.h"
#include "tests/support/TestSupport.h"

using namespace ui;
using C = std::shared_ptr<LayoutConstraint>;

namespace {

// Reports the public `size` as its intrinsic content size. A test that edits `size` then calls
// invalidateIntrinsicContentSize before the next layout.
class SizedView : public View {
public:
    explicit SizedView(Size s) : size(s) {}
    Size intrinsicContentSize() const override { return size; }
    Size size;
};

class ConstraintTest : public ::testing::Test {
protected:
    // Every expected frame in these tests is worked out from this 320 x 480 root, for example 320
    // - 10 - 20 = 290.
    std::shared_ptr<View> root = make<View>(Rect(0, 0, 320, 480));

    template <typename T = View, typename... Args>
    std::shared_ptr<T> add(const std::shared_ptr<View>& parent, Args&&... args) {
        auto v = make<T>(std::forward<Args>(args)...);
        // With translation off, the frame comes only from constraints. Compare `fixed` in the
        // safe-area test, which keeps its frame because it is not added this way.
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        parent->addSubview(v);
        return v;
    }
    void layout() { root->layoutIfNeeded(); }
};

// The do/while(0) wrapper makes the macro act as one statement. Each check streams the whole frame
// on failure.
#define EXPECT_FRAME(view, X_, Y_, W_, H_)                          \
    do {                                                            \
        Rect f_ = (view)->frame();                                  \
        EXPECT_NEAR(f_.origin.x, X_, 1e-6) << "x of " << f_;        \
        EXPECT_NEAR(f_.origin.y, Y_, 1e-6) << "y of " << f_;        \
        EXPECT_NEAR(f_.size.width, W_, 1e-6) << "width of " << f_;  \
        EXPECT_NEAR(f_.size.height, H_, 1e-6) << "height of " << f_; \
    } while (0)

}  // namespace

TEST_F(ConstraintTest, PinnedToSuperviewWithInsetsFollowsTheSuperviewAndItsMargins) {
    auto v = add(root);
    LayoutConstraint::activate({
        leadingAnchor(v).constraintEqualTo(leadingAnchor(root), 10),
        trailingAnchor(v).constraintEqualTo(trailingAnchor(root), -20),
        topAnchor(v).constraintEqualTo(topAnchor(root), 30),
        bottomAnchor(v).constraintEqualTo(bottomAnchor(root), -40),
    });
    // An inner view against its superview's margins (the raw-value constructor).
    auto inner = add(v);
    // The inner frame below shows the order is top, leading, bottom, trailing: x takes 6 and y
    // takes 5.
    v->setLayoutMargins({5, 6, 7, 8});
    LayoutConstraint::activate({
        LayoutConstraint::make(inner, LayoutAttribute::leading, LayoutRelation::equal, v,
                               LayoutAttribute::leadingMargin),
        LayoutConstraint::make(inner, LayoutAttribute::trailing, LayoutRelation::equal, v,
                               LayoutAttribute::trailingMargin),
        LayoutConstraint::make(inner, LayoutAttribute::top, LayoutRelation::equal, v, LayoutAttribute::topMargin),
        LayoutConstraint::make(inner, LayoutAttribute::bottom, LayoutRelation::equal, v,
                               LayoutAttribute::bottomMargin),
    });
    layout();
    // The width is 320 - 10 - 20 = 290 and the height is 480 - 30 - 40 = 410.
    EXPECT_FRAME(v, 10, 30, 290, 410);
    // Against margins {5,6,7,8} inside the 290 x 410 view, the inner view comes out at 276 x 398.
    EXPECT_FRAME(inner, 6, 5, 290 - 6 - 8, 410 - 5 - 7);

    // Resizing the root alone relays v: 600 - 10 - 20 = 570 and 300 - 30 - 40 = 230. With zero
    // margins the inner view fills v.
    root->setFrame(Rect(0, 0, 600, 300));
    v->setLayoutMargins({0, 0, 0, 0});
    layout();
    EXPECT_FRAME(v, 10, 30, 570, 230);
    EXPECT_FRAME(inner, 0, 0, 570, 230);
}

TEST_F(ConstraintTest, CentredWithFixedSizeAndLeadingFlipsRightToLeft) {
    auto v = add(root);
    LayoutConstraint::activate({
        centerXAnchor(v).constraintEqualTo(centerXAnchor(root)),
        centerYAnchor(v).constraintEqualTo(centerYAnchor(root), 10),
        widthAnchor(v).constraintEqualToConstant(100),
        heightAnchor(v).constraintEqualTo(widthAnchor(v), 0.5, 0),
    });
    auto tag = add(root);
    LayoutConstraint::activate({
        leadingAnchor(tag).constraintEqualTo(leadingAnchor(root), 10),
        topAnchor(tag).constraintEqualTo(topAnchor(root)),
        widthAnchor(tag).constraintEqualToConstant(50),
        heightAnchor(tag).constraintEqualToConstant(20),
    });
    layout();
    // The width is 100 and the height is 0.5 * 100 = 50. The centre x is 160, so x = 110. The
    // centre y is 240 + 10 = 250, so y = 225.
    EXPECT_FRAME(v, 110, 225, 100, 50);
    EXPECT_FRAME(tag, 10, 0, 50, 20);

    // Both the root and tag are forced right-to-left, and leading then means the right edge. The
    // setNeedsLayout call marks the root so that layoutIfNeeded runs a fresh pass after the
    // direction change.
    root->setSemanticContentAttribute(SemanticContentAttribute::forceRightToLeft);
    tag->setSemanticContentAttribute(SemanticContentAttribute::forceRightToLeft);
    root->setNeedsLayout();
    layout();
    // Leading 10 from the right edge gives x = 320 - 10 - 50 = 260. The centred view does not
    // move.
    EXPECT_FRAME(tag, 320 - 10 - 50, 0, 50, 20);
    EXPECT_FRAME(v, 110, 225, 100, 50);
}

// The free width is 320 - 15 - 15 - 10 - 10 = 270, split three ways into widths of 90. So b starts
// at 15 + 90 + 10 = 115 and c at 215, ending at 305.
TEST_F(ConstraintTest, RowOfThreeEqualWidthsWithSpacing) {
    auto a = add(root), b = add(root), c = add(root);
    std::vector<C> cs = {
        leadingAnchor(a).constraintEqualTo(leadingAnchor(root), 15),
        leadingAnchor(b).constraintEqualTo(trailingAnchor(a), 10),
        leadingAnchor(c).constraintEqualTo(trailingAnchor(b), 10),
        trailingAnchor(c).constraintEqualTo(trailingAnchor(root), -15),
        widthAnchor(b).constraintEqualTo(widthAnchor(a)),
        widthAnchor(c).constraintEqualTo(widthAnchor(a)),
    };
    for (auto& v : {a, b, c}) {
        cs.push_back(topAnchor(v).constraintEqualTo(topAnchor(root), 37));
        cs.push_back(heightAnchor(v).constraintEqualToConstant(44));
    }
    LayoutConstraint::activate(cs);
    layout();
    EXPECT_FRAME(a, 15, 37, 90, 44);
    EXPECT_FRAME(b, 115, 37, 90, 44);
    EXPECT_FRAME(c, 215, 37, 90, 44);
    EXPECT_EQ(c->frame().maxX(), 305);
}

TEST_F(ConstraintTest, ViewsInDifferentSuperviewsRelateThroughTheCommonAncestor) {
    auto left = add(root), right = add(root);
    auto x = add(left), y = add(right);
    // This constraint joins x and y, which live in different superviews. It is kept separately so
    // the test can check where it was installed.
    C across = leadingAnchor(y).constraintEqualTo(trailingAnchor(x), 4);
    LayoutConstraint::activate({
        leadingAnchor(left).constraintEqualTo(leadingAnchor(root), 20),
        topAnchor(left).constraintEqualTo(topAnchor(root), 20),
        widthAnchor(left).constraintEqualToConstant(100),
        heightAnchor(left).constraintEqualToConstant(100),
        leadingAnchor(right).constraintEqualTo(trailingAnchor(left)),
        topAnchor(right).constraintEqualTo(bottomAnchor(left)),
        widthAnchor(right).constraintEqualToConstant(100),
        heightAnchor(right).constraintEqualToConstant(100),
        leadingAnchor(x).constraintEqualTo(leadingAnchor(left), 30),
        topAnchor(x).constraintEqualTo(topAnchor(left)),
        widthAnchor(x).constraintEqualToConstant(40),
        heightAnchor(x).constraintEqualToConstant(10),
        across,
        topAnchor(y).constraintEqualTo(topAnchor(x)),
        widthAnchor(y).constraintEqualToConstant(10),
        heightAnchor(y).constraintEqualToConstant(10),
    });
    // The constraint is installed on root, the nearest view that contains both items.
    EXPECT_EQ(across->installedOn(), root);
    layout();
    // Right starts where left ends, at 20 + 100 = 120, and its top sits at left's bottom, also
    // 120.
    EXPECT_FRAME(right, 120, 120, 100, 100);
    // x spans 50..90 in the root; y starts at 94 in the root, -26 in its own superview.
    EXPECT_FRAME(y, 94 - 120, 20 - 120, 10, 10);
}

// A required cap of at most 0.5 * 320 = 160 beats the high-priority wish for 500. The low-priority
// 30 loses to both.
TEST_F(ConstraintTest, OptionalConstraintLosesToRequiredAndWinsOnceItIsGone) {
    auto v = add(root);
    C wish = widthAnchor(v).constraintEqualToConstant(500);
    wish->setPriority(LayoutPriorityDefaultHigh);
    C cap = widthAnchor(v).constraintLessThanOrEqualTo(widthAnchor(root), 0.5, 0);
    C weaker = widthAnchor(v).constraintEqualToConstant(30);
    weaker->setPriority(LayoutPriorityDefaultLow);
    LayoutConstraint::activate({wish, cap, weaker, leadingAnchor(v).constraintEqualTo(leadingAnchor(root)),
                                topAnchor(v).constraintEqualTo(topAnchor(root)),
                                heightAnchor(v).constraintEqualToConstant(10)});
    layout();
    EXPECT_FRAME(v, 0, 0, 160, 10);
    // Deactivating the cap leaves the wish as the strongest rule, so the width becomes 500.
    cap->setActive(false);
    EXPECT_FALSE(cap->isActive());
    layout();
    EXPECT_FRAME(v, 0, 0, 500, 10);
    // Changing the priority of an active constraint alone changes the result at the next layout.
    wish->setPriority(100);  // now below `weaker`
    layout();
    EXPECT_FRAME(v, 0, 0, 30, 10);
}

// Between 10-point edge insets and an 8-point gap, the two intrinsic widths of 80 and 60 must
// absorb the slack. Hugging priority decides which view keeps its width.
TEST_F(ConstraintTest, IntrinsicSizeHonouredWithHuggingAndCompression) {
    auto a = add<SizedView>(root, Size{80, 20});
    auto b = add<SizedView>(root, Size{60, 20});
    LayoutConstraint::activate({
        leadingAnchor(a).constraintEqualTo(leadingAnchor(root), 10),
        leadingAnchor(b).constraintEqualTo(trailingAnchor(a), 8),
        trailingAnchor(b).constraintEqualTo(trailingAnchor(root), -10),
        topAnchor(a).constraintEqualTo(topAnchor(root), 10),
        topAnchor(b).constraintEqualTo(topAnchor(root), 10),
    });
    // The view that hugs harder keeps its size; the other takes the slack. Heights come
    // from the intrinsic size alone.
    a->setContentHuggingPriority(251, 0);
    layout();
    EXPECT_FRAME(a, 10, 10, 80, 20);
    // Since a hugs harder, it keeps 80. b starts at 10 + 80 + 8 = 98 and takes the rest, 212.
    EXPECT_FRAME(b, 98, 10, 320 - 10 - 98, 20);
    a->setContentHuggingPriority(250, 0);
    b->setContentHuggingPriority(251, 0);
    layout();
    // Now b keeps 60 at x = 250, and a stretches to 232.
    EXPECT_FRAME(b, 320 - 10 - 60, 10, 60, 20);
    EXPECT_FRAME(a, 10, 10, 320 - 10 - 60 - 8 - 10, 20);

    // Too narrow for both: the weaker compression resistance gives.
    root->setFrame(Rect(0, 0, 120, 480));
    // At 120 wide only 120 - 28 = 92 points remain for two views that want 140. Raising b's
    // compression resistance lets b keep 60 at x = 50 while a shrinks to 32.
    b->setCompressionResistancePriority(751, 0);
    layout();
    EXPECT_FRAME(b, 120 - 10 - 60, 10, 60, 20);
    EXPECT_FRAME(a, 10, 10, 120 - 10 - 60 - 8 - 10, 20);

    // A new intrinsic size moves only constants.
    root->setFrame(Rect(0, 0, 320, 480));
    layout();
    // b becomes 100 x 30, so its x is 320 - 10 - 100 = 210. A constraintsAdded count of zero shows
    // the pass only changed existing constants.
    b->size = {100, 30};
    b->invalidateIntrinsicContentSize();
    layout();
    EXPECT_FRAME(b, 320 - 10 - 100, 10, 100, 30);
    EXPECT_EQ(lastLayoutPassStats(*root).constraintsAdded, 0u);
}

// The header is 60 tall at the top, and the body runs from the header's bottom to the root's
// bottom, 420 tall. Moving the header's top constant drags the body's top while its bottom stays
// pinned.
TEST_F(ConstraintTest, ChangingAConstantResolvesInPlace) {
    auto header = add(root), body = add(root);
    C top = topAnchor(header).constraintEqualTo(topAnchor(root));
    LayoutConstraint::activate({
        top,
        leadingAnchor(header).constraintEqualTo(leadingAnchor(root)),
        trailingAnchor(header).constraintEqualTo(trailingAnchor(root)),
        heightAnchor(header).constraintEqualToConstant(60),
        topAnchor(body).constraintEqualTo(bottomAnchor(header)),
        leadingAnchor(body).constraintEqualTo(leadingAnchor(root)),
        trailingAnchor(body).constraintEqualTo(trailingAnchor(root)),
        bottomAnchor(body).constraintEqualTo(bottomAnchor(root)),
    });
    layout();
    EXPECT_FRAME(body, 0, 60, 320, 420);
    // Records the solver size after the first pass, so each frame can check that updates never add
    // or remove solver rows.
    std::size_t solverSize = lastLayoutPassStats(*root).solverConstraints;

    // Like a scroll handler: one constant per frame.
    for (int frame = 1; frame <= 60; ++frame) {
        // Frame n lifts the header to y = -n. The body then starts at 60 - n and grows to 420 + n.
        top->setConstant(-frame);
        layout();
        ASSERT_NEAR(header->frame().origin.y, -frame, 1e-9);
        ASSERT_NEAR(body->frame().origin.y, 60 - frame, 1e-9);
        ASSERT_NEAR(body->frame().size.height, 420 + frame, 1e-9);
        LayoutPassStats s = lastLayoutPassStats(*root);
        ASSERT_EQ(s.constraintsAdded, 0u) << frame;
        ASSERT_EQ(s.constraintsRemoved, 0u) << frame;
        // Each update must touch exactly one constant and take at most two solver pivots, with
        // nothing added or removed.
        ASSERT_EQ(s.constantsUpdated, 1u) << frame;
        ASSERT_LE(s.pivots, 2u) << frame;
        ASSERT_EQ(s.solverConstraints, solverSize);
    }
}

// Two required widths of 100 and 200 cannot both hold. One is broken and the conflict is logged
// once, but the test does not fix which one, so it accepts either.
TEST_F(ConstraintTest, ConflictingRequiredConstraintIsBrokenAndLogged) {
    zendle_test::LogCapture logs;
    auto v = add(root);
    C first = widthAnchor(v).constraintEqualToConstant(100);
    C second = widthAnchor(v).constraintEqualToConstant(200);
    LayoutConstraint::activate({first, second, heightAnchor(v).constraintEqualToConstant(10),
                                leadingAnchor(v).constraintEqualTo(leadingAnchor(root)),
                                topAnchor(v).constraintEqualTo(topAnchor(root))});
    layout();
    EXPECT_EQ(logs.count("Unable to simultaneously satisfy constraints"), 1u);
    double w = v->frame().size.width;
    EXPECT_TRUE(w == 100 || w == 200) << w;
    // Once the rival goes, the broken one comes back.
    (w == 100 ? first : second)->setActive(false);
    layout();
    EXPECT_NEAR(v->frame().size.width, w == 100 ? 200 : 100, 1e-9);
    // A constant change that cannot hold is refused the same way.
    C floor = widthAnchor(v).constraintGreaterThanOrEqualToConstant(50);
    floor->setActive(true);
    layout();
    // Clearing the logs first means the count below sees only the conflict caused by the new
    // constant.
    logs.clear();
    // A floor of at least 400 conflicts with the required width that is still active (100 or 200),
    // so it is broken and logged.
    floor->setConstant(400);
    layout();
    EXPECT_EQ(logs.count("Unable to simultaneously satisfy constraints"), 1u);
}

TEST_F(ConstraintTest, FramesOfAutoresizingViewsAndSafeAreaGuideStayPut) {
    // This view is made and added without add(), so it keeps autoresizing translation and its
    // frame is fixed. The width-80 constraint does not resize it.
    auto fixed = make<View>(Rect(5, 5, 50, 50));
    root->addSubview(fixed);
    auto v = add(root);
    // The insets give the safe area top 20 and bottom 34, as the guide's frame of (0, 20, 320,
    // 426) shows.
    root->setSafeAreaInsetsFromContainer({20, 0, 34, 0});
    auto safe = root->safeAreaLayoutGuide();
    ASSERT_TRUE(safe);
    EXPECT_EQ(safe->owningView(), root);
    LayoutConstraint::activate({
        leadingAnchor(v).constraintEqualTo(trailingAnchor(fixed), 8),
        trailingAnchor(v).constraintEqualTo(safe->trailingAnchor()),
        topAnchor(v).constraintEqualTo(safe->topAnchor()),
        bottomAnchor(v).constraintEqualTo(safe->bottomAnchor()),
        // It may not push the fixed view around.
        widthAnchor(fixed).constraintEqualToConstant(80),
    });
    zendle_test::LogCapture logs;
    layout();
    EXPECT_FRAME(fixed, 5, 5, 50, 50);
    // v's leading edge is 5 + 50 + 8 = 63 and its height is 480 - 20 - 34 = 426.
    EXPECT_FRAME(v, 63, 20, 320 - 63, 480 - 54);
    EXPECT_EQ(safe->layoutFrame(), Rect(0, 20, 320, 426));

    // Moving the fixed view to x = 10 moves v to 68. A top inset of 44 with no bottom inset gives
    // a height of 436.
    fixed->setFrame(Rect(10, 5, 50, 50));
    root->setSafeAreaInsetsFromContainer({44, 0, 0, 0});
    layout();
    EXPECT_FRAME(v, 68, 44, 320 - 68, 480 - 44);
}

// Three guides of equal width share what the two 40-wide views leave: (320 - 80) / 3 = 80. So a
// sits at 80, g2 at 120 and b at 200.
TEST_F(ConstraintTest, FreeLayoutGuidesSpaceViewsEvenly) {
    auto a = add(root), b = add(root);
    auto g1 = std::make_shared<LayoutGuide>(), g2 = std::make_shared<LayoutGuide>(), g3 = std::make_shared<LayoutGuide>();
    for (auto& g : {g1, g2, g3}) addLayoutGuide(root, g);
    LayoutConstraint::activate({
        g1->leadingAnchor().constraintEqualTo(leadingAnchor(root)),
        leadingAnchor(a).constraintEqualTo(g1->trailingAnchor()),
        g2->leadingAnchor().constraintEqualTo(trailingAnchor(a)),
        leadingAnchor(b).constraintEqualTo(g2->trailingAnchor()),
        g3->leadingAnchor().constraintEqualTo(trailingAnchor(b)),
        g3->trailingAnchor().constraintEqualTo(trailingAnchor(root)),
        g2->widthAnchor().constraintEqualTo(g1->widthAnchor()),
        g3->widthAnchor().constraintEqualTo(g1->widthAnchor()),
        widthAnchor(a).constraintEqualToConstant(40),
        widthAnchor(b).constraintEqualToConstant(40),
        g1->topAnchor().constraintEqualTo(topAnchor(root)),
        g1->heightAnchor().constraintEqualToConstant(1),
    });
    layout();
    EXPECT_NEAR(a->frame().origin.x, 80, 1e-9);
    EXPECT_NEAR(b->frame().origin.x, 200, 1e-9);
    EXPECT_EQ(g1->layoutFrame(), Rect(0, 0, 80, 1));
    EXPECT_NEAR(g2->layoutFrame().origin.x, 120, 1e-9);
    EXPECT_NEAR(g2->layoutFrame().size.width, 80, 1e-9);
}

TEST(LayoutConstraintTest, AttributesRelationsAndActivation) {
    struct Raw {
        LayoutAttribute a;
        int raw;
    };
    // Pins each LayoutAttribute's raw integer value. The jump from 13 to 18 lists only some of the
    // margin attributes.
    for (Raw r : std::vector<Raw>{{LayoutAttribute::notAnAttribute, 0}, {LayoutAttribute::left, 1},
                                  {LayoutAttribute::right, 2}, {LayoutAttribute::top, 3}, {LayoutAttribute::bottom, 4},
                                  {LayoutAttribute::leading, 5}, {LayoutAttribute::trailing, 6},
                                  {LayoutAttribute::width, 7}, {LayoutAttribute::height, 8},
                                  {LayoutAttribute::centerX, 9}, {LayoutAttribute::centerY, 10},
                                  {LayoutAttribute::lastBaseline, 11}, {LayoutAttribute::firstBaseline, 12},
                                  {LayoutAttribute::leftMargin, 13}, {LayoutAttribute::trailingMargin, 18},
                                  {LayoutAttribute::centerXWithinMargins, 19},
                                  {LayoutAttribute::centerYWithinMargins, 20}})
        EXPECT_EQ(static_cast<int>(r.a), r.raw) << toString(r.a);
    EXPECT_EQ(static_cast<int>(LayoutRelation::lessThanOrEqual), -1);
    EXPECT_EQ(static_cast<int>(LayoutRelation::greaterThanOrEqual), 1);

    auto root = make<View>(Rect(0, 0, 100, 100));
    auto v = make<View>();
    root->addSubview(v);
    // This is a constant constraint with no second item. Its second attribute defaults to
    // notAnAttribute and its priority to required, and it stays inactive until activated.
    C c = widthAnchor(v).constraintGreaterThanOrEqualToConstant(44);
    EXPECT_EQ(c->firstItem().view(), v);
    EXPECT_EQ(c->firstAttribute(), LayoutAttribute::width);
    EXPECT_TRUE(c->secondItem().isNone());
    EXPECT_EQ(c->secondAttribute(), LayoutAttribute::notAnAttribute);
    EXPECT_EQ(c->relation(), LayoutRelation::greaterThanOrEqual);
    EXPECT_EQ(c->constant(), 44);
    EXPECT_EQ(c->priority(), LayoutPriorityRequired);
    EXPECT_FALSE(c->isActive());
    c->setActive(true);
    EXPECT_TRUE(c->isActive());
    EXPECT_EQ(v->constraints().size(), 1u);  // a constant constraint sits on its own view
    c->setActive(false);
    EXPECT_TRUE(v->constraints().empty());
    // A priority above required is clamped to 1000.
    c->setPriority(2000);
    EXPECT_EQ(c->priority(), 1000);

    // Removing it from the view by hand deactivates it too.
    C pin = leadingAnchor(v).constraintEqualTo(leadingAnchor(root), 3);
    pin->setActive(true);
    // The constraint is installed on root, because it relates v to its superview.
    EXPECT_EQ(pin->installedOn(), root);
    root->removeConstraint(pin);
    EXPECT_FALSE(pin->isActive());

    // The empty constraint is inert.
    auto empty = std::make_shared<LayoutConstraint>();
    empty->setActive(true);
    EXPECT_FALSE(empty->isActive());

    // stranger has no superview, so it shares no ancestor with v, and activating the constraint
    // throws with the name checked below.
    auto stranger = make<View>();
    C apart = leadingAnchor(stranger).constraintEqualTo(leadingAnchor(v));
    try {
        apart->setActive(true);
        ADD_FAILURE() << "no common ancestor must throw";
    } catch (const fnd::Exception& e) {
        EXPECT_EQ(e.name(), "NSGenericException");
    }
}

// Each case below should make LayoutConstraint::make throw an invalid-argument exception. The
// trailing comments give the reason for each.
TEST(LayoutConstraintTest, InvalidPairingsThrow) {
    auto a = make<View>(), b = make<View>();
    struct Case {
        LayoutAttribute first;
        std::shared_ptr<View> second;
        LayoutAttribute secondAttribute;
    };
    const std::vector<Case> bad = {
        {LayoutAttribute::leading, nullptr, LayoutAttribute::notAnAttribute},  // position = constant
        {LayoutAttribute::top, b, LayoutAttribute::left},                      // across axes
        {LayoutAttribute::leading, b, LayoutAttribute::right},                 // leading vs right
        {LayoutAttribute::notAnAttribute, b, LayoutAttribute::width},
        {LayoutAttribute::width, b, LayoutAttribute::notAnAttribute},
    };
    for (const auto& k : bad) {
        try {
            LayoutConstraint::make(a, k.first, LayoutRelation::equal, k.second, k.secondAttribute, 1, 0);
            ADD_FAILURE() << toString(k.first) << " / " << toString(k.secondAttribute);
        } catch (const fnd::Exception& e) {
            EXPECT_EQ(e.name(), "NSInvalidArgumentException");
        }
    }
    // Dimensions may relate across axes (aspect ratios); a position may relate to a size.
    EXPECT_NO_THROW(LayoutConstraint::make(a, LayoutAttribute::width, LayoutRelation::equal, b,
                                           LayoutAttribute::height, 2, 0));
    EXPECT_NO_THROW(LayoutConstraint::make(a, LayoutAttribute::centerX, LayoutRelation::equal, b,
                                           LayoutAttribute::width, 0.5, 0));
}
