/*
 * Hands the world and step fraction to the renderer, if set.
 */
#include "engine/render/render_system.hpp"

#include "engine/render/renderer.hpp"

namespace eng {

void RenderSystem::render(float alpha) {
    if (renderer_) renderer_->drawFrame(world_, alpha);
}

}  // namespace eng
