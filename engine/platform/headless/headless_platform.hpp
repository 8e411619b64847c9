#pragma once
#include "engine/base/platform.hpp"

namespace eng {

class Engine;

/// The platform of the script runner, the headless mode and benchmarks: no window and no
/// events (scripts drive the input directly), silent, every frame exactly 1/60 s.
class HeadlessPlatform : public Platform {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    /// Runs `frames` frames (all until the game quits when negative).
    void run(Engine& engine, int frames);

    Events pollEvents() override { return Events::Run; }
    float frameSeconds() override { return kFrameSeconds; }
    void present() override {}
    std::unique_ptr<AudioBackend> openAudioDevice(std::string& error) override;
    /// No browser here: every link is declined.
    bool openLink(const std::string& url) override;
};

}  // namespace eng
