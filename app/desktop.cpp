#include <cstdio>

#include "app/runner.hpp"
#include "engine/engine.hpp"

namespace app {

int runDesktop(eng::Engine& engine, const Options& options) {
    // Until the window lands this runs like a headless run.
    for (int n = 0; (options.frames < 0 || n < options.frames) && !engine.quitRequested(); ++n)
        engine.frame(1.0f / 60.0f);
    return 0;
}

}  // namespace app
