#pragma once
#include "common/engine_access.hpp"
#include "engine/reflect/reflect.hpp"

namespace game {

/// Screen set-up: the level's 16:9 camera, the menu music, and the back key quitting the menu.
class AdjustScreen : public GameBehaviour {
    ENG_BEHAVIOUR(AdjustScreen)
    static void reflect(eng::ClassBuilder<AdjustScreen>&) {}

    void onStart() override;
    void onUpdate() override;
};

}  // namespace game
