#pragma once
#include "engine/reflect/reflect.hpp"

namespace eng {

/// Sways its object's sprite gently up and down where it is drawn (a paper lying in wait); the
/// object itself does not move.
class Bob : public Behaviour {
    ENG_BEHAVIOUR(Bob)
    static void reflect(ClassBuilder<Bob>& c) {
        c.field("height", &Bob::height).field("period", &Bob::period);
    }

    float height = 0.1f;  ///< world units from the lowest to the highest point
    float period = 1.5f;  ///< seconds of game time for one sway

    void onUpdate() override;
};

}  // namespace eng
