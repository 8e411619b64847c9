#pragma once
#include <cstdint>

namespace eng {

/// Paces a frame loop to a target rate by sleeping (never spinning) until the next frame is due.
class FramePacer {
public:
    /// `rate` frames per second; 0 or less means 60.
    explicit FramePacer(int rate = 60);
    void setRate(int rate);
    int rate() const { return rate_; }

    /// Seconds of real time since the previous frame began (one frame's worth on the first call
    /// and after a reset); marks the start of this frame.
    float beginFrame();
    /// Sleeps until this frame's slot is over.
    void waitForNextFrame();
    /// Forgets the past, so time spent suspended (window minimised) is not counted.
    void reset();

    /// Milliseconds to sleep at `now` for a frame due at `due` (both in counter ticks).
    static std::uint32_t sleepMs(std::uint64_t now, std::uint64_t due,
                                 std::uint64_t ticksPerSecond);

private:
    int rate_ = 60;
    std::uint64_t frequency_ = 1, period_ = 1;
    std::uint64_t last_ = 0, due_ = 0;
    bool started_ = false;
};

}  // namespace eng
