/*
 * Feeds key and source changes to Input and checks the axis and button values it gives per frame.
 * Changes made with setKey or setButtonSource are taken up by the next beginFrame, which also
 * eases the keyboard part of the axis and decides what counts as a new press. A pair of helpers
 * plays a list of held keys, one entry per 0.1 s frame, and compares the axis trace.
 */
#include "engine/input/input.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using eng::Input;
using eng::Key;

/// Axis values after each of the frames of 0.1 s, with the keys set before each.
std::vector<float> axisTrace(Input& in, const std::vector<std::vector<Key>>& held) {
    std::vector<float> out;
    for (auto& keys : held) {
        // All four keys are let go first, so each entry is the full set held in that frame, not a
        // change to the one before.
        for (Key k : {Key::Left, Key::Right, Key::A, Key::D}) in.setKey(k, false);
        for (Key k : keys) in.setKey(k, true);
        in.beginFrame(0.1f);
        out.push_back(in.axis("Horizontal"));
    }
    return out;
}

void expectTrace(const std::vector<float>& got, const std::vector<float>& want) {
    // A failed ASSERT returns from this helper, which keeps the loop from indexing past the
    // shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5) << "frame " << i;
}

TEST(InputTest, TheKeyboardAxisMovesThreeUnitsASecondBothWays) {
    Input in;
    using K = std::vector<Key>;
    // 0.1 s at 3 a second moves 0.3; the fourth frame would reach 1.2 and stops at 1, and the
    // eighth stops at 0 instead of -0.2.
    expectTrace(axisTrace(in, {K{Key::Right}, K{Key::Right}, K{Key::Right}, K{Key::Right}, K{}, K{},
                               K{}, K{}, K{}}),
                {0.3f, 0.6f, 0.9f, 1.0f, 0.7f, 0.4f, 0.1f, 0.0f, 0.0f});
    expectTrace(axisTrace(in, {K{Key::A}, K{Key::A}, K{}, K{}}), {-0.3f, -0.6f, -0.3f, 0.0f});
}

TEST(InputTest, ReversingSnapsThroughZero) {
    Input in;
    using K = std::vector<Key>;
    // From 0.6 a press of Left drops the value to zero and then moves it, giving -0.3 and not 0.3.
    expectTrace(axisTrace(in, {K{Key::D}, K{Key::D}, K{Key::Left}, K{Key::Left}, K{Key::Right}}),
                {0.3f, 0.6f, -0.3f, -0.6f, 0.3f});
}

TEST(InputTest, BothDirectionsHeldEaseBackToZero) {
    Input in;
    using K = std::vector<Key>;
    expectTrace(axisTrace(in, {K{Key::Right}, K{Key::Right}, K{Key::Right, Key::Left},
                               K{Key::D, Key::A}, K{Key::D, Key::Left}}),
                {0.3f, 0.6f, 0.3f, 0.0f, 0.0f});
}

TEST(InputTest, AxisSourcesAddToTheKeyboardAndAreClamped) {
    Input in;
    in.setAxisSource("Horizontal", "stick", 0.5f);
    in.beginFrame(0.1f);
    EXPECT_NEAR(in.axis("Horizontal"), 0.5f, 1e-6);
    in.setKey(Key::Right, true);
    // The keyboard part reaches 0.9, and with the stick's 0.5 the sum of 1.4 is clamped to 1.
    for (int i = 0; i < 3; ++i) in.beginFrame(0.1f);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1.0f);
    in.setKey(Key::Right, false);
    in.setAxisSource("Horizontal", "touch", -3.0f);
    // A whole second eases the keyboard part to 0; 0.5 - 3 = -2.5 is then clamped to -1.
    in.beginFrame(1.0f);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), -1.0f);
    in.clearAxisSource("Horizontal", "touch");
    in.clearAxisSource("Horizontal", "stick");
    // Clearing a source shows at once, with no beginFrame in between.
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0.0f);
}

