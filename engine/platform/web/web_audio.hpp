#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/mixer_backend.hpp"

namespace eng {

/// The page's sound: the game's mixer is run on the page's thread once a frame, a little ahead of
/// what is heard, and what it mixed is handed to an audio worklet, which plays it on the
/// browser's sound thread (no script-processor node, no sound library). The worklet's code is
/// part of the page's script: nothing is fetched for it.
class WebAudioDevice : public MixerBackend {
public:
    /// The mix's rate: the clips' own, so none is converted (the browser converts the output to
    /// the device's rate). Where a browser will not run at it, the mix runs at the device's.
    static constexpr int kRate = 44100;
    /// How far ahead of what is heard the mix is kept: about five frames at 60 Hz, so a slow
    /// frame does not leave the worklet with nothing to play.
    static constexpr double kAheadSeconds = 0.085;

    /// Makes the page's sound output; null with the reason in `error` where the browser has no
    /// audio worklets.
    static std::unique_ptr<WebAudioDevice> open(std::string& error);
    WebAudioDevice(const WebAudioDevice&) = delete;
    ~WebAudioDevice() override;
    /// Mixes what the worklet will need before the next frame and hands it over.
    void update(float unscaledDt) override;
    const char* name() const override { return "web_audio"; }

private:
    explicit WebAudioDevice(int rate) : MixerBackend(rate) {}
    std::vector<float> buffer_;
};

}  // namespace eng
