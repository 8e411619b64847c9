/*
 * Paces a frame loop with SDL's high-resolution counter. beginFrame measures the time since the
 * last frame and moves on the tick at which this one ends; waitForNextFrame, called after the
 * frame's work, sleeps until that tick.
 */
#include "engine/platform/sdl/frame_pacer.hpp"

#include <SDL.h>

namespace eng {

FramePacer::FramePacer(int rate) {
    frequency_ = SDL_GetPerformanceFrequency();
    setRate(rate);
}

void FramePacer::setRate(int rate) {
    rate_ = rate > 0 ? rate : 60;
    period_ = frequency_ / static_cast<std::uint64_t>(rate_);
}

void FramePacer::reset() {
    started_ = false;
}

float FramePacer::beginFrame() {
    std::uint64_t now = SDL_GetPerformanceCounter();
    float dt = 1.0f / static_cast<float>(rate_);
    if (started_)
        dt = static_cast<float>(static_cast<double>(now - last_) / static_cast<double>(frequency_));
    if (!started_ || now > due_ + period_)
        due_ = now;  // fell behind: start afresh, no catch-up burst
    started_ = true;
    last_ = now;
    // Steps from the previous due tick rather than from now, so small oversleeps do not add up.
    due_ += period_;
    return dt;
}

std::uint32_t FramePacer::sleepMs(std::uint64_t now, std::uint64_t due,
                                  std::uint64_t ticksPerSecond) {
    if (now >= due || ticksPerSecond == 0) return 0;
    // Rounds down: at 1,000,000 ticks a second, 16,666 ticks left give 16 ms.
    return static_cast<std::uint32_t>((due - now) * 1000 / ticksPerSecond);
}

void FramePacer::waitForNextFrame() {
    // Whole milliseconds only: the rest of a millisecond is left rather than spun away.
    std::uint32_t ms = sleepMs(SDL_GetPerformanceCounter(), due_, frequency_);
    if (ms > 0) SDL_Delay(ms);
}

}  // namespace eng
