// The runs of levels that share a rule too long to list as case labels, and the last level.
// Every other per-level rule is a row of the switch on the level in the operation it concerns;
// tools/levels_doc.py reads these predicates to list their uses under each level.
#pragma once

namespace game {

constexpr int kLastLevel = 30;

/// The stored level as the game plays it: a value out of 1-30 in a well-formed store (edited by
/// hand, or from another build) plays as the nearest level, said once a value in the log. The
/// store keeps what it holds until the game next saves a level (game/stored_level.cpp).
int playableLevel(int stored);

/// Levels 1-25 are played on the first map: its door, and the slide between levels.
constexpr bool onFirstMap(int level) {
    return level <= 25;
}

/// Levels 26-28 are played on the second map; 29 and 30 bring their own background.
constexpr bool onSecondMap(int level) {
    return level > 25 && level != 29 && level != 30;
}

/// The second chapter starts at level 12: the milestone notice greets it once.
constexpr bool inSecondChapter(int level) {
    return level >= 12;
}

}  // namespace game
