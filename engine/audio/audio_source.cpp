/*
 * Passes a source's calls on to the engine's audio system, which holds the voices and does the
 * playing. The system is looked up afresh when needed, and without an object, engine or audio
 * system nothing sounds. After a clip or one-shot starts or the clip changes, `playing` takes the
 * system's answer.
 */
#include "engine/audio/audio_source.hpp"

#include "engine/audio/audio_system.hpp"

namespace eng {

namespace {
// The audio system of the engine running the source's world, if it has one.
AudioSystem* audioOf(const AudioSource& source) {
    GameObject* o = source.object().get();
    Engine* e = o ? o->world().engine() : nullptr;
    return e ? e->system<AudioSystem>() : nullptr;
}
}  // namespace

void AudioSource::reflect(ClassBuilder<AudioSource>& c) {
    c.field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("volume", &AudioSource::volume)
        .field("playing", &AudioSource::playing, Private);
}

// `playing` is left out, so a copy starts at false: the voices belong to the source copied from.
AudioSource::AudioSource(const AudioSource& o)
    : Behaviour(o), clip(o.clip), loop(o.loop), playOnAwake(o.playOnAwake), volume(o.volume) {}

void AudioSource::play() {
    AudioSystem* audio = audioOf(*this);
    if (!audio) return;
    audio->playMain(*this);
    // An empty or unknown clip name starts no voice, so the result is asked for, not assumed.
    playing = audio->sounding(*this);
}

void AudioSource::stop() {
    if (AudioSystem* audio = audioOf(*this)) audio->stop(*this, false);
    playing = false;
}

bool AudioSource::isPlaying() const {
    AudioSystem* audio = audioOf(*this);
    return audio && audio->sounding(*this);
}

void AudioSource::playOneShot(const std::string& clipName, float oneShotVolume) {
    AudioSystem* audio = audioOf(*this);
    if (!audio) return;
    audio->playOneShot(*this, clipName, oneShotVolume);
    playing = audio->sounding(*this);
}

void AudioSource::setClip(const std::string& name) {
    if (name == clip) return;
    clip = name;
    if (AudioSystem* audio = audioOf(*this)) {
        // Only the main clip stops; a one-shot still sounding keeps `playing` true.
        audio->stop(*this, true);
        playing = audio->sounding(*this);
    }
}

void AudioSource::onCreate() {
    if (playOnAwake) play();
}

void AudioSource::onDestroy() {
    stop();
}

void AudioSource::prepare(std::vector<std::string>& problems) {
    // Negated so that NaN, which fails both comparisons, is reported too.
    if (!(volume >= 0 && volume <= 1)) problems.push_back("/volume: must be between 0 and 1");
}

}  // namespace eng
