/*
 * Switches the sprites on its own object on while scene 1 is active and the game manager is on the
 * chosen level, and off otherwise.
 */
#include "game/zone_beam.hpp"

#include "engine/render/sprite.hpp"
#include "game/game_manager.hpp"

namespace game {

void ZoneBeam::onUpdate() {
    const GameManager* gm = GameManager::Instance.get();
    const bool acts = gm && activeScene() == 1 && gm->getCurrentLevel() == level;
    for (auto& b : gameObject().behaviours())
        if (auto* s = dynamic_cast<eng::Sprite*>(b.get())) s->setEnabled(acts);
}

}  // namespace game
