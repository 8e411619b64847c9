#pragma once
#include <string>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace eng {

/// A clip the silent backend was asked to play.
struct PlayedClip {
    std::string clip;
    float volume;
    bool loop;
    float fade = 0;  ///< seconds: the fade-in of a start, the fade-out of a stop
};

/// Plays nothing, but keeps time: a clip "plays" for its duration in real time (a looping one
/// until stopped) and every start is recorded for tests and the script runner.
class SilentBackend : public AudioBackend {
public:
    VoiceId start(std::shared_ptr<const AudioClip> clip, float volume, bool loop,
                  float fadeIn = 0) override;
    void stop(VoiceId voice, float fadeOut = 0) override;
    bool playing(VoiceId voice) const override;
    void setVolume(VoiceId voice, float volume) override;
    void update(float unscaledDt) override;
    const char* name() const override { return "silent"; }

    /// Every start so far, oldest first.
    const std::vector<PlayedClip>& played() const { return played_; }
    /// Every voice stopped before its end, with its fade-out, oldest first.
    const std::vector<PlayedClip>& stopped() const { return stopped_; }
    void clearPlayed() {
        played_.clear();
        stopped_.clear();
    }
    /// The clips sounding now with their current volumes, oldest first.
    std::vector<PlayedClip> sounding() const;

private:
    struct Voice {
        VoiceId id;
        std::string clip;
        float duration;  // seconds
        float elapsed;
        float volume;
        bool loop;
    };
    const Voice* findVoice(VoiceId id) const;

    std::vector<Voice> voices_;
    std::vector<PlayedClip> played_;
    std::vector<PlayedClip> stopped_;
    VoiceId next_ = 1;
};

}  // namespace eng
