#include "engine/anim/anim.hpp"
#include "engine/engine.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"

namespace eng {

// Each engine layer adds its behaviour classes here.
void registerEngineClasses() {
    registerRenderClasses();
    registerAnimClasses();
    registerUiClasses();
}

}  // namespace eng
