#include "engine/ui/label.hpp"

namespace eng {

HAlign Label::hAlign() const {
    if (align == "left") return HAlign::Left;
    if (align == "right") return HAlign::Right;
    return HAlign::Center;
}

VAlign Label::vAlign() const {
    if (verticalAlign == "top") return VAlign::Top;
    if (verticalAlign == "bottom") return VAlign::Bottom;
    return VAlign::Middle;
}

void Label::prepare(std::vector<std::string>& problems) {
    if (align != "left" && align != "center" && align != "right")
        problems.push_back("/align: unknown alignment '" + align + "' (left, center, right)");
    if (verticalAlign != "top" && verticalAlign != "middle" && verticalAlign != "bottom")
        problems.push_back("/verticalAlign: unknown alignment '" + verticalAlign +
                           "' (top, middle, bottom)");
    if (!(fontSize > 0)) problems.push_back("/fontSize: must be above 0");
}

}  // namespace eng
