/*
 * Holds the settings of a text element, together with its two alignment types and the words that
 * name their values.
 */
#pragma once
#include <string>

#include "engine/reflect/reflect.hpp"

namespace eng {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
template <>
struct EnumWords<HAlign> {
    // The words stand in the order of HAlign, so "center" at index 1 matches HAlign::Center;
    // change both together.
    static constexpr const char* words[] = {"left", "center", "right"};
};
template <>
struct EnumWords<VAlign> {
    // These follow the order of VAlign in the same way, from "top" at index 0.
    static constexpr const char* words[] = {"top", "middle", "bottom"};
};

/// Text drawn inside the element's rectangle.
class Label : public Behaviour {
    ENG_BEHAVIOUR(Label)
    std::string text;
    Colour colour{1, 1, 1, 1};
    float fontSize = 32;  // reference pixels (line height)
    HAlign align = HAlign::Center;
    VAlign verticalAlign = VAlign::Middle;
    bool wrap = false;  // break lines at the rectangle's width

    // Reports a fontSize that is 0, negative or NaN.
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
