#include "engine/ui/image.hpp"

#include <array>
#include <utility>

namespace eng {
namespace {

constexpr std::array<std::pair<const char*, ImageShape>, 7> kShapes{{
    {"rect", ImageShape::Rect},
    {"rounded", ImageShape::Rounded},
    {"circle", ImageShape::Circle},
    {"triangle-left", ImageShape::TriangleLeft},
    {"triangle-right", ImageShape::TriangleRight},
    {"triangle-up", ImageShape::TriangleUp},
    {"triangle-down", ImageShape::TriangleDown},
}};

}  // namespace

ImageShape Image::shapeKind() const {
    for (auto& [name, kind] : kShapes)
        if (shape == name) return kind;
    return ImageShape::Rect;
}

void Image::prepare(std::vector<std::string>& problems) {
    for (auto& entry : kShapes)
        if (shape == entry.first) return;
    std::string known;
    for (auto& entry : kShapes) known += (known.empty() ? "" : ", ") + std::string(entry.first);
    problems.push_back("/shape: unknown shape '" + shape + "' (" + known + ")");
}

}  // namespace eng
