/*
 * Checks at load that the picture an image names is a regular file in the art folder of the
 * engine's assets.
 */
#include "engine/ui/image.hpp"

#include <filesystem>

#include "engine/engine.hpp"

namespace eng {

std::string artFileProblem(const Behaviour& b, const std::string& field, const std::string& name) {
    // No name means no picture, which is valid.
    if (name.empty()) return {};
    const Engine* engine = b.gameObject().world().engine();
    std::string assets = engine ? engine->config().assets : "assets";
    // The test is on the text alone, so even a name like "a..b.svg" is refused.
    if (name.find("..") != std::string::npos || name.front() == '/' || name.front() == '\\')
        return field + ": '" + name + "' must name a file under art/";
    if (!std::filesystem::is_regular_file(assets + "/art/" + name))
        return field + ": no file art/" + name;
    return {};
}

void Image::prepare(std::vector<std::string>& problems) {
    if (std::string p = artFileProblem(*this, "/file", file); !p.empty()) problems.push_back(p);
}

}  // namespace eng
