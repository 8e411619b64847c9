#pragma once
#include <vector>

#include "engine/audio/mixer_backend.hpp"

namespace eng {

/// The device's mix, rendered offline: the same mixer and master the sound device plays, asked
/// for exactly as many frames of sound as the game's frames took, so the same run always gives
/// the same sound (`paperdoor --headless --script FILE --mix-out WAV`).
class OfflineMix : public MixerBackend {
public:
    static constexpr int kRate = 44100;
    OfflineMix() : MixerBackend(kRate) {}
    /// Mixes the sound of the frame's real time.
    void update(float unscaledDt) override;
    const char* name() const override { return "offline"; }
    /// What the device would have played so far: interleaved floats at `rate()`, `channels()`.
    const std::vector<float>& samples() const { return out_; }

private:
    double seconds_ = 0;
    std::size_t frames_ = 0;
    std::vector<float> out_;
};

}  // namespace eng
