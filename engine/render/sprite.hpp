#pragma once
#include <string>
#include <vector>

#include "engine/reflect/reflect.hpp"
#include "engine/render/shapes.hpp"

namespace eng {

/// A flat picture on its object: a shape in one colour, or a PNG image from <assets>/images
/// tinted by the colour. Drawn while enabled and its object is active.
class Sprite : public Behaviour {
    ENG_BEHAVIOUR(Sprite)
    static void reflect(ClassBuilder<Sprite>& c);

    std::string shape = "rectangle";  ///< rectangle, roundedRectangle, circle, triangle, polygon
    Colour colour;                    ///< fill colour; tints an image
    Vec2 size{1, 1};                  ///< world units before the object's scale
    int sortOrder = 0;                ///< higher draws later (on top)
    std::string image;                ///< file under <assets>/images; empty: draw the shape
    std::vector<float> points;        ///< polygon: x, y pairs in units of size
    float corner = 0.2f;              ///< rounded rectangle corner radius, world units
    Colour outline{0, 0, 0, 0};       ///< band along the inside of the edge; alpha 0: none
    float outlineWidth = 0.08f;       ///< world units

    void prepare(std::vector<std::string>& problems) override;

    /// The shape's mesh in local units, its curves cut finely enough for `pixelsPerUnit`;
    /// rebuilt when a field it depends on changed. Empty when the shape cannot be drawn
    /// (unknown name, polygon without area).
    const ShapeMesh& mesh(float pixelsPerUnit = 0) const;

    /// True when the sprite is drawn at the same rotation as the last time (then the renderer
    /// may keep its picture); remembers `degrees`.
    bool sameRotation(float degrees) const {
        bool same = degrees == drawnRotation_;
        drawnRotation_ = degrees;
        return same;
    }

private:
    mutable float drawnRotation_ = -1e30f;
    struct Key {
        std::string shape;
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
