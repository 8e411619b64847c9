#include "engine/platform/sdl/sdl_audio_device.hpp"

#include <SDL.h>

namespace eng {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::kChannels;
    want.samples = kDeviceFrames;
    want.callback = &SdlAudioDevice::fill;
    want.userdata = device.get();
    SDL_AudioSpec got{};
    // No changes allowed: SDL converts the mix to whatever the device takes.
    device->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (device->device_ == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(device->device_, 0);
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    SDL_CloseAudioDevice(device_);  // waits for the sound thread to finish its buffer
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL's sound thread, with the device lock held.
void SdlAudioDevice::fill(void* self, unsigned char* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    const auto frames = static_cast<std::size_t>(bytes) / (sizeof(float) * Mixer::kChannels);
    device->mixer_.render(reinterpret_cast<float*>(stream), frames);
}

void SdlAudioDevice::lock() const {
    SDL_LockAudioDevice(device_);
}
void SdlAudioDevice::unlock() const {
    SDL_UnlockAudioDevice(device_);
}

}  // namespace eng
