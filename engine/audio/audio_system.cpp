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
    std::vector<AudioSource*> music;
    for (const Voice& v : voices_) {
        AudioSource* src = v.owner.get();
        if (v.main && src && src->loop && backend_->playing(v.id)) music.push_back(src);
    }
    voices_.clear();
    backend_ = std::move(device);
    silent_ = nullptr;
    for (AudioSource* src : music) startMain(*src, unit(src->volume), kMusicFade);
    return true;
}

void AudioSystem::makeAhead() {
    // The music of the scene loaded is wanted first (it starts as the first picture shows).
    engine_.world().visitActive([this](GameObject& o) {
        if (auto* src = o.get<AudioSource>(); src && src->loop) clips_.hurry(src->clip);
        return true;
    });
    if (!clips_.makeAhead()) makeInFrames_ = true;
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
    startMain(source, unit(source.volume), source.loop ? kMusicFade : 0.0f);
}

// Music whose sound is not made yet is not waited for: silent, it "plays" a stand-in of its
// name (nothing is heard either way); on a device it starts once the sound is made.
void AudioSystem::startMain(AudioSource& source, float volume, float fade) {
    const Handle<AudioSource> owner(&source);
    const float fadeOut = source.loop ? fade : kCutFade;
    if (source.loop && clips_.pending(source.clip)) {
        clips_.hurry(source.clip);
        if (silent_) {
            auto standIn = std::make_shared<AudioClip>();
            standIn->name = source.clip;
            standIn->channels = 2;
            standIn->samples.assign(2, 0.0f);
            standIn->loops = true;
            if (VoiceId id = backend_->start(std::move(standIn), volume, true, fade))
                voices_.push_back({id, owner, true, fadeOut});
            return;
        }
        if (clips_.makingAhead(source.clip)) {
            voices_.push_back({0, owner, true, fadeOut, fade});
            return;
        }
    }
    auto clip = clipNamed(source.clip);
    if (!clip) return;
    if (VoiceId id = backend_->start(clip, volume, source.loop, fade))
        voices_.push_back({id, owner, true, fadeOut});
}

void AudioSystem::startWaiting() {
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        AudioSource* src = v.owner.get();
        if (v.id != 0 || !src || clips_.makingAhead(src->clip)) continue;
        auto clip = clipNamed(src->clip);
        v.id = clip ? backend_->start(clip, unit(src->volume), true, v.fadeIn) : 0;
        if (v.id != 0) continue;
        voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i--));
        src->playing = sounding(*src);
    }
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
        if (v.id != 0) backend_->stop(v.id, v.fadeOut);
        return true;
    });
}

bool AudioSystem::sounding(const AudioSource& source) const {
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) {
        return v.owner.get() == &source && (v.id == 0 || backend_->playing(v.id));
    });
}

void AudioSystem::prune() {
    ended_.clear();
    std::erase_if(voices_, [&](const Voice& v) {
        AudioSource* s = v.owner.get();
        if (!s) {  // its object is gone; its sound goes with it
            if (v.id != 0) backend_->stop(v.id, v.fadeOut);
            return true;
        }
        if (v.id == 0) return false;  // waits for its sound to be made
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
    // Without threads, sounds are made one a frame once the first picture is up.
    if (makeInFrames_ && ++frames_ > 1) makeInFrames_ = clips_.makeNext();
    startWaiting();
    prune();
}

void AudioSystem::sceneUnloaded() {
    prune();
}

}  // namespace eng
