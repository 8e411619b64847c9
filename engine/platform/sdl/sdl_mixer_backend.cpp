#include "engine/platform/sdl/sdl_mixer_backend.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {
constexpr int kFirstChannels = 16;
constexpr int kMostChannels = 256;

int mixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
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
    Mix_AllocateChannels(kFirstChannels);
    channelVoice_.assign(kFirstChannels, 0);
}

SdlMixerBackend::~SdlMixerBackend() {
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
    c.pcm.resize(bytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(c.pcm.data(), clip->samples.data(), bytes);
    cvt.buf = c.pcm.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return nullptr;
    c.pcm.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
    c.chunk = Mix_QuickLoad_RAW(c.pcm.data(), static_cast<Uint32>(c.pcm.size()));
    if (!c.chunk) return nullptr;
    Mix_Chunk* chunk = c.chunk;
    chunks_.emplace(clip.get(), std::move(c));
    return chunk;
}

int SdlMixerBackend::freeChannel() {
    for (int ch = 0; ch < channelCount(); ++ch)
        if (!Mix_Playing(ch)) return ch;
    if (channelCount() >= kMostChannels) return -1;
    int first = channelCount();
    Mix_AllocateChannels(first * 2);
    channelVoice_.resize(static_cast<std::size_t>(first) * 2, 0);
    return first;
}

int SdlMixerBackend::channelOf(VoiceId voice) const {
    if (voice == 0) return -1;
    auto it = std::find(channelVoice_.begin(), channelVoice_.end(), voice);
    return it == channelVoice_.end() ? -1 : static_cast<int>(it - channelVoice_.begin());
}

VoiceId SdlMixerBackend::start(std::shared_ptr<const AudioClip> clip, float volume, bool loop) {
    if (!clip || clip->frames() == 0) return 0;
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return 0;
    int ch = freeChannel();
    if (ch < 0) return 0;
    // The volume goes first so the previous voice's level is never heard.
    Mix_Volume(ch, mixVolume(volume));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) return 0;
    VoiceId id = next_++;
    channelVoice_[static_cast<std::size_t>(ch)] = id;
    return id;
}

void SdlMixerBackend::stop(VoiceId voice) {
    int ch = channelOf(voice);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    channelVoice_[static_cast<std::size_t>(ch)] = 0;
}

bool SdlMixerBackend::playing(VoiceId voice) const {
    int ch = channelOf(voice);
    return ch >= 0 && Mix_Playing(ch) != 0;
}

void SdlMixerBackend::setVolume(VoiceId voice, float volume) {
    int ch = channelOf(voice);
    if (ch >= 0) Mix_Volume(ch, mixVolume(volume));
}

}  // namespace eng
