#pragma once
#include <string_view>

namespace eng {
class Engine;
}

namespace game {

/// What happens in a level that a player should hear.
enum class Feel { Jump, Land, Spike, Respawn, Paper, Door, Clear, Trick };

/// Plays the sound of `what` through the sound-effect player. Like the player's own effects it
/// is silent while the sound switch ("ismute") is off or the player's `isMute` holds, and it
/// never touches the rules: only what is heard. Effects with variants pick one, at a slightly
/// varied level, from a random source of their own seeded by the game's seed (so a run repeats
/// and the level's own random draws are left as they were).
void playFeel(eng::Engine& engine, Feel what);

/// The clip is one of those playFeel plays (any variant).
bool isFeelClip(std::string_view clip);

}  // namespace game
