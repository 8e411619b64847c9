#pragma once
#include "common/engine_access.hpp"
#include "engine/reflect/reflect.hpp"

namespace game {

/// Trails the character: each physics step covers a share of the way to it (levels 20 and 29).
class CameraFollow : public GameBehaviour {
    ENG_BEHAVIOUR(CameraFollow)
    static void reflect(eng::ClassBuilder<CameraFollow>& c) {
        c.field("target", &CameraFollow::target)
            .field("smoothspeed", &CameraFollow::smoothspeed)
            .field("offset", &CameraFollow::offset);
    }

    eng::Ref target;
    float smoothspeed = 0.125f;
    eng::Vec3 offset{};

    void onStart() override;
    void onFixedUpdate() override;
};

}  // namespace game
