// A 3-D transform (4 x 4, row vectors as on the platform: p' = p * M), with the affine
// subset the views use and m34 perspective.
#pragma once

#include <cmath>

#include "platform/graphics/Geometry.h"

namespace gfx {

struct Transform3D {
    // Row-major: m11 m12 m13 m14 / m21 ... / m41 m42 m43 m44.
    double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    static Transform3D identity() { return {}; }
    static Transform3D translation(double tx, double ty, double tz) {
        Transform3D t;
        t.m41 = tx;
        t.m42 = ty;
        t.m43 = tz;
        return t;
    }
    static Transform3D scale(double sx, double sy, double sz) {
        Transform3D t;
        t.m11 = sx;
        t.m22 = sy;
        t.m33 = sz;
        return t;
    }
    // Rotation by `angle` radians about the axis (x, y, z) (normalised here).
    static Transform3D rotation(double angle, double x, double y, double z) {
        double len = std::sqrt(x * x + y * y + z * z);
        Transform3D t;
        if (len == 0) return t;
        x /= len;
        y /= len;
        z /= len;
        double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
        t.m11 = c + x * x * k;
        t.m12 = x * y * k + z * s;
        t.m13 = x * z * k - y * s;
        t.m21 = x * y * k - z * s;
        t.m22 = c + y * y * k;
        t.m23 = y * z * k + x * s;
        t.m31 = x * z * k + y * s;
        t.m32 = y * z * k - x * s;
        t.m33 = c + z * z * k;
        return t;
    }
    static Transform3D fromAffine(const AffineTransform& a) {
        Transform3D t;
        t.m11 = a.a;
        t.m12 = a.b;
        t.m21 = a.c;
        t.m22 = a.d;
        t.m41 = a.tx;
        t.m42 = a.ty;
        return t;
    }

    // this first, then o.
    Transform3D concatenating(const Transform3D& o) const {
        const double* a = &m11;
        const double* b = &o.m11;
        Transform3D r;
        double* c = &r.m11;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double sum = 0;
                for (int k = 0; k < 4; ++k) sum += a[i * 4 + k] * b[k * 4 + j];
                c[i * 4 + j] = sum;
            }
        return r;
    }
    // The platform's "translate/scale/rotate a transform": the new step applies first.
    Transform3D translatedBy(double tx, double ty, double tz) const { return translation(tx, ty, tz).concatenating(*this); }
    Transform3D scaledBy(double sx, double sy, double sz) const { return scale(sx, sy, sz).concatenating(*this); }
    Transform3D rotatedBy(double angle, double x, double y, double z) const {
        return rotation(angle, x, y, z).concatenating(*this);
    }

    bool isIdentity() const { return *this == Transform3D{}; }
    // Whether the transform is affine (no z, no perspective), and that affine part.
    bool isAffine() const {
        return m13 == 0 && m14 == 0 && m23 == 0 && m24 == 0 && m31 == 0 && m32 == 0 && m33 == 1 && m34 == 0 &&
               m43 == 0 && m44 == 1;
    }
    AffineTransform affine() const { return AffineTransform{m11, m12, m21, m22, m41, m42}; }

    // The point (x, y, 0) transformed and projected (w divide).
    Point apply(const Point& p) const {
        double x = p.x * m11 + p.y * m21 + m41;
        double y = p.x * m12 + p.y * m22 + m42;
        double w = p.x * m14 + p.y * m24 + m44;
        if (w != 0 && w != 1) {
            x /= w;
            y /= w;
        }
        return {x, y};
    }

    bool operator==(const Transform3D&) const = default;
};

}  // namespace gfx
