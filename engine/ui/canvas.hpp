#pragma once
#include <vector>

#include "engine/reflect/reflect.hpp"
#include "engine/ui/rect.hpp"

namespace eng {

class World;

/// Root of a screen-space UI tree. Every object below it with a UiRect is a UI element; canvases
/// with a higher sortOrder draw above (and take pointers before) lower ones.
class Canvas : public Behaviour {
    ENG_BEHAVIOUR(Canvas)
    int sortOrder = 0;
    /// Its buttons can be reached with the keyboard or a gamepad (menus; not the play screen,
    /// where the same keys move the character).
    bool navigable = false;

    static void reflect(ClassBuilder<Canvas>& c) {
        c.field("sortOrder", &Canvas::sortOrder).field("navigable", &Canvas::navigable);
    }
};

/// Placement of a UI element inside its parent's rectangle, in reference pixels (y up).
/// The element's pivot sits at the anchor point plus the object's local position, so moving
/// "position" slides the element. With `stretch` it fills the parent instead (inset by `margin`
/// on every side, still offset by the local position) and `size` and `anchor` are unused.
/// The object's local scale scales the element about its pivot and carries over to children;
/// rotation is ignored. The canvas object itself covers the whole canvas.
/// An object under a canvas without a UiRect counts as a stretched one with no margin.
class UiRect : public Behaviour {
    ENG_BEHAVIOUR(UiRect)
    Vec2 anchor{0.5f, 0.5f};  // point on the parent: (0,0) bottom-left .. (1,1) top-right
    Vec2 pivot{0.5f, 0.5f};   // point on the element placed at the anchor
    Vec2 size{100, 100};      // reference pixels
    bool stretch = false;
    float margin = 0;  // reference pixels, with stretch only
    /// On an upright window (uprightWindow: a phone held upright) the element is laid out as if its
    /// local scale and local position were this many times larger (it grows from its anchor and
    /// keeps its spacing, children included), then moved by `uprightShift` reference pixels: a
    /// phone held upright gets controls a thumb can take and its own places for them.
    float uprightScale = 1;
    Vec2 uprightShift{0, 0};
    /// On an upright window, the size to use instead of `size` (both above 0; otherwise
    /// `size` holds): a panel or a row of buttons can take another shape there.
    Vec2 uprightSize{0, 0};

    static void reflect(ClassBuilder<UiRect>& c) {
        c.field("anchor", &UiRect::anchor)
            .field("pivot", &UiRect::pivot)
            .field("size", &UiRect::size)
            .field("stretch", &UiRect::stretch)
            .field("margin", &UiRect::margin)
            .field("uprightScale", &UiRect::uprightScale)
            .field("uprightShift", &UiRect::uprightShift)
            .field("uprightSize", &UiRect::uprightSize);
    }
};

/// The canvas above an object (on its root), or nullptr when it is not under one.
const Canvas* canvasOf(const GameObject& o);
/// The element's rectangle in reference pixels (origin bottom-left of the canvas, y up).
Rect referenceRect(const GameObject& o, const CanvasMapping& m);
/// The element's rectangle in window pixels (origin top-left, y down).
Rect screenRect(const GameObject& o, const CanvasMapping& m);
/// Same, for the window size the UI system knows (1280 × 720 without one).
Rect screenRect(const GameObject& o);

/// One element to draw: its object and where it lands on the window.
struct UiElement {
    GameObject* object = nullptr;
    const Canvas* canvas = nullptr;
    Rect rect;             // window pixels, y down
    float pixelScale = 1;  // window pixels per reference pixel here (fonts, corner radii)
};

/// Every active UI element of the scene and the kept objects, in draw order: canvases by
/// sortOrder (ties in scene order), then each canvas's tree depth-first, parents before
/// children. Later entries draw on top. On one object an Image draws before its Label.
void collectUiElements(const World& w, const CanvasMapping& m, std::vector<UiElement>& out);

}  // namespace eng
