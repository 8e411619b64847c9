#pragma once

namespace eng {

class Engine;

/// Makes the systems every run of the game has and plugs them into `engine`, which keeps them,
/// in their order: UI (pointers before input), physics, animation, audio (silent until a
/// platform opens its device). Drawing is the platform's: a window's renderer, or screenshots.
void makeStandardSystems(Engine& engine);

/// Registers every behaviour class the engine layers provide, each layer's in turn.
void registerEngineClasses();

}  // namespace eng
