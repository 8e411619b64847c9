#pragma once
// The 2D physics layer: bodies, colliders and the system that steps them.
#include "engine/physics/colliders.hpp"
#include "engine/physics/physics_system.hpp"
#include "engine/physics/rigidbody_2d.hpp"

namespace eng {

/// Registers Rigidbody2D and the collider classes with the scene loader.
void registerPhysicsClasses();

}  // namespace eng
