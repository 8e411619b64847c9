#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/game_object.hpp"

namespace eng {

class World;
class Resources;

/// Turns scene and template files into objects (format: assets/FORMAT.md). No handlers run
/// here; the caller awakens the roots. Every problem is collected as
/// `file:/json/pointer: reason`.
class SceneLoader {
public:
    SceneLoader(World& world, Resources& resources) : world_(world), resources_(resources) {}

    /// Reads a scene file's "objects" into `realm`; returns the roots in file order.
    std::vector<Ref> loadScene(const nlohmann::json& doc, const std::string& file, Realm realm,
                               std::vector<std::string>& errors);
    /// Reads a template file's "object" as a template root.
    Ref loadTemplate(const nlohmann::json& doc, const std::string& file,
                     std::vector<std::string>& errors);

    /// Parses a JSON file; on failure adds an error and returns null. The file must be a
    /// regular one of at most kMaxSceneBytes (engine/base/file_read.hpp).
    static nlohmann::json readFile(const std::string& path, std::vector<std::string>& errors);
    /// Parses the text of `file`, as readFile does once it has read it.
    static nlohmann::json parseText(std::string_view text, const std::string& file,
                                    std::vector<std::string>& errors);

private:
    World& world_;
    Resources& resources_;
};

}  // namespace eng
