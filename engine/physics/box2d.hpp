#pragma once
// Box2D as the engine includes it: its inline functions with the game's own trigonometry, as
// its compiled ones have (engine/physics/box2d_trig.hpp).
#include "engine/physics/box2d_trig.hpp"
// clang-format off
#include <box2d/box2d.h>
// clang-format on
#undef sinf
#undef cosf
#undef atan2f
