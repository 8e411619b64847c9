#pragma once
#include <string>

namespace eng {

class Engine;

/// Renders the engine's current frame off-screen at 1280 × 720 and writes it as a PNG at
/// `path`; false with `error` set when it cannot. Needs no display.
bool saveScreenshot(Engine& engine, const std::string& path, std::string& error);

}  // namespace eng
