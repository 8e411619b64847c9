#pragma once
#include <array>
#include <cstddef>
#include <memory>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/gain_ramp.hpp"
#include "engine/audio/limiter.hpp"

namespace eng {

/// The game's mix: every sounding voice added up in floats (nothing clips in the sum), then the
/// master limiter, the last guard against a peak over its ceiling. Plain code with no device and
/// no thread of its own: the sound device's callback calls `render` for each buffer, and the
/// offline render calls it in step with the frames, so both hear the same mix. Not locked: the
/// caller keeps `render` and the voice calls apart (the device holds its lock). `render` never
/// allocates and never frees a clip.
class Mixer {
public:
    static constexpr int kChannels = 2;  // what `render` writes: interleaved stereo
    static constexpr int kMostVoices = 256;

    explicit Mixer(int rate);
    Mixer(const Mixer&) = delete;

    /// A clip the mixer can play: itself when it is at the mixer's rate in one or two channels,
    /// otherwise a copy brought there (linear interpolation; more channels keep the first two).
    /// For the game's side, before the voice call: it may take a while and allocate.
    std::shared_ptr<const AudioClip> playable(std::shared_ptr<const AudioClip> clip) const;

    /// Starts a clip made `playable` at `volume` (0..1), rising from silence over `fadeIn`
    /// seconds; 0 when nothing plays (an empty or unplayable clip, every voice busy).
    VoiceId start(std::shared_ptr<const AudioClip> clip, float volume, bool loop, float fadeIn);
    /// The voice is gone at once for the caller; its sound falls to silence over `fadeOut`.
    void stop(VoiceId voice, float fadeOut);
    bool playing(VoiceId voice) const;
    void setVolume(VoiceId voice, float volume);
    /// Voices still making sound (fading-out ones too).
    int sounding() const;

    /// Mixes the next `frames` frames into `out` (kChannels floats each, overwritten).
    void render(float* out, std::size_t frames);
    int rate() const { return rate_; }
    const Limiter& limiter() const { return limiter_; }

private:
    struct Voice {
        VoiceId id = 0;   // 0 once the caller let go (while it fades) or when free
        bool on = false;  // making sound
        bool loop = false;
        bool fadingOut = false;
        float volume = 1;
        std::size_t at = 0;                     // the next frame of the clip
        std::shared_ptr<const AudioClip> clip;  // replaced only by the next start, never freed
                                                // by render
        GainRamp ramp;
    };
    Voice* find(VoiceId voice);
    const Voice* find(VoiceId voice) const;
    static void addVoice(Voice& v, float* out, std::size_t frames);

    int rate_;
    std::array<Voice, kMostVoices> voices_;
    Limiter limiter_;
    VoiceId next_ = 1;
};

}  // namespace eng
