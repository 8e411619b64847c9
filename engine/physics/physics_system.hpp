#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/engine.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/contact_tracker.hpp"

class b2Body;
class b2Fixture;
class b2World;

namespace eng {

class Rigidbody2D;

/// Box2D for one world, stepped at the fixed rate, reporting contacts and zones after each step.
///
/// A collider belongs to the nearest Rigidbody2D on its object or an ancestor (one body made of
/// several colliders); without one it is a static body of its own. Each step: bodies follow
/// which objects are active and which colliders enabled (a collider switched to or from
/// trigger, resized or rescaled is rebuilt); objects whose position or rotation was written
/// since the last step are teleported there; Box2D steps; moving bodies write their pose back;
/// then the touching objects are reported (see ContactTracker) to the collider's object and to
/// its body's object. A zone reports the other collider's object, a contact the other body's.
class PhysicsSystem : public System {
public:
    /// Simulates `engine`'s world; the engine plugs it in (makeSystem, or addSystem).
    explicit PhysicsSystem(Engine& engine);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    /// One physics step of `dt` seconds.
    void fixedStep(float dt) override;
    /// Drops the bodies and reports of the removed scene objects, calling no handlers.
    void sceneUnloaded() override;

    /// A collider or body was created on `object`: it joins the simulation at the next step.
    void track(Ref object);
    /// `object` is being removed: whatever touches it hears the end now.
    void objectRemoved(Ref object);

    /// Gravity in world units per second squared; (0, -9.81) unless set.
    Vec2 gravity() const;
    void setGravity(Vec2 g);
    /// Box2D bodies currently in the world.
    std::size_t bodyCount() const;
    /// Reports live from the last step (each side of a touching pair counts).
    std::size_t reportCount() const { return tracker_.size(); }

private:
    struct ObjectRec;
    struct ColliderRec {
        ObjectRec* self = nullptr;   // the collider's object
        ObjectRec* owner = nullptr;  // the object whose body holds it
        Collider2D* collider = nullptr;
        b2Body* on = nullptr;  // body holding the fixtures, if any
        std::array<b2Fixture*, ColliderShapes::kMax> fixtures{};
        // What the fixtures were built from.
        ColliderInputs inputs;
        Vec2 scale;
        Vec2 relPos;
        float relRot = 0;
    };
    struct ObjectRec {
        Ref obj;
        std::uint64_t id = 0;
        Rigidbody2D* rb = nullptr;
        std::vector<std::unique_ptr<ColliderRec>> colliders;
        b2Body* body = nullptr;
        // Poses when last synced: the object's (to notice outside writes) and the body's (to
        // write back only what the step changed).
        std::uint32_t version = 0;
        Vec2 pos;
        float rot = 0;
        Vec2 bodyPos;
        float bodyAngle = 0;
        float mass = 0;
        bool massDirty = false;
        // This step's look at the object, taken once (no handler runs during the sync).
        Ref parentSeen;             // the object's parent when its colliders were last linked
        bool ownsCollider = false;  // one of its colliders is on its own body
        GameObject* now = nullptr;
        GameObject* parent = nullptr;
        bool active = false;
        Vec2 scale{1, 1};
        std::uint32_t scaleVersion = 0;
        bool scaleKnown = false;
    };

    void scanWorld();
    void examine(GameObject& o);
    void dropRecord(std::size_t i);
    void link(ObjectRec& r, GameObject& o);
    void syncBody(ObjectRec& r, bool moved);
    void createBody(ObjectRec& r, GameObject& o);
    void destroyBody(ObjectRec& r, bool objectAlive);
    void teleport(ObjectRec& r, GameObject& o);
    void updateBodySettings(ObjectRec& r);
    void syncCollider(ColliderRec& c, bool moved);
    bool unchanged(const ColliderRec& c) const;
    void buildFixtures(ColliderRec& c);
    void destroyFixtures(ColliderRec& c);
    void applyMass(ObjectRec& r);
    void writeBack();
    void reportTouching();
    void remember(ObjectRec& r, GameObject& o);

    Engine& engine_;
    World& world_;
    std::unique_ptr<b2World> b2_;
    std::vector<std::unique_ptr<ObjectRec>> records_;
    std::unordered_map<std::uint64_t, ObjectRec*> byId_;
    std::vector<Ref> pending_;
    std::vector<ColliderRec*> foreign_;  // this step's colliders held by an ancestor's body
    ContactTracker tracker_;
    std::uint64_t epochSeen_ = 0;
    bool scanAll_ = true;
    bool forceScan_ = true;
    bool relink_ = false;
};

/// The physics system of the engine running `world`, or null.
inline PhysicsSystem* physicsOf(const World& world) {
    Engine* e = world.engine();
    return e ? e->system<PhysicsSystem>() : nullptr;
}

}  // namespace eng
