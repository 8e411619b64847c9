#include "engine/platform/sdl/sdl_platform.hpp"

#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

#include "engine/audio/audio_system.hpp"
#include "engine/base/log.hpp"
#include "engine/engine.hpp"
#include "engine/platform/sdl/open_link.hpp"
#include "engine/platform/sdl/sdl_audio_device.hpp"
#include "engine/platform/sdl/window_place.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui_system.hpp"

namespace eng {

namespace {

// Gamepads are looked for once the first picture is up (pads already plugged in are announced
// then, as if just plugged); the window comes first.
constexpr Uint32 kFirst = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

// The window's own pixels of the frame just drawn (before it is presented), without the spare
// byte the window's pixels may hold.
bool saveWindowFrame(SDL_Renderer* r, const std::string& path) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    bool ok = s &&
              SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB888, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) std::fprintf(stderr, "paperdoor: cannot write %s: %s\n", path.c_str(), SDL_GetError());
    if (s) SDL_FreeSurface(s);
    return ok;
}

// The game reads no typed text, so X's input method need not parse the compose table of the
// user's locale (thousands of lines: about 5 ms of every start). Only SDL's start sees the
// setting; links opened later (the browser) get the environment as it was, and a compose file
// the user chose is used as ever.
int startVideo() {
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
    const bool skipCompose = std::getenv("XCOMPOSEFILE") == nullptr;
    if (skipCompose) setenv("XCOMPOSEFILE", "/dev/null", 1);
    const int started = SDL_InitSubSystem(kFirst);
    if (skipCompose) unsetenv("XCOMPOSEFILE");
    return started;
#else
    return SDL_InitSubSystem(kFirst);
#endif
}

}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::open(Engine& engine, const std::string& title,
                                               std::string& error) {
    if (startVideo() != 0) {
        error = std::string("cannot start SDL: ") + SDL_GetError();
        return nullptr;
    }
    auto window = Window::open(title, 1280, 720, error);
    if (!window) {
        SDL_QuitSubSystem(kFirst);
        return nullptr;
    }
    return std::unique_ptr<SdlPlatform>(new SdlPlatform(engine, std::move(window)));
}

SdlPlatform::SdlPlatform(Engine& engine, std::unique_ptr<Window> window)
    : engine_(engine),
      window_(std::move(window)),
      renderer_(window_->renderer(), engine.config().assets),
      renderSystem_(engine.world(), &renderer_),
      pointers_(engine.system<UiSystem>()),
      input_(engine.input()),
      pacer_(engine.clock().targetFrameRate) {
    restoreWindowPlace(*window_, engine_.prefs());
    window_->setIcon(engine.config().assets + "/icon.svg");
    engine_.addSystem(&renderSystem_);
    input_.setPointerSink(pointers_.sink());
    engine_.services().openLink = [this](const std::string& url) { return openLink(url); };
}

SdlPlatform::Subsystems::~Subsystems() {
    // One by one as started: each start counted the events it needs once more.
    if (pads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(kFirst);
    // The last one out shuts SDL down fully (it keeps a D-Bus connection until then).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

SdlPlatform::~SdlPlatform() {
    saveWindowPlace(*window_, engine_.prefs());
    engine_.services().openLink = [](const std::string&) { return false; };
    engine_.removeSystem(&renderSystem_);
}

int SdlPlatform::run(int frames, const std::string& screenshot) {
    for (int drawn = 0; frames < 0 || drawn < frames;) {
        bool last = frames >= 0 && drawn + 1 == frames;
        if (last && !screenshot.empty()) capture_ = screenshot;
        FrameResult r = frameStep(engine_, *this);
        if (r == FrameResult::Stop) break;
        if (r == FrameResult::Skipped) continue;
        ++drawn;
        if (drawn == 1 && !last) afterFirstPicture();
        pacer_.waitForNextFrame();
    }
    return captureFailed_ ? 2 : 0;
}

void SdlPlatform::afterFirstPicture() {
    // Sound comes now: opening the device can take a while, and making the sounds beside the
    // window's start would slow it (both fault in fresh memory).
    if (auto* audio = engine_.system<AudioSystem>()) {
        audio->makeAhead();
        audio->openDevice(*this);
    }
    subsystems_.pads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!subsystems_.pads) logInfo(std::string("input: no gamepads (") + SDL_GetError() + ")");
}

void SdlPlatform::handle(const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        running_ = false;
    } else if (e.type == SDL_KEYDOWN && isFullscreenToggle(e.key)) {
        window_->toggleFullscreen();
    } else if (e.type == SDL_WINDOWEVENT && e.window.windowID == window_->id()) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                suspended_ = true;
                input_.releaseAll();
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
                // The time spent away is not game time.
                if (suspended_) pacer_.reset();
                suspended_ = false;
                renderer_.invalidate();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                renderer_.invalidate();  // the window's pixels may be gone
                input_.handle(e);
                break;
            default: input_.handle(e); break;
        }
    } else {
        input_.handle(e);
    }
}

Platform::Events SdlPlatform::pollEvents() {
    SDL_Event e;
    // Minimised or hidden: sleep in the event queue until the window comes back.
    if (suspended_ && SDL_WaitEvent(&e)) handle(e);
    while (SDL_PollEvent(&e)) handle(e);
    if (!running_) return Events::Quit;
    if (suspended_) return Events::Skip;

    window_->beginFrame();
    int pw, ph, w, h;
    window_->sizes(pw, ph, w, h);
    input_.setWindowSize(pw, ph, w, h);
    // The on-screen controls sit at the window's edges, whatever the picture's letterbox.
    pointers_.setViewport({0, 0, w, h});
    if (engine_.clock().sleepTimeout == -1)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
    return Events::Run;
}

float SdlPlatform::frameSeconds() {
    pacer_.setRate(engine_.clock().targetFrameRate);
    return pacer_.beginFrame();
}

void SdlPlatform::present() {
    if (capture_ && !saveWindowFrame(window_->renderer(), *capture_)) captureFailed_ = true;
    // A frame that found nothing changed drew nothing: the window already shows it.
    if (!renderer_.drewLastFrame() && !capture_) return;
    capture_.reset();
    // A frame drawn again only where it changed is shown only there.
    SDL_Rect area;
    if (renderer_.drewOnly(area))
        window_->present(area);
    else
        window_->present();
}

std::unique_ptr<AudioBackend> SdlPlatform::openAudioDevice(std::string& error) {
    return SdlAudioDevice::open(error);
}

bool SdlPlatform::openLink(const std::string& url) {
    return eng::openLink(url);
}

}  // namespace eng
