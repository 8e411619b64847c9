#pragma once
#include <map>
#include <memory>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/mixer.hpp"

namespace eng {

/// A backend that plays through the game's own mixer: the voice calls from the game's side,
/// each clip made playable once and kept. What takes the mixed sound (a device, the offline
/// render) derives from it and guards the mixer with its own lock.
class MixerBackend : public AudioBackend {
public:
    VoiceId start(std::shared_ptr<const AudioClip> clip, float volume, bool loop,
                  float fadeIn = 0) override;
    void stop(VoiceId voice, float fadeOut = 0) override;
    bool playing(VoiceId voice) const override;
    void setVolume(VoiceId voice, float volume) override;

    int rate() const { return mixer_.rate(); }
    int channels() const { return Mixer::kChannels; }
    /// Voices still making sound.
    int sounding() const;

protected:
    explicit MixerBackend(int rate) : mixer_(rate) {}
    /// Kept while the voice calls touch the mixer (none where nothing else renders).
    virtual void lock() const {}
    virtual void unlock() const {}
    Mixer mixer_;

private:
    // Keyed by the game's clip; holds it too, so its address is never reused for another.
    struct Playable {
        std::shared_ptr<const AudioClip> given, played;
    };
    std::map<const AudioClip*, Playable> playable_;
};

}  // namespace eng
