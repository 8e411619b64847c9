#pragma once
#include "app/options.hpp"

namespace eng {
class Engine;
}

namespace app {

/// Starts the engine, loads the start scene and runs the game (or a script); the exit status.
int run(const Options& options);

/// The windowed game loop (desktop.cpp); returns the exit status.
int runDesktop(eng::Engine& engine, const Options& options);
/// Plays a script headless (script.cpp); 0 all held, 1 an expectation failed, 2 cannot run.
int runScript(eng::Engine& engine, const Options& options);

}  // namespace app
