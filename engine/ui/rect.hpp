#pragma once
#include "engine/object/math.hpp"

namespace eng {

/// Axis-aligned rectangle: `x, y` is the corner with the smallest coordinates. In window pixels
/// (y down) that is the top-left corner; in reference pixels (y up) the bottom-left one.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    Vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
    /// Edges included, so a point on the border of a button still hits it.
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    friend bool operator==(Rect a, Rect b) = default;
};

/// Canvas reference size: UI is laid out in these pixels and scaled to the window.
constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;

/// A window held upright the way a phone is: at least this many times taller than wide. It gets
/// the upright layout (the picture above the middle, the elements' upright sizes and places); a
/// squarer one (a tablet or a folding phone held upright, a desktop window) keeps the lying-down
/// layout, centred, with the room above and below it.
constexpr float kUprightRatio = 1.6f;
inline bool uprightWindow(int w, int h) {
    return w > 0 && static_cast<float>(h) >= kUprightRatio * static_cast<float>(w);
}

/// How a canvas maps onto a window ("expand" scaling). The scale is
/// min(windowW / 1280, windowH / 720), so the whole 1280 × 720 reference area is always visible
/// and centred; the canvas itself grows past it on the longer side so that it covers the window
/// exactly, and elements anchored to an edge sit on the window's edge.
/// The layout rule of the game: on a screen that is not 16:9 the on-screen controls sit at the
/// screen's edges (the canvas always covers the whole window, in every scene), while the level's
/// picture keeps 16:9 between bars; so on a wide phone the thumbs' controls move out over the
/// bars, and on a 4:3 screen the title and the controls move into the bars above and below.
struct CanvasMapping {
    int windowW = 1280, windowH = 720;
    float scale = 1;                               // window pixels per reference pixel
    Vec2 size{kReferenceWidth, kReferenceHeight};  // canvas size in reference pixels

    static CanvasMapping forWindow(int windowW, int windowH);
    /// Reference pixels (origin bottom-left, y up) to window pixels (origin top-left, y down).
    Vec2 toWindow(Vec2 reference) const;
    Vec2 toReference(Vec2 window) const;
    /// A reference-pixel rectangle as a window-pixel rectangle (y flipped).
    Rect toWindow(const Rect& reference) const;
};

}  // namespace eng
