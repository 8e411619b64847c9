#pragma once
#include <memory>
#include <string>

#include "engine/audio/mixer_backend.hpp"

namespace eng {

/// The sound device through SDL's audio: SDL's sound thread asks the game's mixer for each
/// buffer, in 32-bit floats at 44.1 kHz stereo (SDL converts to what the device takes).
class SdlAudioDevice : public MixerBackend {
public:
    /// Frames per device buffer: the smallest that played here without an underrun (11.6 ms at
    /// 44.1 kHz), so a jump is heard while the key is still going down.
    static constexpr int kDeviceFrames = 512;
    static constexpr int kRate = 44100;
    /// Opens the default sound device and starts it; null with SDL's reason in `error`.
    static std::unique_ptr<SdlAudioDevice> open(std::string& error);
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    ~SdlAudioDevice() override;
    const char* name() const override { return "sdl_audio"; }

protected:
    void lock() const override;
    void unlock() const override;

private:
    SdlAudioDevice() : MixerBackend(kRate) {}
    static void fill(void* self, unsigned char* stream, int bytes);
    unsigned device_ = 0;
};

}  // namespace eng
