#include "game/game_settings.hpp"

#include "engine/engine.hpp"

namespace game {

void applyGameSettings(eng::Engine& engine) {
    // Full speed in 1/6 s, a stop in 1/12 s: the character answers at once, but a tap of the key
    // still makes a small step.
    engine.input().sensitivity = 6;
    engine.input().gravity = 12;
}

}  // namespace game
