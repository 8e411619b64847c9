#pragma once
#include <string>

#include "engine/object/behaviour.hpp"
#include "engine/reflect/reflect.hpp"

class b2Body;

namespace eng {

/// How a body moves: by forces and gravity, only by its velocity, or not at all.
enum class BodyType { Dynamic, Kinematic, Static };
template <>
struct EnumWords<BodyType> {
    static constexpr const char* words[] = {"dynamic", "kinematic", "static"};
};

/// Makes the object's colliders one moving body. Its pose is written back to the object after
/// every physics step; writing the object's position or rotation teleports the body.
class Rigidbody2D final : public Behaviour {
    ENG_BEHAVIOUR(Rigidbody2D)
public:
    BodyType bodyType = BodyType::Dynamic;
    float gravityScale = 1;  // times the world gravity
    bool freezeRotation = false;
    float mass = 1;                // the colliders only spread it (centre, inertia)
    float linearDamping = 0;       // per second
    float angularDamping = 0.05f;  // per second

    static void reflect(ClassBuilder<Rigidbody2D>& c) {
        c.field("bodyType", &Rigidbody2D::bodyType)
            .field("gravityScale", &Rigidbody2D::gravityScale)
            .field("freezeRotation", &Rigidbody2D::freezeRotation)
            .field("mass", &Rigidbody2D::mass)
            .field("linearDamping", &Rigidbody2D::linearDamping)
            .field("angularDamping", &Rigidbody2D::angularDamping);
    }

    BodyType type() const { return bodyType; }

    /// Linear velocity in world units per second.
    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    /// Angular velocity in degrees per second, counter-clockwise.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);
    /// Sets the object's world rotation and the body's angle at once (degrees).
    void setRotation(float degrees);
    /// Changes the velocity by impulse / mass (world units per second); wakes the body.
    void addImpulse(Vec2 impulse);
    /// A force in mass x world units per second squared, acting during the next step only.
    void addForce(Vec2 force);

    void onCreate() override;
    void onDestroy() override;
    void prepare(std::vector<std::string>& problems) override;

private:
    friend class PhysicsSystem;
    // Simulation state: never copied with the editor values.
    struct Live {
        b2Body* body = nullptr;
        Vec2 velocity;  // kept while there is no body
        float angularVelocity = 0;
        Live() = default;
        Live(const Live&) {}
        Live& operator=(const Live&) { return *this; }
    };
    Live live_;
};

}  // namespace eng
