#include "game/pause_keys.hpp"

#include "common/engine_access.hpp"
#include "engine/anim/animator.hpp"
#include "engine/ui/button.hpp"
#include "game/game_manager.hpp"

namespace game {

void PauseKeys::onUpdate() {
    if (!input().buttonDown("Pause") || activeScene() != 1) return;
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return;
    eng::Animator* panel = gm->animatorMenuPanelSlide.get();
    bool shown = panel && panel->getBool("PanelSlideDown");
    eng::GameObject* control = (shown ? gm->resume_Button : gm->pause_Button).get();
    eng::Button* button = control ? control->get<eng::Button>() : nullptr;
    // A control the level has switched off stays off for the key too.
    if (button && button->acceptsPointer()) button->click();
}

}  // namespace game
