/*
 * Keeps a list of voices that age by the time given to update, and logs starts and stops. A
 * one-shot leaves the list when its elapsed time reaches its duration, a looping voice only
 * through stop. Volumes are kept as given, not clamped.
 */
#include "engine/audio/silent_backend.hpp"

#include <algorithm>

namespace eng {

VoiceId SilentBackend::start(std::shared_ptr<const AudioClip> clip, float volume, bool loop,
                             float fadeIn) {
    if (!clip || clip->frames() == 0) return 0;
    VoiceId id = next_++;
    voices_.push_back({id, clip->name, clip->duration(), 0.0f, volume, loop});
    played_.push_back({clip->name, volume, loop, fadeIn});
    if (played_.size() > kKept) {
        // Counted before the entry goes, so the one-shots started since the last clear can still
        // be numbered from the log.
        if (!played_.front().loop) ++oneShotsDropped_;
        played_.pop_front();
    }
    return id;
}

void SilentBackend::stop(VoiceId voice, float fadeOut) {
    std::erase_if(voices_, [&](const Voice& v) {
        // A voice that ended by itself is no longer in the list, so stopping it late leaves no
        // entry in the log.
        if (v.id != voice) return false;
        stopped_.push_back({v.clip, v.volume, v.loop, fadeOut});
        if (stopped_.size() > kKept) stopped_.pop_front();
        return true;
    });
}

const SilentBackend::Voice* SilentBackend::findVoice(VoiceId id) const {
    auto it =
        std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    return it == voices_.end() ? nullptr : &*it;
}

bool SilentBackend::playing(VoiceId voice) const {
    return voice != 0 && findVoice(voice);
}

void SilentBackend::setVolume(VoiceId voice, float volume) {
    for (Voice& v : voices_)
        if (v.id == voice) v.volume = volume;
}

void SilentBackend::update(float unscaledDt) {
    for (Voice& v : voices_) v.elapsed += unscaledDt;
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.elapsed >= v.duration; });
}

std::vector<PlayedClip> SilentBackend::sounding() const {
    std::vector<PlayedClip> out;
    for (const Voice& v : voices_) out.push_back({v.clip, v.volume, v.loop});
    return out;
}

}  // namespace eng
