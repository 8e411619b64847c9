#include <cstdio>

#include "app/runner.hpp"
#include "engine/platform/sdl/sdl_platform.hpp"
#include "engine/sdk/local/local_sdks.hpp"

namespace app {

int runDesktop(eng::Engine& engine, const Options& options) {
    // No ad network is configured in this build: the player sees no stand-in ads unless asked
    // for (`--ads test`); the ad logic runs on and its requests fail as with no network.
    if (!options.testAds && engine.hasSdks())
        if (auto* local = dynamic_cast<eng::sdk::LocalSdks*>(&engine.sdks()))
            local->setAdsShown(false);
    std::string error;
    auto platform = eng::SdlPlatform::open(engine, "paperdoor", error);
    if (!platform) {
        std::fprintf(stderr, "paperdoor: %s\n", error.c_str());
        return 2;
    }
    return platform->run(options.frames, options.screenshot);
}

}  // namespace app
