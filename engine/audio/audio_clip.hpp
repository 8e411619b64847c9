#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

/// A sound held in memory: interleaved samples in -1..1 at `rate` frames per second, as floats
/// or (a long one, see pack) in 16 bits.
struct AudioClip {
    std::string name;
    std::vector<float> samples;
    /// The samples in 16 bits (full scale 32767) instead, when `samples` is empty: a tune is
    /// 14 MB as floats, half that so, and 16 bits is what most sound devices play anyway.
    std::vector<std::int16_t> packed;
    int rate = 44100;
    int channels = 1;
    bool loops = false;  ///< made to repeat: its end runs on into its start without a seam

    std::size_t frames() const {
        const std::size_t n = samples.empty() ? packed.size() : samples.size();
        return channels > 0 ? n / static_cast<std::size_t>(channels) : 0;
    }
    /// Sample `i` (interleaved) as a float, whichever way it is held.
    float sample(std::size_t i) const {
        return samples.empty() ? static_cast<float>(packed[i]) * (1.0f / 32767.0f) : samples[i];
    }
    /// Holds the samples in 16 bits from here on (rounded to the nearest step, full scale kept).
    void pack() {
        if (samples.empty()) return;
        packed.resize(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            packed[i] = static_cast<std::int16_t>(
                std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
        std::vector<float>().swap(samples);
    }
    /// Length in seconds of real time.
    float duration() const {
        return rate > 0 ? static_cast<float>(frames()) / static_cast<float>(rate) : 0.0f;
    }
};

}  // namespace eng
