#include "engine/platform/headless/screenshot.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/platform/headless/offscreen.hpp"

namespace eng {

bool saveScreenshot(Engine& engine, const std::string& path, std::string& error, int width,
                    int height) {
    OffscreenTarget target(engine.config().assets, width, height);
    if (!target.ok()) {
        error = target.error();
        return false;
    }
    // The frame as the window would show it: between the last two steps.
    target.draw(engine.world(), std::clamp(engine.clock().interpolation(), 0.0f, 1.0f));
    return target.savePng(path, error);
}

}  // namespace eng
