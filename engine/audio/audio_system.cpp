#include "engine/audio/audio_system.hpp"

#include <algorithm>

namespace eng {

namespace {

float unit(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Music (a source's own looping clip) rises and falls over a quarter second wherever it starts
// or stops; anything else cut short falls over a few milliseconds. Either way no step is heard.
constexpr float kMusicFade = 0.25f;
constexpr float kCutFade = 0.01f;
}  // namespace

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {
    clips_.loadBook(engine.config().assets + "/sounds/sounds.json");
    clips_.loadFolder(engine.config().assets + "/sounds");
    auto s = std::make_unique<SilentBackend>();
    silent_ = s.get();
    backend_ = std::move(s);
}

bool AudioSystem::openDevice(Platform& platform) {
    if (!silent_) return true;
    std::string error;
    std::unique_ptr<AudioBackend> device = platform.openAudioDevice(error);
    if (!device) {
        logInfo("audio: no sound device (" + error + "), playing silently");
        return false;
    }
    std::vector<Voice> carried;
    for (const Voice& v : voices_) {
        AudioSource* src = v.owner.get();
        if (!v.main || !src || !src->loop || !backend_->playing(v.id)) continue;
        if (auto clip = clipNamed(src->clip))
            if (VoiceId id = device->start(clip, unit(src->volume), true, kMusicFade))
                carried.push_back({id, v.owner, true, kMusicFade});
    }
    voices_ = std::move(carried);
    backend_ = std::move(device);
    silent_ = nullptr;
    return true;
}

AudioSystem::~AudioSystem() {
    engine_.removeSystem(this);
}

std::shared_ptr<const AudioClip> AudioSystem::clipNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    auto clip = clips_.find(name);
    // A bad file was reported when it loaded; an unknown name is reported once.
    if (!clip && !clips_.failed(name) && reported_.insert(name).second)
        logError("audio: no clip named '" + name + "'");
    return clip;
}

void AudioSystem::playMain(AudioSource& source) {
    stop(source, true);
    auto clip = clipNamed(source.clip);
    if (!clip) return;
    const float fade = source.loop ? kMusicFade : 0.0f;
    if (VoiceId id = backend_->start(clip, unit(source.volume), source.loop, fade))
        voices_.push_back({id, Handle<AudioSource>(&source), true, source.loop ? fade : kCutFade});
}

void AudioSystem::playOneShot(AudioSource& source, const std::string& name, float volume) {
    auto clip = clipNamed(name);
    if (!clip) return;
    if (VoiceId id = backend_->start(clip, unit(volume) * unit(source.volume), false))
        voices_.push_back({id, Handle<AudioSource>(&source), false, kCutFade});
}

void AudioSystem::stop(const AudioSource& source, bool mainOnly) {
    std::erase_if(voices_, [&](const Voice& v) {
        if (v.owner.get() != &source || (mainOnly && !v.main)) return false;
        backend_->stop(v.id, v.fadeOut);
        return true;
    });
}

bool AudioSystem::sounding(const AudioSource& source) const {
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) {
        return v.owner.get() == &source && backend_->playing(v.id);
    });
}

void AudioSystem::prune() {
    ended_.clear();
    std::erase_if(voices_, [&](const Voice& v) {
        AudioSource* s = v.owner.get();
        if (!s) {  // its object is gone; its sound goes with it
            backend_->stop(v.id, v.fadeOut);
            return true;
        }
        if (!backend_->playing(v.id)) {
            ended_.push_back(v.owner);
            return true;
        }
        if (v.main) backend_->setVolume(v.id, unit(s->volume));
        return false;
    });
    for (const Handle<AudioSource>& h : ended_)
        if (AudioSource* s = h.get()) s->playing = sounding(*s);
}

void AudioSystem::afterUpdate(float dt) {
    // Sound runs in real time: a paused game still finishes its click.
    (void)dt;
    backend_->update(engine_.clock().unscaledDeltaTime());
    prune();
}

void AudioSystem::sceneUnloaded() {
    prune();
}

}  // namespace eng
