#pragma once
#include <vector>

#include "engine/object/behaviour.hpp"
#include "engine/reflect/reflect.hpp"

namespace game {

/// A faint beam where a blinking laser is about to switch on: it knows the laser's schedule
/// (times in a repeating cycle, counted from its own creation) and glows just before each one.
/// Drawing only: the laser and its timing are the game manager's.
class LaserCue : public eng::Behaviour {
    ENG_BEHAVIOUR(LaserCue)
    static void reflect(eng::ClassBuilder<LaserCue>& c);

public:
    std::vector<float> onAt;  ///< seconds into the cycle when the laser switches on
    float cycle = 5.3f;       ///< seconds of game time before the schedule repeats
    float lead = 0.4f;        ///< seconds of warning
    float glow = 0.35f;       ///< the cue's opacity just before the laser comes on

    void onCreate() override;
    void onUpdate() override;

private:
    double start_ = 0;
};

}  // namespace game
