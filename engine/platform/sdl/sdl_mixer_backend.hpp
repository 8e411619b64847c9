#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/gain_ramp.hpp"

struct Mix_Chunk;

namespace eng {

/// Plays clips on the sound device through SDL_mixer, one mixer channel per voice; the channel
/// count grows when every channel is busy, so one-shots always overlap. One open at a time.
class SdlMixerBackend : public AudioBackend {
public:
    /// Opens the default sound device; null with SDL's reason in `error` when there is none.
    static std::unique_ptr<SdlMixerBackend> open(std::string& error);
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    ~SdlMixerBackend() override;

    VoiceId start(std::shared_ptr<const AudioClip> clip, float volume, bool loop,
                  float fadeIn = 0) override;
    void stop(VoiceId voice, float fadeOut = 0) override;
    bool playing(VoiceId voice) const override;
    void setVolume(VoiceId voice, float volume) override;
    /// Halts the channels whose fade-out has come down to silence.
    void update(float unscaledDt) override;
    const char* name() const override { return "sdl_mixer"; }

    int channelCount() const { return static_cast<int>(channelVoice_.size()); }
    /// The device's frames per second.
    int rate() const { return rate_; }

private:
    SdlMixerBackend(int rate, std::uint16_t format, int channels);
    struct Chunk {
        std::shared_ptr<const AudioClip> clip;  // keeps the key's address from being reused
        std::vector<std::uint8_t> pcm;          // in the device format; SDL_mixer borrows it
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* chunkFor(const std::shared_ptr<const AudioClip>& clip);
    int freeChannel();
    void growTo(int channels);
    int channelOf(VoiceId voice) const;

    int rate_;
    std::uint16_t format_;
    int outChannels_;
    std::map<const AudioClip*, Chunk> chunks_;
    std::vector<VoiceId> channelVoice_;
    std::vector<std::unique_ptr<GainRamp>> ramps_;  // one per channel, at a fixed address
    std::vector<bool> fadingOut_;
    void (*rampFn_)(int, void*, int, void*) = nullptr;  // null: a device format it cannot scale
    VoiceId next_ = 1;
};

}  // namespace eng
