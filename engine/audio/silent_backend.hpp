#pragma once
#include <cstddef>
#include <deque>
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
/// until stopped) and every start is recorded for tests and the script runner: the last
/// kKept starts and stops, so that a long session does not grow by them.
class SilentBackend : public AudioBackend {
public:
    VoiceId start(std::shared_ptr<const AudioClip> clip, float volume, bool loop,
                  float fadeIn = 0) override;
    void stop(VoiceId voice, float fadeOut = 0) override;
    bool playing(VoiceId voice) const override;
    void setVolume(VoiceId voice, float volume) override;
    void update(float unscaledDt) override;
    const char* name() const override { return "silent"; }

    static constexpr std::size_t kKept = 4096;
    /// The last kKept starts, oldest first.
    const std::deque<PlayedClip>& played() const { return played_; }
    /// How many one-shot (not looping) starts were dropped from before played()'s first.
    std::size_t oneShotsDropped() const { return oneShotsDropped_; }
    /// The last kKept voices stopped before their end, with their fade-outs, oldest first.
    const std::deque<PlayedClip>& stopped() const { return stopped_; }
    void clearPlayed() {
        played_.clear();
        stopped_.clear();
        oneShotsDropped_ = 0;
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
    std::deque<PlayedClip> played_;
    std::deque<PlayedClip> stopped_;
    std::size_t oneShotsDropped_ = 0;
    VoiceId next_ = 1;
};

}  // namespace eng
