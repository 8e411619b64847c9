#include "engine/platform/sdl/sdl_mixer_backend.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace eng {

namespace {
constexpr int kFirstChannels = 16;
constexpr int kMostChannels = 256;

// Runs on the sound thread, on one channel's samples before they are mixed: its fade, and
// in floats the master's headroom (SDL adds the channels up clipping at full scale).
template <class Sample>
void rampChannel(int, void* stream, int bytes, void* ramp) {
    const int frames = bytes / static_cast<int>(2 * sizeof(Sample));
    constexpr float headroom = std::is_same_v<Sample, float> ? MasterStage::kVoiceHeadroom : 1.0f;
    static_cast<GainRamp*>(ramp)->apply(static_cast<Sample*>(stream), frames, 2, headroom);
}

// The last stage of every mix, on the sound thread: the master limiter, then the count of
// buffers mixed (an offline render paces itself by it).
void postMix(void* self, Uint8* stream, int bytes) {
    static_cast<SdlMixerBackend*>(self)->masterStage(stream, bytes);
}

int mixVolume(float volume) {
    // Maps 0..1 to SDL_mixer's 0..128, so 0.5 gives 64; values outside are clamped.
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // Mixed in floats: SDL_mixer adds its channels without clipping, so an overlap louder than
    // full scale reaches the master limiter whole instead of already cut off.
    if (Mix_OpenAudio(44100, AUDIO_F32SYS, 2, kDeviceFrames) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    return std::unique_ptr<SdlMixerBackend>(new SdlMixerBackend(rate, format, channels));
}

SdlMixerBackend::SdlMixerBackend(int rate, std::uint16_t format, int channels)
    : rate_(rate), format_(format), outChannels_(channels) {
    if (outChannels_ == 2 && format_ == AUDIO_S16SYS) rampFn_ = &rampChannel<Sint16>;
    if (outChannels_ == 2 && format_ == AUDIO_F32SYS) rampFn_ = &rampChannel<float>;
    Mix_AllocateChannels(kFirstChannels);
    growTo(kFirstChannels);
    if (rampFn_ == &rampChannel<float>)
        master_ = std::make_unique<MasterStage>(rate_, outChannels_);
    Mix_SetPostMix(&postMix, this);
}

void SdlMixerBackend::masterStage(std::uint8_t* stream, int bytes) {
    if (master_) {
        const auto frames = static_cast<std::size_t>(bytes) /
                            (sizeof(float) * static_cast<std::size_t>(outChannels_));
        master_->process(reinterpret_cast<float*>(stream), frames, outChannels_);
    }
    mixed_.fetch_add(1, std::memory_order_release);
}

// Existing ramps are left in place, since playing channels hold pointers to them.
void SdlMixerBackend::growTo(int count) {
    channelVoice_.resize(static_cast<std::size_t>(count), 0);
    fadingOut_.resize(static_cast<std::size_t>(count), false);
    while (static_cast<int>(ramps_.size()) < count) ramps_.push_back(std::make_unique<GainRamp>());
}

SdlMixerBackend::~SdlMixerBackend() {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (auto& [key, c] : chunks_) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerBackend::chunkFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.chunk;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, static_cast<Uint8>(clip->channels), clip->rate,
                          format_, static_cast<Uint8>(outChannels_), rate_) < 0)
        return nullptr;
    const std::size_t bytes = clip->samples.size() * sizeof(float);
    Chunk c;
    c.clip = clip;
    if (!cvt.needed) {
        // SDL_mixer only reads a chunk it did not allocate; the clip lives as long as the chunk.
        auto* own = reinterpret_cast<Uint8*>(const_cast<float*>(clip->samples.data()));
        c.chunk = Mix_QuickLoad_RAW(own, static_cast<Uint32>(bytes));
    } else {
        c.pcm.resize(bytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
        std::memcpy(c.pcm.data(), clip->samples.data(), bytes);
        cvt.buf = c.pcm.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) return nullptr;
        c.pcm.resize(static_cast<std::size_t>(cvt.len_cvt));
        c.chunk = Mix_QuickLoad_RAW(c.pcm.data(), static_cast<Uint32>(c.pcm.size()));
    }
    if (!c.chunk) return nullptr;
    Mix_Chunk* chunk = c.chunk;
    chunks_.emplace(clip.get(), std::move(c));
    return chunk;
}

