#include "engine/systems.hpp"

#include "engine/anim/anim_system.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/ui/ui_system.hpp"

namespace eng {

void makeStandardSystems(Engine& engine) {
    engine.makeSystem<UiSystem>(engine);
    engine.makeSystem<PhysicsSystem>(engine);
    engine.makeSystem<AnimSystem>(engine);
    engine.makeSystem<AudioSystem>(engine);
}

}  // namespace eng
