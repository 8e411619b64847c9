#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/gain_ramp.hpp"
#include "engine/audio/master_stage.hpp"

struct Mix_Chunk;

namespace eng {

/// Plays clips on the sound device through SDL_mixer, one mixer channel per voice; the channel
/// count grows when every channel is busy, so one-shots always overlap. One open at a time.
class SdlMixerBackend : public AudioBackend {
public:
    /// Frames per device buffer: the smallest that played here without an underrun (11.6 ms at
    /// 44.1 kHz), so a jump is heard while the key is still going down.
    static constexpr int kDeviceFrames = 512;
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
    /// The device's sample format (SDL's AUDIO_*) and channels.
    std::uint16_t format() const { return format_; }
    int outChannels() const { return outChannels_; }
    /// Device buffers mixed so far (counted on the sound thread).
    std::uint64_t buffersMixed() const { return mixed_.load(std::memory_order_acquire); }
    /// The master of the mix (null when the device format is not float).
    const MasterStage* master() const { return master_.get(); }
    /// The master stage on one mixed device buffer; the sound thread's, through SDL_mixer.
    void masterStage(std::uint8_t* stream, int bytes);

private:
    SdlMixerBackend(int rate, std::uint16_t format, int channels);
    struct Chunk {
        std::shared_ptr<const AudioClip> clip;  // keeps the key's address from being reused
        // In the device format; SDL_mixer borrows it. Empty where the clip's own samples are in
        // that format already: the mixer reads those (a tune is megabytes).
        std::vector<std::uint8_t> pcm;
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
    std::unique_ptr<MasterStage> master_;
    std::atomic<std::uint64_t> mixed_{0};
    VoiceId next_ = 1;
};

}  // namespace eng
