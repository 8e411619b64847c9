#pragma once
#include <vector>

#include "engine/object/math.hpp"
#include "engine/reflect/enum_words.hpp"

namespace eng {

/// The shapes a sprite can be drawn as.
enum class ShapeKind { Rectangle, RoundedRectangle, Circle, Triangle, Polygon };
template <>
struct EnumWords<ShapeKind> {
    static constexpr const char* words[] = {"rectangle", "roundedRectangle", "circle", "triangle",
                                            "polygon"};
};

/// A shape in local units around the object's origin: its contour (counter-clockwise) and the
/// triangles that fill it (indices into the contour).
struct ShapeMesh {
    std::vector<Vec2> contour;
    std::vector<int> fill;
    bool convex = false;  ///< then any fan or strip of the contour fills it too
    /// The outline band along the inside of the contour: ring[2i] on the contour, ring[2i+1]
    /// inset by the outline width; indices into ring.
    std::vector<Vec2> ring;
    std::vector<int> ringFill;
    std::vector<Vec2> inner;  ///< the inner edge of the band alone (the odd ring points)
};

/// How finely curves are cut into straight segments.
struct CurveDetail {
    int circle = 48;  ///< segments of a whole circle
    int corner = 8;   ///< segments of one rounded corner
    friend bool operator==(CurveDetail a, CurveDetail b) = default;
};

/// Enough segments that no straight piece is more than a few pixels long at this zoom.
CurveDetail curveDetail(Vec2 size, float corner, float pixelsPerUnit);

/// Builds the mesh of a shape `size` wide and high (world units before the object's scale).
/// `corner` is the rounded rectangle's corner radius; `points` are x, y pairs of a polygon in
/// units of `size`; `outline` the band width (0: none).
void buildShape(ShapeKind kind, Vec2 size, float corner, const std::vector<float>& points,
                float outline, CurveDetail detail, ShapeMesh& out);

/// Fills a simple polygon (either winding) with triangles by ear clipping; false when the
/// polygon has no area or crosses itself.
bool triangulate(const std::vector<Vec2>& polygon, std::vector<int>& out);

/// Fills a convex polygon (either winding) with a strip of triangles zig-zagging down from its
/// topmost point (smallest y). Each triangle spans the shape from side to side, so their bounding
/// boxes hardly overlap: a scanning rasterizer then visits few pixels outside the shape.
void stripTriangulate(const std::vector<Vec2>& convex, std::vector<int>& out);

/// True when no corner turns against the others (collinear points allowed).
bool isConvex(const std::vector<Vec2>& polygon);

/// Twice the signed area: positive for counter-clockwise.
float signedArea2(const std::vector<Vec2>& polygon);

}  // namespace eng
