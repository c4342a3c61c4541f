#include <cmath>

#include <gtest/gtest.h>

#include "platform/graphics/Path.h"

namespace gfx {
namespace {

constexpr double kPi = 3.14159265358979323846;

void expectRect(const Rect& got, const Rect& want, double tol = 1e-6) {
    EXPECT_NEAR(got.minX(), want.minX(), tol) << got << " vs " << want;
    EXPECT_NEAR(got.minY(), want.minY(), tol) << got << " vs " << want;
    EXPECT_NEAR(got.width(), want.width(), tol) << got << " vs " << want;
    EXPECT_NEAR(got.height(), want.height(), tol) << got << " vs " << want;
}

TEST(PathTest, ShapesBoundsAndContainment) {
    const Rect r{10, 20, 40, 30};
    expectRect(Path::rect(r).bounds(), r);
    expectRect(Path::oval(r).bounds(), r);
    expectRect(Path::oval(r).pathBounds(), r);
    expectRect(Path::roundedRect(r, 8).pathBounds(), r);
    EXPECT_TRUE(Path().bounds().isNull());
    EXPECT_TRUE(Path().pathBounds().isNull());
    EXPECT_FALSE(Path().contains({0, 0}));

    struct Case {
        Path path;
        Point p;
        bool inside;
    };
    const Case cases[] = {
        {Path::rect(r), {11, 21}, true},
        {Path::rect(r), {51, 21}, false},
        {Path::oval(r), {30, 35}, true},
        {Path::oval(r), {12, 22}, false},  // inside the box, outside the ellipse
        {Path::oval(r), {49, 35}, true},
        {Path::roundedRect(r, 8), {11, 21}, false},
        {Path::roundedRect(r, 8), {18, 21}, true},
        {Path::roundedRect(r, 8), {49, 49}, false},
        // Only the top-left corner rounded.
        {Path::roundedRect(r, kCornerTopLeft, {8, 8}), {11, 21}, false},
        {Path::roundedRect(r, kCornerTopLeft, {8, 8}), {49, 21}, true},
        {Path::roundedRect(r, kCornerTopLeft, {8, 8}), {49, 49}, true},
        {Path::roundedRect(r, kCornerTopLeft, {8, 8}), {11, 49}, true},
        {Path::roundedRect(r, kCornerBottomRight | kCornerBottomLeft, {8, 8}), {11, 49}, false},
        {Path::roundedRect(r, kCornerBottomRight | kCornerBottomLeft, {8, 8}), {11, 21}, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].path.contains(cases[i].p), cases[i].inside) << "case " << i;
}

TEST(PathTest, RoundedRectRadiusIsClampedToHalfTheSide) {
    // A radius beyond half the shorter side gives a capsule, not a crossed shape.
    const Path capsule = Path::roundedRect({0, 0, 100, 20}, 50);
    expectRect(capsule.pathBounds(), {0, 0, 100, 20});
    EXPECT_TRUE(capsule.contains({50, 10}));
    EXPECT_TRUE(capsule.contains({10, 10}));
    EXPECT_FALSE(capsule.contains({1, 1}));
    EXPECT_TRUE(capsule.contains({30, 1}));
    // Zero radius or no corners: a plain rectangle.
    EXPECT_EQ(Path::roundedRect({0, 0, 10, 10}, 0), Path::rect({0, 0, 10, 10}));
    EXPECT_EQ(Path::roundedRect({0, 0, 10, 10}, 0, {3, 3}), Path::rect({0, 0, 10, 10}));
}

TEST(PathTest, FillRulesAndReversing) {
    Path ring = Path::rect({0, 0, 100, 100});
    ring.append(Path::rect({25, 25, 50, 50}));  // same winding direction
    EXPECT_TRUE(ring.contains({50, 50}, FillRule::nonZero));
    EXPECT_FALSE(ring.contains({50, 50}, FillRule::evenOdd));
    EXPECT_TRUE(ring.contains({10, 10}, FillRule::evenOdd));

    // A reversed inner square cancels the winding: a hole under both rules.
    Path holed = Path::rect({0, 0, 100, 100});
    holed.append(Path::rect({25, 25, 50, 50}).reversing());
    EXPECT_FALSE(holed.contains({50, 50}, FillRule::nonZero));
    EXPECT_TRUE(holed.contains({10, 10}, FillRule::nonZero));
}

TEST(PathTest, ReversingWalksEachSubpathBackwards) {
    Path p;
    p.moveTo({0, 0});
    p.addLineTo({10, 0});
    p.addCurveTo({20, 10}, {15, 0}, {20, 5});
    p.addQuadCurveTo({20, 20}, {25, 15});
    const Path r = p.reversing();
    ASSERT_EQ(r.elements().size(), 4u);
    EXPECT_EQ(r.elements()[0].type, Path::ElementType::moveTo);
    EXPECT_EQ(r.elements()[0].points[0], (Point{20, 20}));
    EXPECT_EQ(r.elements()[1].type, Path::ElementType::quadTo);
    EXPECT_EQ(r.elements()[1].points[1], (Point{20, 10}));
    EXPECT_EQ(r.elements()[2].type, Path::ElementType::curveTo);
    EXPECT_EQ(r.elements()[2].points[0], (Point{20, 5}));  // controls swapped
    EXPECT_EQ(r.elements()[2].points[1], (Point{15, 0}));
    EXPECT_EQ(r.elements()[2].points[2], (Point{10, 0}));
    EXPECT_EQ(r.elements()[3].points[0], (Point{0, 0}));
    EXPECT_EQ(r.reversing(), p);

    // Closed sub-paths stay closed.
    const Path closed = Path::rect({0, 0, 1, 1}).reversing();
    EXPECT_EQ(closed.elements().back().type, Path::ElementType::close);
    EXPECT_EQ(closed.currentPoint(), (Point{0, 1}));
}

TEST(PathTest, ArcsSweepInTheRequestedDirection) {
    // With the y axis down, clockwise from angle 0 to pi/2 is the lower-right quarter.
    const Path quarter = Path::arc({0, 0}, 10, 0, kPi / 2, true);
    expectRect(quarter.pathBounds(), {0, 0, 10, 10}, 1e-3);
    ASSERT_TRUE(quarter.currentPoint());
    EXPECT_NEAR(quarter.currentPoint()->x, 0, 1e-9);
    EXPECT_NEAR(quarter.currentPoint()->y, 10, 1e-9);
    // The same ends anticlockwise take the other three quarters.
    expectRect(Path::arc({0, 0}, 10, 0, kPi / 2, false).pathBounds(), {-10, -10, 20, 20}, 1e-3);
    // A point on the curve lies on the circle (cubic approximation error well under 0.01).
    const Path half = Path::arc({0, 0}, 100, 0, kPi, true);
    EXPECT_TRUE(half.contains({0, 99.9}));
    EXPECT_FALSE(half.contains({0, 100.1}));

    // An arc after a point joins it with a line.
    Path p;
    p.moveTo({-20, 0});
    p.addArc({0, 0}, 10, kPi, 2 * kPi, true);
    EXPECT_EQ(p.elements()[1].type, Path::ElementType::lineTo);
    expectRect(p.pathBounds(), {-20, -10, 30, 10}, 1e-3);
}

TEST(PathTest, BoundsIncludeControlPointsPathBoundsDoNot) {
    Path p;
    p.moveTo({0, 0});
    p.addCurveTo({10, 0}, {0, 10}, {10, 10});
    expectRect(p.bounds(), {0, 0, 10, 10});
    expectRect(p.pathBounds(), {0, 0, 10, 7.5});
    expectRect(p.applying(AffineTransform::translation(5, 5).scaledBy(2, 1)).bounds(), {5, 5, 20, 10});
}

TEST(PathTest, StrokeBoundsFollowWidthCapAndMiter) {
    Path line;
    line.moveTo({0, 0});
    line.addLineTo({10, 0});
    expectRect(line.strokeBounds(4, LineCap::butt), {0, -2, 10, 4});
    expectRect(line.strokeBounds(4, LineCap::square), {-2, -2, 14, 4});
    expectRect(line.strokeBounds(4, LineCap::round), {-2, -2, 14, 4}, 1e-3);

    // A sharp corner: the miter reaches far past the join unless the limit cuts it to a bevel.
    Path corner;
    corner.moveTo({0, 0});
    corner.addLineTo({10, 0});
    corner.addLineTo({0, 5});
    EXPECT_GT(corner.strokeBounds(2, LineCap::butt, LineJoin::miter, 10).maxX(), 13.5);
    EXPECT_LT(corner.strokeBounds(2, LineCap::butt, LineJoin::miter, 2).maxX(), 11.5);
    EXPECT_LT(corner.strokeBounds(2, LineCap::butt, LineJoin::bevel).maxX(), 11.5);
    EXPECT_TRUE(Path().strokeBounds(2).isNull());
}

}  // namespace
}  // namespace gfx
