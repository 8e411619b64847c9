#pragma once

namespace eng {
class Engine;
}

namespace game {

/// The game's own engine settings, applied once after the engine starts: a snappier keyboard
/// axis than the input layer's default, so the character stops where the key is let go.
void applyGameSettings(eng::Engine& engine);

}  // namespace game
