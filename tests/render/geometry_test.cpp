/*
 * Checks the geometry behind rendering with plain numbers, without a window or renderer: placing
 * the picture in a window, mapping between world and pixels, and cutting shapes into triangles.
 * Triangle lists are judged by two local helpers that add up areas, since a gap lowers the total
 * and an overlap raises it. One helper also demands counter-clockwise winding, while the other
 * ignores winding, for strips.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/shapes.hpp"
#include "engine/render/view.hpp"

namespace {

using eng::PixelRect;
using eng::Vec2;

TEST(FitViewport, LetterboxesAndPillarboxes) {
    struct Case {
        int w, h;
        float aspect;
        PixelRect expected;
    };
    // Rectangles are x, y, width and height in whole pixels. For 960 x 720 at 16:9 the height is
    // 960 * 9 / 16 = 540, and half of the 180 spare rows gives y = 90. A window without width
    // yields an empty rectangle.
    const Case cases[] = {
        {1280, 720, 16.0f / 9, {0, 0, 1280, 720}},
        {960, 720, 16.0f / 9, {0, 90, 960, 540}},   // 4:3 window: bars above and below
        {1280, 720, 4.0f / 3, {160, 0, 960, 720}},  // wide window: bars left and right
        {1280, 720, 0, {0, 0, 1280, 720}},          // the window's own aspect
        // An upright phone: the picture spans the width, a little above the middle, the larger
        // room below it for the thumbs (1874 spare: 843 above, 1031 below).
        {1170, 2532, 16.0f / 9, {0, 843, 1170, 658}},
        {720, 720, 16.0f / 9, {0, 157, 720, 405}},  // square: centred
        // A tablet held upright is not a phone: centred too (592 spare, 296 above).
        {768, 1024, 16.0f / 9, {0, 296, 768, 432}},
        {0, 720, 1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eng::fitViewport(c.w, c.h, c.aspect), c.expected)
            << c.w << "x" << c.h << " " << c.aspect;
}

TEST(CameraView, MapsWorldToPixelsAndBack) {
    eng::CameraView v{{0, 0, 1280, 720}, {2, 1}, 5};
    // The size is half the visible height in world units, so 720 / (2 * 5) = 72 pixels per unit.
    EXPECT_FLOAT_EQ(v.scale(), 72);
    Vec2 p = v.worldToPixel({3, 2});
    // The point lies one unit right of and one above the camera, which maps to the viewport's
    // centre (640, 360). Pixel y grows downwards, so going up subtracts.
    EXPECT_FLOAT_EQ(p.x, 640 + 72);
    EXPECT_FLOAT_EQ(p.y, 360 - 72);
    Vec2 back = v.pixelToWorld(p);
    EXPECT_NEAR(back.x, 3, 1e-4);
    EXPECT_NEAR(back.y, 2, 1e-4);
    v.size = -5;  // turned by 180 degrees about the camera's position
    p = v.worldToPixel({3, 2});
    EXPECT_FLOAT_EQ(p.x, 640 - 72);
    EXPECT_FLOAT_EQ(p.y, 360 + 72);
    v.size = 0;
    EXPECT_EQ(v.scale(), 0);
}

// Sums half the cross product of each index triple. A clockwise or flat triangle gives t <= 0 and
// fails its own expectation, but the loop goes on, so one run reports every bad triangle.
float area(const std::vector<Vec2>& pts, const std::vector<int>& tris) {
    float a = 0;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vec2 p = pts[tris[i]], q = pts[tris[i + 1]], r = pts[tris[i + 2]];
        float t = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        EXPECT_GT(t, 0) << "triangle " << i / 3 << " is not counter-clockwise";
        a += t / 2;
    }
    return a;
}

TEST(Triangulate, FillsConcavePolygonsExactly) {
    // An L shape, clockwise, with a reflex corner.
    std::vector<Vec2> l{{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}};
    std::vector<int> tris;
    ASSERT_TRUE(eng::triangulate(l, tris));
    // Six corners make 6 - 2 = 4 triangles, hence 12 indices. The area is the 2 x 2 square less
    // the missing 1 x 1. The triangles must come out counter-clockwise although the input is
    // clockwise.
    EXPECT_EQ(tris.size(), 12u);
    EXPECT_NEAR(area(l, tris), 3, 1e-5);
}

TEST(Triangulate, RefusesPolygonsWithoutAreaOrCrossingThemselves) {
    std::vector<int> tris;
    EXPECT_FALSE(eng::triangulate({{0, 0}, {1, 1}, {2, 2}}, tris));
    EXPECT_FALSE(eng::triangulate({{0, 0}, {1, 0}}, tris));
    // The diagonals cross at (1, 1), and the two lobes wind in opposite directions, so their
    // signed areas cancel to 0.
    EXPECT_FALSE(eng::triangulate({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, tris));  // a bow tie
}

TEST(BuildShape, EveryShapeCoversItsArea) {
    struct Case {
        eng::ShapeKind kind;
        float expected;
    };
    const float pi = 3.14159265f;
    const Case cases[] = {
        {eng::ShapeKind::Rectangle, 8},
        {eng::ShapeKind::RoundedRectangle, 8 - (4 - pi) * 0.25f},
        {eng::ShapeKind::Circle, pi * 2 * 1},
        {eng::ShapeKind::Triangle, 4},
        {eng::ShapeKind::Polygon, 4},
    };
    for (const Case& c : cases) {
        eng::ShapeMesh m;
        // The negative height mirrors the shape, yet its triangles must still wind
        // counter-clockwise. The polygon's points are fractions of the size: half of 4 x 2 is 4.
        // The 1% tolerance allows for curves cut into straight pieces.
        eng::buildShape(c.kind, {4, -2}, 0.5f, {-0.5f, -0.5f, 0.5f, -0.5f, 0, 0.5f}, 0, {}, m);
        EXPECT_NEAR(area(m.contour, m.fill), c.expected, c.expected * 0.01f)
            << static_cast<int>(c.kind);
    }
}

TEST(BuildShape, OutlineIsABandInsideTheEdge) {
    eng::ShapeMesh m;
    eng::buildShape(eng::ShapeKind::Rectangle, {4, 2}, 0, {}, 0.25f, {}, m);
    // The band takes 0.25 from each side, leaving a hole of 3.5 x 1.5, so its area is 8 - 5.25 =
    // 2.75.
    EXPECT_NEAR(area(m.ring, m.ringFill), 8 - 3.5f * 1.5f, 1e-4);
}

float absArea(const std::vector<Vec2>& pts, const std::vector<int>& tris) {
    float a = 0;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vec2 p = pts[tris[i]], q = pts[tris[i + 1]], r = pts[tris[i + 2]];
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) / 2;
    }
    return a;
}

TEST(StripTriangulate, CoversConvexShapesWithoutOverlap) {
    for (auto kind :
         {eng::ShapeKind::Circle, eng::ShapeKind::RoundedRectangle, eng::ShapeKind::Triangle}) {
        eng::ShapeMesh m;
        eng::buildShape(kind, {30, 20}, 6, {}, 0, {}, m);
        // The strip is only tried on convex contours, so a shape not marked convex stops the test
        // here.
        ASSERT_TRUE(m.convex);
        // Turned a little, as a rotated sprite lands on the screen.
        std::vector<Vec2> turned;
        // As 0.8² + 0.6² = 1, this is a pure rotation and keeps the area.
        for (Vec2 p : m.contour)
            turned.push_back({p.x * 0.8f - p.y * 0.6f, p.x * 0.6f + p.y * 0.8f});
        std::vector<int> strip;
        eng::stripTriangulate(turned, strip);
        EXPECT_EQ(strip.size(), 3 * (turned.size() - 2));
        EXPECT_NEAR(absArea(turned, strip), std::fabs(eng::signedArea2(turned)) / 2, 1e-2);
    }
}

TEST(IsConvex, TellsConvexFromConcave) {
    EXPECT_TRUE(eng::isConvex({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_TRUE(eng::isConvex({{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
    EXPECT_FALSE(eng::isConvex({{0, 0}, {2, 0}, {2, 2}, {1, 0.5f}, {0, 2}}));
}

TEST(CurveDetail, CutsBiggerCurvesFiner) {
    auto small = eng::curveDetail({1, 1}, 0.1f, 10);
    auto big = eng::curveDetail({1, 1}, 0.1f, 300);
    EXPECT_LT(small.circle, big.circle);
    EXPECT_LT(small.corner, big.corner);
    // However small the curve, a circle keeps at least 12 pieces; a third argument of 0 gives the
    // default detail.
    EXPECT_GE(small.circle, 12);
    EXPECT_EQ(eng::curveDetail({1, 1}, 0.1f, 0), eng::CurveDetail{});
}

}  // namespace
