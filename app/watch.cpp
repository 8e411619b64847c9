// `--watch FILE`: a recording played in the window for watching (a best run from the board): the
// game as it was played, a "Replay" mark, the recorded inputs lit up on an on-screen control
// strip, and a Close control; the back key or Close ends it. The player's own keys and pointers
// never reach the game played back, and nothing of the player's is read or written.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/record.hpp"
#include "app/runner.hpp"
#include "app/watch_overlay.hpp"
#include "engine/base/file_read.hpp"
#include "engine/engine.hpp"
#include "engine/object/world.hpp"
#include "engine/platform/headless/screenshot.hpp"
#include "engine/platform/sdl/sdl_platform.hpp"
#include "engine/sdk/local/sdk_screens.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_system.hpp"

namespace app {

int watch(const Options& o, const std::string& assets) {
    std::string text, why;
    if (!eng::readWholeFile(o.watch, kMaxRecordingBytes, text, why)) {
        std::fprintf(stderr, "paperdoor: --watch: cannot read %s: %s\n", o.watch.c_str(),
                     why.c_str());
        return 2;
    }
    Playback playback(text, assets);
    if (!playback.ok()) {
        std::fprintf(stderr, "paperdoor: --watch: %s: %s\n", o.watch.c_str(),
                     playback.error().c_str());
        return 2;
    }
    // The run from its level's start, as it was played then (the frames before it unseen).
    if (o.fromLevel > 0 && !playback.skipTo(o.fromLevel)) {
        std::fprintf(stderr, "paperdoor: --watch: %s never reaches level %d\n", o.watch.c_str(),
                     o.fromLevel);
        return 2;
    }
    eng::Engine& engine = playback.engine();
    bool closing = false;
    std::string error;
    WatchOverlay overlay(engine.world(), closing);
    if (o.headless) {
        // Watching without a window (tests, pictures): the frames asked for, or all of them.
        // The game plays on the screen it was recorded on (its pointers are that screen's);
        // only the picture is drawn at the size asked for.
        for (long n = 0; (o.frames < 0 || n < o.frames) && playback.step(); ++n)
            overlay.light(engine.input());
        if (!o.screenshot.empty() &&
            !eng::saveScreenshot(engine, o.screenshot, error, o.windowW, o.windowH)) {
            std::fprintf(stderr, "paperdoor: %s\n", error.c_str());
            return 2;
        }
        return 0;
    }
    auto platform = eng::SdlPlatform::open(engine, "paperdoor replay", error);
    if (!platform) {
        std::fprintf(stderr, "paperdoor: %s\n", error.c_str());
        return 2;
    }
    int w = 1280, h = 720;
    const Uint32 start = SDL_GetTicks();
    while (!closing) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) closing = true;
            if (e.type == SDL_KEYDOWN &&
                (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                closing = true;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                w = e.window.data1;
                h = e.window.data2;
            }
            float x = -1, y = -1;
            if (e.type == SDL_MOUSEBUTTONDOWN) x = e.button.x, y = e.button.y;
            if (e.type == SDL_FINGERDOWN) x = e.tfinger.x * w, y = e.tfinger.y * h;
            if (x >= 0 && overlay.onClose(x, y)) closing = true;
        }
        if (!playback.step()) break;
        overlay.light(engine.input());
        platform->present();
        // One recorded frame each 1/60 s, as it was played.
        const Uint32 due = start + static_cast<Uint32>(playback.frame() * 1000 / 60);
        const Uint32 now = SDL_GetTicks();
        if (due > now) SDL_Delay(due - now);
    }
    return 0;
}

}  // namespace app
