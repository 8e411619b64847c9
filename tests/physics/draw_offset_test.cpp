// Bodies are drawn between their last two steps; anything the game moved is drawn where it is.
#include "tests/physics/physics_fixture.hpp"

namespace phys_test {
namespace {

class DrawOffsetTest : public PhysicsTest {};

TEST_F(DrawOffsetTest, AFallingBodyIsDrawnBetweenItsLastTwoSteps) {
    Ref c = crate({0, 10});
    Ref child = world().create("Eye", eng::Realm::Scene, c);
    step(5);
    Vec2 now = c->position().xy();
    Vec2 off = world().drawnPosition(*c, 0.0f) - now;
    // Falling: the drawn place lies above the simulated one, less than one step's fall away.
    EXPECT_GE(off.y, 0.0f);
    EXPECT_LT(off.y, 0.2f);
    EXPECT_FLOAT_EQ(off.x, 0.0f);
    // A whole step on, it is drawn where it stands.
    EXPECT_EQ(world().drawnPosition(*c, 1.0f), now);
    // Children of the body move with it.
    EXPECT_EQ(world().drawnPosition(*child, 0.0f) - child->position().xy(), off);
    // After a respawn written by the game the body is drawn where it was put.
    c->setPosition(Vec2{now.x + 5, now.y});
    EXPECT_EQ(world().drawnPosition(*c, 0.0f), (Vec2{now.x + 5, now.y}));
    // Objects without a body never move when drawn.
    Ref f = floor();
    EXPECT_EQ(world().drawnPosition(*f, 0.0f), f->position().xy());
}

}  // namespace
}  // namespace phys_test
