#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/anim/controller.hpp"

namespace eng {

/// Reads one `"property": target` entry of a state into `out` (path left as it is). Problems
/// are appended as `<pointer>: reason`; false when the entry is unusable.
bool parseTrack(const std::string& property, const nlohmann::json& value,
                const std::string& pointer, TrackSpec& out, std::vector<std::string>& problems);

}  // namespace eng
