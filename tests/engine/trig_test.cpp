// The game's own sine, cosine and arc tangent: as accurate as the C library's, the same bits on
// every build, and the C library's answers at zeros, infinities and NaN.
#include "engine/base/trig.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

std::uint32_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Floats between a and the nearest float to the exact value (the double function rounded).
long ulpsOff(float got, double exact) {
    float want = static_cast<float>(exact);
    if (got == want) return 0;
    auto key = [](float f) {
        auto u = static_cast<std::int64_t>(bitsOf(f));
        return u & 0x80000000 ? -(u & 0x7fffffff) : u;
    };
    return std::labs(static_cast<long>(key(got) - key(want)));
}

struct Accuracy {
    long worst = 0, off = 0, count = 0;
    void add(float got, double exact) {
        long u = ulpsOff(got, exact);
        worst = std::max(worst, u);
        off += u != 0;
        ++count;
    }
};

TEST(Trig, WithinOneUlpAndAlmostAlwaysTheNearestFloat) {
    std::mt19937 gen(7);
    // Game angles (a few turns either way), wide ones, and tiny ones.
    std::uniform_real_distribution<float> turns(-30.0f, 30.0f), wide(-1e5f, 1e5f),
        tiny(-1e-3f, 1e-3f);
    Accuracy s, c, a;
    for (int i = 0; i < 300000; ++i) {
        for (float x : {turns(gen), wide(gen), tiny(gen)}) {
            s.add(eng::trig::sin(x), std::sin(static_cast<double>(x)));
            c.add(eng::trig::cos(x), std::cos(static_cast<double>(x)));
            float sx, cx;
            eng::trig::sincos(x, sx, cx);
            ASSERT_EQ(bitsOf(sx), bitsOf(eng::trig::sin(x))) << x;
            ASSERT_EQ(bitsOf(cx), bitsOf(eng::trig::cos(x))) << x;
        }
        float y = turns(gen), x = turns(gen);
        a.add(eng::trig::atan2(y, x), std::atan2(static_cast<double>(y), static_cast<double>(x)));
        float t = tiny(gen);
        a.add(eng::trig::atan2(t, x), std::atan2(static_cast<double>(t), static_cast<double>(x)));
    }
    for (const Accuracy* r : {&s, &c, &a}) {
        EXPECT_LE(r->worst, 1);
        EXPECT_LT(r->off, r->count / 100000) << r->off << " of " << r->count;
    }
}

TEST(Trig, ExactWhereTheCLibraryIs) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(bitsOf(eng::trig::sin(0.0f)), bitsOf(0.0f));
    EXPECT_EQ(bitsOf(eng::trig::sin(-0.0f)), bitsOf(-0.0f));
    EXPECT_EQ(eng::trig::cos(0.0f), 1.0f);
    EXPECT_EQ(eng::trig::cos(-0.0f), 1.0f);
    EXPECT_EQ(eng::trig::sin(1e-30f), 1e-30f);
    for (float x : {inf, -inf, nan}) {
        EXPECT_TRUE(std::isnan(eng::trig::sin(x))) << x;
        EXPECT_TRUE(std::isnan(eng::trig::cos(x))) << x;
    }
    // atan2's zeros, infinities and axes, as C has them.
    const float cases[][2] = {
        {0.0f, 0.0f},  {-0.0f, 0.0f},  {0.0f, -0.0f}, {-0.0f, -0.0f}, {0.0f, 1.0f},  {-0.0f, 1.0f},
        {0.0f, -1.0f}, {-0.0f, -1.0f}, {1.0f, 0.0f},  {-1.0f, 0.0f},  {1.0f, -0.0f}, {inf, 1.0f},
        {-inf, 1.0f},  {1.0f, inf},    {-1.0f, inf},  {1.0f, -inf},   {-1.0f, -inf}, {inf, inf},
        {-inf, inf},   {inf, -inf},    {-inf, -inf},  {1.0f, 1.0f},   {-1.0f, -1.0f}};
    for (auto [y, x] : cases)
        EXPECT_EQ(bitsOf(eng::trig::atan2(y, x)), bitsOf(std::atan2(y, x))) << y << " " << x;
    EXPECT_TRUE(std::isnan(eng::trig::atan2(nan, 1.0f)));
    EXPECT_TRUE(std::isnan(eng::trig::atan2(1.0f, nan)));
}

// The bits themselves, at angles where the desktop's and the browser's C libraries disagree
// (13, 19, 22, 103 and 188 degrees turned to radians as the game turns them), each the float
// nearest the exact value: whatever the build, these must come out.
TEST(Trig, TheSameBitsOnEveryBuild) {
    constexpr float kDegToRad = 3.14159265358979f / 180.0f;
    struct Case {
        float degrees;
        std::uint32_t sin, cos;
    };
    const Case cases[] = {
        {13.0f, 0x3e665991u, 0x3f797051u},   {19.0f, 0x3ea6b0deu, 0x3f720d81u},
        {-22.0f, 0xbebfcc6fu, 0x3f6d5becu},  {103.0f, 0x3f797051u, 0xbe66598eu},
        {-188.0f, 0x3e0e8365u, 0xbf7d8235u},
    };
    for (const Case& k : cases) {
        float r = k.degrees * kDegToRad;
        EXPECT_EQ(bitsOf(eng::trig::sin(r)), k.sin) << k.degrees;
        EXPECT_EQ(bitsOf(eng::trig::cos(r)), k.cos) << k.degrees;
    }
    EXPECT_EQ(bitsOf(eng::trig::atan2(1.0f, 3.0f)), 0x3ea4bc7du);
    EXPECT_EQ(bitsOf(eng::trig::atan2(-7.5f, -0.25f)), 0xbfcd53b7u);
}

}  // namespace
