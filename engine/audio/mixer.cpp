/*
 * Adds the sounding voices up into one stereo buffer and passes the sum through the limiter. A
 * clip first goes through playable, which brings it to the mixer's rate; start then puts it in a
 * free slot, render reads on from where the last buffer ended, and the slot is free again once the
 * clip runs out or its fade reaches silence. A voice carries two separate marks: the id is the
 * caller's hold on it, while `on` says that it still sounds and keeps its slot.
 */
#include "engine/audio/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

Mixer::Mixer(int rate) : rate_(rate), limiter_(rate, kChannels) {}

std::shared_ptr<const AudioClip> Mixer::playable(std::shared_ptr<const AudioClip> clip) const {
    if (!clip || clip->channels < 1 || clip->rate < 1 || clip->frames() == 0) return nullptr;
    if (clip->rate == rate_ && clip->channels <= kChannels) return clip;
    const int inChannels = clip->channels;
    const int outChannels = std::min(inChannels, kChannels);
    const std::size_t inFrames = clip->frames();
    const double step = static_cast<double>(clip->rate) / static_cast<double>(rate_);
    // The length at the new rate, at least one frame: 1000 frames at 22050 Hz have a step of 0.5
    // in a 44100 Hz mixer and become 2000. Output frame 3 then reads position 1.5, halfway between
    // input frames 1 and 2.
    const auto outFrames =
        static_cast<std::size_t>(std::max(1.0, std::floor(static_cast<double>(inFrames) / step)));
    auto out = std::make_shared<AudioClip>();
    out->name = clip->name;
    out->rate = rate_;
    out->channels = outChannels;
    out->loops = clip->loops;
    out->samples.resize(outFrames * static_cast<std::size_t>(outChannels));
    const AudioClip& from = *clip;
    for (std::size_t f = 0; f < outFrames; ++f) {
        const double pos = static_cast<double>(f) * step;
        const auto i = std::min(static_cast<std::size_t>(pos), inFrames - 1);
        // A loop's last frame leads into its first, a one-shot's into silence.
        const std::size_t j = i + 1 < inFrames ? i + 1 : (clip->loops ? 0 : i);
        const auto t = static_cast<float>(pos - static_cast<double>(i));
        for (int c = 0; c < outChannels; ++c) {
            const float a =
                from.sample(i * static_cast<std::size_t>(inChannels) + static_cast<std::size_t>(c));
            const float b =
                from.sample(j * static_cast<std::size_t>(inChannels) + static_cast<std::size_t>(c));
            out->samples[f * static_cast<std::size_t>(outChannels) + static_cast<std::size_t>(c)] =
                a + (b - a) * t;
        }
    }
    return out;
}

Mixer::Voice* Mixer::find(VoiceId voice) {
    // Free and let-go slots carry id 0, so without this test a search for 0 would find one of
    // them.
    if (voice == 0) return nullptr;
    for (Voice& v : voices_)
        if (v.id == voice) return &v;
    return nullptr;
}

const Mixer::Voice* Mixer::find(VoiceId voice) const {
    return const_cast<Mixer*>(this)->find(voice);
}

VoiceId Mixer::start(std::shared_ptr<const AudioClip> clip, float volume, bool loop, float fadeIn) {
    if (!clip || clip->frames() == 0 || clip->rate != rate_ || clip->channels < 1 ||
        clip->channels > kChannels)
        return 0;
    // A stopped voice that is still fading stays on, so its slot is not taken before it falls
    // silent.
    auto slot = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.on; });
    if (slot == voices_.end()) return 0;
    Voice& v = *slot;
    v.id = next_++;
    v.loop = loop;
    v.fadingOut = false;
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    v.at = 0;
    v.clip = std::move(clip);
    v.ramp.reset(fadeIn > 0 ? 0.0f : 1.0f);
    v.ramp.glideTo(1.0f, fadeIn, rate_);
    v.on = true;
    return v.id;
}

void Mixer::stop(VoiceId voice, float fadeOut) {
    Voice* v = find(voice);
    if (!v) return;
    // From here the caller can no longer reach the voice: playing says no and setVolume does
    // nothing, while render looks only at `on` and plays the fade to its end.
    v->id = 0;
    if (fadeOut > 0 && v->on) {
        v->ramp.glideTo(0.0f, fadeOut, rate_);
        v->fadingOut = true;
        return;
    }
    v->on = false;
}

bool Mixer::playing(VoiceId voice) const {
    const Voice* v = find(voice);
    // A voice that ran out keeps its id until its slot is used again, so finding the id is not
    // enough.
    return v && v->on;
}

void Mixer::setVolume(VoiceId voice, float volume) {
    if (Voice* v = find(voice)) v->volume = std::clamp(volume, 0.0f, 1.0f);
}

int Mixer::sounding() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.on; }));
}

namespace {
// One voice's frames into the mix: `in` the clip's samples (floats, or 16 bits scaled by
// `unit`), from frame `at`; gives back the frame it stopped at.
template <class Sample, class Ramp>
std::size_t addFrames(const Sample* in, float unit, bool mono, std::size_t at, std::size_t length,
                      bool loop, float volume, Ramp& ramp, float* out, std::size_t frames,
                      bool& ended) {
    for (std::size_t f = 0; f < frames; ++f) {
        // Checked before reading, so a one-shot that ends exactly with a buffer is marked as ended
        // only at the first frame of the next one, where it adds nothing.
        if (at >= length) {
            if (!loop) {
                ended = true;
                return at;
            }
            at = 0;
        }
        const float g = ramp.next() * volume * unit;
        if (mono) {
            const float x = static_cast<float>(in[at]) * g;
            out[2 * f] += x;
            out[2 * f + 1] += x;
        } else {
            out[2 * f] += static_cast<float>(in[2 * at]) * g;
            out[2 * f + 1] += static_cast<float>(in[2 * at + 1]) * g;
        }
        ++at;
    }
    return at;
}
}  // namespace

void Mixer::addVoice(Voice& v, float* out, std::size_t frames) {
    const AudioClip& clip = *v.clip;
    const std::size_t length = clip.frames();
    const bool mono = clip.channels == 1;
    bool ended = false;
    // A clip without float samples is read from its 16-bit ones, where 32767 becomes 1.0.
    v.at = clip.samples.empty() ? addFrames(clip.packed.data(), 1.0f / 32767.0f, mono, v.at, length,
                                            v.loop, v.volume, v.ramp, out, frames, ended)
                                : addFrames(clip.samples.data(), 1.0f, mono, v.at, length, v.loop,
                                            v.volume, v.ramp, out, frames, ended);
    if (ended || (v.fadingOut && v.ramp.silent())) v.on = false;
}

void Mixer::render(float* out, std::size_t frames) {
    std::fill(out, out + frames * kChannels, 0.0f);
    for (Voice& v : voices_)
        if (v.on) addVoice(v, out, frames);
    // Runs even when no voice sounds, since the limiter still holds back the last frames of
    // earlier buffers.
    limiter_.process(out, frames);
}

}  // namespace eng
