#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/ref.hpp"

namespace eng {

class World;

/// Templates loaded by name from the built-in resources folder (`<folder>/<name>.json`).
class Resources {
public:
    Resources(World& world, std::string folder) : world_(world), folder_(std::move(folder)) {}

    /// The template root, loaded once; none (with an error line) when it cannot be loaded.
    Ref load(std::string_view name);
    /// Same, collecting the loader's messages instead of logging them.
    Ref load(std::string_view name, std::vector<std::string>& errors);
    /// Names of every template in the folder.
    std::vector<std::string> list() const;
    /// A valid name with a file in the folder.
    bool exists(std::string_view name) const;
    /// True while the template is being read (a copy of it now would copy itself).
    bool loading(std::string_view name) const;
    const std::string& folder() const { return folder_; }
    /// Every distinct error the logging `load` has met so far (a template the game asked for in
    /// play that is missing or broken), oldest first: the script runner fails on them.
    const std::vector<std::string>& problems() const { return problems_; }
    /// A name is a plain file name: no separators, no "..", not empty.
    static bool validName(std::string_view name);

private:
    World& world_;
    std::string folder_;
    std::map<std::string, Ref, std::less<>> cache_;
    // A broken template is read once; later loads give the same errors again.
    std::map<std::string, std::vector<std::string>, std::less<>> failed_;
    std::vector<std::string> loading_;  // guards against templates that copy each other
    std::vector<std::string> problems_;
};

}  // namespace eng
