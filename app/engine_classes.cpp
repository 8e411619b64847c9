#include "app/systems.hpp"
#include "engine/anim/anim.hpp"
#include "engine/audio/audio.hpp"
#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"

namespace eng {

// Each engine layer adds its behaviour classes here.
void registerEngineClasses() {
    registerRenderClasses();
    registerAnimClasses();
    registerAudioClasses();
    registerUiClasses();
    registerPhysicsClasses();
}

}  // namespace eng
