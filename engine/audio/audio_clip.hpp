#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace eng {

/// A sound held in memory: interleaved samples in -1..1 at `rate` frames per second.
struct AudioClip {
    std::string name;
    std::vector<float> samples;
    int rate = 44100;
    int channels = 1;
    bool loops = false;  ///< made to repeat: its end runs on into its start without a seam

    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    /// Length in seconds of real time.
    float duration() const {
        return rate > 0 ? static_cast<float>(frames()) / static_cast<float>(rate) : 0.0f;
    }
};

}  // namespace eng
