/*
 * Adds the body class and the three collider classes to the shared registry.
 */
#include "engine/physics/physics.hpp"

namespace eng {

void registerPhysicsClasses() {
    Registry& r = Registry::instance();
    r.add<Rigidbody2D>();
    r.add<BoxCollider2D>();
    r.add<CircleCollider2D>();
    r.add<CapsuleCollider2D>();
}

}  // namespace eng
