/*
 * Fits the 1280 × 720 reference area into a window and converts points and rectangles both ways.
 */
#include "engine/ui/rect.hpp"

#include <algorithm>

namespace eng {

CanvasMapping CanvasMapping::forWindow(int windowW, int windowH) {
    CanvasMapping m;
    // A window of zero size counts as 1 pixel, so the scale stays above zero for the divisions.
    m.windowW = std::max(windowW, 1);
    m.windowH = std::max(windowH, 1);
    m.scale = std::min(m.windowW / kReferenceWidth, m.windowH / kReferenceHeight);
    m.size = {m.windowW / m.scale, m.windowH / m.scale};
    return m;
}

Vec2 CanvasMapping::toWindow(Vec2 r) const {
    return {r.x * scale, static_cast<float>(windowH) - r.y * scale};
}

Vec2 CanvasMapping::toReference(Vec2 w) const {
    return {w.x / scale, (static_cast<float>(windowH) - w.y) / scale};
}

Rect CanvasMapping::toWindow(const Rect& r) const {
    // Flipping y makes the upper edge the smallest y.
    Vec2 topLeft = toWindow(Vec2{r.x, r.y + r.h});
    return {topLeft.x, topLeft.y, r.w * scale, r.h * scale};
}

}  // namespace eng
