/*
 * Passes the voice calls on to the mixer, each between lock and unlock, and finds or makes the
 * playable form of a clip before it starts.
 */
#include "engine/audio/mixer_backend.hpp"

namespace eng {

VoiceId MixerBackend::start(std::shared_ptr<const AudioClip> clip, float volume, bool loop,
                            float fadeIn) {
    if (!clip || clip->frames() == 0) return 0;
    auto it = playable_.find(clip.get());
    if (it == playable_.end()) {
        // Made before the lock is taken, since converting can take a while. A null result is kept
        // too, so an unplayable clip is tried only once.
        Playable p{clip, mixer_.playable(clip)};
        it = playable_.emplace(clip.get(), std::move(p)).first;
    }
    if (!it->second.played) return 0;
    lock();
    const VoiceId id = mixer_.start(it->second.played, volume, loop, fadeIn);
    unlock();
    return id;
}

void MixerBackend::stop(VoiceId voice, float fadeOut) {
    lock();
    mixer_.stop(voice, fadeOut);
    unlock();
}

bool MixerBackend::playing(VoiceId voice) const {
    lock();
    const bool on = mixer_.playing(voice);
    unlock();
    return on;
}

void MixerBackend::setVolume(VoiceId voice, float volume) {
    lock();
    mixer_.setVolume(voice, volume);
    unlock();
}

int MixerBackend::sounding() const {
    lock();
    const int n = mixer_.sounding();
    unlock();
    return n;
}

}  // namespace eng
