/*
 * Tie a collider's life to its world's PhysicsSystem, if there is one: creation queues the object
 * for a record, destruction lets those touching it hear the end.
 */
#include "engine/physics/collider_2d.hpp"

#include "engine/object/world.hpp"
#include "engine/physics/physics_system.hpp"

namespace eng {

void Collider2D::onCreate() {
    if (PhysicsSystem* s = physicsOf(gameObject().world())) s->track(object());
}

void Collider2D::onDestroy() {
    if (PhysicsSystem* s = physicsOf(gameObject().world())) s->objectRemoved(object());
}

void Collider2D::checkFriction(std::vector<std::string>& problems) const {
    // Negated so that NaN is reported too.
    if (!(friction >= 0)) problems.push_back("/friction: must not be negative");
}

}  // namespace eng
