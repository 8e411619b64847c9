/*
 * Checks how physics components come out of scene data, for bad values and for good ones. scene()
 * wraps a component list in a document with one object; each BadInput sends one broken component
 * through it and expects exactly one error, naming the file, the JSON pointer of the field and the
 * complaint. The other test loads a whole scene, steps it by hand and looks at where the falling
 * body came to rest and how many bodies were made.
 */
#include <gtest/gtest.h>

#include "tests/physics/physics_fixture.hpp"

namespace phys_test {
namespace {

using json = nlohmann::json;

json scene(json components) {
    return json{
        {"objects", json::array({json{
                        {"id", "a"}, {"name", "thing"}, {"components", std::move(components)}}})}};
}

struct BadInput {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    json component;
    std::string error;
};

class BadPhysicsData : public PhysicsTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadPhysicsData, IsALoadErrorWithFileAndPointer) {
    std::vector<std::string> errors;
    EXPECT_FALSE(
        engine.loadSceneData(scene(json::array({GetParam().component})), "level.json", 1, errors));
    // Must stop the test on a mismatch, since errors[0] below needs an entry to read.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], GetParam().error);
    step(5);  // and stepping what did load does no harm
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadPhysicsData,
    ::testing::Values(
        BadInput{"ZeroBox",
                 {{"class", "BoxCollider2D"}, {"size", {0, 1}}},
                 "level.json:/objects/0/components/0/size: must be positive, got 0 x 1"},
        BadInput{"NegativeCircle",
                 {{"class", "CircleCollider2D"}, {"radius", -0.5}},
                 "level.json:/objects/0/components/0/radius: must be positive, got -0.5"},
        BadInput{"FlatCapsule",
                 {{"class", "CapsuleCollider2D"}, {"size", {0.5, 0}}},
                 "level.json:/objects/0/components/0/size: must be positive, got 0.5 x 0"},
        BadInput{"NegativeFriction",
                 {{"class", "BoxCollider2D"}, {"friction", -1}},
                 "level.json:/objects/0/components/0/friction: must not be negative"},
        BadInput{"UnknownBodyType",
                 {{"class", "Rigidbody2D"}, {"bodyType", "floaty"}},
                 "level.json:/objects/0/components/0/bodyType: unknown bodyType 'floaty' (dynamic, "
                 "kinematic, static)"},
        BadInput{"ZeroMass",
                 {{"class", "Rigidbody2D"}, {"mass", 0}},
                 "level.json:/objects/0/components/0/mass: must be positive"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, SceneDataBuildsWorkingBodies) {
    json doc = json::parse(R"({"objects": [
        {"id": "floor", "name": "floor", "position": [0, -0.5],
         "components": [{"class": "BoxCollider2D", "size": [10, 1], "friction": 0.2}]},
        {"id": "zone", "name": "zone", "position": [0, 3],
         "components": [{"class": "CircleCollider2D", "radius": 0.5, "isTrigger": true}]},
        {"id": "hero", "name": "hero", "position": [0, 5],
         "components": [
            {"class": "Rigidbody2D", "bodyType": "dynamic", "gravityScale": 2,
             "freezeRotation": true, "mass": 70},
            {"class": "CapsuleCollider2D", "size": [0.5, 1], "offset": [0, 0.5],
             "friction": 0}]},
        {"id": "off", "name": "off", "active": false, "position": [0, 0.5],
         "components": [{"class": "BoxCollider2D"}]}
    ]})");
    std::vector<std::string> errors;
    ASSERT_TRUE(engine.loadSceneData(doc, "level.json", 1, errors)) << errors[0];
    // Two seconds of simulation. The zone at y = 3 lies in the hero's way down from 5, and being a
    // trigger it must not hold him up.
    step(100);
    Ref hero = world().findByName("hero");
    // The capsule's bottom (offset up by half its height) rests on the floor's top.
    EXPECT_NEAR(hero->position().y, 0, 0.01f);
    EXPECT_EQ(hero->rotation(), 0);
    // The floor and the zone have colliders but no Rigidbody2D and still count as bodies; with the
    // hero that makes three.
    EXPECT_EQ(physics.bodyCount(), 3u);  // the inactive one stays out
}

}  // namespace
}  // namespace phys_test
