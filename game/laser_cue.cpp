/*
 * Fades a sprite in ahead of each time in onAt by folding the world time since creation into one
 * cycle, so nothing has to be reset between cycles.
 */
#include "game/laser_cue.hpp"

#include <cmath>

#include "engine/object/world.hpp"
#include "engine/render/sprite.hpp"

namespace game {

void LaserCue::reflect(eng::ClassBuilder<LaserCue>& c) {
    c.field("onAt", &LaserCue::onAt)
        .field("cycle", &LaserCue::cycle)
        .field("lead", &LaserCue::lead)
        .field("glow", &LaserCue::glow);
}

void LaserCue::onCreate() {
    start_ = gameObject().world().now();
}

void LaserCue::onUpdate() {
    eng::Sprite* sprite = gameObject().get<eng::Sprite>();
    if (!sprite || !(cycle > 0) || !(lead > 0)) return;
    double t = std::fmod(gameObject().world().now() - start_, static_cast<double>(cycle));
    float alpha = 0;
    for (float on : onAt) {
        // With lead 0.4 and a switch-on at 2.0, t = 1.9 leaves 0.1 s and gives three quarters of
        // glow; once the time is reached, alpha falls back to 0.
        double before = on - t;
        if (before > 0 && before <= lead) alpha = glow * static_cast<float>(1 - before / lead);
    }
    // Rises once before each switch-on: at most two soft pulses in a 5-second cycle.
    sprite->setEnabled(alpha > 0);
    sprite->colour.a = alpha;
}

}  // namespace game
