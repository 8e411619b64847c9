#pragma once
#include <string>

namespace eng {

class Engine;

/// Renders the engine's current frame off-screen at width × height pixels and writes it as a
/// PNG at `path`; false with `error` set when it cannot. Needs no display.
bool saveScreenshot(Engine& engine, const std::string& path, std::string& error, int width = 1280,
                    int height = 720);

}  // namespace eng
