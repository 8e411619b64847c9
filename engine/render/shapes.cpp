/*
 * Turns shape parameters into triangle meshes and holds the polygon geometry this takes.
 * buildShape runs the stages in order: contourOf lays down a counter-clockwise contour,
 * triangulate cuts it into fill triangles, isConvex classifies it and ringOf adds the outline
 * band. The winding matters to the last stage, which takes the left of each edge as inward.
 * curveDetail picks the segment counts beforehand, and stripTriangulate is a separate way to fill
 * a convex contour. Nothing is remembered between calls; results go into vectors the caller owns.
 */
#include "engine/render/shapes.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kCirclePiece = 8;  // pixels of perimeter per straight piece
// Pixels of quarter arc per straight piece of a rounded corner.
constexpr float kCornerPiece = 5;

// Twice the signed area of a, b, c: positive when c lies left of the line from a to b, zero when
// the three are in line.
float cross(Vec2 a, Vec2 b, Vec2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Needs a counter-clockwise triangle. Points on an edge count as inside.
bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Appends segments + 1 points, both ends included. A negative radius component mirrors the arc.
void arc(std::vector<Vec2>& out, Vec2 centre, Vec2 radius, float from, float to, int segments) {
    for (int i = 0; i <= segments; ++i) {
        float t = from + (to - from) * static_cast<float>(i) / static_cast<float>(segments);
        out.push_back({centre.x + radius.x * std::cos(t), centre.y + radius.y * std::sin(t)});
    }
}

// The arc and polygon cases append, so `out` must arrive empty.
void contourOf(ShapeKind kind, Vec2 size, float corner, const std::vector<float>& points,
               CurveDetail detail, std::vector<Vec2>& out) {
    float hx = size.x * 0.5f, hy = size.y * 0.5f;
    switch (kind) {
        case ShapeKind::Rectangle: out = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}}; break;
        case ShapeKind::RoundedRectangle: {
            float r = std::clamp(corner, 0.0f, std::min(std::fabs(hx), std::fabs(hy)));
            if (r <= 0) return contourOf(ShapeKind::Rectangle, size, 0, points, detail, out);
            // The radius takes the signs of the half size, so corner centres move inward for a
            // mirrored size too: hx = -4 with r = 1 puts a centre at -3, not -5.
            Vec2 rr{std::copysign(r, hx), std::copysign(r, hy)};
            arc(out, {hx - rr.x, -hy + rr.y}, rr, -kPi / 2, 0, detail.corner);
            arc(out, {hx - rr.x, hy - rr.y}, rr, 0, kPi / 2, detail.corner);
            arc(out, {-hx + rr.x, hy - rr.y}, rr, kPi / 2, kPi, detail.corner);
            arc(out, {-hx + rr.x, -hy + rr.y}, rr, kPi, 1.5f * kPi, detail.corner);
            break;
        }
        case ShapeKind::Circle:
            arc(out, {0, 0}, {hx, hy}, 0, 2 * kPi, detail.circle);
            out.pop_back();  // the arc closes on its first point
            break;
        case ShapeKind::Triangle: out = {{-hx, -hy}, {hx, -hy}, {0, hy}}; break;
        case ShapeKind::Polygon:
            // The bound leaves out a trailing x that has no y.
            for (std::size_t i = 0; i + 1 < points.size(); i += 2)
                out.push_back({points[i] * size.x, points[i + 1] * size.y});
            break;
    }
    // A negative size component mirrors the contour; keep it counter-clockwise.
    if (signedArea2(out) < 0) std::reverse(out.begin(), out.end());
}

// A zero vector stays zero instead of dividing by zero.
Vec2 normalised(Vec2 v) {
    float l = std::sqrt(v.x * v.x + v.y * v.y);
    return l > 0 ? Vec2{v.x / l, v.y / l} : Vec2{};
}

// The inner edge of the outline: every vertex moved inward along its mitre.
void ringOf(const std::vector<Vec2>& c, float width, std::vector<Vec2>& ring,
            std::vector<int>& tris, std::vector<Vec2>& inner) {
    std::size_t n = c.size();
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 prev = c[(i + n - 1) % n], cur = c[i], next = c[(i + 1) % n];
        Vec2 d1 = normalised(cur - prev), d2 = normalised(next - cur);
        Vec2 n1{-d1.y, d1.x}, n2{-d2.y, d2.x};  // inward for a counter-clockwise contour
        Vec2 m = normalised(n1 + n2);
        float cosHalf = m.x * n1.x + m.y * n1.y;
        // Dividing by the cosine keeps the band `width` thick measured across each edge: at a
        // right angle cosHalf is 0.707, so a width of 2 moves the vertex 2.83 along the mitre. The
        // floor of 0.3 limits the move to 3.33 widths.
        float reach = width / std::max(cosHalf, 0.3f);  // caps the spike of very sharp corners
        ring.push_back(cur);
        ring.push_back(cur + m * reach);
        inner.push_back(cur + m * reach);
    }
    // Two triangles per contour edge, with even indices on the contour and odd ones inset. The
    // modulo joins the last edge to the first: with four vertices it runs from point 6 to point 0.
    for (std::size_t i = 0; i < n; ++i) {
        int o0 = static_cast<int>(2 * i), i0 = o0 + 1;
        int o1 = static_cast<int>(2 * ((i + 1) % n)), i1 = o1 + 1;
        tris.insert(tris.end(), {o0, o1, i1, o0, i1, i0});
    }
}

}  // namespace

