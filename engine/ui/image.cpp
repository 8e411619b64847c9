#include "engine/ui/image.hpp"

#include <array>
#include <filesystem>
#include <utility>

#include "engine/engine.hpp"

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

std::string artFileProblem(const std::string& field, const std::string& name) {
    if (name.empty()) return {};
    const Engine* engine = Engine::current();
    std::string assets = engine ? engine->config().assets : "assets";
    if (name.find("..") != std::string::npos || name.front() == '/' || name.front() == '\\')
        return field + ": '" + name + "' must name a file under art/";
    if (!std::filesystem::is_regular_file(assets + "/art/" + name)) return field + ": no file art/" + name;
    return {};
}

void Image::prepare(std::vector<std::string>& problems) {
    if (std::string p = artFileProblem("/file", file); !p.empty()) problems.push_back(p);
    for (auto& entry : kShapes)
        if (shape == entry.first) return;
    std::string known;
    for (auto& entry : kShapes) known += (known.empty() ? "" : ", ") + std::string(entry.first);
    problems.push_back("/shape: unknown shape '" + shape + "' (" + known + ")");
}

}  // namespace eng
