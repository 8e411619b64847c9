#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/platform/sdl/sdl_mixer_backend.hpp"

namespace eng {

/// The desktop's mix, rendered offline: the SDL_mixer backend (with its master stage) plays on
/// SDL's disk audio driver into a pipe, and this reads the pipe in step with the game's frames.
/// The sound thread can run at most two buffers ahead, and every frame waits until it stands
/// exactly there, so the same run always gives the same sound: what a device would have been
/// given, frame for frame (`paperdoor --headless --script FILE --mix-out WAV`).
class OfflineMix : public AudioBackend {
public:
    /// Opens the mixer on a pipe in a fresh temporary folder; null with the reason in `error`.
    static std::unique_ptr<OfflineMix> open(std::string& error);
    OfflineMix(const OfflineMix&) = delete;
    ~OfflineMix() override;

    VoiceId start(std::shared_ptr<const AudioClip> clip, float volume, bool loop,
                  float fadeIn = 0) override {
        return mixer_->start(std::move(clip), volume, loop, fadeIn);
    }
    void stop(VoiceId voice, float fadeOut = 0) override { mixer_->stop(voice, fadeOut); }
    bool playing(VoiceId voice) const override { return mixer_->playing(voice); }
    void setVolume(VoiceId voice, float volume) override { mixer_->setVolume(voice, volume); }
    /// Runs the frame's game time through the mixer and takes what it gave.
    void update(float unscaledDt) override;
    const char* name() const override { return "offline"; }

    /// What the device would have played so far: interleaved floats at `rate()`, `channels()`.
    std::vector<float> samples() const;
    int rate() const { return mixer_->rate(); }
    int channels() const { return mixer_->outChannels(); }
    /// False when the sound thread fell out of step (the render is not to be trusted).
    bool ok() const { return ok_; }

private:
    OfflineMix() = default;
    bool settle(std::string& error);
    void waitForMixer(std::uint64_t buffers);

    std::string folder_, pipe_;
    int fd_ = -1;
    std::unique_ptr<SdlMixerBackend> mixer_;
    std::size_t bufferBytes_ = 0;
    std::uint64_t silentAhead_ = 0;  // buffers written while the device was still paused
    double seconds_ = 0;
    std::vector<std::uint8_t> taken_;
    bool ok_ = true;
};

}  // namespace eng
