/*
 * Turns each collider's editor values and its object's scale into at most three boxes and circles,
 * in the object's unscaled frame. A size that scaling makes too small or non-finite gives an empty
 * outline instead of an error, while the prepare methods report bad values as text under the
 * field's path.
 */
#include "engine/physics/colliders.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace eng {

namespace {

// Below this a primitive would make Box2D divide by nothing.
constexpr float kMinExtent = 1e-4f;

// NaN and infinity fail here as well, so a size that overflows when scaled gives no primitive.
bool usable(float v) {
    return std::isfinite(v) && v > kMinExtent;
}
bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

std::string text(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

ColliderShape box(Vec2 centre, Vec2 half) {
    return {ColliderShape::Kind::Box, centre, half, 0};
}

ColliderShape circle(Vec2 centre, float radius) {
    return {ColliderShape::Kind::Circle, centre, {}, radius};
}

// The test is negated so that NaN counts as a problem.
void checkSize(Vec2 size, std::vector<std::string>& problems) {
    if (!(size.x > 0 && size.y > 0))
        problems.push_back("/size: must be positive, got " + text(size.x) + " x " + text(size.y));
}

}  // namespace

ColliderShapes BoxCollider2D::shapes(Vec2 scale) const {
    ColliderShapes out;
    Vec2 half{std::fabs(size.x * scale.x) / 2, std::fabs(size.y * scale.y) / 2};
    Vec2 centre = scaledOffset(scale);
    if (usable(half.x) && usable(half.y) && finite(centre)) out.add(box(centre, half));
    return out;
}

void BoxCollider2D::prepare(std::vector<std::string>& problems) {
    checkSize(size, problems);
    checkFriction(problems);
}

ColliderShapes CircleCollider2D::shapes(Vec2 scale) const {
    ColliderShapes out;
    // A circle can't become an ellipse: radius 0.5 at scale (2, -3) gives 1.5.
    float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    Vec2 centre = scaledOffset(scale);
    if (usable(r) && finite(centre)) out.add(circle(centre, r));
    return out;
}

void CircleCollider2D::prepare(std::vector<std::string>& problems) {
    if (!(radius > 0)) problems.push_back("/radius: must be positive, got " + text(radius));
    checkFriction(problems);
}

// The default 0.5 x 1 upright at scale 1 has r = 0.25 and reach = 0.25: a box of half extents
// (0.25, 0.25) with circles 0.25 above and below the centre.
ColliderShapes CapsuleCollider2D::shapes(Vec2 scale) const {
    ColliderShapes out;
    float w = std::fabs(size.x * scale.x), h = std::fabs(size.y * scale.y);
    float across = upright ? w : h, along = upright ? h : w;
    float r = across / 2;
    float reach = along / 2 - r;  // from the centre to each end circle's centre
    Vec2 centre = scaledOffset(scale);
    if (!usable(r) || !std::isfinite(along) || !finite(centre)) return out;
    // Also taken when the length is below the width, where reach is negative; the circle keeps
    // half the width as its radius, so it is then longer than the declared size.
    if (reach <= kMinExtent) {
        out.add(circle(centre, r));
        return out;
    }
    Vec2 axis = upright ? Vec2{0, reach} : Vec2{reach, 0};
    out.add(box(centre, upright ? Vec2{r, reach} : Vec2{reach, r}));
    out.add(circle(centre + axis, r));
    out.add(circle(centre - axis, r));
    return out;
}

void CapsuleCollider2D::prepare(std::vector<std::string>& problems) {
    checkSize(size, problems);
    checkFriction(problems);
}

}  // namespace eng
