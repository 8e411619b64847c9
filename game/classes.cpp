#include "game/classes.hpp"

#include "engine/reflect/reflect.hpp"

namespace game {

// Every behaviour class of the game, for the scene loader and the script runner.
void registerGameClasses() {}

}  // namespace game
