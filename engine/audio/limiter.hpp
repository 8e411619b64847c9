#pragma once
#include <cstddef>
#include <vector>

namespace eng {

/// The master's last guard: a look-ahead peak limiter over the whole mix. It keeps every sample
/// at or under its ceiling by lowering the gain smoothly ahead of a peak (over the look-ahead)
/// and letting it back up slowly (the release), so it is not heard as pumping; a mix under the
/// ceiling comes out unchanged, only later by the look-ahead. It is no level control: the mix
/// is levelled so that it rarely has to act. Plain code, no device: whatever mixes the voices
/// (the game's mixer) runs it on its output, on the sound thread, and it never allocates there.
class Limiter {
public:
    struct Settings {
        float ceilingDb = -1.5f;   // dBFS: the tunes peak just under it; -1 dBTP keeps clear
        float lookaheadMs = 5.0f;  // the gain comes down over this, before the peak
        float releaseMs = 150.0f;  // back up to 63 % of the way in this
    };
    Limiter(int rate, int channels) : Limiter(rate, channels, Settings{}) {}
    Limiter(int rate, int channels, Settings settings);

    /// Limits `frames` interleaved frames in place (each the limiter's channel count).
    void process(float* samples, std::size_t frames);
    /// Frames of sound the limiter holds back (its look-ahead).
    int latency() const { return lookahead_; }
    /// The gain it applied to the last frame out, 0..1.
    float gain() const { return gain_; }
    /// The ceiling as a sample magnitude.
    float ceiling() const { return ceiling_; }
    /// Frames it has lowered since it was made.
    std::size_t limitedFrames() const { return limited_; }

private:
    int channels_;
    int lookahead_;
    float ceiling_;
    float release_;             // per frame, toward the held gain
    std::vector<float> delay_;  // lookahead_ frames, a ring
    std::size_t delayAt_ = 0;
    // The smallest gain any frame in the window asks for: a monotonic queue over a ring.
    struct Need {
        std::size_t frame;
        float gain;
    };
    std::vector<Need> queue_;
    std::size_t head_ = 0, count_ = 0;
    std::size_t frame_ = 0;
    // The envelope, averaged over the look-ahead so the gain slides down instead of stepping.
    float envelope_ = 1.0f;
    std::vector<float> recent_;
    std::size_t recentAt_ = 0;
    double recentSum_;
    float gain_ = 1.0f;
    std::size_t limited_ = 0;
};

}  // namespace eng
