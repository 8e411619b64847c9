#include "engine/platform/headless/screenshot.hpp"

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
    target.draw(engine.world());
    return target.savePng(path, error);
}

}  // namespace eng
