#pragma once
#include "common/engine_access.hpp"
#include "engine/reflect/reflect.hpp"

namespace game {

/// The pause key (P) and a gamepad's Start, read as the input layer's "Pause" button: on the
/// level scene they act as a tap on the pause control while the pause panel is out of view and
/// as a tap on the resume control while it is down, so both keep their per-level rules and
/// click. Sits on the level scene's game manager object.
class PauseKeys : public GameBehaviour {
    ENG_BEHAVIOUR(PauseKeys)
    static void reflect(eng::ClassBuilder<PauseKeys>&) {}

    void onUpdate() override;
};

}  // namespace game
