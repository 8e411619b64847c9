#include "engine/render/sprite.hpp"

#include <cmath>

#include "engine/ui/image.hpp"

namespace eng {

void Sprite::reflect(ClassBuilder<Sprite>& c) {
    c.field("shape", &Sprite::shape)
        .field("colour", &Sprite::colour)
        .field("size", &Sprite::size)
        .field("sortOrder", &Sprite::sortOrder)
        .field("image", &Sprite::image)
        .field("tile", &Sprite::tile)
        .field("points", &Sprite::points)
        .field("corner", &Sprite::corner)
        .field("outline", &Sprite::outline)
        .field("outlineWidth", &Sprite::outlineWidth)
        .field("offset", &Sprite::offset)
        .field("stretch", &Sprite::stretch)
        .field("pivot", &Sprite::pivot)
        .field("tilt", &Sprite::tilt);
}

void Sprite::prepare(std::vector<std::string>& problems) {
    if (shape == ShapeKind::Polygon) {
        if (points.size() % 2 != 0 || points.size() < 6)
            problems.push_back("points: a polygon needs at least three x, y pairs");
        else if (mesh().contour.empty())
            problems.push_back("points: the polygon has no area or crosses itself");
    }
    if (!std::isfinite(corner) || corner < 0) problems.push_back("corner: must be 0 or more");
    if (!std::isfinite(outlineWidth) || outlineWidth < 0)
        problems.push_back("outlineWidth: must be 0 or more");
    if (std::string p = artFileProblem("image", image); !p.empty()) problems.push_back(p);
    if (!std::isfinite(tile) || tile < 0) problems.push_back("tile: must be 0 or more");
}

const ShapeMesh& Sprite::mesh(float pixelsPerUnit) const {
    float band = outline.a > 0 ? outlineWidth : 0;
    CurveDetail detail = curveDetail(size, corner, pixelsPerUnit);
    if (valid_ && built_.shape == shape && built_.size == size && built_.corner == corner &&
        built_.outline == band && built_.points == points && built_.detail == detail)
        return mesh_;
    built_ = {shape, size, corner, band, points, detail};
    valid_ = true;
    buildShape(shape, size, corner, points, band, detail, mesh_);
    return mesh_;
}

}  // namespace eng
