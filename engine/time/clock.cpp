/*
 * Turns real frame time into scaled game time and a count of fixed physics steps, carrying the
 * remainder over to the next frame.
 */
#include "engine/time/clock.hpp"

#include <algorithm>

namespace eng {

int Clock::beginFrame(float realSeconds) {
    unscaled_ = std::clamp(realSeconds, 0.0f, maxDeltaTime);
    float scale = std::max(timeScale, 0.0f);
    deltaTime_ = unscaled_ * scale;
    time_ += deltaTime_;
    ++frames_;
    accumulator_ += deltaTime_;
    int steps = 0;
    while (accumulator_ + 1e-6f >= fixedDeltaTime && steps < maxStepsPerFrame) {
        accumulator_ -= fixedDeltaTime;
        ++steps;
    }
    // Hitting the cap drops the backlog to just under one step, so interpolation() stays below 1.
    if (steps == maxStepsPerFrame) accumulator_ = std::min(accumulator_, fixedDeltaTime * 0.999f);
    accumulator_ = std::max(accumulator_, 0.0f);
    return steps;
}

}  // namespace eng
