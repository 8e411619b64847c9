#pragma once
#include <string>
#include <vector>

#include "engine/reflect/reflect.hpp"
#include "engine/render/shapes.hpp"

namespace eng {

/// A picture on its object: a vector picture (SVG) from <assets>/art tinted by the colour, or a
/// shape in one colour. Drawn while enabled and its object is active.
class Sprite : public Behaviour {
    ENG_BEHAVIOUR(Sprite)
    static void reflect(ClassBuilder<Sprite>& c);

    ShapeKind shape = ShapeKind::Rectangle;
    Colour colour;               ///< fill colour; tints an image
    Vec2 size{1, 1};             ///< world units before the object's scale
    int sortOrder = 0;           ///< higher draws later (on top)
    std::string image;           ///< file under <assets>/art; empty: draw the shape
    float tile = 0;              ///< world units: the picture repeats along x; 0: stretched
    std::vector<float> points;   ///< polygon: x, y pairs in units of size
    float corner = 0.2f;         ///< rounded rectangle corner radius, world units
    Colour outline{0, 0, 0, 0};  ///< band along the inside of the edge; alpha 0: none
    float outlineWidth = 0.08f;  ///< world units
    // Drawing only (effects): the object, its collider and its transform stay where they are.
    Vec2 offset{0, 0};   ///< world units before the object's scale, added where it is drawn
    Vec2 stretch{1, 1};  ///< factors on x and y about `pivot`
    Vec2 pivot{0, 0};    ///< local units: the point stretching and tilting keep in place
    float tilt = 0;      ///< degrees about `pivot`, counter-clockwise on screen

    void prepare(std::vector<std::string>& problems) override;

    /// The shape's mesh in local units, its curves cut finely enough for `pixelsPerUnit`;
    /// rebuilt when a field it depends on changed. Empty when the shape cannot be drawn
    /// (a polygon without area).
    const ShapeMesh& mesh(float pixelsPerUnit = 0) const;

    /// True when the sprite is drawn at the same rotation as the last time (then the renderer
    /// may keep its picture); remembers `degrees`.
    bool sameRotation(float degrees) const {
        bool same = degrees == drawnRotation_;
        drawnRotation_ = degrees;
        return same;
    }
    /// The same, but a sprite drawn for the first time holds its rotation too.
    bool heldRotation(float degrees) const {
        bool held = holdsRotation(degrees);
        drawnRotation_ = degrees;
        return held;
    }
    /// What heldRotation would say, remembering nothing.
    bool holdsRotation(float degrees) const {
        return degrees == drawnRotation_ || drawnRotation_ == kNeverDrawn;
    }

private:
    static constexpr float kNeverDrawn = -1e30f;
    mutable float drawnRotation_ = kNeverDrawn;
    struct Key {
        ShapeKind shape = ShapeKind::Rectangle;
        Vec2 size;
        float corner = 0, outline = 0;
        std::vector<float> points;
        CurveDetail detail;
        bool operator==(const Key&) const = default;
    };
    mutable Key built_;
    mutable bool valid_ = false;
    mutable ShapeMesh mesh_;
};

/// World-space box (world units) around what `o` (if active itself) and its active descendants
/// draw: every
/// enabled sprite's rectangle, scaled and rotated as it is drawn. False when they draw nothing
/// or only fully transparent sprites.
bool drawnBounds(const GameObject& o, Vec2& lo, Vec2& hi);

}  // namespace eng
