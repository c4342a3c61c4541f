/*
 * Tests the geometry types: Rect readers and operations on standardized rects, the null and zero
 * rects, half-open containment, integral and divided, the order in which AffineTransform
 * operations combine, bounding boxes of transformed rects, and printed forms. Most cases are
 * tables of inputs with hand-worked results.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/graphics/Geometry.h"

namespace gfx {
namespace {

// Compares each rect component within 1e-9, for results that pass through sine and cosine.
void expectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9) << actual;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9) << actual;
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9) << actual;
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9) << actual;
}

TEST(RectTest, ReadersWorkOnTheStandardizedRect) {
    // With a negative size the origin is the max corner, so the standardized rect runs from (6,
    // 14) to (10, 20).
    const Rect r(10, 20, -4, -6);
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.midX(), 8);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.minY(), 14);
    EXPECT_EQ(r.midY(), 17);
    EXPECT_EQ(r.maxY(), 20);
    EXPECT_EQ(r.width(), 4);
    EXPECT_EQ(r.height(), 6);
    EXPECT_EQ(r.standardized(), Rect(6, 14, 4, 6));
    // The stored size keeps its sign.
    EXPECT_EQ(r.size, (Size{-4, -6}));
}

TEST(RectTest, NullRectStandsForNoRectangle) {
    const Rect n = Rect::null();
    EXPECT_TRUE(n.isNull());
    EXPECT_TRUE(n.isEmpty());
    // A null rect has an infinite origin and zero width.
    EXPECT_TRUE(std::isinf(n.minX()));
    EXPECT_EQ(n.width(), 0);
    EXPECT_TRUE(n.offsetBy(5, 5).isNull());
    EXPECT_TRUE(n.insetBy(1, 1).isNull());
    EXPECT_TRUE(n.integral().isNull());
    EXPECT_EQ(n.unionWith(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
    // Union with null returns the other rect standardized: width -3 at x 1 becomes x -2 with width
    // 3.
    EXPECT_EQ(Rect(1, 2, -3, 4).unionWith(n), Rect(-2, 2, 3, 4));
    EXPECT_TRUE(n.intersection(Rect(0, 0, 10, 10)).isNull());
    EXPECT_FALSE(Rect(0, 0, 10, 10).contains(n));
    EXPECT_FALSE(n.contains(Point{0, 0}));
    // Zero is an empty rectangle, not null.
    EXPECT_FALSE(Rect::zero().isNull());
    EXPECT_TRUE(Rect::zero().isEmpty());
    EXPECT_FALSE(Rect(0, 0, 1, 1).isEmpty());
}

TEST(RectTest, InsetAndOffset) {
    EXPECT_EQ(Rect(0, 0, 10, 20).insetBy(2, 3), Rect(2, 3, 6, 14));
    EXPECT_EQ(Rect(0, 0, 10, 20).insetBy(-1, -1), Rect(-1, -1, 12, 22));
    EXPECT_EQ(Rect(0, 0, 10, 20).insetBy(5, 10), Rect(5, 10, 0, 0));
    // Six on each side of a width of 10 leaves -2, which gives null rather than a negative rect.
    EXPECT_TRUE(Rect(0, 0, 10, 20).insetBy(6, 0).isNull());
    // The rect is standardized to (0, 0, 10, 20) first, then inset.
    EXPECT_EQ(Rect(10, 0, -10, 20).insetBy(1, 1), Rect(1, 1, 8, 18));
    // Edge insets move each edge as given, with no standardizing.
    EXPECT_EQ(Rect(0, 0, 10, 20).insetBy(EdgeInsets{1, 2, 3, 4}), Rect(2, 1, 4, 16));
    // Left and right insets of 8 each exceed the width of 10, leaving width -6 as is.
    EXPECT_EQ(Rect(0, 0, 10, 20).insetBy(EdgeInsets{0, 8, 0, 8}), Rect(8, 0, -6, 20));
    // offsetBy standardizes first: (10, 10, -5, 5) becomes (5, 10, 5, 5), then moves by (1, 2).
    EXPECT_EQ(Rect(10, 10, -5, 5).offsetBy(1, 2), Rect(6, 12, 5, 5));
}

TEST(RectTest, IntersectionAndUnion) {
    struct Case {
        Rect a, b, intersection;
    };
    // Each case is checked both ways round, and intersects must agree with whether the
    // intersection is null; rects that only touch share no area and give null.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, {2, 2, 3, 3}},
        {{0, 0, 10, 10}, {10, 0, 10, 10}, Rect::null()},   // touching along an edge
        {{0, 0, 10, 10}, {10, 10, 5, 5}, Rect::null()},    // touching at a corner
        {{0, 0, 10, 10}, {20, 20, 5, 5}, Rect::null()},
        {{10, 10, -10, -10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.intersection(c.b), c.intersection) << c.a << " " << c.b;
        EXPECT_EQ(c.b.intersection(c.a), c.intersection) << c.a << " " << c.b;
        EXPECT_EQ(c.a.intersects(c.b), !c.intersection.isNull()) << c.a << " " << c.b;
    }
    // The union spans x 0 to 25 and y -5 to 10.
    EXPECT_EQ(Rect(0, 0, 10, 10).unionWith(Rect(20, -5, 5, 5)), Rect(0, -5, 25, 15));
}

TEST(RectTest, ContainmentIsHalfOpen) {
    const Rect r(0, 0, 10, 10);
    struct Case {
        Point p;
        bool inside;
    };
    // Min edges are inside, max edges outside.
    const Case cases[] = {{{0, 0}, true},     {{9.999, 9.999}, true}, {{10, 5}, false},
                          {{5, 10}, false},   {{-0.001, 5}, false},   {{5, 5}, true}};
    for (const auto& c : cases) EXPECT_EQ(r.contains(c.p), c.inside) << c.p;
    // A zero-width rect contains no point, even on its own edge.
    EXPECT_FALSE(Rect(5, 5, 0, 10).contains(Point{5, 6}));

    EXPECT_TRUE(r.contains(Rect(0, 0, 10, 10)));
    // Standardized to (8, 8, 2, 2), which fits inside.
    EXPECT_TRUE(r.contains(Rect(10, 10, -2, -2)));
    EXPECT_FALSE(r.contains(Rect(5, 5, 6, 1)));
}

TEST(RectTest, IntegralCoversTheRect) {
    // Origins round down and far edges round up: 1.7 becomes 2, so the result covers 0 to 2.
    EXPECT_EQ(Rect(0.5, 0.5, 1.2, 1.2).integral(), Rect(0, 0, 2, 2));
    // x runs -0.5 to 1.5, giving -1 to 2; y runs 1.25 to 1.75, giving 1 to 2.
    EXPECT_EQ(Rect(-0.5, 1.25, 2, 0.5).integral(), Rect(-1, 1, 3, 1));
    EXPECT_EQ(Rect(1, 2, 3, 4).integral(), Rect(1, 2, 3, 4));
}

TEST(RectTest, DividedFromEachEdge) {
    const Rect r(0, 0, 100, 50);
    struct Case {
        CGFloat amount;
        RectEdge edge;
        Rect slice, remainder;
    };
    // The slice is cut from the given edge, its amount clamped between 0 and the extent on that
    // axis; the remainder is what is left.
    const Case cases[] = {
        {30, RectEdge::minX, {0, 0, 30, 50}, {30, 0, 70, 50}},
        {30, RectEdge::maxX, {70, 0, 30, 50}, {0, 0, 70, 50}},
        {20, RectEdge::minY, {0, 0, 100, 20}, {0, 20, 100, 30}},
        {20, RectEdge::maxY, {0, 30, 100, 20}, {0, 0, 100, 30}},
        {500, RectEdge::minX, {0, 0, 100, 50}, {100, 0, 0, 50}},  // clamped to the width
        {-5, RectEdge::minY, {0, 0, 100, 0}, {0, 0, 100, 50}},    // negative counts as 0
    };
    for (const auto& c : cases) {
        auto [slice, remainder] = r.divided(c.amount, c.edge);
        EXPECT_EQ(slice, c.slice) << c.amount;
        EXPECT_EQ(remainder, c.remainder) << c.amount;
    }
}

TEST(AffineTransformTest, OperationsApplyBeforeTheReceiver) {
    // translatedBy/scaledBy prepend: the scale acts first, then the earlier translation.
    const auto t = AffineTransform::identity().translatedBy(10, 0).scaledBy(2, 3);
    // The scale acts first, (1, 1) to (2, 3), then the translation, giving (12, 3).
    EXPECT_EQ(Point(1, 1).applying(t), (Point{12, 3}));
    // concatenating appends: this first, then the argument.
    const auto u = AffineTransform::scale(2, 3).concatenating(AffineTransform::translation(10, 0));
    EXPECT_EQ(t, u);
    const auto v = AffineTransform::translation(10, 0).concatenating(AffineTransform::scale(2, 3));
    // Translating first gives (11, 1), then scaling gives (22, 3).
    EXPECT_EQ(Point(1, 1).applying(v), (Point{22, 3}));
    // Mirroring.
    EXPECT_EQ(Point(4, 5).applying(AffineTransform::scale(-1, 1)), (Point{-4, 5}));
    // Sizes ignore the translation part.
    EXPECT_EQ(Size(4, 5).applying(AffineTransform::translation(7, 7)), (Size{4, 5}));
    EXPECT_TRUE(AffineTransform::identity().isIdentity());
    EXPECT_FALSE(t.isIdentity());
}

TEST(AffineTransformTest, RotationAndInverse) {
    const auto quarter = AffineTransform::rotation(std::numbers::pi / 2);
    // A quarter turn takes the x axis onto the y axis.
    const Point p = Point(1, 0).applying(quarter);
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    // The angle reads back from the components.
    EXPECT_NEAR(std::atan2(quarter.b, quarter.a), std::numbers::pi / 2, 1e-12);

    const auto t = AffineTransform::translation(5, -3).rotatedBy(0.7).scaledBy(2, 0.5);
    const Point q = Point(3, 4).applying(t).applying(t.inverted());
    EXPECT_NEAR(q.x, 3, 1e-9);
    EXPECT_NEAR(q.y, 4, 1e-9);

    const auto singular = AffineTransform::scale(0, 2);
    // A transform with zero determinant cannot be inverted and comes back unchanged.
    EXPECT_EQ(singular.inverted(), singular);
}

TEST(AffineTransformTest, RectUnderATransformIsTheBoundingBox) {
    // The rotated corners of the 10 by 20 rect land at (0, 0), (0, 10), (-20, 0) and (-20, 10);
    // the result is their bounding box.
    expectNear(Rect(0, 0, 10, 20).applying(AffineTransform::rotation(std::numbers::pi / 2)), Rect(-20, 0, 20, 10));
    // The square's corners reach x plus or minus sqrt(50) and y up to 2 * sqrt(50), about 14.14.
    expectNear(Rect(0, 0, 10, 10).applying(AffineTransform::rotation(std::numbers::pi / 4)),
               Rect(-std::sqrt(50.0), 0, 2 * std::sqrt(50.0), 2 * std::sqrt(50.0)));
    // The translation acts first, moving y to 6, then the mirror sends x 1 to 3 over to -1 to -3.
    EXPECT_EQ(Rect(1, 1, 2, 2).applying(AffineTransform::scale(-1, 1).translatedBy(0, 5)), Rect(-3, 6, 2, 2));
    EXPECT_TRUE(Rect::null().applying(AffineTransform::scale(2, 2)).isNull());
}

TEST(GeometryTest, PrintedForms) {
    // Values print with one decimal: rects as origin and size, insets in braces, transforms as a,
    // b, c, d, tx, ty.
    EXPECT_EQ(toString(Rect(1, 2.5, 3, 4)), "(1.0, 2.5, 3.0, 4.0)");
    EXPECT_EQ(toString(Point{-1, 0}), "(-1.0, 0.0)");
    EXPECT_EQ(toString(EdgeInsets{1, 2, 3, 4}), "{1.0, 2.0, 3.0, 4.0}");
    EXPECT_EQ(toString(AffineTransform::identity()), "[1.0, 0.0, 0.0, 1.0, 0.0, 0.0]");
}

}  // namespace
}  // namespace gfx
