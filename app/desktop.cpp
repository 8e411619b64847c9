#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <memory>
#include <set>

#include "app/runner.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/frame_pacer.hpp"
#include "engine/render/open_link.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sdl_input.hpp"
#include "engine/render/window.hpp"
#include "engine/ui/ui_system.hpp"

namespace app {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS;

// The window's own pixels of the frame just drawn (before it is presented).
bool saveWindowFrame(SDL_Renderer* r, const std::string& path) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = s && SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) std::fprintf(stderr, "paperdoor: cannot write %s: %s\n", path.c_str(), SDL_GetError());
    if (s) SDL_FreeSurface(s);
    return ok;
}

// Pointers go to the UI relative to the picture, which sits inside the letterbox bars.
class Pointers {
public:
    explicit Pointers(eng::UiSystem& ui) : ui_(ui) {}
    void setOrigin(eng::PixelRect viewport) {
        origin_ = {static_cast<float>(viewport.x), static_cast<float>(viewport.y)};
    }
    eng::PointerSink sink() {
        return {[this](int id, eng::Vec2 p) { held_.insert(id), ui_.pointerDown(id, p - origin_); },
                [this](int id, eng::Vec2 p) { ui_.pointerMove(id, p - origin_); },
                [this](int id, eng::Vec2 p) { held_.erase(id), ui_.pointerUp(id, p - origin_); },
                [this] {
                    // Nothing counts as clicked.
                    for (int id : held_) ui_.pointerCancel(id);
                    held_.clear();
                }};
    }

private:
    eng::UiSystem& ui_;
    eng::Vec2 origin_;
    std::set<int> held_;
};

}  // namespace

int runDesktop(eng::Engine& engine, const Options& options) {
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        std::fprintf(stderr, "paperdoor: cannot start SDL: %s\n", SDL_GetError());
        return 2;
    }
    std::string error;
    auto window = eng::Window::open("paperdoor", 1280, 720, error);
    if (!window) {
        std::fprintf(stderr, "paperdoor: %s\n", error.c_str());
        SDL_QuitSubSystem(kSubsystems);
        return 2;
    }
    int status = 0;
    {
        eng::Renderer renderer(window->renderer(), engine.config().assets);
        eng::RenderSystem renderSystem(engine.world(), &renderer);
        engine.addSystem(&renderSystem);
        std::unique_ptr<eng::UiSystem> ownUi;
        eng::UiSystem* ui = eng::UiSystem::current();
        if (!ui) ui = (ownUi = std::make_unique<eng::UiSystem>(engine)).get();
        Pointers pointers(*ui);
        eng::SdlInput input(engine.input());
        input.setPointerSink(pointers.sink());
        engine.services().openLink = [](const std::string& url) { return eng::openLink(url); };

        eng::FramePacer pacer(engine.clock().targetFrameRate);
        bool running = true, suspended = false;
        auto handle = [&](const SDL_Event& e) {
            if (e.type == SDL_QUIT) {
                running = false;
            } else if (e.type == SDL_KEYDOWN && eng::isFullscreenToggle(e.key)) {
                window->toggleFullscreen();
            } else if (e.type == SDL_WINDOWEVENT && e.window.windowID == window->id()) {
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        suspended = true;
                        input.releaseAll();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        // The time spent away is not game time.
                        if (suspended) pacer.reset();
                        suspended = false;
                        break;
                    default: input.handle(e); break;
                }
            } else {
                input.handle(e);
            }
        };

        for (int frames = 0; running && !engine.quitRequested() &&
                             (options.frames < 0 || frames < options.frames);) {
            SDL_Event e;
            // Minimised or hidden: sleep in the event queue until the window comes back.
            if (suspended && SDL_WaitEvent(&e)) handle(e);
            while (SDL_PollEvent(&e)) handle(e);
            if (suspended || !running) continue;

            int pw, ph, w, h;
            window->sizes(pw, ph, w, h);
            input.setWindowSize(pw, ph, w, h);
            eng::PixelRect viewport = eng::mainCameraView(engine.world(), w, h).viewport;
            ui->setWindowSize(viewport.w, viewport.h);
            pointers.setOrigin(viewport);
            if (engine.clock().sleepTimeout == -1) SDL_DisableScreenSaver();
            else SDL_EnableScreenSaver();

            pacer.setRate(engine.clock().targetFrameRate);
            engine.frame(pacer.beginFrame());
            ++frames;
            bool last = options.frames >= 0 && frames == options.frames;
            if (last && !options.screenshot.empty() &&
                !saveWindowFrame(window->renderer(), options.screenshot))
                status = 2;
            window->present();
            // Sound comes once the first picture is up: opening the device can take a while.
            if (frames == 1 && !last)
                if (auto* audio = eng::AudioSystem::current()) audio->openDevice();
            pacer.waitForNextFrame();
        }
        engine.services().openLink = [](const std::string&) { return false; };
        engine.removeSystem(&renderSystem);
    }
    window.reset();
    SDL_QuitSubSystem(kSubsystems);
    // The last one out shuts SDL down fully (it keeps a D-Bus connection until then).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    return status;
}

}  // namespace app