// Sums the cross products of neighbouring vertices, the last paired with the first; a
// counter-clockwise 2 by 2 square gives 8.
float signedArea2(const std::vector<Vec2>& p) {
    float a = 0;
    for (std::size_t i = 0, n = p.size(); i < n; ++i) {
        Vec2 u = p[i], v = p[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
    }
    return a;
}

bool triangulate(const std::vector<Vec2>& polygon, std::vector<int>& out) {
    out.clear();
    if (polygon.size() < 3) return false;
    float area = signedArea2(polygon);
    // The negated comparison refuses a NaN area as well as a tiny one.
    if (!(std::fabs(area) > 1e-9f)) return false;
    std::vector<int> left(polygon.size());
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = static_cast<int>(i);
    // Only the index list is reversed, so `out` still refers to the caller's vertices, while a
    // positive cross() marks a convex corner for either winding.
    if (area < 0) std::reverse(left.begin(), left.end());
    auto at = [&](std::size_t k) {
        return polygon[static_cast<std::size_t>(left[k % left.size()])];
    };

    // Each pass cuts one ear and starts again at the first remaining vertex, so n vertices become
    // n - 2 triangles: a pentagon loses two ears and the last three vertices form the third.
    while (left.size() > 3) {
        bool clipped = false;
        for (std::size_t i = 0, n = left.size(); i < n && !clipped; ++i) {
            Vec2 a = at(i + n - 1), b = at(i), c = at(i + 1);
            if (cross(a, b, c) <= 0) continue;  // reflex: not an ear
            bool empty = true;
            for (std::size_t j = 0; j < n && empty; ++j) {
                if (j == i || j == (i + n - 1) % n || j == (i + 1) % n) continue;
                Vec2 p = at(j);
                // A vertex at the same spot as an ear's corner must not block it, though
                // insideTriangle would count it as inside.
                if (p == a || p == b || p == c) continue;
                empty = !insideTriangle(p, a, b, c);
            }
            if (!empty) continue;
            out.insert(out.end(), {left[(i + n - 1) % n], left[i], left[(i + 1) % n]});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        if (!clipped) {  // crosses itself
            out.clear();
            return false;
        }
    }
    out.insert(out.end(), {left[0], left[1], left[2]});
    return true;
}

bool isConvex(const std::vector<Vec2>& p) {
    std::size_t n = p.size();
    if (n < 3) return false;
    bool pos = false, neg = false;
    for (std::size_t i = 0; i < n; ++i) {
        float c = cross(p[i], p[(i + 1) % n], p[(i + 2) % n]);
        pos = pos || c > 0;
        neg = neg || c < 0;
    }
    return !(pos && neg);
}

void stripTriangulate(const std::vector<Vec2>& p, std::vector<int>& out) {
    out.clear();
    int n = static_cast<int>(p.size());
    if (n < 3) return;
    int top = 0;
    for (int i = 1; i < n; ++i)
        if (p[static_cast<std::size_t>(i)].y < p[static_cast<std::size_t>(top)].y) top = i;
    auto y = [&](int i) { return p[static_cast<std::size_t>(i)].y; };
    // Walk down both sides at once, always taking the higher of the two next points.
    int a = top, b = top;
    int nextA = (top + 1) % n, nextB = (top + n - 1) % n;
    // The first step only separates a from b; each later one adds a triangle. For a square with
    // points 0 and 1 at y = 0 and 2 and 3 at y = 10, the triangles are 1, 0, 2 and 2, 0, 3.
    for (int added = 0; added < n - 1; ++added) {
        if (y(nextA) <= y(nextB)) {
            if (a != b) out.insert(out.end(), {a, b, nextA});
            a = nextA;
            nextA = (nextA + 1) % n;
        } else {
            if (a != b) out.insert(out.end(), {a, b, nextB});
            b = nextB;
            nextB = (nextB + n - 1) % n;
        }
    }
}

CurveDetail curveDetail(Vec2 size, float corner, float pixelsPerUnit) {
    float k = std::fabs(pixelsPerUnit);
    // A zero, NaN or infinite zoom gets the default counts, as no pixel length can be worked out.
    if (!(k > 0) || !std::isfinite(k)) return {};
    float perimeter = kPi * (std::fabs(size.x) + std::fabs(size.y)) * 0.5f * k;
    float quarter = kPi * 0.5f * std::fabs(corner) * k;
    // A 2 by 2 circle at 50 pixels per unit has a perimeter of about 314 pixels, giving 39 pieces.
    // The cap of 64 is reached at 512 pixels; beyond that the pieces grow longer.
    return {std::clamp(static_cast<int>(perimeter / kCirclePiece), 12, 64),
            std::clamp(static_cast<int>(quarter / kCornerPiece), 2, 10)};
}

void buildShape(ShapeKind kind, Vec2 size, float corner, const std::vector<float>& points,
                float outline, CurveDetail detail, ShapeMesh& out) {
    out.contour.clear();
    out.fill.clear();
    out.ring.clear();
    out.ringFill.clear();
    out.inner.clear();
    out.convex = false;
    contourOf(kind, size, corner, points, detail, out.contour);
    // An empty contour is how callers learn of failure; triangulate has already emptied the fill.
    if (!triangulate(out.contour, out.fill)) {
        out.contour.clear();
        return;
    }
    out.convex = isConvex(out.contour);
    // The band reaches at most half the shorter side: a 4 by 1 shape with outline 0.8 gets 0.5.
    float limit = 0.5f * std::min(std::fabs(size.x), std::fabs(size.y));
    float width = std::min(outline, limit);
    if (width > 0) ringOf(out.contour, width, out.ring, out.ringFill, out.inner);
}

}  // namespace eng
