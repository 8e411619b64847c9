#pragma once
#include "engine/object/math.hpp"

namespace eng {

/// A pixel rectangle of the render target (origin top-left, y down).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(PixelRect a, PixelRect b) = default;
};

/// The largest rectangle of `aspect` (width / height) centred in a target of w × h pixels: the
/// rest is letterbox (bars above and below) or pillarbox (bars left and right). On an upright
/// target (uprightWindow: held like a phone) it sits higher: this fraction of the room is above it,
/// the rest, for the thumbs' controls, below. A non-positive aspect takes the whole target.
constexpr float kUprightPictureAt = 0.45f;
PixelRect fitViewport(int targetW, int targetH, float aspect);

/// What a camera sees, mapped onto a viewport: orthographic, `size` world units from the centre
/// to the top edge. A negative size maps both axes mirrored (the picture turned by 180 degrees).
struct CameraView {
    PixelRect viewport;
    Vec2 centre;      // world units
    float size = 12;  // half the visible height, world units

    /// Pixels per world unit; negative for a negative size, 0 when nothing can be shown.
    float scale() const;
    Vec2 worldToPixel(Vec2 world) const;
    Vec2 pixelToWorld(Vec2 pixel) const;
};

}  // namespace eng
