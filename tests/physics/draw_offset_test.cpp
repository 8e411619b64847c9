// Bodies are drawn between their last two steps; anything the game moved is drawn where it is.
#include "tests/physics/physics_fixture.hpp"

namespace phys_test {
namespace {

class DrawOffsetTest : public PhysicsTest {};

TEST_F(DrawOffsetTest, AFallingBodyIsDrawnBetweenItsLastTwoSteps) {
    Ref c = crate({0, 10});
    Ref child = world().create("Eye", eng::Realm::Scene, c);
    step(5);
    ASSERT_TRUE(world().drawOffset);
    Vec2 now = c->position().xy();
    Vec2 off = world().drawOffset(*c);
    // Falling: the drawn place lies above the simulated one, less than one step's fall away.
    EXPECT_GE(off.y, 0.0f);
    EXPECT_LT(off.y, 0.2f);
    EXPECT_FLOAT_EQ(off.x, 0.0f);
    // Children of the body move with it.
    EXPECT_EQ(world().drawOffset(*child), off);
    // After a respawn written by the game the body is drawn where it was put.
    c->setPosition(Vec2{now.x + 5, now.y});
    EXPECT_EQ(world().drawOffset(*c), (Vec2{0, 0}));
    // Objects without a body never move when drawn.
    EXPECT_EQ(world().drawOffset(*floor()), (Vec2{0, 0}));
}

}  // namespace
}  // namespace phys_test
