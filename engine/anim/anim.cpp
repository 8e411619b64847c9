/*
 * Adds Animator, the one class registered here, to the shared registry.
 */
#include "engine/anim/anim.hpp"

namespace eng {

void registerAnimClasses() {
    Registry::instance().add<Animator>();
}

}  // namespace eng