TEST(InputTest, JumpGoesDownOncePerPressOfSpaceWOrUp) {
    for (Key k : {Key::Space, Key::W, Key::Up}) {
        Input in;
        in.beginFrame(0.1f);
        EXPECT_FALSE(in.buttonDown("Jump"));
        in.setKey(k, true);
        in.beginFrame(0.1f);
        EXPECT_TRUE(in.buttonDown("Jump"));
        EXPECT_TRUE(in.button("Jump"));
        in.beginFrame(0.1f);
        EXPECT_FALSE(in.buttonDown("Jump")) << "held is not a new press";
        EXPECT_TRUE(in.button("Jump"));
        in.setKey(k, false);
        in.beginFrame(0.1f);
        EXPECT_FALSE(in.button("Jump"));
        in.setKey(k, true);
        in.beginFrame(0.1f);
        EXPECT_TRUE(in.buttonDown("Jump"));
    }
}

TEST(InputTest, ASecondJumpKeyWhileOneIsHeldIsNoNewPress) {
    Input in;
    in.setKey(Key::Space, true);
    in.beginFrame(0.1f);
    in.setKey(Key::W, true);
    in.beginFrame(0.1f);
    EXPECT_FALSE(in.buttonDown("Jump"));
    // W still holds the button, so letting go of Space neither ends the press nor starts a new
    // one.
    in.setKey(Key::Space, false);
    in.beginFrame(0.1f);
    EXPECT_TRUE(in.button("Jump"));
    EXPECT_FALSE(in.buttonDown("Jump"));
}

TEST(InputTest, AJumpButtonSourceCountsLikeTheKeys) {
    Input in;
    in.setButtonSource("Jump", "touch", true);
    in.beginFrame(0.1f);
    EXPECT_TRUE(in.buttonDown("Jump"));
    in.setKey(Key::Space, true);
    in.beginFrame(0.1f);
    EXPECT_FALSE(in.buttonDown("Jump"));
}

TEST(InputTest, ATapBetweenTwoFramesStillCountsAsOnePress) {
    for (Key k : {Key::Space, Key::Escape}) {
        Input in;
        in.beginFrame(0.1f);
        in.setKey(k, true);
        // Up again before a frame has seen it: the press must be remembered until the next
        // beginFrame, then be gone a frame later.
        in.setKey(k, false);
        in.beginFrame(0.1f);
        EXPECT_TRUE(in.keyDown(k));
        EXPECT_EQ(in.buttonDown("Jump"), k == Key::Space);
        EXPECT_EQ(in.backKeyDown(), k == Key::Escape);
        in.beginFrame(0.1f);
        EXPECT_FALSE(in.key(k));
        EXPECT_FALSE(in.keyDown(k));
    }
    Input in;
    in.setButtonSource("Jump", "touch", true);
    in.setButtonSource("Jump", "touch", false);
    in.beginFrame(0.1f);
    EXPECT_TRUE(in.buttonDown("Jump"));
    in.beginFrame(0.1f);
    EXPECT_FALSE(in.button("Jump"));
}

TEST(InputTest, EscapeGoesDownOncePerPress) {
    Input in;
    in.setKey(Key::Escape, true);
    in.beginFrame(0.1f);
    EXPECT_TRUE(in.backKeyDown());
    in.beginFrame(0.1f);
    EXPECT_FALSE(in.backKeyDown());
    EXPECT_TRUE(in.key(Key::Escape));
    EXPECT_FALSE(in.buttonDown("Jump"));
}

TEST(InputTest, ReleasingEverythingLetsTheAxisEaseBack) {
    Input in;
    in.setKey(Key::Right, true);
    in.setKey(Key::Space, true);
    in.setButtonSource("Jump", "pad", true);
    in.setAxisSource("Horizontal", "stick", 0.2f);
    in.beginFrame(0.1f);
    in.releaseAll();
    in.beginFrame(0.1f);
    EXPECT_FALSE(in.button("Jump"));
    EXPECT_FALSE(in.key(Key::Right));
    // The stick's 0.2 is dropped as well, or the axis would still read 0.2.
    EXPECT_NEAR(in.axis("Horizontal"), 0.0f, 1e-6);  // 0.3 eased by 0.3
}

}  // namespace
