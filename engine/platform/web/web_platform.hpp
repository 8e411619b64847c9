#pragma once
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/base/platform.hpp"
#include "engine/base/prefs.hpp"
#include "engine/platform/sdl/pointers.hpp"
#include "engine/platform/sdl/sdl_input.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"

namespace eng {

class UiSystem;

/// The browser: SDL's canvas drawn through WebGL, filled at the screen's real pixel size (capped
/// so a frame stays fast), frames driven by the browser's animation callback, touch, mouse,
/// keyboard and gamepads, the back gesture as the back key, sound once the player first touches
/// or presses something, and a pause while the tab is hidden.
class WebPlatform : public Platform {
public:
    /// Pixels drawn per frame at most; beyond that the picture is scaled up by the browser.
    static constexpr long kMaxPixels = 1920L * 1080;

    /// Starts SDL and takes the page's canvas; null with `error` set when it cannot.
    static std::unique_ptr<WebPlatform> open(Engine& engine, std::string& error);
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;
    ~WebPlatform() override;

    /// Hands the frames to the browser and never returns. When the game quits, the loop stops
    /// and the page shows that the game has ended, with a control to start again.
    [[noreturn]] void run();
    /// The same from a callback of the page's (main() has returned): returns at once.
    void start();

    /// Watching a recorded run instead of playing: each frame runs `step(seconds)` in place of
    /// the game's own frame (it feeds the recorded inputs), and what the player presses or
    /// touches goes to `events` only (with the window's size in pixels), never to the game
    /// played back.
    using WatchEvents = std::function<void(const SDL_Event&, int w, int h)>;
    void watchWith(WatchEvents events, std::function<void(float)> step);

    Events pollEvents() override;
    float frameSeconds() override;
    void present() override;
    std::unique_ptr<AudioBackend> openAudioDevice(std::string& error) override;
    bool openLink(const std::string& url) override;

    /// Runs `job` once, between frames, after the first two have been shown: start-up work the
    /// first picture need not wait for. The clock then starts afresh, as after a hidden page.
    void afterFirstFrames(std::function<void()> job) { later_ = std::move(job); }

    /// The UI on screen as JSON (see paperdoor_describe_ui).
    std::string describeUi() const;
    Engine& engine() const { return engine_; }

    /// The canvas size in pixels for a CSS size and device pixel ratio.
    static void canvasPixels(double cssW, double cssH, double ratio, int& w, int& h);

private:
    WebPlatform(Engine& engine, SDL_Window* window);
    static void frame(void* self);
    bool makeRenderer();
    void dropRenderer();
    void fitCanvas();
    void handle(const SDL_Event& e);

    Engine& engine_;
    SDL_Window* window_;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<RenderSystem> renderSystem_;
    UiSystem* ui_;  // none: no on-screen controls
    UiPointers pointers_;
    SdlInput input_;
    std::function<void()> later_;
    WatchEvents watchEvents_;
    std::function<void(float)> watchStep_;
    int shown_ = 0;       // frames presented, counted up to two
    bool drafts_ = true;  // big drawings at half size until the first pictures are shown
    double lastFrameMs_ = 0;
    bool clockReset_ = true, hidden_ = false, contextLost_ = false, played_ = false;
    /// Back from the background: frozen behind "Tap to continue" until the player taps.
    bool waitingForTap_ = false;
};

/// Notes in the page (Module.paperdoorMarks) when start-up reached the step `what`.
void webMark(const char* what);

/// The preference store in the browser's local storage, under `key`.
Prefs::Storage webPrefsStorage(const std::string& key);

}  // namespace eng
