#pragma once
#include "common/engine_access.hpp"
#include "engine/reflect/reflect.hpp"

namespace game {

/// Moves its object by level: slides on 23 (direction k), chases right on 18, falls on 15.
class SpikeMovement : public GameBehaviour {
    ENG_BEHAVIOUR(SpikeMovement)
    static void reflect(eng::ClassBuilder<SpikeMovement>& c) { c.field("k", &SpikeMovement::k); }

    int k = 1;
    void onUpdate() override;
};

}  // namespace game
