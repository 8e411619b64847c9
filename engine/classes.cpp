#include "engine/engine.hpp"
#include "engine/reflect/reflect.hpp"

namespace eng {

// Each engine layer adds its behaviour classes here.
void registerEngineClasses() {}

}  // namespace eng
