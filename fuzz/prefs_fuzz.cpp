// Fuzz target: the preference reader on any file content, through the store's real file path.
// Whatever it reads, it must load without a crash, and what it loaded must save and read back
// the same (keys of any bytes included).
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/base/log.hpp"
#include "engine/base/prefs.hpp"

namespace {

const std::string& folder() {
    static const std::string dir = [] {
        // Memory-backed when there is one: every save syncs to disk.
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string t = (base / "paperdoor-prefs-fuzz-XXXXXX").string();
        if (!::mkdtemp(t.data())) std::abort();
        return t;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return -1;
    const std::string path = folder() + "/prefs.txt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    eng::Log::instance().clear();
    {
        eng::Prefs prefs(path);
        auto values = prefs.values();
        prefs.setInt("levels", 7);
        values["levels"] = 7;
        eng::Prefs again(path);
        if (again.values() != values) std::abort();  // a save that does not read back
    }
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder(), ec))
        std::filesystem::remove(e.path(), ec);
    return 0;
}
