#pragma once
// The soak: `paperdoor --soak SECONDS --seed N` plays headless at random for SECONDS of game
// time (random axis, jump, back key, taps through the hit test, pause and resume, hints, skips
// and level changes across all 30 levels), then says what it saw. Exit 1 on an error line
// outside the by-design list (docs/scripting.md) or, outside the sanitizer builds, when peak
// memory grew by more than 1 MB after the first simulated minute.
#include <cstdint>

namespace eng {
class Engine;
}

namespace app {

class Recorder;

/// With `recorder` (`--soak --record`), what the soak does to the game directly (calls to the
/// manager, the stored level, scene loads) is kept in the recording as the script lines that do
/// the same, so the recording replays.
int soak(eng::Engine& engine, double seconds, std::uint32_t seed, Recorder* recorder = nullptr);

}  // namespace app
