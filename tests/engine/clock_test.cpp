/*
 * Checks how the engine clock turns uneven frame lengths into fixed steps of 0.02 s. beginFrame
 * takes the real frame length, cuts and scales it, adds it to a remainder kept in the clock and
 * returns how many steps to run. Since that remainder lives on between calls, an expected count
 * depends on the frames fed to the same clock before it.
 */
#include "engine/time/clock.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using eng::Clock;

// The clock comes in by reference, so a second call goes on from the remainder the first one left.
std::vector<int> stepsFor(Clock& c, const std::vector<float>& frames) {
    std::vector<int> out;
    for (float f : frames) out.push_back(c.beginFrame(f));
    return out;
}

TEST(ClockTest, FixedStepsAreFiftyASecondWhateverTheFrameRate) {
    struct Case {
        float frame;
        int frames;
    };
    for (Case c : {Case{1.0f / 60, 60}, Case{1.0f / 144, 144}, Case{1.0f / 30, 30}, Case{0.02f, 50},
                   Case{0.05f, 20}}) {
        Clock clock;
        int steps = 0;
        for (int i = 0; i < c.frames; ++i) steps += clock.beginFrame(c.frame);
        EXPECT_EQ(steps, 50) << "frames of " << c.frame << " s";
        EXPECT_NEAR(clock.time(), 1.0, 1e-5);
    }
}

TEST(ClockTest, TheAccumulatorCarriesRemaindersAcrossFrames) {
    Clock clock;
    // Six frames make 0.1 s, five steps: 0.0167 is too short for one, 0.0333 gives one and leaves
    // 0.0133, and so on down to nothing left.
    EXPECT_EQ(stepsFor(clock, {1.0f / 60, 1.0f / 60, 1.0f / 60, 1.0f / 60, 1.0f / 60, 1.0f / 60}),
              (std::vector<int>{0, 1, 1, 1, 1, 1}));
    // From an empty remainder: 0.01 gives none, 0.02 one, 0.03 one with 0.01 over, 0.06 three.
    EXPECT_EQ(stepsFor(clock, {0.01f, 0.01f, 0.03f, 0.05f}), (std::vector<int>{0, 1, 1, 3}));
    EXPECT_GE(clock.interpolation(), 0.0f);
    EXPECT_LT(clock.interpolation(), 1.0f);
}

TEST(ClockTest, ALongFrameIsCutAndStepsPerFrameAreCapped) {
    Clock clock;
    EXPECT_EQ(clock.beginFrame(2.0f), 5);  // cut to 0.1 s
    EXPECT_FLOAT_EQ(clock.deltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(clock.unscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(clock.time(), 0.1, 1e-6);

    // At triple speed a 0.1 s frame is worth 15 steps; only 5 run and the backlog is dropped.
    clock.timeScale = 3;
    EXPECT_EQ(clock.beginFrame(0.1f), 5);
    EXPECT_LT(clock.interpolation(), 1.0f);
    EXPECT_EQ(clock.beginFrame(0.0f), 0);
}

TEST(ClockTest, TimeScaleZeroRunsNoStepsAndStopsGameTime) {
    Clock clock;
    // 0.05 s runs two steps and leaves 0.01 s, which the last check completes to one step.
    clock.beginFrame(0.05f);
    double t = clock.time();
    clock.timeScale = 0;
    for (int i = 0; i < 100; ++i) EXPECT_EQ(clock.beginFrame(0.05f), 0);
    EXPECT_EQ(clock.time(), t);
    EXPECT_EQ(clock.deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(clock.unscaledDeltaTime(), 0.05f);
    EXPECT_EQ(clock.frameCount(), 101u);
    clock.timeScale = 1;
    EXPECT_EQ(clock.beginFrame(0.01f), 1) << "the accumulated 0.01 s is still there";
}

TEST(ClockTest, HalfSpeedHalvesStepsAndTime) {
    Clock clock;
    clock.timeScale = 0.5f;
    int steps = 0;
    for (int i = 0; i < 60; ++i) steps += clock.beginFrame(1.0f / 60);
    EXPECT_EQ(steps, 25);
    EXPECT_NEAR(clock.time(), 0.5, 1e-5);
}

TEST(ClockTest, DeltaTimeIsTheFixedStepInsideAStep) {
    Clock clock;
    clock.beginFrame(1.0f / 60);
    clock.setInFixedStep(true);
    EXPECT_FLOAT_EQ(clock.deltaTime(), 0.02f);
    clock.setInFixedStep(false);
    EXPECT_FLOAT_EQ(clock.deltaTime(), 1.0f / 60);
}

TEST(ClockTest, ANegativeFrameCountsAsNone) {
    Clock clock;
    EXPECT_EQ(clock.beginFrame(-1.0f), 0);
    EXPECT_EQ(clock.time(), 0.0);
}

}  // namespace
