/*
 * Turns template names into object trees built in the world from JSON files. A name is checked
 * first, then looked up among earlier successes and failures, and only then read from disk; the
 * outcome is kept in cache_ or failed_, so the file is not read again. The logging load wraps the
 * collecting one.
 */
#include "engine/scene/resources.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/base/log.hpp"
#include "engine/object/world.hpp"
#include "engine/scene/scene_loader.hpp"

namespace eng {

bool Resources::validName(std::string_view name) {
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    // A separator or colon could lead the path out of the folder, and a NUL could cut it short.
    return name.find_first_of("/\\:") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

Ref Resources::load(std::string_view name) {
    std::vector<std::string> errors;
    Ref r = load(name, errors);
    for (auto& e : errors) {
        logError(e);
        // A repeated error is logged each time but kept once, so a broken template requested again
        // and again does not grow the list.
        if (std::find(problems_.begin(), problems_.end(), e) == problems_.end())
            problems_.push_back(e);
    }
    return r;
}

Ref Resources::load(std::string_view name, std::vector<std::string>& errors) {
    if (!validName(name)) {
        errors.push_back("template name '" + std::string(name) +
                         "' must be a plain name (no '/', '\\' or '..')");
        return {};
    }
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    if (auto it = failed_.find(name); it != failed_.end()) {
        // Its errors again, unless this list has them already: each is listed once.
        for (auto& e : it->second)
            if (std::find(errors.begin(), errors.end(), e) == errors.end()) errors.push_back(e);
        return {};
    }
    std::string n(name);
    // Stops endless recursion: if a copies b and b copies a, loading_ holds a and b when a is
    // asked for again.
    if (loading(n)) {
        errors.push_back(folder_ + "/" + n + ".json: the template copies itself");
        return {};
    }
    std::string path = folder_ + "/" + n + ".json";
    // A missing file is not recorded in failed_, so one added later is found by the next call.
    if (!exists(n)) {
        errors.push_back(path + ": no such template");
        return {};
    }
    // The caller's list may already hold messages, so only growth past this point counts as
    // failure: with 2 before and 3 added, entries 2 to 4 go into failed_.
    std::size_t before = errors.size();
    nlohmann::json doc = SceneLoader::readFile(path, errors);
    Ref r;
    if (!doc.is_null()) {
        loading_.push_back(n);
        SceneLoader loader(world_, *this);
        r = loader.loadTemplate(doc, path, errors);
        loading_.pop_back();
    }
    if (errors.size() != before) {
        world_.destroyNow(r);
        failed_.emplace(n, std::vector<std::string>(
                               errors.begin() + static_cast<std::ptrdiff_t>(before), errors.end()));
        return {};
    }
    cache_.emplace(n, r);
    return r;
}

bool Resources::exists(std::string_view name) const {
    if (cache_.find(name) != cache_.end()) return true;  // no file system look-up per copy
    // With an error code, a failed look-up gives false instead of throwing.
    std::error_code ec;
    return validName(name) &&
           std::filesystem::is_regular_file(folder_ + "/" + std::string(name) + ".json", ec);
}

bool Resources::loading(std::string_view name) const {
    return std::find(loading_.begin(), loading_.end(), name) != loading_.end();
}

std::vector<std::string> Resources::list() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(folder_, ec))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    // Directory order is unspecified, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace eng
