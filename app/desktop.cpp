/*
 * Opens the SDL window for an engine whose scene is already loaded, then hands the frame loop and
 * exit status to it.
 */
#include <cstdio>

#include "app/runner.hpp"
#include "engine/platform/sdl/sdl_platform.hpp"

namespace app {

int runDesktop(eng::Engine& engine, const Options& options) {
    std::string error;
    auto platform = eng::SdlPlatform::open(engine, "paperdoor", error);
    if (!platform) {
        std::fprintf(stderr, "paperdoor: %s\n", error.c_str());
        return 2;
    }
    return platform->run(options.frames, options.screenshot);
}

}  // namespace app
