#pragma once
#include <cstdint>

namespace eng {

/// Frame time, the global time scale and the fixed physics step.
class Clock {
public:
    /// Starts a frame of `realSeconds`; returns how many fixed steps to run in it.
    int beginFrame(float realSeconds);

    /// Seconds of game time of this frame (the fixed step while a physics step runs).
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime : deltaTime_; }
    float unscaledDeltaTime() const { return unscaled_; }
    /// Game time since start, in seconds; stands still at time scale 0.
    double time() const { return time_; }
    std::uint64_t frameCount() const { return frames_; }
    /// Fraction (0..1) of a fixed step that the accumulator holds: for drawing between steps.
    float interpolation() const { return accumulator_ / fixedDeltaTime; }
    void setInFixedStep(bool on) { inFixedStep_ = on; }
    bool inFixedStep() const { return inFixedStep_; }

    float timeScale = 1;
    float fixedDeltaTime = 0.02f;  // 50 Hz
    int maxStepsPerFrame = 5;
    /// Longer frames are cut to this, so a stall never shoots objects through floors.
    float maxDeltaTime = 0.1f;
    int targetFrameRate = -1;  // -1: the platform's default
    int sleepTimeout = -2;     // -1: never sleep, -2: system setting

private:
    float deltaTime_ = 0, unscaled_ = 0, accumulator_ = 0;
    double time_ = 0;
    std::uint64_t frames_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace eng
