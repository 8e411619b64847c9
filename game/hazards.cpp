// Timed hazards and scripted sequences.
#include "game/engine_access.hpp"
#include "game/game_manager.hpp"

namespace game {

eng::Sequence GameManager::spawnfakespike() { co_return; }

eng::Sequence GameManager::blinkLaser(eng::Ref t, eng::Ref t2) {
    (void)t;
    (void)t2;
    co_return;
}

void GameManager::spawnspike() {}

void GameManager::Flash() {}

eng::Sequence GameManager::nnextlevel() { co_return; }

void GameManager::spawnwall(eng::Vec2 at) { (void)at; }

eng::Sequence GameManager::destroyplayer() { co_return; }

}  // namespace game
