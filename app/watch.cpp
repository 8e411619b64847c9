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

namespace {

constexpr eng::Colour kUnlit{0.2f, 0.22f, 0.26f, 0.75f};
constexpr eng::Colour kLit{1.0f, 0.8f, 0.25f, 0.95f};
constexpr eng::Colour kInk{0.95f, 0.95f, 0.95f, 1};
constexpr eng::Colour kMark{0.85f, 0.15f, 0.15f, 0.9f};

struct Overlay {
    eng::Ref root, close;
    eng::Image* lights[5] = {};
    // The level's controls as they were drawn before they were lit.
    std::vector<std::pair<eng::Ref, eng::Colour>> drawn;
};

Overlay makeOverlay(eng::World& world, bool& closing) {
    using namespace eng;
    Overlay o;
    o.root = sdk::canvas(world, "replay", sdk::kOverlaySortOrder);
    Ref mark = sdk::element(world, o.root, "replay.mark", {0.5f, 1}, {200, 64}, {0, -28});
    auto& img = mark->add<Image>();
    img.colour = kMark;
    img.shape = ImageShape::Rounded;
    img.cornerRadius = 14;
    sdk::text(mark, "Replay", 34, kInk);
    sdk::closeControl(world, o.root, "Close", [&closing] { closing = true; });
    o.close = world.findByName("replay.close");
    const char* names[5] = {"Left", "Right", "Jump", "Back", "Pause"};
    for (int i = 0; i < 5; ++i) {
        Ref k = sdk::element(world, o.root, std::string("replay.key.") + names[i], {0.5f, 0},
                             {110, 52}, {(i - 2) * 118.0f, 150});
        auto& light = k->add<Image>();
        light.colour = kUnlit;
        light.shape = ImageShape::Rounded;
        light.cornerRadius = 14;
        sdk::text(k, names[i], 24, kInk);
        o.lights[i] = &light;
    }
    return o;
}

void light(Overlay& o, eng::World& world, eng::Input& in) {
    const float h = in.axis("Horizontal");
    const bool on[5] = {
        h < -0.01f || in.key(eng::Key::Left) || in.key(eng::Key::A),
        h > 0.01f || in.key(eng::Key::Right) || in.key(eng::Key::D),
        in.key(eng::Key::Space) || in.key(eng::Key::W) || in.key(eng::Key::Up) || in.button("Jump"),
        in.key(eng::Key::Escape),
        in.key(eng::Key::P),
    };
    for (int i = 0; i < 5; ++i)
        if (o.lights[i]) o.lights[i]->colour = on[i] ? kLit : kUnlit;
    // The level's own on-screen controls light up too, as if a finger held them.
    const char* controls[3] = {"Left", "Right", "JumpButton"};
    for (int i = 0; i < 3; ++i) {
        eng::Ref ref = world.findByName(controls[i]);
        auto* img = ref.get() ? ref->get<eng::Image>() : nullptr;
        if (!img) continue;
        std::erase_if(o.drawn, [](const auto& d) { return !d.first.get(); });
        auto it = std::find_if(o.drawn.begin(), o.drawn.end(),
                               [&](const auto& d) { return d.first == ref; });
        if (it == o.drawn.end()) it = o.drawn.insert(o.drawn.end(), {ref, img->colour});
        const eng::Colour was = it->second;
        img->colour = on[i] ? eng::Colour{1.0f, 0.8f, 0.25f, was.a} : was;
    }
}

}  // namespace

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
    eng::Engine& engine = playback.engine();
    bool closing = false;
    std::string error;
    Overlay overlay = makeOverlay(engine.world(), closing);
    if (o.headless) {
        // Watching without a window (tests, pictures): the frames asked for, or all of them.
        // The game plays on the screen it was recorded on (its pointers are that screen's);
        // only the picture is drawn at the size asked for.
        for (long n = 0; (o.frames < 0 || n < o.frames) && playback.step(); ++n)
            light(overlay, engine.world(), engine.input());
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
            if (x >= 0 && overlay.close.get()) {
                eng::Rect r = eng::screenRect(*overlay.close.get());
                if (r.contains({x, y})) closing = true;
            }
        }
        if (!playback.step()) break;
        light(overlay, engine.world(), engine.input());
        platform->present();
        // One recorded frame each 1/60 s, as it was played.
        const Uint32 due = start + static_cast<Uint32>(playback.frame() * 1000 / 60);
        const Uint32 now = SDL_GetTicks();
        if (due > now) SDL_Delay(due - now);
    }
    return 0;
}

}  // namespace app
