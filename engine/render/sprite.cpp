/*
 * Describes a sprite's fields for reflection, checks their values, and builds its mesh on demand.
 * Sprite::mesh keeps the last mesh with the inputs it was built from and rebuilds when one
 * differs, so fields can be changed directly without a separate notice. drawnBounds is independent
 * of the meshes: it walks an object tree and boxes the sprites by size.
 */
#include "engine/render/sprite.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/image.hpp"

namespace eng {

// The messages in prepare begin with these field names, so a renamed field must be changed there
// too.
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

// Appends to `problems` without clearing it. The point count is tested first, so a polygon's mesh
// is built here only from at least three whole pairs.
void Sprite::prepare(std::vector<std::string>& problems) {
    if (shape == ShapeKind::Polygon) {
        if (points.size() % 2 != 0 || points.size() < 6)
            problems.push_back("points: a polygon needs at least three x, y pairs");
        else if (mesh().contour.empty())
            problems.push_back("points: the polygon has no area or crosses itself");
    }
    // NaN passes a plain `< 0` test, hence the isfinite check.
    if (!std::isfinite(corner) || corner < 0) problems.push_back("corner: must be 0 or more");
    if (!std::isfinite(outlineWidth) || outlineWidth < 0)
        problems.push_back("outlineWidth: must be 0 or more");
    if (std::string p = artFileProblem(*this, "image", image); !p.empty()) problems.push_back(p);
    if (!std::isfinite(tile) || tile < 0) problems.push_back("tile: must be 0 or more");
}

// The returned reference is to the sprite's single stored mesh, which a later call with other
// inputs overwrites.
const ShapeMesh& Sprite::mesh(float pixelsPerUnit) const {
    // A fully transparent outline counts as no band, so changing its width then causes no rebuild.
    float band = outline.a > 0 ? outlineWidth : 0;
    CurveDetail detail = curveDetail(size, corner, pixelsPerUnit);
    // Detail is compared as whole segment counts, so small zoom changes reuse the mesh: a 2 by 2
    // circle has 39 segments at both 50 and 50.5 pixels per unit.
    if (valid_ && built_.shape == shape && built_.size == size && built_.corner == corner &&
        built_.outline == band && built_.points == points && built_.detail == detail)
        return mesh_;
    built_ = {shape, size, corner, band, points, detail};
    valid_ = true;
    buildShape(shape, size, corner, points, band, detail, mesh_);
    return mesh_;
}

namespace {

void addBounds(const GameObject& o, Vec2& lo, Vec2& hi, bool& any) {
    for (auto& b : o.behaviours()) {
        auto* sp = dynamic_cast<const Sprite*>(b.get());
        if (!sp || !sp->enabled() || sp->colour.a <= 0) continue;
        Vec2 pos = o.position().xy();
        Vec2 scale = o.lossyScale();
        float rad = o.rotation() * 3.14159265f / 180.0f;
        float c = std::cos(rad), s = std::sin(rad);
        float hx = sp->size.x * 0.5f, hy = sp->size.y * 0.5f;
        // All four corners are needed because rotation changes which is outermost: at 90 degrees
        // and scale 1, corner (1, 0.5) lands at (-0.5, 1) from the object.
        for (Vec2 l : {Vec2{-hx, -hy}, Vec2{hx, -hy}, Vec2{hx, hy}, Vec2{-hx, hy}}) {
            float x = l.x * scale.x, y = l.y * scale.y;
            Vec2 p{pos.x + c * x - s * y, pos.y + s * x + c * y};
            // The first corner seeds both limits, so their incoming values never matter.
            if (!any) lo = hi = p;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
            any = true;
        }
    }
    // A child reference that yields null is skipped, and an inactive child hides its whole
    // subtree.
    for (Ref child : o.children())
        if (const GameObject* k = child.get(); k && k->activeSelf()) addBounds(*k, lo, hi, any);
}

}  // namespace

// When this returns false, `lo` and `hi` are left untouched, so check the result before using
// them.
bool drawnBounds(const GameObject& o, Vec2& lo, Vec2& hi) {
    bool any = false;
    if (o.activeSelf()) addBounds(o, lo, hi, any);
    return any;
}

}  // namespace eng
