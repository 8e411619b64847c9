/*
 * Reads and writes motion through the Box2D body while one exists, and through values kept in the
 * component otherwise. Creation and destruction are passed on to the world's physics system, if it
 * has one. Angles are degrees here and radians in Box2D, so they are converted on the way in and
 * out.
 */
#include "engine/physics/rigidbody_2d.hpp"

#include "engine/object/world.hpp"
#include "engine/physics/box2d.hpp"
#include "engine/physics/physics_system.hpp"

namespace eng {

Vec2 Rigidbody2D::velocity() const {
    if (live_.body) {
        b2Vec2 v = live_.body->GetLinearVelocity();
        return {v.x, v.y};
    }
    return type() == BodyType::Static ? Vec2{} : live_.velocity;
}

void Rigidbody2D::setVelocity(Vec2 v) {
    if (live_.body)
        live_.body->SetLinearVelocity({v.x, v.y});
    else
        live_.velocity = v;
}

float Rigidbody2D::angularVelocity() const {
    if (live_.body) return live_.body->GetAngularVelocity() / kDegToRad;
    return type() == BodyType::Static ? 0 : live_.angularVelocity;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
    if (live_.body)
        live_.body->SetAngularVelocity(degreesPerSecond * kDegToRad);
    else
        live_.angularVelocity = degreesPerSecond;
}

void Rigidbody2D::setRotation(float degrees) {
    GameObject& o = gameObject();
    // World minus local rotation leaves the parent's share: at world 50 and local 20 it is 30, so
    // asking for 90 stores a local 60.
    float parentRotation = o.rotation() - o.localRotation();
    o.setLocalRotation(degrees - parentRotation);
    if (live_.body) live_.body->SetTransform(live_.body->GetPosition(), degrees * kDegToRad);
}

void Rigidbody2D::addImpulse(Vec2 impulse) {
    if (live_.body) {
        live_.body->ApplyLinearImpulseToCenter({impulse.x, impulse.y}, true);
    } else if (type() == BodyType::Dynamic && mass > 0) {
        // Impulse 6 on mass 2 adds 3 to the stored velocity; the mass test above keeps the
        // division off zero.
        live_.velocity = live_.velocity + impulse * (1 / mass);
    }
}

void Rigidbody2D::addForce(Vec2 force) {
    // Without a body the force is dropped, not stored.
    if (live_.body) live_.body->ApplyForceToCenter({force.x, force.y}, true);
}

void Rigidbody2D::onCreate() {
    if (PhysicsSystem* s = physicsOf(gameObject().world())) s->track(object());
}

void Rigidbody2D::onDestroy() {
    if (PhysicsSystem* s = physicsOf(gameObject().world())) s->objectRemoved(object());
}

void Rigidbody2D::prepare(std::vector<std::string>& problems) {
    // The negated comparisons also report NaN, which fails every ordering test.
    if (!(mass > 0)) problems.push_back("/mass: must be positive");
    if (!(linearDamping >= 0)) problems.push_back("/linearDamping: must not be negative");
    if (!(angularDamping >= 0)) problems.push_back("/angularDamping: must not be negative");
}

}  // namespace eng
