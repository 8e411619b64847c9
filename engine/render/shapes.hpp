#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "engine/object/math.hpp"

namespace eng {

/// The shapes a sprite can be drawn as.
enum class ShapeKind { Rectangle, RoundedRectangle, Circle, Triangle, Polygon };

/// "rectangle", "roundedRectangle", "circle", "triangle", "polygon"; none for anything else.
std::optional<ShapeKind> parseShape(std::string_view name);

/// A shape in local units around the object's origin: its contour (counter-clockwise) and the
/// triangles that fill it (indices into the contour).
struct ShapeMesh {
    std::vector<Vec2> contour;
    std::vector<int> fill;
    /// The outline band along the inside of the contour: ring[2i] on the contour, ring[2i+1]
    /// inset by the outline width; indices into ring.
    std::vector<Vec2> ring;
    std::vector<int> ringFill;
};

/// Builds the mesh of a shape `size` wide and high (world units before the object's scale).
/// `corner` is the rounded rectangle's corner radius; `points` are x, y pairs of a polygon in
/// units of `size`; `outline` the band width (0: none).
void buildShape(ShapeKind kind, Vec2 size, float corner, const std::vector<float>& points,
                float outline, ShapeMesh& out);

/// Fills a simple polygon (either winding) with triangles by ear clipping; false when the
/// polygon has no area or crosses itself.
bool triangulate(const std::vector<Vec2>& polygon, std::vector<int>& out);

/// Twice the signed area: positive for counter-clockwise.
float signedArea2(const std::vector<Vec2>& polygon);

}  // namespace eng
