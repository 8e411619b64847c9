/*
 * Moves its object each frame by a per-level speed times the frame time, so the speed does not
 * depend on the frame rate. On other levels the position stays unchanged.
 */
#include "game/spike_movement.hpp"

#include "common/engine_access.hpp"
#include "game/game_manager.hpp"

namespace game {

void SpikeMovement::onUpdate() {
    eng::Vec3 p = gameObject().position();
    float dt = clock().deltaTime();
    switch (GameManager::Instance->getCurrentLevel()) {
        case 23: p.x += dt * 18.0f * static_cast<float>(k); break;
        case 18: p.x += dt * 8.0f; break;
        case 15: p.y += dt * -12.0f; break;
        default: break;
    }
    gameObject().setPosition(p);
}

}  // namespace game
