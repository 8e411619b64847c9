/*
 * Turns a stored level number into a playable one by clamping it to 1 through kLastLevel, logging
 * a bad value once while it keeps coming back unchanged.
 */
#include <algorithm>
#include <climits>
#include <string>

#include "engine/base/log.hpp"
#include "game/level_ranges.hpp"

namespace game {

int playableLevel(int stored) {
    // One below INT_MIN, which no int can equal, so the first bad value is logged whatever it is.
    static long long said = static_cast<long long>(INT_MIN) - 1;
    int level = std::clamp(stored, 1, kLastLevel);
    if (level != stored && stored != said) {
        said = stored;
        eng::logError("levels: the stored level " + std::to_string(stored) + " is not one of 1-" +
                      std::to_string(kLastLevel) + "; playing level " + std::to_string(level));
    }
    return level;
}

}  // namespace game
