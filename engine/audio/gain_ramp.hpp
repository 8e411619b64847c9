#pragma once
#include <algorithm>
#include <atomic>

namespace eng {

/// A gain that glides in a straight line to its target, one step per frame of sound, so a start
/// or a stop never jumps (a jump in level is a click). The game thread sets the target; the
/// sound thread steps it. Starts silent and still.
class GainRamp {
public:
    /// Jumps to `gain` at once; only while nothing is being stepped (before a voice starts).
    void reset(float gain) {
        gain_.store(gain);
        target_.store(gain);
        step_.store(0);
    }
    /// Glides from wherever it stands to `target` in `seconds` (at `rate` frames per second);
    /// 0 seconds jumps at the next frame.
    void glideTo(float target, float seconds, int rate) {
        const float frames = std::max(1.0f, seconds * static_cast<float>(rate));
        step_.store(1.0f / frames);
        target_.store(target);
    }
    /// The gain for the next frame of sound.
    float next() {
        float g = gain_.load(std::memory_order_relaxed);
        g = stepped(g, target_.load(std::memory_order_relaxed),
                    step_.load(std::memory_order_relaxed));
        gain_.store(g, std::memory_order_relaxed);
        return g;
    }
    /// Reached a target of 0: what it scales is silent from here on.
    bool silent() const { return gain_.load() <= 0 && target_.load() <= 0; }
    /// Scales `frames` interleaved frames of `channels` samples in place, by the ramp and by
    /// `scale` besides (a mix's headroom).
    template <class Sample>
    void apply(Sample* samples, int frames, int channels, float scale = 1.0f) {
        const float target = target_.load(std::memory_order_relaxed);
        const float step = step_.load(std::memory_order_relaxed);
        float g = gain_.load(std::memory_order_relaxed);
        if (g == 1.0f && target == 1.0f) {  // the common case: playing at full level
            if (scale == 1.0f) return;
            const int n = frames * channels;
            for (int i = 0; i < n; ++i)
                samples[i] = static_cast<Sample>(static_cast<float>(samples[i]) * scale);
            return;
        }
        for (int f = 0; f < frames; ++f) {
            g = stepped(g, target, step);
            const float k = g * scale;
            for (int c = 0; c < channels; ++c, ++samples)
                *samples = static_cast<Sample>(static_cast<float>(*samples) * k);
        }
        gain_.store(g, std::memory_order_relaxed);
    }

private:
    static float stepped(float g, float target, float step) {
        if (g < target) return std::min(target, g + step);
        if (g > target) return std::max(target, g - step);
        return g;
    }

    std::atomic<float> gain_{0};  // stepped by the sound thread only
    std::atomic<float> target_{0};
    std::atomic<float> step_{0};
};

}  // namespace eng
