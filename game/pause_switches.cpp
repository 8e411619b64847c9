// Pause and resume, and the switches some levels add.
#include "game/engine_access.hpp"
#include "game/game_manager.hpp"

namespace game {

void GameManager::pauseGame() {}
void GameManager::resumeGame() {}
void GameManager::dooor() {}
void GameManager::seconddoor() {}
void GameManager::pressredbutton() {}
void GameManager::UpdateRedButton() {}
void GameManager::leftButton() {}
void GameManager::rightButton() {}
void GameManager::checkeq() {}
eng::Sequence GameManager::pause() { co_return; }
eng::Sequence GameManager::disableblackpanel() { co_return; }

}  // namespace game
