/*
 * Runs small physics scenes in steps of 0.02 s and compares where bodies end up with motion worked
 * out by hand. A test makes objects, gives them colliders and usually a body, steps the world,
 * then reads the object's position or the body's velocity. Many switch gravity off with a scale of
 * 0, so that the written velocity is all that moves the body. Others write positions, sizes or
 * states between steps and check that the simulation picks them up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/physics/physics_fixture.hpp"

namespace phys_test {
namespace {

using Bodies = PhysicsTest;

class GravityScale : public PhysicsTest, public ::testing::WithParamInterface<float> {};

TEST_P(GravityScale, OneSecondFallMatchesTheClosedForm) {
    const float scale = GetParam();
    Ref c = object("crate", {0, 100});
    box(c, {1, 1});
    body(c, scale);
    step(50);
    // At scale 0.98 g is about 9.61 and the fall about 4.81. Fifty steps add up to 0.51 g, about
    // 4.90, which is inside the 3 % margin.
    const float g = 9.81f * scale;
    const float fall = 0.5f * g;  // 1/2 g t^2 with t = 1 s
    // Stepping (velocity first, then position) overshoots by g dt t / 2: about 1 %.
    EXPECT_NEAR(100 - c->position().y, fall, 0.03f * fall);
    EXPECT_NEAR(c->get<eng::Rigidbody2D>()->velocity().y, -g, 0.01f * g);
}

INSTANTIATE_TEST_SUITE_P(Scales, GravityScale, ::testing::Values(0.98f, 3.2f));

TEST_F(Bodies, HeavierGravityScaleFallsFurther) {
    Ref light = object("light", {0, 100}), heavy = object("heavy", {5, 100});
    box(light, {1, 1});
    box(heavy, {1, 1});
    body(light, 0.98f);
    body(heavy, 3.2f);
    step(50);
    // Both bodies take the same steps, so the stepping error cancels in the ratio of about 3.27
    // and the tolerance can be tight. They stand 5 apart and never touch.
    EXPECT_NEAR((100 - heavy->position().y) / (100 - light->position().y), 3.2f / 0.98f, 1e-3f);
}

struct VelocityCase {
    const char* name;
    eng::BodyType type;
    bool stepFirst;  // the body exists before the write
};

class VelocityRoundTrip : public PhysicsTest, public ::testing::WithParamInterface<VelocityCase> {};

TEST_P(VelocityRoundTrip, WrittenIsReadBack) {
    Ref c = object("crate", {0, 0});
    box(c, {1, 1});
    auto& rb = body(c, 0);
    rb.bodyType = GetParam().type;
    // Without this step the velocity is written before the simulation has a body, and must be kept
    // until the first step makes one.
    if (GetParam().stepFirst) step();
    rb.setVelocity({2.5f, -1.25f});
    EXPECT_EQ(rb.velocity(), (Vec2{2.5f, -1.25f}));
    step();
    EXPECT_EQ(rb.velocity(), (Vec2{2.5f, -1.25f}));
    // With the step above this makes 50, one second, so the distance covered equals the velocity.
    step(49);
    EXPECT_NEAR(c->position().x, 2.5f, 1e-4f);
    EXPECT_NEAR(c->position().y, -1.25f, 1e-4f);
}

// The last argument names each test after its case. Googletest accepts letters, digits and
// underscores there, so case names must have no spaces.
INSTANTIATE_TEST_SUITE_P(
    Types, VelocityRoundTrip,
    ::testing::Values(VelocityCase{"DynamicBeforeItsBody", eng::BodyType::Dynamic, false},
                      VelocityCase{"Dynamic", eng::BodyType::Dynamic, true},
                      VelocityCase{"KinematicBeforeItsBody", eng::BodyType::Kinematic, false},
                      VelocityCase{"Kinematic", eng::BodyType::Kinematic, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bodies, StaticBodyNeverMoves) {
    Ref c = object("crate", {1, 2});
    box(c, {1, 1});
    auto& rb = body(c);
    rb.bodyType = eng::BodyType::Static;
    // A static body drops the write: the velocity reads back as zero, and gravity does not move it
    // either.
    rb.setVelocity({3, 3});
    step(10);
    EXPECT_EQ(rb.velocity(), (Vec2{}));
    EXPECT_EQ(c->position().xy(), (Vec2{1, 2}));
}

TEST_F(Bodies, VelocitySurvivesDeactivation) {
    Ref c = object("crate", {0, 0});
    box(c, {1, 1});
    auto& rb = body(c, 0);
    rb.setVelocity({1, 0});
    step(5);
    c->setActive(false);
    step(5);
    EXPECT_EQ(rb.velocity(), (Vec2{1, 0}));
    // Five steps at 1 unit per second cover 0.1. The five inactive steps add nothing, and the next
    // five bring it to 0.2.
    EXPECT_NEAR(c->position().x, 0.1f, 1e-5f);
    c->setActive(true);
    step(5);
    EXPECT_NEAR(c->position().x, 0.2f, 1e-5f);
}

TEST_F(Bodies, WrittenPositionMovesTheBodyAtOnce) {
    Ref c = crate({0, 50});
    step(10);
    c->setPosition(Vec2{5, 5});
    // Read after the move, to show that writing a position keeps the velocity. After ten steps it
    // is about -1.96, so the next step ends near 5 - 0.043 = 4.957.
    float vy = c->get<eng::Rigidbody2D>()->velocity().y;
    step(1);
    // From the written place, one step of the fall it was already in.
    EXPECT_NEAR(c->position().x, 5, 1e-5f);
    EXPECT_NEAR(c->position().y, 5 + (vy - 9.81f * 0.02f) * 0.02f, 1e-4f);
}

TEST_F(Bodies, WrittenRotationTurnsTheBody) {
    Ref c = object("crate", {0, 0});
    box(c, {1, 1});
    auto& rb = body(c, 0);
    // Damping would slow the spin, and fifty steps at 90 degrees per second would then fall short
    // of 90.
    rb.angularDamping = 0;
    rb.setAngularVelocity(90);
    step(50);
    EXPECT_NEAR(c->rotation(), 90, 0.01f);
    EXPECT_NEAR(rb.angularVelocity(), 90, 1e-3f);
    rb.setRotation(0);
    EXPECT_EQ(c->rotation(), 0);
    step(1);
    EXPECT_NEAR(c->rotation(), 1.8f, 1e-3f);  // turned back, still spinning
    // The second way to turn it, through the object instead of the body. One step adds 90 * 0.02 =
    // 1.8 degrees, so -30 becomes -28.2.
    c->setLocalRotation(-30);
    step(1);
    EXPECT_NEAR(c->rotation(), -28.2f, 1e-3f);
}

class FreezeRotation : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FreezeRotation, KeepsACharacterUprightOnAnEdge) {
    // A capsule dropped half over a ledge's edge tips over unless its rotation is frozen.
    Ref ledge = object("ledge", {0, -0.5f});
    box(ledge, {1, 1});
    // The ledge's top is at y 0 and ends at x 0.5. The capsule spans x 0.3 to 0.8 with its centre
    // just past the edge, so it lands off balance.
    Ref c = object("character", {0.55f, 1});
    auto& cap = c->add<eng::CapsuleCollider2D>();
    cap.size = {0.5f, 1};
    body(c).freezeRotation = GetParam();
    step(100);
    if (GetParam())
        EXPECT_EQ(c->rotation(), 0);
    else
        EXPECT_GT(std::fabs(c->rotation()), 5);
}

INSTANTIATE_TEST_SUITE_P(Frozen, FreezeRotation, ::testing::Bool());

TEST_F(Bodies, CapsuleRestsOnItsRoundBottom) {
    Ref f = floor();
    // Half the capsule's height above the floor, so it touches from the first step and all 50
    // steps report a stay.
    Ref c = object("character", {0, 0.5f});
    auto& cap = c->add<eng::CapsuleCollider2D>();
    cap.size = {0.5f, 1};
    body(c).freezeRotation = true;
    step(50);
    EXPECT_NEAR(c->position().y, 0.5f, 0.01f);
    EXPECT_EQ(count(f, "stay character"), 50);
}

class WallFriction : public PhysicsTest, public ::testing::WithParamInterface<float> {};

TEST_P(WallFriction, FrictionlessCapsuleSlidesDownAWallItRunsInto) {
    Ref wall = object("wall", {1, 0});
    box(wall, {1, 20});
    // The capsule's right side is at 0.25 + 0.25 = 0.5, exactly the wall's left face. The wall
    // reaches from y -10 to 10, so the capsule cannot slide off its end.
    Ref c = object("character", {0.25f, 0});
    auto& cap = c->add<eng::CapsuleCollider2D>();
    cap.size = {0.5f, 1};
    cap.friction = GetParam();
    auto& rb = body(c);
    rb.freezeRotation = true;
    for (int i = 0; i < 25; ++i) {
        // The wall stops the sideways motion, so it is written again before every step; the fall
        // speed is passed through unchanged.
        rb.setVelocity({5, rb.velocity().y});
        step();
    }
    // 25 steps are half a second, a free fall of about 1.23. Without friction the capsule must
    // come within 5 % of that; with 0.4 it must cover less than half.
    float freeFall = 0.5f * 9.81f * 0.5f * 0.5f;
    if (GetParam() == 0)
        EXPECT_NEAR(-c->position().y, freeFall, 0.05f * freeFall);
    else
        EXPECT_LT(-c->position().y, 0.5f * freeFall);
    EXPECT_NEAR(c->position().x, 0.25f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Frictions, WallFriction, ::testing::Values(0.0f, 0.4f));

TEST_F(Bodies, InterpolatesBetweenTheLastTwoSteps) {
    Ref c = object("crate", {0, 0});
    box(c, {1, 1});
    auto& rb = body(c, 0);
    rb.setVelocity({1, 0});
    auto drawnX = [&](float alpha) { return world().drawnPosition(*c, alpha).x; };
    EXPECT_EQ(world().drawnPosition(*c, 0.5f), (Vec2{0, 0}));
    // The two steps end at 0.02 and 0.04. Alpha 0 draws the earlier, 1 the later, and 0.5 the
    // middle, 0.03.
    step(2);
    EXPECT_NEAR(drawnX(0), 0.02f, 1e-6f);
    EXPECT_NEAR(drawnX(0.5f), 0.03f, 1e-6f);
    EXPECT_NEAR(drawnX(1), 0.04f, 1e-6f);
    c->setPosition(Vec2{5, 0});  // a teleport is not smoothed
    // This step ends at 5.02. Alpha 0 must draw 5, the written place, and not 0.04, where the
    // crate was before.
    step(1);
    EXPECT_NEAR(drawnX(0), 5.0f, 1e-6f);
}

TEST_F(Bodies, ImpulseDividesByMass) {
    Ref c = object("crate", {0, 0});
    box(c, {1, 1});
    auto& rb = body(c, 0);
    // Set before the impulse, because the velocity can be read straight after it: 4 / 2 = 2. The
    // second impulse adds another 2.
    rb.mass = 2;
    rb.addImpulse({4, 0});  // before the body exists
    EXPECT_EQ(rb.velocity(), (Vec2{2, 0}));
    step();
    rb.addImpulse({4, 0});
    EXPECT_NEAR(rb.velocity().x, 4, 1e-5f);
}

TEST_F(Bodies, RigidbodyAddedLaterMakesAStaticColliderFall) {
    Ref c = object("crate", {0, 10});
    box(c, {1, 1});
    step(5);
    EXPECT_EQ(c->position().y, 10);
    body(c);
    step(5);
    EXPECT_LT(c->position().y, 10);
    // The falling body replaces the static one; a count of 2 would mean the old one was left
    // behind.
    EXPECT_EQ(physics.bodyCount(), 1u);
}

class Scaled : public PhysicsTest, public ::testing::WithParamInterface<float> {};

TEST_P(Scaled, CollidersGrowWithTheObject) {
    Ref f = floor();
    Ref c = crate({0, 3});
    c->setLocalScale({GetParam(), GetParam(), 1});
    step(100);
    // A unit crate rests with its centre at half its scaled height, so scale 3 gives 1.5. Starting
    // at y 3, even that one begins clear of the floor.
    EXPECT_NEAR(c->position().y, 0.5f * GetParam(), 0.02f);
    (void)f;
}

INSTANTIATE_TEST_SUITE_P(Scales, Scaled, ::testing::Values(0.5f, 2.0f, 3.0f));

TEST_F(Bodies, RescaledAtRunTime) {
    Ref f = floor();
    Ref c = crate({0, 0.5f});
    step(10);
    // Doubled where it rests, the crate reaches 0.5 into the floor and has to be pushed up until
    // its centre is at 1.
    c->setLocalScale({2, 2, 1});
    step(50);
    EXPECT_NEAR(c->position().y, 1.0f, 0.02f);
    (void)f;
}

TEST_F(Bodies, DegenerateSizeMakesNoFixtureAndNoCrash) {
    Ref f = floor();
    Ref c = crate({0, 2});
    // With no width there is no shape to collide, yet the body still falls: 1.2 s from y 2 takes
    // it well below the floor.
    c->get<eng::BoxCollider2D>()->size = {0, 1};
    step(60);
    EXPECT_LT(c->position().y, 0);  // nothing to land with
    // A valid size must bring the shape back on the same body, so that it lands after being moved
    // above the floor again.
    c->get<eng::BoxCollider2D>()->size = {1, 1};
    c->setPosition(Vec2{0, 2});
    step(100);
    EXPECT_NEAR(c->position().y, 0.5f, 0.02f);
    (void)f;
}

}  // namespace
}  // namespace phys_test
