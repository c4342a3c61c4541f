#include <cmath>

#include <gtest/gtest.h>

#include "platform/graphics/Transform3D.h"

namespace gfx {
namespace {

constexpr double kPi = 3.14159265358979323846;

void expectPoint(Point got, Point want) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << got << " vs " << want;
    EXPECT_NEAR(got.y, want.y, 1e-9) << got << " vs " << want;
}

TEST(Transform3DTest, BasicTransformsMovePoints) {
    EXPECT_TRUE(Transform3D::identity().isIdentity());
    expectPoint(Transform3D::translation(3, 4, 5).apply({1, 1}), {4, 5});
    expectPoint(Transform3D::scale(2, 3, 1).apply({1, 1}), {2, 3});
    // About z by a quarter turn: x axis to y axis (clockwise on screen with y down).
    expectPoint(Transform3D::rotation(kPi / 2, 0, 0, 1).apply({1, 0}), {0, 1});
    // The axis is normalised; a zero axis gives identity.
    expectPoint(Transform3D::rotation(kPi / 2, 0, 0, 7).apply({1, 0}), {0, 1});
    EXPECT_TRUE(Transform3D::rotation(1, 0, 0, 0).isIdentity());
}

TEST(Transform3DTest, ConcatenationOrderMatchesAffine) {
    // "this first, then other", and the *By forms apply the new step first.
    const Transform3D t = Transform3D::scale(2, 2, 1).concatenating(Transform3D::translation(10, 0, 0));
    expectPoint(t.apply({1, 1}), {12, 2});
    const Transform3D u = Transform3D::scale(2, 2, 1).translatedBy(10, 0, 0);
    expectPoint(u.apply({1, 1}), {22, 2});

    const AffineTransform a = AffineTransform::translation(5, 6).rotatedBy(0.3).scaledBy(2, -1);
    const Transform3D b = Transform3D::translation(5, 6, 0).rotatedBy(0.3, 0, 0, 1).scaledBy(2, -1, 1);
    EXPECT_TRUE(b.isAffine());
    const AffineTransform back = b.affine();
    for (double v : {back.a - a.a, back.b - a.b, back.c - a.c, back.d - a.d, back.tx - a.tx, back.ty - a.ty})
        EXPECT_NEAR(v, 0, 1e-12);
    expectPoint(Transform3D::fromAffine(a).apply({3, -2}), Point{3, -2}.applying(a));
    EXPECT_EQ(Transform3D::fromAffine(a).affine(), a);
}

TEST(Transform3DTest, PerspectiveIsNotAffine) {
    Transform3D p;
    p.m34 = -0.001;
    EXPECT_FALSE(p.isAffine());
    EXPECT_FALSE(Transform3D::rotation(0.5, 0, 1, 0).isAffine());
    // A rotation about y with perspective shortens x and keeps the point on the axis.
    const Transform3D r = Transform3D::rotation(kPi / 3, 0, 1, 0).concatenating(p);
    const Point q = r.apply({100, 0});
    EXPECT_LT(std::abs(q.x), 100);
    EXPECT_NEAR(q.y, 0, 1e-9);
    // A w component divides x and y.
    Transform3D w;
    w.m14 = 0.01;  // w = 1 + 0.01 x
    expectPoint(w.apply({100, 50}), {50, 25});
}

}  // namespace
}  // namespace gfx
