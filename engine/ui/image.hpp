#pragma once
#include <string>

#include "engine/reflect/reflect.hpp"

namespace eng {

/// Shapes an Image fills its rectangle with. Triangles point the way their name says.
enum class ImageShape {
    Rect,
    Rounded,
    Circle,
    TriangleLeft,
    TriangleRight,
    TriangleUp,
    TriangleDown
};
template <>
struct EnumWords<ImageShape> {
    static constexpr const char* words[] = {"rect",          "rounded",        "circle",
                                            "triangle-left", "triangle-right", "triangle-up",
                                            "triangle-down"};
};

/// The problem with naming `name` as a picture: it must be a file under <assets>/art; empty when
/// it is one. `field` starts the message; `b` names it (the assets of its engine).
std::string artFileProblem(const Behaviour& b, const std::string& field, const std::string& name);

/// A filled shape (or a picture file tinted by the colour) covering the element's rectangle.
class Image : public Behaviour {
    ENG_BEHAVIOUR(Image)
    Colour colour{1, 1, 1, 1};
    /// "circle" is an ellipse in a non-square rectangle.
    ImageShape shape = ImageShape::Rect;
    float cornerRadius = 12;  // reference pixels, "rounded" only
    std::string file;         // optional picture under art/ (SVG); drawn instead of the shape
    /// Outside every control the image is a panel that swallows pointers, so nothing under it is
    /// hit; false lets them through. A control's own pictures never swallow its pointers.
    bool blocksPointer = true;

    void prepare(std::vector<std::string>& problems) override;

    static void reflect(ClassBuilder<Image>& c) {
        c.field("colour", &Image::colour)
            .field("shape", &Image::shape)
            .field("cornerRadius", &Image::cornerRadius)
            .field("file", &Image::file)
            .field("blocksPointer", &Image::blocksPointer);
    }
};

}  // namespace eng
