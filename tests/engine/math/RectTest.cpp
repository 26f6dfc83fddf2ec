/*
 * Checks that Rect, built from a position and a size, derives its edges and centre correctly and
 * treats its borders consistently in point and overlap tests.
 */
#include <gtest/gtest.h>

#include "engine/math/Rect.h"

namespace Engine {
namespace {

TEST(RectTest, EdgesAndDerivedPoints) {
    Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.XMin(), 10.0f);
    EXPECT_EQ(r.XMax(), 40.0f);
    EXPECT_EQ(r.YMin(), 20.0f);
    EXPECT_EQ(r.YMax(), 60.0f);
    EXPECT_EQ(r.Center(), Vector2(25, 40));
    EXPECT_EQ(r.Size(), Vector2(30, 40));
    EXPECT_EQ(r.Position(), Vector2(10, 20));
    // This takes the far corner, not a size: 10 + 30 = 40 and 20 + 40 = 60.
    EXPECT_EQ(Rect::MinMaxRect(10, 20, 40, 60), r);
    EXPECT_EQ(Rect(Vector2(10, 20), Vector2(30, 40)), r);
}

TEST(RectTest, ContainsIncludesMinEdgesAndExcludesMaxEdges) {
    Rect r(0, 0, 10, 5);
    struct Case {
        Vector2 point;
        bool inside;
    } cases[] = {
        {{0, 0}, true},  {{5, 2.5f}, true},     {{9.999f, 4.999f}, true}, {{10, 2}, false},
        {{5, 5}, false}, {{-0.001f, 2}, false}, {{5, -1}, false},
    };
    // Leaving out the maximum edges means that a point on the border shared by two adjoining
    // rectangles belongs to just one of them.
    for (const Case& c : cases) EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.ToString();
}

TEST(RectTest, OverlapsNeedsSharedInterior) {
    Rect r(0, 0, 10, 10);
    struct Case {
        Rect other;
        bool overlaps;
    } cases[] = {
        {{5, 5, 10, 10}, true}, {{2, 2, 1, 1}, true},   {{-5, -5, 30, 30}, true}, {{10, 0, 5, 5}, false},
        {{0, 10, 5, 5}, false}, {{-5, 0, 5, 5}, false}, {{20, 20, 1, 1}, false},
    };
    for (const Case& c : cases) {
        // Rectangles that merely touch, such as one starting at x = 10, do not overlap. Both
        // directions are tried because the answer must be symmetric, also when one contains the
        // other.
        EXPECT_EQ(r.Overlaps(c.other), c.overlaps) << c.other.x << "," << c.other.y;
        EXPECT_EQ(c.other.Overlaps(r), c.overlaps) << c.other.x << "," << c.other.y;
    }
}

}  // namespace
}  // namespace Engine
