/*
 * Table-driven tests of the free functions in Rect+.h that read and write a gfx::Rect by edge,
 * centre or corner, build rects and squares, centre one rect inside another, and work with
 * EdgeInsets. Every edge, corner and centre writer keeps the size and moves only the origin. Each
 * case therefore lists the rect before and after the write.
 */
#include <functional>

#include <gtest/gtest.h>

#include "Zendle/Ext/Rect+.h"

namespace zendle {
namespace {

using gfx::EdgeInsets;
using gfx::Point;
using gfx::Rect;

TEST(RectExtTest, WritingAnEdgeMovesTheRect) {
    // One write: a label for the failure message, the call to make, and the rect before and after
    // it.
    struct Case {
        const char* what;
        std::function<void(Rect&)> write;
        Rect from, to;
    };
    // Worked example: setRight(r, 200) on a rect 100 wide puts x at 200 − 100 = 100, and
    // setCenter({100, 100}) on a 100 x 50 rect gives the origin {50, 75}.
    const Case cases[] = {
        {"right", [](Rect& r) { setRight(r, 200); }, {10, 10, 100, 50}, {100, 10, 100, 50}},
        {"bottom", [](Rect& r) { setBottom(r, 100); }, {10, 10, 100, 50}, {10, 50, 100, 50}},
        {"center", [](Rect& r) { setCenter(r, {100, 100}); }, {0, 0, 100, 50}, {50, 75, 100, 50}},
        {"centerX", [](Rect& r) { setCenterX(r, 100); }, {0, 7, 100, 50}, {50, 7, 100, 50}},
        {"centerY", [](Rect& r) { setCenterY(r, 100); }, {3, 0, 100, 50}, {3, 75, 100, 50}},
        {"left", [](Rect& r) { setLeft(r, -4); }, {10, 10, 100, 50}, {-4, 10, 100, 50}},
        {"top", [](Rect& r) { setTop(r, 6); }, {10, 10, 100, 50}, {10, 6, 100, 50}},
        {"x", [](Rect& r) { setX(r, 1); }, {10, 10, 100, 50}, {1, 10, 100, 50}},
        {"y", [](Rect& r) { setY(r, 2); }, {10, 10, 100, 50}, {10, 2, 100, 50}},
        {"topLeft", [](Rect& r) { setTopLeft(r, {5, 6}); }, {10, 10, 100, 50}, {5, 6, 100, 50}},
        {"width", [](Rect& r) { setWidthSetter(r, 30); }, {10, 10, 100, 50}, {10, 10, 30, 50}},
        {"height", [](Rect& r) { setHeightSetter(r, 30); }, {10, 10, 100, 50}, {10, 10, 100, 30}},
    };
    // Each case starts from its own copy of from, so the writes never add up across cases.
    for (const auto& c : cases) {
        Rect r = c.from;
        c.write(r);
        EXPECT_EQ(r, c.to) << c.what;
    }
}

TEST(RectExtTest, Readers) {
    // right is x + width = 110, bottom is y + height = 70, and the centre is {10 + 50, 20 + 25}.
    const Rect r(10, 20, 100, 50);
    EXPECT_EQ(x(r), 10);
    EXPECT_EQ(left(r), 10);
    EXPECT_EQ(y(r), 20);
    EXPECT_EQ(top(r), 20);
    EXPECT_EQ(right(r), 110);
    EXPECT_EQ(bottom(r), 70);
    EXPECT_EQ(widthSetter(r), 100);
    EXPECT_EQ(heightSetter(r), 50);
    EXPECT_EQ(topLeft(r), (Point{10, 20}));
    EXPECT_EQ(center(r), (Point{60, 45}));
    EXPECT_EQ(centerX(r), 60);
    EXPECT_EQ(centerY(r), 45);
}

TEST(RectExtTest, ConstructionHelpers) {
    // rectWith takes the origin's coordinates and then a size; square with one argument puts the
    // origin at zero.
    EXPECT_EQ(rectWith(1, 2, {3, 4}), Rect(1, 2, 3, 4));
    EXPECT_EQ(square(1, 2, 5), Rect(1, 2, 5, 5));
    EXPECT_EQ(square(7), Rect(0, 0, 7, 7));
}

TEST(RectExtTest, CenteredInAContainerIgnoresItsOrigin) {
    struct Case {
        Rect child, container, expected;
    };
    // The expected origin is (container size − child size) / 2, rounded: (200 − 100) / 2 = 50 and
    // (100 − 50) / 2 = 25.
    const Case cases[] = {
        {{0, 0, 100, 50}, {0, 0, 200, 100}, {50, 25, 100, 50}},
        {{9, 9, 101, 51}, {0, 0, 200, 100}, {50, 25, 101, 51}},      // 49.5 and 24.5 round up
        {{0, 0, 100, 50}, {300, 400, 200, 100}, {50, 25, 100, 50}},  // container origin not added
        {{0, 0, 301, 50}, {0, 0, 200, 100}, {-51, 25, 301, 50}},     // -50.5 rounds away from zero
    };
    for (const auto& c : cases) EXPECT_EQ(centered(c.child, c.container), c.expected) << c.child;
}

TEST(RectExtTest, Insets) {
    const EdgeInsets i = edgeInsets(4);
    EXPECT_EQ(i, (EdgeInsets{4, 4, 4, 4}));
    // verticalTotal adds the first and third fields (1 + 3), and horizontalTotal adds the second
    // and fourth (2 + 4).
    EXPECT_EQ(verticalTotal(EdgeInsets{1, 2, 3, 4}), 4);
    EXPECT_EQ(horizontalTotal(EdgeInsets{1, 2, 3, 4}), 6);
    EXPECT_TRUE(isZero(EdgeInsets{}));
    // isZero is false as soon as any edge is nonzero, whether positive or negative.
    EXPECT_FALSE(isZero(EdgeInsets{0, 0, 0, 0.5}));
    EXPECT_FALSE(isZero(EdgeInsets{-1, 0, 0, 0}));

    // set copies its second argument into its first, for insets and for rects alike.
    EdgeInsets target{};
    set(target, i);
    EXPECT_EQ(target, i);
    Rect r;
    set(r, Rect(1, 2, 3, 4));
    EXPECT_EQ(r, Rect(1, 2, 3, 4));
}

}  // namespace
}  // namespace zendle