int SdlMixerBackend::freeChannel() {
    for (int ch = 0; ch < channelCount(); ++ch)
        if (!Mix_Playing(ch)) return ch;
    if (channelCount() >= kMostChannels) return -1;
    // Doubles the channels, 16 to 32 and so on up to 256; the first new one is idle and is
    // returned.
    int first = channelCount();
    Mix_AllocateChannels(first * 2);
    growTo(first * 2);
    return first;
}

int SdlMixerBackend::channelOf(VoiceId voice) const {
    // Idle entries hold 0, so without this check voice 0 would match one of them.
    if (voice == 0) return -1;
    auto it = std::find(channelVoice_.begin(), channelVoice_.end(), voice);
    return it == channelVoice_.end() ? -1 : static_cast<int>(it - channelVoice_.begin());
}

VoiceId SdlMixerBackend::start(std::shared_ptr<const AudioClip> clip, float volume, bool loop,
                               float fadeIn) {
    if (!clip || clip->frames() == 0) return 0;
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return 0;
    int ch = freeChannel();
    if (ch < 0) return 0;
    const auto at = static_cast<std::size_t>(ch);
    // The volume goes first so the previous voice's level is never heard. The channel is idle,
    // so its ramp can be set before the sound thread sees it; SDL_mixer drops a channel's
    // effects when its chunk ends, so the ramp is registered again with every start.
    Mix_Volume(ch, mixVolume(volume));
    GainRamp& ramp = *ramps_[at];
    ramp.reset(fadeIn > 0 ? 0.0f : 1.0f);
    ramp.glideTo(1.0f, fadeIn, rate_);
    if (rampFn_) Mix_RegisterEffect(ch, rampFn_, nullptr, &ramp);
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) return 0;
    VoiceId id = next_++;
    channelVoice_[at] = id;
    // A clip may end before its fade-out does; a flag left set could make update() halt the new
    // voice.
    fadingOut_[at] = false;
    return id;
}

void SdlMixerBackend::stop(VoiceId voice, float fadeOut) {
    int ch = channelOf(voice);
    if (ch < 0) return;
    const auto at = static_cast<std::size_t>(ch);
    // The voice is forgotten at once, so playing() reports false and setVolume() does nothing even
    // while the fade is still heard.
    channelVoice_[at] = 0;
    if (fadeOut > 0 && rampFn_) {
        // The channel stays busy until the fade is down; update() then halts it.
        ramps_[at]->glideTo(0.0f, fadeOut, rate_);
        fadingOut_[at] = true;
        return;
    }
    Mix_HaltChannel(ch);
}

// Must be called regularly: until then a faded channel keeps playing in silence and cannot be
// reused.
void SdlMixerBackend::update(float) {
    for (int ch = 0; ch < channelCount(); ++ch) {
        const auto at = static_cast<std::size_t>(ch);
        if (!fadingOut_[at] || !ramps_[at]->silent()) continue;
        Mix_HaltChannel(ch);
        fadingOut_[at] = false;
    }
}

bool SdlMixerBackend::playing(VoiceId voice) const {
    int ch = channelOf(voice);
    // A finished voice keeps its id until the channel is reused, so finding it is not enough.
    return ch >= 0 && Mix_Playing(ch) != 0;
}

void SdlMixerBackend::setVolume(VoiceId voice, float volume) {
    int ch = channelOf(voice);
    if (ch >= 0) Mix_Volume(ch, mixVolume(volume));
}

}  // namespace eng
