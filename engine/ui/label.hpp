#pragma once
#include <string>

#include "engine/reflect/reflect.hpp"

namespace eng {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

/// Text drawn inside the element's rectangle.
class Label : public Behaviour {
    ENG_BEHAVIOUR(Label)
    std::string text;
    Colour colour{1, 1, 1, 1};
    float fontSize = 32;                   // reference pixels (line height)
    std::string align = "center";          // "left", "center", "right"
    std::string verticalAlign = "middle";  // "top", "middle", "bottom"
    bool wrap = false;                     // break lines at the rectangle's width

    /// Parsed alignments; an unknown name (already reported when loading) reads as centred.
    HAlign hAlign() const;
    VAlign vAlign() const;
    void prepare(std::vector<std::string>& problems) override;

    static void reflect(ClassBuilder<Label>& c) {
        c.field("text", &Label::text)
            .field("colour", &Label::colour)
            .field("fontSize", &Label::fontSize)
            .field("align", &Label::align)
            .field("verticalAlign", &Label::verticalAlign)
            .field("wrap", &Label::wrap);
    }
};

}  // namespace eng
