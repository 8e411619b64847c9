#pragma once
#include <string>

#include "app/options.hpp"

namespace eng {
class Engine;
class AudioSystem;
}  // namespace eng

namespace app {

class Recorder;

/// Starts the engine, loads the start scene and runs the game (or a script); the exit status.
int run(const Options& options);

/// The windowed game loop (desktop.cpp); returns the exit status.
int runDesktop(eng::Engine& engine, const Options& options);
/// `--watch FILE` (watch.cpp): the recording played back in the window (or headless); the exit
/// status.
int watch(const Options& options, const std::string& assets);
/// Writes every clip as `<dir>/<name>.wav` (16-bit; a tune as one loop) and lists the files.
int renderAudio(eng::AudioSystem& audio, const std::string& dir);
/// Plays a script headless (script.cpp); 0 all held, 1 an expectation failed, 2 cannot run.
/// With a recorder, the session is recorded as it plays (app/record.hpp).
int runScript(eng::Engine& engine, const Options& options, Recorder* recorder = nullptr);

}  // namespace app
