#include "engine/render/render_system.hpp"

#include "engine/render/renderer.hpp"

namespace eng {

void RenderSystem::render() {
    if (renderer_) renderer_->drawFrame(world_);
}

}  // namespace eng
