#pragma once
#include <string>
#include <vector>

#include "engine/object/behaviour.hpp"
#include "engine/reflect/reflect.hpp"

namespace eng {

/// Plays a clip by name on its object, plus one-shots over it. Its sound stops when the object
/// is removed or its scene unloads; on a kept object it plays on across scene loads.
class AudioSource : public Behaviour {
    ENG_BEHAVIOUR(AudioSource)
    static void reflect(ClassBuilder<AudioSource>& c);

    AudioSource() = default;
    /// A copy (template instance) starts silent.
    AudioSource(const AudioSource& o);

    std::string clip;  ///< clip name, from AudioClips
    bool loop = false;
    bool playOnAwake = true;  ///< starts playing when the object is created
    float volume = 1;         ///< 0..1, also scales one-shots

    /// Plays the clip from its start (restarting it if it plays); one-shots carry on.
    void play();
    /// Stops the clip and every one-shot of this source.
    void stop();
    /// The clip or a one-shot of this source is sounding.
    bool isPlaying() const;
    /// Plays `clipName` once at `volume` (0..1, times the source's volume) over whatever plays.
    void playOneShot(const std::string& clipName, float volume);
    /// Changes the clip; the old one stops if it was playing. Call play() to hear the new one.
    void setClip(const std::string& name);

    void onCreate() override;
    void onDestroy() override;
    void prepare(std::vector<std::string>& problems) override;

private:
    friend class AudioSystem;
    bool playing = false;  // kept up to date for inspection (the script runner reads it)
};

}  // namespace eng
