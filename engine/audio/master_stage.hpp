#pragma once
#include <cstddef>

#include "engine/audio/limiter.hpp"

namespace eng {

/// The master of the mix, whichever code adds the voices up: each voice goes into the sum at
/// `kVoiceHeadroom` of its level, so the loudest overlap the game can make (the music's peak
/// under two effects' at once, and more) adds up well under full scale even where the adder
/// clips at it (SDL's does); the sum is brought back up here and goes through the limiter, the
/// last guard against a peak over the ceiling.
class MasterStage {
public:
    /// 12 dB: four voices at full scale, all peaking at the same moment, still fit.
    static constexpr float kVoiceHeadroom = 0.25f;

    MasterStage(int rate, int channels) : limiter_(rate, channels) {}
    /// The summed voices (each scaled by kVoiceHeadroom), in place, `frames` interleaved frames.
    void process(float* samples, std::size_t frames, int channels) {
        const std::size_t n = frames * static_cast<std::size_t>(channels);
        for (std::size_t i = 0; i < n; ++i) samples[i] *= 1.0f / kVoiceHeadroom;
        limiter_.process(samples, frames);
    }
    const Limiter& limiter() const { return limiter_; }

private:
    Limiter limiter_;
};

}  // namespace eng
