/*
 * Turns the running total of game time into a frame count and renders the difference, so rounding
 * to whole frames does not build up.
 */
#include "engine/audio/offline_mix.hpp"

#include <cmath>

namespace eng {

void OfflineMix::update(float unscaledDt) {
    seconds_ += static_cast<double>(unscaledDt);
    const auto until = static_cast<std::size_t>(std::llround(seconds_ * kRate));
    if (until <= frames_) return;
    const std::size_t n = until - frames_;
    out_.resize(out_.size() + n * Mixer::kChannels);
    mixer_.render(out_.data() + frames_ * Mixer::kChannels, n);
    frames_ = until;
}

}  // namespace eng
