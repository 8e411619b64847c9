// Box2D turns its bodies with the game's own trigonometry (the same bits on every build), in
// its compiled code as in its inline functions.
#include "engine/base/trig.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/physics/box2d.hpp"

namespace {

std::uint32_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

TEST(Box2dTrig, BodiesTurnWithTheGamesSineAndCosine) {
    b2World world({0, -10});
    // Angles where the desktop's and the browser's C libraries disagree in the last bit.
    for (float degrees : {13.0f, 19.0f, -22.0f, 103.0f, -188.0f}) {
        float a = degrees * 3.14159265358979f / 180.0f;
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.angle = a;
        b2Body* body = world.CreateBody(&def);  // its transform set in Box2D's compiled code
        const b2Rot& q = body->GetTransform().q;
        EXPECT_EQ(bitsOf(q.s), bitsOf(eng::trig::sin(a))) << degrees;
        EXPECT_EQ(bitsOf(q.c), bitsOf(eng::trig::cos(a))) << degrees;
        b2Rot inline_(a);  // Box2D's inline constructor, compiled here
        EXPECT_EQ(bitsOf(inline_.s), bitsOf(q.s));
        EXPECT_EQ(bitsOf(q.GetAngle()), bitsOf(eng::trig::atan2(q.s, q.c)));
    }
}

}  // namespace
