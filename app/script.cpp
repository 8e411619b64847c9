#include <cstdio>

#include "app/runner.hpp"
#include "engine/engine.hpp"

namespace app {

int runScript(eng::Engine&, const Options& options) {
    std::fprintf(stderr, "%s:0: the script runner is not built yet\n", options.script.c_str());
    return 2;
}

}  // namespace app
