/*
 * Drives frameStep in a loop and turns down sound devices and links.
 */
#include "engine/platform/headless/headless_platform.hpp"

#include "engine/audio/audio_backend.hpp"
#include "engine/engine.hpp"

namespace eng {

void HeadlessPlatform::run(Engine& engine, int frames) {
    // A negative count leaves Stop as the way out; 0 runs no frame.
    for (int n = 0; frames < 0 || n < frames; ++n)
        if (frameStep(engine, *this) == FrameResult::Stop) break;
}

std::unique_ptr<AudioBackend> HeadlessPlatform::openAudioDevice(std::string& error) {
    error = "a headless run has no sound device";
    return nullptr;
}

bool HeadlessPlatform::openLink(const std::string&) {
    return false;
}

}  // namespace eng
