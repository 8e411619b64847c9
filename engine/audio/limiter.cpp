#include "engine/audio/limiter.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr float kSnap = 0.002f;
}  // namespace

Limiter::Limiter(int rate, int channels, Settings s)
    : channels_(std::max(1, channels)),
      lookahead_(std::max(
          1, static_cast<int>(std::lround(s.lookaheadMs * 0.001f * static_cast<float>(rate))))),
      ceiling_(std::pow(10.0f, s.ceilingDb / 20.0f)),
      release_(1.0f -
               std::exp(-1.0f / std::max(1.0f, s.releaseMs * 0.001f * static_cast<float>(rate)))),
      delay_(static_cast<std::size_t>(lookahead_ * channels_), 0.0f),
      queue_(static_cast<std::size_t>(lookahead_ + 1)),
      recent_(static_cast<std::size_t>(lookahead_), 1.0f),
      recentSum_(lookahead_) {}

void Limiter::process(float* samples, std::size_t frames) {
    const auto channels = static_cast<std::size_t>(channels_);
    const std::size_t window = queue_.size();  // the look-ahead and the frame itself
    for (std::size_t f = 0; f < frames; ++f, samples += channels) {
        // What this frame asks for to stay under the ceiling.
        float peak = 0;
        for (std::size_t c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(samples[c]));
        const float need = peak > ceiling_ ? ceiling_ / peak : 1.0f;

        // The smallest need of the last `window` frames: the frame about to go out is among them.
        while (count_ > 0 && queue_[(head_ + count_ - 1) % window].gain >= need) --count_;
        queue_[(head_ + count_) % window] = {frame_, need};
        ++count_;
        while (queue_[head_].frame + window <= frame_) {
            head_ = (head_ + 1) % window;
            --count_;
        }
        const float held = queue_[head_].gain;
        ++frame_;

        // Down at once to what is held, up slowly; then averaged over the look-ahead, every
        // value of which is at most what the outgoing frame needs, so the average is too.
        envelope_ = held < envelope_ ? held : envelope_ + (held - envelope_) * release_;
        if (held - envelope_ < kSnap) envelope_ = held;  // the last hundredths of a dB at once
        recentSum_ += static_cast<double>(envelope_) - static_cast<double>(recent_[recentAt_]);
        recent_[recentAt_] = envelope_;
        recentAt_ = (recentAt_ + 1) % recent_.size();
        if (recentAt_ == 0) {  // now and then afresh, so rounding never builds up
            recentSum_ = 0;
            for (float r : recent_) recentSum_ += static_cast<double>(r);
        }
        gain_ =
            std::min(1.0f, static_cast<float>(recentSum_ / static_cast<double>(recent_.size())));
        if (gain_ < 1.0f) ++limited_;

        // Out goes the frame that came in a look-ahead ago; this one takes its place.
        float* held_back = &delay_[delayAt_ * channels];
        for (std::size_t c = 0; c < channels; ++c) {
            const float in = samples[c];
            samples[c] = std::clamp(held_back[c] * gain_, -ceiling_, ceiling_);
            held_back[c] = in;
        }
        delayAt_ = (delayAt_ + 1) % static_cast<std::size_t>(lookahead_);
    }
}

}  // namespace eng
