// Per-level arrangement of the level scene.
#include "game/engine_access.hpp"
#include "game/game_manager.hpp"

namespace game {

void GameManager::UpdateLevelObjects() {
    // Each level's own arrangement lands with the level set-up work; for now every level plays
    // the common layout.
}

}  // namespace game
