#include "app/paths.hpp"

#include <filesystem>
#include <system_error>

// From the installed program to its data folder ("../share/games/paperdoor/assets" for a
// usual prefix); the build system works it out from the install layout.
#ifndef PAPERDOOR_DATA_FROM_BIN
#define PAPERDOOR_DATA_FROM_BIN "../share/games/paperdoor/assets"
#endif

namespace app {

namespace fs = std::filesystem;

std::string executableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path().string();
}

std::string findAssets(std::string& tried) {
    std::string dir = executableDir();
    if (dir.empty()) {
        tried = "(the program's own folder is unknown)";
        return {};
    }
    // Installed, then the build tree (the program sits in build/<preset>/app/).
    for (const char* rel : {PAPERDOOR_DATA_FROM_BIN, "../assets"}) {
        fs::path p = fs::path(dir) / rel;
        std::error_code ec;
        if (fs::is_directory(p / "scenes", ec)) return p.lexically_normal().string();
        if (!tried.empty()) tried += ", ";
        tried += p.lexically_normal().string();
    }
    return {};
}

}  // namespace app
