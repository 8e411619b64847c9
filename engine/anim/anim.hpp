#pragma once
#include "engine/anim/anim_system.hpp"
#include "engine/anim/animator.hpp"

namespace eng {

/// Registers the animation layer's behaviour classes (Animator).
void registerAnimClasses();

}  // namespace eng
