// Putting a level back after a spike, and the paper's random respawn.
#include "game/engine_access.hpp"
#include "game/game_manager.hpp"

namespace game {

void GameManager::ResetObjectStats() {}

void GameManager::SpawnPaper() {}

}  // namespace game
