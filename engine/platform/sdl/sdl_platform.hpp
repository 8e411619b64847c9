#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/base/platform.hpp"
#include "engine/platform/sdl/frame_pacer.hpp"
#include "engine/platform/sdl/pointers.hpp"
#include "engine/platform/sdl/sdl_input.hpp"
#include "engine/platform/sdl/window.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"

namespace eng {

class UiSystem;

/// The desktop: SDL's window with its renderer, keyboard, mouse, touch and gamepads, frames
/// paced by sleeping, the sound device through SDL's audio and the game's mixer and links through
/// the system browser.
class SdlPlatform : public Platform {
public:
    /// Starts SDL's video, events and gamepads and opens the game's window, drawing every frame
    /// of `engine` into it; null with `error` set when it cannot.
    static std::unique_ptr<SdlPlatform> open(Engine& engine, const std::string& title,
                                             std::string& error);
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;
    ~SdlPlatform() override;

    /// The desktop loop: paced frames until the player quits, or until `frames` frames are drawn
    /// when not negative; the last of those is saved as a PNG at `screenshot` when one is given.
    /// The exit status: 0, or 2 when the screenshot cannot be written.
    int run(int frames, const std::string& screenshot);

    Events pollEvents() override;
    float frameSeconds() override;
    void present() override;
    std::unique_ptr<AudioBackend> openAudioDevice(std::string& error) override;
    bool openLink(const std::string& url) override;

private:
    SdlPlatform(Engine& engine, std::unique_ptr<Window> window);
    void handle(const SDL_Event& e);
    void afterFirstPicture();

    // Stops SDL's video, events and gamepads once everything else is gone (and SDL itself when
    // nothing else uses it).
    struct Subsystems {
        Subsystems() = default;
        Subsystems(const Subsystems&) = delete;
        ~Subsystems();
        bool pads = false;  // gamepads started (after the first picture)
    };

    Subsystems subsystems_;
    Engine& engine_;
    std::unique_ptr<Window> window_;
    Renderer renderer_;
    RenderSystem renderSystem_;
    UiPointers pointers_;
    SdlInput input_;
    FramePacer pacer_;
    bool running_ = true, suspended_ = false;
    std::optional<std::string> capture_;  // where the next presented frame is saved
    bool captureFailed_ = false;
};

}  // namespace eng
