#pragma once
#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.hpp"

namespace eng {

/// One sounding clip; 0 is none.
using VoiceId = std::uint64_t;

/// Where clips are heard: the sound device, or nowhere (headless runs, tests).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Starts the clip at `volume` (0..1), rising from silence over `fadeIn` seconds; 0 when
    /// nothing plays (an empty clip, no free voice).
    virtual VoiceId start(std::shared_ptr<const AudioClip> clip, float volume, bool loop,
                          float fadeIn = 0) = 0;
    /// Ends the voice: at once for the caller (it no longer plays), while its sound falls to
    /// silence over `fadeOut` seconds.
    virtual void stop(VoiceId voice, float fadeOut = 0) = 0;
    virtual bool playing(VoiceId voice) const = 0;
    virtual void setVolume(VoiceId voice, float volume) = 0;
    /// Once a frame, with seconds of real time.
    virtual void update(float unscaledDt) { (void)unscaledDt; }
    virtual const char* name() const = 0;
};

}  // namespace eng
