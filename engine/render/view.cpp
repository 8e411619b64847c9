/*
 * Fits a picture of a given aspect into a render target and converts between world units and
 * pixels. Both conversions take their factor from scale(), so they undo each other, rounding
 * aside, unless it is 0.
 */
#include "engine/render/view.hpp"

#include <cmath>

#include "engine/ui/rect.hpp"

namespace eng {

PixelRect fitViewport(int targetW, int targetH, float aspect) {
    if (targetW <= 0 || targetH <= 0) return {};
    // The negated test also catches NaN, which fails every comparison.
    if (!(aspect > 0) || !std::isfinite(aspect)) return {0, 0, targetW, targetH};
    float targetAspect = static_cast<float>(targetW) / static_cast<float>(targetH);
    PixelRect r{0, 0, targetW, targetH};
    if (targetAspect > aspect) {
        // The target is wider than the picture, so the height is kept: 2000 × 1000 at aspect 1.5
        // gives w = 1500, x = 250.
        r.w = static_cast<int>(std::lround(static_cast<float>(targetH) * aspect));
        r.x = (targetW - r.w) / 2;
    } else {
        r.h = static_cast<int>(std::lround(static_cast<float>(targetW) / aspect));
        // Upright: the picture spans the width a little above the middle, leaving the larger
        // part of the room below it, where the thumbs are.
        float at = uprightWindow(targetW, targetH) ? kUprightPictureAt : 0.5f;
        r.y = static_cast<int>(static_cast<float>(targetH - r.h) * at);
    }
    return r;
}

float CameraView::scale() const {
    if (!std::isfinite(size) || std::fabs(size) < 1e-6f || viewport.h <= 0) return 0;
    // A viewport 600 pixels high with size 12 gives 600 / 24 = 25 pixels per unit.
    return static_cast<float>(viewport.h) / (2.0f * size);
}

Vec2 CameraView::worldToPixel(Vec2 world) const {
    float s = scale();
    float cx = static_cast<float>(viewport.x) + static_cast<float>(viewport.w) * 0.5f;
    float cy = static_cast<float>(viewport.y) + static_cast<float>(viewport.h) * 0.5f;
    // World y grows upwards but pixel y downwards, hence the minus.
    return {cx + (world.x - centre.x) * s, cy - (world.y - centre.y) * s};
}

Vec2 CameraView::pixelToWorld(Vec2 pixel) const {
    float s = scale();
    // Nothing can be shown, so no division by zero: every pixel maps to the centre.
    if (s == 0) return centre;
    float cx = static_cast<float>(viewport.x) + static_cast<float>(viewport.w) * 0.5f;
    float cy = static_cast<float>(viewport.y) + static_cast<float>(viewport.h) * 0.5f;
    return {centre.x + (pixel.x - cx) / s, centre.y - (pixel.y - cy) / s};
}

}  // namespace eng
