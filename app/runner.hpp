#pragma once
#include "app/options.hpp"

namespace app {

/// Starts the engine, loads the start scene and runs the game (or a script); the exit status.
int run(const Options& options);

}  // namespace app
