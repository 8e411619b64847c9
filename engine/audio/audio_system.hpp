#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_clips.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/silent_backend.hpp"
#include "engine/base/platform.hpp"
#include "engine/engine.hpp"

namespace eng {

/// Owns the clips and the backend, and keeps every source's play state up to date once a frame
/// in real time. The engine holds one (see makeStandardSystems); without one, sources play
/// nothing.
class AudioSystem : public System {
public:
    /// Synthesizes the clips of `<assets>/sounds/sounds.json` and loads `<assets>/sounds/*.wav`
    /// (assets from the engine's config). It plays silently until a platform opens the sound
    /// device.
    explicit AudioSystem(Engine& engine);
    AudioSystem(const AudioSystem&) = delete;
    ~AudioSystem() override;

    AudioClips& clips() { return clips_; }
    AudioBackend& backend() { return *backend_; }
    /// The silent backend when it is the one in use (tests read what played), else null.
    SilentBackend* silentBackend() { return silent_; }

    /// Opens `platform`'s sound device: the desktop calls it once its first picture is up, so a
    /// slow (or missing) device never delays the window. Looping clips that are sounding carry
    /// over; a one-shot under way is left out. When no device opens it logs one information line,
    /// plays on silently and returns false.
    bool openDevice(Platform& platform);

    /// The sounds will soon be wanted (a window shows its first picture): they are made from now
    /// on, off the main thread where there are threads, else one a frame from the next picture
    /// on; the music of the scene loaded first.
    /// Music asked for before its sound is made starts silently and is heard once it is made,
    /// with its usual fade-in. Without this, each sound is made when first played (a silent
    /// run makes no music at all).
    void makeAhead();

    void afterUpdate(float dt) override;
    void sceneUnloaded() override;

private:
    friend class AudioSource;
    struct Voice {
        VoiceId id;
        Handle<AudioSource> owner;
        bool main;         // the source's own clip, not a one-shot
        float fadeOut;     // seconds, when it is stopped
        float fadeIn = 0;  // of music waiting for its sound to be made (id 0)
    };
    void playMain(AudioSource& source);
    void startMain(AudioSource& source, float volume, float fade);
    void startWaiting();
    void playOneShot(AudioSource& source, const std::string& clip, float volume);
    void stop(const AudioSource& source, bool mainOnly);
    bool sounding(const AudioSource& source) const;
    std::shared_ptr<const AudioClip> clipNamed(const std::string& name);
    void prune();

    Engine& engine_;
    AudioClips clips_;
    std::unique_ptr<AudioBackend> backend_;
    SilentBackend* silent_ = nullptr;
    std::vector<Voice> voices_;
    std::vector<Handle<AudioSource>> ended_;
    std::set<std::string, std::less<>> reported_;
    bool makeInFrames_ = false;  // makeAhead without threads
    int frames_ = 0;
};

}  // namespace eng
