#include <iostream>

#include "app/runner.hpp"
#include "app/script_devices.hpp"
#include "app/script_run.hpp"

namespace app {

int runScript(eng::Engine& engine, const Options& options) {
    auto devices = script::engineDevices(engine);
    devices->setWindow(options.windowW, options.windowH);
    return script::playFile(engine, options.script, *devices, std::cout, std::cerr);
}

}  // namespace app
