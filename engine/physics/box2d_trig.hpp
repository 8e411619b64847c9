// Box2D's sinf, cosf and atan2f (its b2Rot, b2Atan2 and joints call them by those names) as
// the game's own functions, which give the same bits on every build (engine/base/trig.hpp).
// The build forces this file into every Box2D source it compiles; the engine includes Box2D
// through engine/physics/box2d.hpp, which puts it first as well, so Box2D's inline functions
// are the same wherever they are compiled.
#pragma once
#include <math.h>

#include <cmath>

#include "engine/base/trig.hpp"

#define sinf(x) ::eng::trig::sin(x)
#define cosf(x) ::eng::trig::cos(x)
#define atan2f(y, x) ::eng::trig::atan2(y, x)
